// Prints the lines of support/screen_text.h on the start-up text screen, then places a visible
// cursor. Arguments: the cursor's start and end scan lines, row and column (1-based).
#include <cstdlib>

#include "runtime/base/threads.h"
#include "runtime/process/procedure.h"
#include "runtime/process/startup.h"
#include "runtime/text/cursor.h"
#include "runtime/text/print_statement.h"
#include "tests/e2e/support/screen_text.h"

namespace {

int cursor_start = 6;
int cursor_end = 7;
int cursor_row = 2;
int cursor_column = 5;

void main_program() {
  rt::procedure_scope p;
  for (std::string_view line : e2e::screen_text_lines) p.run(20, [&] { rt::print_line(line); });
  p.run(21, [] {
    rt::locate_cursor(cursor_row, cursor_column, 1, cursor_start, cursor_end,
                      rt::locate_row_given | rt::locate_column_given | rt::locate_visible_given |
                          rt::locate_start_given | rt::locate_end_given);
  });
  for (;;) p.run(22, [] { rt::sleep_ms(16); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5) {
    cursor_start = std::atoi(argv[1]);
    cursor_end = std::atoi(argv[2]);
    cursor_row = std::atoi(argv[3]);
    cursor_column = std::atoi(argv[4]);
  }
  return rt::run_process(argc, argv, main_program);
}
