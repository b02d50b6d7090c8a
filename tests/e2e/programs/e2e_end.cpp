// A program that ends: mode 12, a line of text at the top, a filled bar over the last text row
// (which the closing prompt must clear), "ready" on standard output, a pause of 800 ms, then the
// end of the program with its prompt. With a number as its argument, instead of the pause it waits
// (up to ten seconds) until that many keys wait in the key buffer: keys a test presses before the
// prompt, which the prompt must throw away, are then there before it begins.
#include <cstdio>
#include <cstdlib>

#include "runtime/base/threads.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/procedure.h"
#include "runtime/process/program_end.h"
#include "runtime/process/startup.h"
#include "runtime/text/print_statement.h"

namespace {

int early_keys = 0;  // set before the program thread starts

void main_program() {
  rt::procedure_scope p;
  p.run(1, [] { rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given); });
  p.run(2, [] { rt::print_line("The program has finished its work."); });
  p.run(3, [] {
    rt::draw_line(0, 456, 639, 479, 4, rt::filled_box_shape, 0, rt::line_first_given | rt::line_color_given);
  });
  p.run(4, [] {
    std::puts("ready");
    std::fflush(stdout);
  });
  p.run(5, [] {
    if (early_keys == 0) {
      rt::sleep_ms(800);
      return;
    }
    for (int waited_ms = 0; waited_ms < 10'000 && rt::key_buffer_count() < early_keys; waited_ms += 10)
      rt::sleep_ms(10);
  });
  p.run(6, [] { rt::end_program(); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) early_keys = std::atoi(argv[1]);
  return rt::run_process(argc, argv, main_program);
}
