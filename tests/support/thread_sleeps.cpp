/*
 * Counts how often threads block, through getrusage for the calling thread and through /proc for a
 * thread of any readable process.
 */
#include "support/thread_sleeps.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace test_support {

namespace {

std::string task_folder(pid_t process, pid_t thread) {
  return "/proc/" + std::to_string(process) + "/task/" + std::to_string(thread);
}

}  // namespace

pid_t this_thread_id() { return static_cast<pid_t>(syscall(SYS_gettid)); }

long this_thread_sleeps() {
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return -1;
  return usage.ru_nvcsw;
}

// A process that cannot be listed yields no entries, so the result is 0.
pid_t thread_named(pid_t process, const std::string& name) {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string task_name;
    if (std::getline(comm, task_name) && task_name == name)
      return static_cast<pid_t>(std::stol(task.path().filename()));
  }
  return 0;
}

long thread_sleeps(pid_t process, pid_t thread) {
  std::ifstream status(task_folder(process, thread) + "/status");
  for (std::string line; std::getline(status, line);) {
    // Matching at position 0 keeps out the "nonvoluntary_ctxt_switches:" line, which contains the
    // same text. The number is read after the colon, with leading blanks skipped.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

}  // namespace test_support
