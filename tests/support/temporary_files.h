// Files and folders a test makes under the system's temporary folder, and reading a file whole.
// Used by the unit tests and by the end-to-end tests.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A path under $TMPDIR (else /tmp) named for this process and `name`, with no file there yet:
// a file left by an earlier run of the same name is removed.
std::string temporary_path(const std::string& name);

// Every byte of the file at `path`; empty when it cannot be read.
std::string file_bytes(const std::string& path);

// A fresh folder under the system's temporary folder, named from `prefix`, removed with
// everything in it when the object goes.
class scratch_folder {
 public:
  explicit scratch_folder(const std::string& prefix = "skell-test");
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;
  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
