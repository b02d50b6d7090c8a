// The settings file on disk (its text is settings.h's): read with a bound on its size, written
// whole or not at all.
#pragma once

#include <string>

#include "runtime/process/settings.h"

namespace rt {

struct settings_file_text {
  bool present = false;  // a file was there and read whole
  std::string text;      // its bytes (empty when not present)
  bool problem = false;  // it is there but could not be taken: `why` says why
  std::string why;       // "is a folder, not a file; the defaults are used"
};

// Reads the file at `path`. A file that is not there is no problem (the defaults hold); a folder
// or other non-file in its place, one that cannot be opened or read, or one of more than
// largest_settings_file_bytes is, and gives no text. Never waits on a pipe or device in its place.
settings_file_text read_settings_file(const std::string& path);

// Replaces the file at `path` with `text`: its folder is made where missing (for the player
// only), a new file is created beside it under a name of its own (never through a link), written,
// flushed to the disk and renamed over the old one, so that a crash or a full disk leaves either
// the old file or the new one whole. False with `error` (the folder or file and the system's
// reason) when that fails; the old file is then unchanged and nothing is left behind.
bool write_settings_file(const std::string& path, const std::string& text, std::string& error);

}  // namespace rt
