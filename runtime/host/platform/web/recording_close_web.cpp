// The page keeps every session's recording in the browser's storage as the game writes it; a tab
// closed while the game played leaves it cut short. Before such a recording is replayed or
// downloaded, the page has it closed here as the game would have closed it.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "runtime/core/journal_format.h"
#include "runtime/core/small_file.h"

// Closes the recording at `path` in the page's file system when it was cut short, writing it back
// in place. Returns 1 when it was closed, 0 when it is left as it is (whole, or not a recording
// that can be closed: its check then tells why), -1 when the file could not be read or written.
extern "C" EMSCRIPTEN_KEEPALIVE int skell_web_close_recording(const char* path) {
  const rt::small_file file = rt::read_small_file(path, rt::journal::largest_file_bytes);
  if (file.status != rt::small_file_status::read) return -1;
  const std::string closed = rt::journal::close_cut_recording(file.text);
  if (closed == file.text) return 0;
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return -1;
  const bool written = std::fwrite(closed.data(), 1, closed.size(), out) == closed.size();
  return std::fclose(out) == 0 && written ? 1 : -1;
}
