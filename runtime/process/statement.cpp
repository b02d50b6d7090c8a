#include "runtime/process/statement.h"

#include "runtime/base/threads.h"

namespace rt {

std::atomic<int> repeat_statement{0};

void statement_check(int line, int include_line, const char* include_file) {
  check_pending.store(0);
  repeat_statement.store(0);
  while (pause_state.load() != 0 || stop_program.load() != 0) {
    if (stop_program.load() != 0) park_program_thread();
    sleep_ms(10);
  }
  if (error_pending()) {
    error_line = line;
    error_include_line = include_line;
    error_include_file = include_file != nullptr ? include_file : "";
    report_error();
  }
  // The program defines no key-triggered or timed event handlers, so nothing else falls due.
}

}  // namespace rt
