// What every family of fuzzed calls shares: the value generator, the call log, the program's
// string variables and images that calls pick their operands from, and the way one call is timed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz/call_log.h"
#include "fuzz/hostile_values.h"
#include "runtime/core/static_storage.h"
#include "runtime/core/strings.h"

namespace fuzz {

// Largest pixel memory of one image the harness asks for (bigger sizes are rejected by the
// run-time or would only push the shared machine into swap), and how many program images live
// at once.
inline constexpr std::int64_t largest_image_bytes = 64ll << 20;
inline constexpr std::size_t most_live_images = 24;
// Longest string a variable may reach before the harness shortens it, and the largest count
// passed to the string makers (negative and edge counts pass unchanged).
inline constexpr std::int32_t longest_string = 1 << 20;
inline constexpr std::int32_t largest_count = 1 << 16;

struct fuzz_context {
  fuzz_context(hostile_values& values_in, call_log& log_in) : values(values_in), log(log_in) {}

  hostile_values& values;
  call_log& log;
  bool limit_circles = false;  // circles and arcs only with a bounded centre and radius
  bool trace = false;          // every call's text to standard error before it is made
  std::uint64_t calls = 0;     // calls made so far

  std::vector<rt::string_desc*> variables;      // the program's string variables
  std::vector<int> images;                      // handles of program images believed alive
  std::vector<void*> static_marks;              // static storage marks noted so far; some are stale by now
  std::vector<rt::block_record*> open_records;  // block records opened and not yet closed
  std::deque<std::string> literal_bytes;        // bytes under the literals of the running statement (a deque:
                                                // they must not move while the statement runs)

  // Times one run-time call: `text` names it with its arguments for the log and the watchdog.
  template <class Call>
  void call(const std::string& text, Call&& run_time_call) {
    if (trace) std::fprintf(stderr, "call %llu: %s\n", static_cast<unsigned long long>(calls + 1), text.c_str());
    log.begin(++calls, text);
    run_time_call();
    log.end();
  }

  // With trace on, a handle a call returned (so that a trace tells which image a handle names).
  void trace_handle(int handle) const {
    if (trace) std::fprintf(stderr, "  -> handle %d\n", handle);
  }

  // Operands, for the families.
  rt::string_desc* any_variable();
  rt::string_desc* temporary_string(bool no_bell);  // a literal or a made temporary, consumed by the call
  std::int32_t any_count();                         // a count for the string makers
  int any_handle();                                 // a page number, a live image or a hostile handle
};

// The text of a call: "name(a, b, c)", numbers as the harness passed them.
inline void append_argument(std::string& text, double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  text += buffer;
}
inline void append_argument(std::string& text, long long value) { text += std::to_string(value); }
inline void append_argument(std::string& text, const std::string& value) { text += value; }
inline void append_argument(std::string& text, const char* value) { text += value; }

template <class... Arguments>
std::string call_text(const char* name, Arguments... arguments) {
  std::string text = name;
  text += '(';
  bool first = true;
  const auto add = [&](auto value) {
    if (!first) text += ", ";
    first = false;
    using value_type = decltype(value);
    if constexpr (std::is_floating_point_v<value_type>) {
      append_argument(text, static_cast<double>(value));
    } else if constexpr (std::is_integral_v<value_type>) {
      append_argument(text, static_cast<long long>(value));
    } else {
      append_argument(text, value);
    }
  };
  (add(arguments), ...);
  text += ')';
  return text;
}

// A string operand as the log shows it: its length and first bytes.
std::string describe(const rt::string_desc* s);

// The families of operations; each makes one call of its family, chosen at random.
void strings_call(fuzz_context& context);
void number_text_call(fuzz_context& context);
void numeric_call(fuzz_context& context);
void static_storage_call(fuzz_context& context);
void images_call(fuzz_context& context);
void screen_mode_call(fuzz_context& context);
void palette_call(fuzz_context& context);
void view_window_call(fuzz_context& context);
void points_lines_call(fuzz_context& context);
void circle_call(fuzz_context& context);
void flood_fill_call(fuzz_context& context);
void printing_call(fuzz_context& context);
void recording_call(fuzz_context& context);

}  // namespace fuzz
