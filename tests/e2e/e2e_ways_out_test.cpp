// The ways out of a running program: the signals that ask it to stop (SIGINT, SIGTERM, SIGHUP)
// end it as the close button does; the X server going away ends it with code 1 and one line on
// standard error; and thirty launches of the game, each ended at a random moment of its first
// four seconds by the close button, Ctrl+Break or SIGINT, all end with code 0 within a second.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"
#include "support/test_steps.h"

extern char** environ;

namespace {

using e2e::game_path;

using e2e::pause_ms;

// Whether the process has a handler of its own for `signal_number` (SigCgt in /proc/<pid>/status).
bool catches(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
      return ((mask >> (signal_number - 1)) & 1u) != 0;
    }
  }
  return false;
}

bool wait_until_catching(pid_t pid, int signal_number, int timeout_ms) {
  const long long deadline = e2e::now_ms() + timeout_ms;
  while (!catches(pid, signal_number)) {
    if (e2e::now_ms() >= deadline) return false;
    pause_ms(1);
  }
  return true;
}

// Whether every window of the ended process is gone within `timeout_ms` (the server takes down a
// client's windows as it notices the connection closed).
bool windows_gone(e2e::display& x, pid_t pid, int timeout_ms) {
  const long long deadline = e2e::now_ms() + timeout_ms;
  while (x.windows_of(pid) != 0) {
    if (e2e::now_ms() >= deadline) return false;
    pause_ms(10);
  }
  return true;
}

TEST(E2eWaysOut, SigintSigtermAndSighupEndTheProgramWithCode0WithinASecond) {
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  const std::pair<int, const char*> signals[] = {{SIGINT, "INT"}, {SIGTERM, "TERM"}, {SIGHUP, "HUP"}};
  for (const auto& [signal_number, name] : signals) {
    e2e::windowed_program program(x, e2e::program_path("e2e_idle"));
    const unsigned long window = program.window();
    ASSERT_NE(window, 0u) << "SIG" << name << ": " << program.output();
    ASSERT_NO_FATAL_FAILURE(e2e::request_ends_with_code(program, 0, 1000, std::string("SIG") + name,
                                                        [&] { kill(program.pid(), signal_number); }));
    EXPECT_TRUE(windows_gone(x, program.pid(), 1000)) << "SIG" << name << ": the window outlived its process";
    EXPECT_EQ(program.output(), "") << "SIG" << name;
  }
}

