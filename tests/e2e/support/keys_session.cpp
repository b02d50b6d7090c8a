/*
 * Gives the tests bounded waits, readers of program output and processor time, and an openbox
 * process to run under. The waits poll: a deadline on now_ms() is fixed before the loop, then
 * looks alternate with short sleeps until the time is up. A window_manager owns its child process
 * and its temporary rc file. Its constructor shows failure only through started(), and its
 * destructor reaps the child before it removes the file.
 */
#include "support/keys_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/thread_sleeps.h"

extern char** environ;

namespace e2e {

namespace {

void sleep_a_little(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// An rc file without key or mouse bindings, so that no key the tests press is taken by the
// window manager itself.
constexpr const char* bare_config =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
    "  <keyboard></keyboard>\n"
    "  <mouse></mouse>\n"
    "  <desktops><number>1</number></desktops>\n"
    "</openbox_config>\n";

// The configuration Debian's openbox package installs, which a session without one of its own uses.
constexpr const char* stock_openbox_config = "/etc/xdg/openbox/rc.xml";

}  // namespace

// Works in two stages under one deadline: first the named thread has to appear, since the program
// may not have created it yet, then its sleep count has to rise above the count read on finding
// it. Sleeps before that reading do not count.
bool wait_for_thread_sleep(const program& p, const std::string& thread_name, int timeout_ms) {
  const long long deadline = now_ms() + timeout_ms;
  pid_t thread = 0;
  while ((thread = test_support::thread_named(p.pid(), thread_name)) == 0) {
    if (now_ms() >= deadline) return false;
    sleep_a_little(1);
  }
  const long sleeps_before = test_support::thread_sleeps(p.pid(), thread);
  // A negative first reading skips the loop and gives false, as there is no count to compare with.
  while (sleeps_before >= 0) {
    const long sleeps = test_support::thread_sleeps(p.pid(), thread);
    if (sleeps < 0) return false;  // the thread, or the program, ended
    if (sleeps > sleeps_before) return true;
    if (now_ms() >= deadline) return false;
    sleep_a_little(1);
  }
  return false;
}

// Looks before it checks the clock, so text already written is found even with a timeout of 0.
bool wait_for_output(const program& p, const std::string& text, int timeout_ms) {
  const long long deadline = now_ms() + timeout_ms;
  for (;;) {
    if (p.output().find(text) != std::string::npos) return true;
    if (now_ms() >= deadline) return false;
    sleep_a_little(10);
  }
}

std::vector<std::string> key_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    // With position 0, rfind can match only at the start of the line, so this is a plain prefix
    // test.
    if (line.rfind("key ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

int tick_count(const std::string& output) {
  int count = 0;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) count += line == "tick";
  return count;
}

double processor_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name stands in parentheses and may itself hold spaces or a ')', so the last ')' is the one
  // that ends it: in "7 (a) b) S 1" the fields resume at S.
  const std::size_t after_name = line.rfind(')');
  if (after_name == std::string::npos) return 0.0;
  // Fields after the name start with field 3 (state); utime and stime are fields 14 and 15.
  std::istringstream fields(line.substr(after_name + 2));
  std::string skip;
  // Reads past the eleven fields 3 to 13, which leaves utime as the next one.
  for (int field = 3; field < 14; ++field) fields >> skip;
  long long user = 0, system = 0;
  fields >> user >> system;
  // Clock ticks become seconds: 150 user and 50 system ticks at 100 per second give 2.0.
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

window_manager::window_manager(bool stock_configuration) {
  std::string config_file = stock_openbox_config;
  if (!stock_configuration) {
    char path[] = "/tmp/e2e_keys_openbox_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return;
    // Recorded before the write, so the destructor removes the file even when the write fails.
    // With the stock configuration it stays empty, and the system's file is left alone.
    config_path_ = path;
    const std::string text = bare_config;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written) return;
    config_file = config_path_;
  } else if (access(config_file.c_str(), R_OK) != 0) {
    return;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "openbox";
  std::string sm = "--sm-disable";
  std::string config = "--config-file";
  char* argv[] = {program.data(), sm.data(), config.data(), config_file.data(), nullptr};
  pid_t pid = -1;
  // pid_ is set only on success; otherwise it stays -1, which the destructor must not pass to
  // kill, where -1 addresses every process it may signal.
  if (posix_spawnp(&pid, "openbox", &actions, nullptr, argv, environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

window_manager::~window_manager() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const long long deadline = now_ms() + 2000;
    int status = 0;
    // waitpid gives 0 while the child still runs; any other answer ends the wait, and a child that
    // outlasts two seconds is killed and then reaped.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (now_ms() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      sleep_a_little(10);
    }
  }
  if (!config_path_.empty()) std::remove(config_path_.c_str());
}

bool window_manager::wait_until_managed(unsigned long window, int timeout_ms) {
  if (pid_ <= 0) return false;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  const long long deadline = now_ms() + timeout_ms;
  bool managed = false;
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, window, &root, &parent, &children, &count) != 0) {
      if (children != nullptr) XFree(children);
      managed = parent != root;
    }
    // Both outcomes leave through this one break, so the connection is closed below either way.
    if (managed || now_ms() >= deadline) break;
    sleep_a_little(10);
  }
  XCloseDisplay(d);
  return managed;
}

}  // namespace e2e
