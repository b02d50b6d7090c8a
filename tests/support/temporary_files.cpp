/*
 * Gives tests unique file paths and self-removing folders, and reads files back whole. Paths are
 * kept apart by process id, folders by random names.
 */
#include "support/temporary_files.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace test_support {

namespace {

int process_id() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}

}  // namespace

std::string temporary_path(const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  const std::string path =
      std::string(folder != nullptr ? folder : "/tmp") + "/skell-test-" + std::to_string(process_id()) + "-" + name;
  std::remove(path.c_str());
  return path;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

scratch_folder::scratch_folder(const std::string& prefix) {
  // A name no other folder has, made by the one call that fails on an existing name.
  std::random_device seed;
  std::mt19937_64 names(seed());
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = temporary / (prefix + "_" + std::to_string(names() % 1000000000u));
    // An existing folder gives false without an error, so another name is tried. A real error ends
    // the attempts and leaves path_ empty.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
    if (error) return;
  }
}

scratch_folder::~scratch_folder() {
  // An empty path means no folder was made, so there is nothing to remove.
  if (path_.empty()) return;
  // With an error code, a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
