// The page's check of a recording the player chose, before it replays it: the one line the game
// prints for a recording it cannot replay, or nothing when a replay would start.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/core/journal.h"

#ifndef SKELL_BUILD_NAME
#error "SKELL_BUILD_NAME: the build's name, given by the build"
#endif

// `path`: the recording in the page's file system; `shown_name`: the file's name as the player
// chose it. Returns a string the caller frees: empty when the recording would replay, otherwise
// "<game>: --replay '<shown_name>': <reason>".
extern "C" EMSCRIPTEN_KEEPALIVE char* skell_web_check_recording(const char* path, const char* shown_name) {
  std::string error;
  std::string line;
  if (!rt::check_recording(path, error)) {
    line = std::string(SKELL_BUILD_NAME) + ": --replay '" + shown_name + "': " + error;
  }
  return strdup(line.c_str());
}
