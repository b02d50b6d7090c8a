/*
 * Opens the session that tests start from and carries out the request that ends a program.
 * closing_ends_with_code only supplies the close as that request and leaves the checks to
 * request_ends_with_code.
 */
#include "support/test_steps.h"

#include <optional>

namespace e2e {

// x is declared before program, so the connection exists by the time program is built with it, and
// window is read from program last.
windowed_session::windowed_session(const std::string& path, const std::vector<std::string>& args)
    : program(x, path, args), window(program.window()) {}

windowed_session::windowed_session(const std::string& path, const std::vector<std::string>& args,
                                   const std::vector<std::string>& environment_changes)
    : program(x, path, args, environment_changes), window(program.window()) {}

::testing::AssertionResult windowed_session::opened() const {
  if (!x.ok()) return ::testing::AssertionFailure() << "no X display";
  if (window == 0) return ::testing::AssertionFailure() << "no window; output: " << program.output();
  return ::testing::AssertionSuccess();
}

void request_ends_with_code(program& p, int code, int within_ms, const std::string& request_name,
                            const std::function<void()>& request) {
  request();
  // within_ms only guards against a hang: the wait itself ends at the bound.
  const std::optional<int> ended = p.wait_exit(within_ms);
  // The fatal check returns from the function, so *ended below is read only when there is a code.
  ASSERT_TRUE(ended.has_value()) << "still running " << within_ms << " ms after " << request_name;
  EXPECT_EQ(*ended, code) << "after " << request_name << "; output: " << p.output();
}

void closing_ends_with_code(display& x, unsigned long window, program& p, int code, int within_ms) {
  request_ends_with_code(p, code, within_ms, "the close", [&] { x.close_window(window); });
}

}  // namespace e2e
