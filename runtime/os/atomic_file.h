// Writing a file whole so that a crash or a full disk leaves the old file or the new one, never
// half of one: the text goes into a new file beside it (created afresh, never through a link),
// reaches the disk, and is renamed over the old name in one step.
#pragma once

#include <string>

namespace rt::os {

// Writes `text` as the whole file `path`, whose folder must exist; the new file keeps the old
// one's permissions. False with one line in `error` (the name concerned and the system's reason)
// when the file could not be written; the old file is then as it was and no new file is left.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace rt::os
