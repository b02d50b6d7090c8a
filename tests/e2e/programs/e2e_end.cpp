// A program that ends: mode 12, a line of text at the top, a filled bar over the last text row
// (which the closing prompt must clear), "ready" on standard output, a pause of 800 ms in which a
// test may press keys that must be thrown away, then the end of the program with its prompt.
#include <cstdio>

#include "runtime/process/procedure.h"
#include "runtime/process/program_end.h"
#include "runtime/process/startup.h"
#include "runtime/base/threads.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/text/print_statement.h"

namespace {

void main_program() {
  rt::procedure_scope p;
  p.run(1, [] { rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given); });
  p.run(2, [] { rt::print_line("The program has finished its work."); });
  p.run(3, [] {
    rt::draw_line(0, 456, 639, 479, 4, rt::filled_box_shape, 0, rt::line_first_given | rt::line_colour_given);
  });
  p.run(4, [] {
    std::puts("ready");
    std::fflush(stdout);
  });
  p.run(5, [] { rt::sleep_ms(800); });
  p.run(6, [] { rt::end_program(); });
}

}  // namespace

int main(int argc, char** argv) { return rt::run_process(argc, argv, main_program); }
