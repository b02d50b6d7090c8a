// What became of a file the host saved for the player (a screenshot), told to the page's script
// as named values (page.js, skellPage.savedFile): a saved file is downloaded, the player seeing no
// folder of the page's own, and one not saved has its line shown on the page.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/host/platform/web/private/page.h"

namespace rt::web {

namespace {

// clang-format off
// Hands the report to the page's script and frees its strings. Called on the page's main thread.
EM_JS(void, tell_page_saved_file, (char* kind, char* outcome, char* path, char* line), {
  var values = [kind, outcome, path, line].map(function (text) {
    var value = UTF8ToString(text);
    _free(text);
    return value;
  });
  if (typeof Module.skellPage === 'object' && Module.skellPage.savedFile) {
    Module.skellPage.savedFile(values[0], values[1], values[2], values[3]);
  }
});
// clang-format on

}  // namespace

void report_saved_file(const saved_file_report& report, port::report_saved_file_entry) {
  // Copies freed by the main thread once it took them.
  char* kind = strdup(saved_file_kind_name(report.kind));
  char* outcome = strdup(saved_file_outcome_name(report.outcome));
  char* path = strdup(report.path.c_str());
  char* line = strdup(report.line.c_str());
  if (kind == nullptr || outcome == nullptr || path == nullptr || line == nullptr) {
    std::free(kind);
    std::free(outcome);
    std::free(path);
    std::free(line);
    return;
  }
  emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VIIII, tell_page_saved_file, kind, outcome, path, line);
}

}  // namespace rt::web
