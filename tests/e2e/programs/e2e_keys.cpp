// Shows the keys the program reads on a text screen in white on blue: polls read_key in a loop and, for every key,
// prints its codes on the screen and writes them to standard output (flushed) as "key <code>" for a one-character key
// or "key 0 <scan code>" for an extended one. With the argument "ticks" it also writes "tick" about every 100 ms while
// its statements run, so a test can see when the program is frozen.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/core/strings.h"
#include "runtime/graphics/palette.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/procedure.h"
#include "runtime/process/startup.h"
#include "runtime/text/clear_screen.h"
#include "runtime/text/print_statement.h"

namespace {

bool ticks = false;

void write_line(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The codes of a key as read_key returned it; empty for no key.
std::string key_codes(const rt::string_desc* key) {
  const std::string_view bytes = rt::string_view_of(key);
  std::string codes;
  for (const char byte : bytes) {
    if (!codes.empty()) codes += ' ';
    codes += std::to_string(static_cast<unsigned char>(byte));
  }
  return codes;
}

void main_program() {
  rt::procedure_scope p;
  p.run(1, [] { rt::set_color(15, 1, 0, rt::color_fg_given | rt::color_bg_given); });
  p.run(2, [] { rt::clear_screen(0, 0, 0); });
  p.run(3, [] { rt::print_line("Keys read:"); });
  p.run(4, [] { write_line("ready"); });
  auto next_tick = std::chrono::steady_clock::now();
  for (;;) {
    p.run(5, [] {
      const std::string codes = key_codes(rt::read_key());
      if (codes.empty()) return;
      rt::print_line("key " + codes);
      write_line("key " + codes);
    });
    if (ticks && std::chrono::steady_clock::now() >= next_tick) {
      p.run(6, [] { write_line("tick"); });
      next_tick = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ticks = argc >= 2 && std::strcmp(argv[1], "ticks") == 0;
  return rt::run_process(argc, argv, main_program);
}
