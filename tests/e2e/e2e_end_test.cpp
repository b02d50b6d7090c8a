// The end of a real program: the closing prompt on the last text row of its mode 12 screen, drawn
// pixel for pixel with the built-in 8x16 font; keys pressed before the prompt thrown away; a key
// after it, the close button or a key after a pause ending the process with code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "runtime/graphics/glyph_rows.h"
#include "support/e2e.h"
#include "support/keys_session.h"
#include "support/test_steps.h"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t red = 0xAA0000;  // the bar the program draws over its last rows
constexpr int width = 640;
constexpr int height = 480;

using e2e::pause_ms;

// The first pixel of pixel rows 464 to 479 that differs from "Press any key to continue" at
// the left in white on black with the rest of the row black, as "x,y"; empty when all match.
std::string prompt_mismatch(const std::vector<std::uint32_t>& shot) {
  static const std::string prompt = "Press any key to continue";
  if (shot.size() != static_cast<std::size_t>(width) * height) return "no screenshot";
  for (int y = 464; y < 480; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t expected = black;
      const std::size_t cell = static_cast<std::size_t>(x / 8);
      if (cell < prompt.size()) {
        const std::uint8_t row_bits = rt::glyph_rows_8x16[static_cast<unsigned char>(prompt[cell]) * 16 + (y - 464)];
        if ((row_bits & (0x80u >> (x % 8))) != 0) expected = white;
      }
      if (shot[static_cast<std::size_t>(y) * width + x] != expected) return std::to_string(x) + "," + std::to_string(y);
    }
  }
  return {};
}

// The end program, started; its window found and the program past its drawing. With
// `early_keys`, the program goes on to its end only once that many keys wait in its buffer.
struct end_program_run : e2e::windowed_session {
  explicit end_program_run(int early_keys = 0)
      : windowed_session(e2e::program_path("e2e_end"), early_keys > 0
                                                           ? std::vector<std::string>{std::to_string(early_keys)}
                                                           : std::vector<std::string>{}) {
    if (window != 0 && !e2e::wait_for_output(program, "ready\n", 3000)) window = 0;
  }

  // Waits until the prompt shows and the program sleeps in its wait for a key: it threw away the
  // keys that were waiting (it never sleeps before), so a key pressed now ends it. The first
  // differing pixel of the prompt otherwise, or why the program did not wait.
  std::string wait_at_prompt() {
    const std::string mismatch = wait_for_prompt();
    if (!mismatch.empty()) return "first differing pixel (x,y) " + mismatch;
    if (!e2e::wait_for_thread_sleep(program, "program", 5000))
      return "the program did not wait for a key at its prompt";
    return {};
  }

  // Polls until the prompt shows exactly; the last mismatch otherwise.
  std::string wait_for_prompt(int timeout_ms = 3000) {
    const long long deadline = e2e::now_ms() + timeout_ms;
    std::string mismatch = "no picture";
    while (e2e::now_ms() < deadline) {
      if (x.client_geometry(window).height == height) {
        mismatch = prompt_mismatch(x.screenshot(window, width, height));
        if (mismatch.empty()) return mismatch;
      }
      pause_ms(30);
    }
    return mismatch;
  }
};

TEST(E2eEnd, ThePromptShowsOnTheLastTextRowAndOnlyAKeyPressedAfterItEndsTheProgram) {
  end_program_run run(2);
  ASSERT_NE(run.window, 0u) << run.program.output();
  // Pressed while the program still works (it waits for these two before it ends): thrown away.
  run.x.press_key(run.window, "a");
  run.x.press_key(run.window, "Return");
  ASSERT_EQ(run.wait_at_prompt(), "");

  // The rest of the final screen stays as the program left it: its text at the top and the bar
  // above the last row.
  const std::vector<std::uint32_t> shot = run.x.screenshot(run.window, width, height);
  int white_on_top_row = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 34 * 8; ++x) white_on_top_row += shot[y * width + x] == white;
  }
  EXPECT_GT(white_on_top_row, 100);
  for (const int y : {456, 463}) EXPECT_EQ(shot[y * width + 320], red) << "row " << y;

  EXPECT_FALSE(run.program.wait_exit(0).has_value()) << "a key pressed before the prompt ended the program";
  ASSERT_NO_FATAL_FAILURE(e2e::request_ends_with_code(run.program, 0, 1500, "a key at the prompt",
                                                      [&] { run.x.press_key(run.window, "b"); }));
}

TEST(E2eEnd, AtThePromptAPauseSwallowsTheNextKeyAndTheKeyAfterItEndsTheProgram) {
  end_program_run run;
  ASSERT_NE(run.window, 0u) << run.program.output();
  ASSERT_EQ(run.wait_at_prompt(), "");
  run.x.press_key(run.window, "Pause");
  run.x.press_key(run.window, "a");
  pause_ms(500);
  EXPECT_FALSE(run.program.wait_exit(0).has_value()) << "the key that ended the pause ended the program";
  run.x.press_key(run.window, "b");
  const std::optional<int> code = run.program.wait_exit(1500);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

TEST(E2eEnd, ClosingTheWindowAtThePromptEndsTheProcessWithCode0) {
  end_program_run run;
  ASSERT_NE(run.window, 0u) << run.program.output();
  ASSERT_EQ(run.wait_for_prompt(), "");
  ASSERT_NO_FATAL_FAILURE(e2e::closing_ends_with_code(run.x, run.window, run.program, 0, 1000));
}

}  // namespace