// A program started with SIGHUP ignored (as nohup starts it) keeps ignoring it.
TEST(E2eWaysOut, AHangupIgnoredFromTheStartStaysIgnored) {
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, &previous);
  e2e::windowed_program program(x, e2e::program_path("e2e_idle"));
  sigaction(SIGHUP, &previous, nullptr);
  ASSERT_NE(program.window(), 0u) << program.output();
  kill(program.pid(), SIGHUP);
  pause_ms(500);
  EXPECT_FALSE(program.wait_exit(0).has_value()) << "a hangup ignored from the start ended the program";
  kill(program.pid(), SIGINT);
  const std::optional<int> code = program.wait_exit(1000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// An X server of this test's own on the first free display number from :191, so that stopping
// it touches no other test's display. The destructor stops it if the test did not.
class private_x_server {
 public:
  private_x_server() {
    for (int n = 191; n < 300 && number_ == 0; ++n) {
      struct stat info {};
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (stat(lock.c_str(), &info) != 0 && stat(socket.c_str(), &info) != 0) number_ = n;
    }
    if (number_ == 0) return;
    name_ = ":";
    name_ += std::to_string(number_);
    std::vector<std::string> texts{"Xvfb", name_, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
    std::vector<char*> arguments;
    for (std::string& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, arguments.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ <= 0) return;
    const long long deadline = e2e::now_ms() + 10000;
    while (!ready_ && e2e::now_ms() < deadline) {
      if (Display* d = XOpenDisplay(name_.c_str()); d != nullptr) {
        XCloseDisplay(d);
        ready_ = true;
      } else {
        pause_ms(50);
      }
    }
  }
  ~private_x_server() { stop(); }
  private_x_server(const private_x_server&) = delete;
  private_x_server& operator=(const private_x_server&) = delete;

  bool ready() const { return ready_; }
  const std::string& name() const { return name_; }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int number_ = 0;
  std::string name_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

TEST(E2eWaysOut, TheXServerGoingAwayEndsTheProgramWithCode1AndOneLineOnStderr) {
  private_x_server server;
  ASSERT_TRUE(server.ready()) << "no private Xvfb " << server.name();
  const char* shared_display = std::getenv("DISPLAY");
  const std::string saved = shared_display != nullptr ? shared_display : "";
  setenv("DISPLAY", server.name().c_str(), 1);
  e2e::program program(e2e::program_path("e2e_idle"));
  unsigned long window = 0;
  {
    e2e::display x;  // closed again before the server goes, so this process never sees it go
    if (x.ok()) window = x.wait_for_window("Untitled", program.pid(), 3000);
  }
  if (shared_display != nullptr)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
  ASSERT_NE(window, 0u) << program.output();

  server.stop();
  const std::optional<int> code = program.wait_exit(2000);
  ASSERT_TRUE(code.has_value()) << "still running two seconds after its X server went";
  EXPECT_EQ(*code, 1);
  const std::string output = program.output();
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(output.find('\n'), output.size() - 1) << "not one line: " << output;
}

// The ways out and the routes through the game for the thirty launches.
enum class way { close_button, ctrl_break, sigint };
enum class route { title, play, closing };

const char* name_of(way w) {
  switch (w) {
    case way::close_button: return "close button";
    case way::ctrl_break: return "Ctrl+Break";
    case way::sigint: return "SIGINT";
  }
  return "";
}

const char* name_of(route r) {
  switch (r) {
    case route::title: return "title";
    case route::play: return "play";
    case route::closing: return "closing";
  }
  return "";
}

struct key_step {
  int after_window_ms;  // since the window mapped
  const char* key;
};

// The keys of each route. Play: the menu, a game (the runner crashes within about two seconds
// when nobody steers), the game-over screen, and a key back to the menu through modes 9 and 12.
// Closing: the menu, "quit game", the closing screen, Escape to the closing prompt.
std::vector<key_step> keys_of(route r) {
  switch (r) {
    case route::title: return {};
    case route::play: return {{300, "space"}, {700, "Return"}, {3000, "a"}};
    case route::closing:
      return {{300, "space"}, {700, "Down"}, {850, "Down"}, {1000, "Down"}, {1300, "Return"}, {1800, "Escape"}};
  }
  return {};
}

std::uint32_t launch_seed() {
  if (const char* given = std::getenv("SKELL_WAYS_OUT_SEED"); given != nullptr) {
    return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
  }
  return static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// Thirty launches of the game, each ended at a random moment from 0 to 4 s after its start (before
// the window maps, at the title, in a mode change, during play, on the game-over screen, at the
// closing prompt) by a random way. The close button and Ctrl+Break need the window: asked for
// earlier, they come the moment it maps. SIGINT asked for before the program has its handler
// (while the loader still maps its libraries, where no program can catch it) comes the moment
// the handler is in place. Every launch must end with code 0 within a second of the request (so
// it died of no signal and left no core) and leave no window. Rerun one sequence with
// SKELL_WAYS_OUT_SEED=<seed>.
TEST(E2eWaysOut, ThirtyLaunchesEndedAtRandomMomentsByARandomWay) {
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  const std::uint32_t seed = launch_seed();
  std::printf("ways out: seed %u\n", seed);
  std::mt19937 random(seed);
  long long worst_ms = -1;
  std::string worst;
  int ended_well = 0;
  constexpr int launches = 30;
  for (int launch = 1; launch <= launches; ++launch) {
    const int end_ms = std::uniform_int_distribution<int>(0, 4000)(random);
    const way how = static_cast<way>(std::uniform_int_distribution<int>(0, 2)(random));
    const route path = static_cast<route>(std::uniform_int_distribution<int>(0, 2)(random));
    const std::vector<key_step> keys = keys_of(path);

    e2e::program game(game_path());
    const long long started = e2e::now_ms();
    unsigned long window = 0;
    long long mapped = 0;
    std::size_t next_key = 0;
    while (e2e::now_ms() < started + end_ms) {
      if (window == 0) {
        window = x.wait_for_window("Untitled", game.pid(), 0);
        if (window != 0) mapped = e2e::now_ms();
      } else if (next_key < keys.size() && e2e::now_ms() >= mapped + keys[next_key].after_window_ms) {
        x.press_key(window, keys[next_key++].key);
      }
      pause_ms(5);
    }

    std::string moment =
        window == 0 ? "before the window" : std::to_string(e2e::now_ms() - mapped) + " ms after the window mapped";
    if (how == way::sigint) {
      if (!catches(game.pid(), SIGINT)) {
        ASSERT_TRUE(wait_until_catching(game.pid(), SIGINT, 5000)) << "launch " << launch << ": no handler";
        moment += ", sent once the handler was in place";
      }
    } else if (window == 0) {
      window = x.wait_for_window("Untitled", game.pid(), 5000);
      ASSERT_NE(window, 0u) << "launch " << launch << ": no window. " << game.output();
      moment += ", done as it mapped";
    }
    const std::string what = "launch " + std::to_string(launch) + " (seed " + std::to_string(seed) +
                             "): " + name_of(how) + " at " + std::to_string(e2e::now_ms() - started) + " ms, route " +
                             name_of(path) + ", " + moment;
    const long long asked = e2e::now_ms();
    switch (how) {
      case way::close_button: x.close_window(window); break;
      case way::ctrl_break: x.press_key(window, "ctrl+Pause"); break;
      case way::sigint: kill(game.pid(), SIGINT); break;
    }
    const std::optional<int> code = game.wait_exit(1000);
    const long long took_ms = e2e::now_ms() - asked;
    std::printf("%s: %s in %lld ms\n", what.c_str(),
                code.has_value() ? ("exit " + std::to_string(*code)).c_str() : "still running", took_ms);
    ASSERT_TRUE(code.has_value()) << what << ": still running a second after the request";
    EXPECT_EQ(*code, 0) << what << "\n" << game.output();
    EXPECT_TRUE(windows_gone(x, game.pid(), 1000)) << what << ": a window outlived the process";
    if (*code == 0) ++ended_well;
    if (took_ms > worst_ms) {
      worst_ms = took_ms;
      worst = what;
    }
  }
  std::printf("ways out: %d/%d ended with code 0; the slowest in %lld ms: %s\n", ended_well, launches, worst_ms,
              worst.c_str());
}

}  // namespace
