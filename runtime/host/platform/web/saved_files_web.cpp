// A file the host saved for the player (a screenshot) is downloaded by the page: the player sees
// no folder of the page's own.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/host/platform/web/private/page.h"

namespace rt::web {

namespace {

// clang-format off
// Hands the file at `path` to the page's script, which downloads it (page.js, skellPage.download),
// and frees the path. Called on the page's main thread.
EM_JS(void, download_saved_file, (char* path), {
  var name = UTF8ToString(path);
  _free(path);
  if (typeof Module.skellPage === 'object' && Module.skellPage.download) Module.skellPage.download(name);
});
// clang-format on

}  // namespace

void hand_saved_file(const std::string& path) {
  char* copy = strdup(path.c_str());  // freed by the main thread once it took the path
  if (copy == nullptr) return;
  emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, download_saved_file, copy);
}

}  // namespace rt::web
