// The statement protocol of the program code.
//
// After every statement the program tests check_pending; when it is set it calls statement_check
// with the statement's line number. statement_check is where the program thread parks for good
// when the system exits, waits while the user paused it, and reports a run-time error.
#pragma once

#include <atomic>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"

namespace rt {

// 1 when the statement just run must run again; set by statement_check, cleared on every entry.
// Program thread only.
extern std::atomic<int> repeat_statement;

// Program thread only. May not return (the program thread parks).
void statement_check(int line, int include_line = 0, const char* include_file = nullptr);

}  // namespace rt
