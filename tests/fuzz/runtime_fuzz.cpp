// The run-time fuzz harness: seeded random sequences of run-time calls with hostile arguments,
// every family of operations the program can call, screen-mode changes among them, each call
// under a per-call deadline (default 5 s of processor time, call_watchdog.h: it catches hangs and
// leaves room for the sanitizers' cost; the slowest calls by wall time are reported at the end). Run under
// AddressSanitizer and UndefinedBehaviorSanitizer by the test suite (20,000 calls) and by tools/fuzz.sh for longer.
//
// The reader of recorded sessions is fuzzed beside them (recording_calls.cpp).
//
//   runtime_fuzz [--calls N | --seconds S] [--seed K] [--deadline-ms D] [--limit-circles] [--trace]
//
// The calls run as statements of procedures, the way the program runs them: a run-time error
// (the normal answer to a hostile argument) is reported at the statement's end to a dialog that
// answers "go on", and counted. A finding is a crash or a sanitizer report, a call that runs past
// the deadline, an end of the process, or a broken screen invariant (screen_invariants.h); it
// prints the seed and the last calls and fails. The same seed replays the same calls.
//
// Calls that wait by design are not made or are kept from waiting: the end prompt
// (end_program) and key-driven pauses are not called, byte 7 is left out of text printed while
// control characters act (it pauses 250 ms), the prompting form of randomize_seed finds no seed
// input installed (error 73), and the millisecond clock is driven by the harness, so that the
// seconds timer's idle wait and read_key's idle sleep end at once.
//
// Left out as well: the display host's side (hardware images, copy_image's mode 33, frames), and
// sizes that only measure the machine's memory: new images and set_width's resizes above 64 MiB
// of pixels are cut down or not made, string counts above 65,536 cut down (fuzz_context.h);
// sizes the run-time must refuse pass unchanged.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/call_log.h"
#include "fuzz/call_watchdog.h"
#include "fuzz/fuzz_context.h"
#include "fuzz/screen_invariants.h"
#include "runtime/runtime.h"
#include "support/runtime_reset.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

struct options {
  std::uint64_t calls = 20000;
  double seconds = 0;  // > 0: run for this long instead of a number of calls
  std::uint64_t seed = 1;
  int deadline_ms = 5000;
  bool limit_circles = false;
  bool trace = false;
};

struct family {
  const char* name;
  void (*call)(fuzz::fuzz_context&);
};

constexpr family families[] = {
    {"strings", fuzz::strings_call},
    {"number text", fuzz::number_text_call},
    {"numeric helpers", fuzz::numeric_call},
    {"static storage", fuzz::static_storage_call},
    {"images and pages", fuzz::images_call},
    {"screen modes and set_width", fuzz::screen_mode_call},
    {"palettes and colours", fuzz::palette_call},
    {"view and window", fuzz::view_window_call},
    {"points, lines and boxes", fuzz::points_lines_call},
    {"circles and arcs", fuzz::circle_call},
    {"flood fill", fuzz::flood_fill_call},
    {"printing and the cursor", fuzz::printing_call},
    {"recorded sessions", fuzz::recording_call},
};

// The log of the run, for the failure paths that cannot be handed one (set once in main).
fuzz::call_log* the_log = nullptr;

// The harness's clock: milliseconds that pass only when the harness or a sleeper moves them.
// Writer: the program thread (main loop, the sleeper). Readers: any thread through ms_clock.
std::atomic<std::uint64_t> driven_ms{0};
std::uint64_t driven_clock() { return driven_ms.load(); }
void driven_sleep(std::uint64_t target_ms, std::uint64_t /*seen_wakes*/) {
  std::uint64_t now = driven_ms.load();
  while (now < target_ms && !driven_ms.compare_exchange_weak(now, target_ms)) {}
}

// Errors reported at statement ends, by code. Program thread only.
std::map<int, std::uint64_t> reported_errors;

rt::message_answer answer_go_on(const std::string& text, const std::string& title, rt::message_style style) {
  if (style == rt::message_style::yes_no_system_modal) {
    ++reported_errors[rt::pending_error.load()];
    return rt::message_answer::yes;
  }
  std::fprintf(stderr, "runtime_fuzz: box \"%s\": %s\n", title.c_str(), text.c_str());
  return rt::message_answer::ok;
}

[[noreturn]] void fail_with_log(const char* what) {
  std::fprintf(stderr, "runtime_fuzz: FINDING: %s\n", what);
  std::fflush(stderr);
  if (the_log != nullptr) the_log->dump(STDERR_FILENO, false);
  std::abort();
}

void refuse_process_end(int exit_code) {
  const std::string what = "the run-time ended the process with exit code " + std::to_string(exit_code);
  fail_with_log(what.c_str());
}

void print_log_at_death() {
  if (the_log != nullptr) the_log->dump(STDERR_FILENO, false);
}

