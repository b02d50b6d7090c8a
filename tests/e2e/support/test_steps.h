// The steps most end-to-end tests begin and end with: a connection to the display and a program
// shown in a window on it, and a request to end the program checked for the code it ends with and
// for how soon it does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace e2e {

// A connection to DISPLAY and the program `path` started with `args` in a window on it. A test
// asserts opened() before it uses them; `auto& [x, program, window] = session;` gives them names.
struct windowed_session {
  display x;
  windowed_program program;
  unsigned long window = 0;

  explicit windowed_session(const std::string& path, const std::vector<std::string>& args = {});
  windowed_session(const std::string& path, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment_changes);

  // Success when the display answered and the program's window showed; otherwise which of the
  // two did not, with what the program wrote.
  ::testing::AssertionResult opened() const;
};

// Makes `request` (a key, a close, a signal) and checks that `p` ends with exit code `code`
// less than `within_ms` after it: a fatal failure when it still runs then, a failure that lets the
// test go on when the code or the time is wrong. Call it in ASSERT_NO_FATAL_FAILURE; `request_name`
// ("the close") names the request in the messages.
void request_ends_with_code(program& p, int code, int within_ms, const std::string& request_name,
                            const std::function<void()>& request);

// Closes `window` as its close button does and checks as request_ends_with_code does.
void closing_ends_with_code(display& x, unsigned long window, program& p, int code, int within_ms);

}  // namespace e2e