void print_log_on_signal(int signal_number) {
  const char* what = signal_number == SIGSEGV  ? "runtime_fuzz: FINDING: segmentation fault\n"
                     : signal_number == SIGFPE ? "runtime_fuzz: FINDING: arithmetic fault\n"
                                               : "runtime_fuzz: FINDING: abort\n";
  if (::write(STDERR_FILENO, what, std::strlen(what)) < 0) {}
  print_log_at_death();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void install_failure_reports() {
  if (__sanitizer_set_death_callback != nullptr) {
    __sanitizer_set_death_callback(print_log_at_death);
  } else {
    std::signal(SIGSEGV, print_log_on_signal);
    std::signal(SIGFPE, print_log_on_signal);
  }
}

// The run-time as start-up makes it, without a window: tables, strings, keys, static storage,
// palettes, fonts and the start-up text screen.
void set_up_runtime() {
  test_support::reset_runtime_flags();
  rt::set_message_box_presenter(answer_go_on);
  rt::set_process_ender(refuse_process_end);
  rt::set_clock_source(driven_clock, driven_sleep);
  rt::set_clock_base(0, 12u * 3600u * 1000u);
  test_support::start_runtime_state();
  rt::auto_extend_rows = true;
}

bool parse_options(int argc, char** argv, options& chosen) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--calls" && has_value) {
      chosen.calls = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--seconds" && has_value) {
      chosen.seconds = std::strtod(argv[++i], nullptr);
    } else if (arg == "--seed" && has_value) {
      chosen.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--deadline-ms" && has_value) {
      chosen.deadline_ms = std::atoi(argv[++i]);
    } else if (arg == "--limit-circles") {
      chosen.limit_circles = true;
    } else if (arg == "--trace") {
      chosen.trace = true;
    } else {
      return false;
    }
  }
  return chosen.deadline_ms > 0;
}

void print_summary(const options& chosen, const fuzz::fuzz_context& context, const std::uint64_t* family_calls,
                   std::chrono::duration<double> took) {
  std::printf("runtime_fuzz: seed %llu, %llu calls in %.1f s (%.0f calls/s), no findings%s\n",
              static_cast<unsigned long long>(chosen.seed), static_cast<unsigned long long>(context.calls),
              took.count(), static_cast<double>(context.calls) / took.count(),
              chosen.limit_circles ? " (circles limited)" : "");
  std::printf("  slowest calls:\n");
  for (const fuzz::call_log::timed_call& call : context.log.slowest()) {
    std::printf("    %.2f ms: %s\n", static_cast<double>(call.took.count()) / 1e6, call.text.c_str());
  }
  std::printf("  statements by family:");
  for (std::size_t i = 0; i < std::size(families); ++i) {
    std::printf("%s %s %llu", i == 0 ? "" : ",", families[i].name, static_cast<unsigned long long>(family_calls[i]));
  }
  std::printf("\n  errors reported:");
  for (const auto& [code, count] : reported_errors) {
    std::printf(" %d (%s) x%llu", code, std::string(rt::error_message(code)).c_str(),
                static_cast<unsigned long long>(count));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  options chosen;
  if (!parse_options(argc, argv, chosen)) {
    std::fprintf(stderr,
                 "usage: runtime_fuzz [--calls N | --seconds S] [--seed K] [--deadline-ms D] [--limit-circles] "
                 "[--trace]\n");
    return 2;
  }
  std::printf("runtime_fuzz: seed %llu, deadline %d ms of processor time per call\n",
              static_cast<unsigned long long>(chosen.seed), chosen.deadline_ms);
  std::fflush(stdout);

  fuzz::hostile_values values(chosen.seed);
  fuzz::call_log log(chosen.seed);
  the_log = &log;
  install_failure_reports();
  set_up_runtime();
  fuzz::fuzz_context context(values, log);
  context.limit_circles = chosen.limit_circles;
  context.trace = chosen.trace;
  fuzz::call_watchdog watchdog(log, std::chrono::milliseconds(chosen.deadline_ms));

  std::uint64_t family_calls[std::size(families)] = {};
  const auto began = std::chrono::steady_clock::now();
  const auto finished = [&] {
    if (chosen.seconds > 0)
      return std::chrono::steady_clock::now() - began >= std::chrono::duration<double>(chosen.seconds);
    return context.calls >= chosen.calls;
  };
  int line = 0;
  while (!finished()) {
    // One procedure of up to 200 statements: its storage marks are noted and given back.
    rt::procedure_scope procedure;
    const auto statements = values.between(1, 200);
    for (std::int64_t s = 0; s < statements && !finished(); ++s) {
      const std::size_t which = static_cast<std::size_t>(values.between(0, std::size(families) - 1));
      line = line % 60000 + 1;
      procedure.run(line, [&] { families[which].call(context); });
      context.literal_bytes.clear();
      ++family_calls[which];
      driven_ms.fetch_add(1);
      if (const std::string broken = fuzz::broken_screen_invariant(); !broken.empty()) fail_with_log(broken.c_str());
    }
  }
  print_summary(chosen, context, family_calls, std::chrono::steady_clock::now() - began);
  return 0;
}
