// The end of the program on a program thread of its own: the closing prompt on the visible page,
// the keys that were already waiting thrown away, the key that ends the program, and the park
// when the system begins to end during the wait.
#include "runtime/graphics/screen_handover.h"
#include "runtime/process/program_end.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/glyph_rows.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/input/keyboard.h"
#include "support/runtime_reset.h"

namespace {

constexpr char prompt[] = "Press any key to continue";
constexpr int prompt_length = sizeof prompt - 1;

// Waits up to two seconds for `done`; true when it came.
template <class Condition>
bool wait_for(Condition done) {
  for (int waited_ms = 0; waited_ms < 2000; waited_ms += 5) {
    if (done()) return true;
    rt::sleep_ms(5);
  }
  return done();
}

bool program_parked() { return (rt::threads_done.load() & 1) != 0; }
bool prompt_shown() { return rt::auto_display.load() == 1; }

class ProgramEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_runtime_flags();
    rt::init_strings();
    rt::reset_keyboard_for_tests();
    rt::init_key_buffer();
    rt::init_image_table();
    rt::init_fonts();
    rt::init_palettes();
  }

  // Presses and releases a character key, as the window does.
  static void press(int code) {
    rt::key_pressed(code);
    rt::key_released(code);
  }

  // Runs end_program on a thread of its own; it never returns, so the thread is let go.
  static void start_program_end() {
    rt::auto_display.store(0);  // end_program sets it back to 1 once the prompt is up
    std::thread(rt::end_program).detach();
  }
};

TEST_F(ProgramEndTest, ThePromptTakesTheLastRowEarlyKeysAreDroppedAndTheNextKeyEndsTheProgram) {
  rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
  ASSERT_EQ(rt::pending_error.load(), 0);
  rt::image_record& page = *rt::display_image.load();
  std::memset(page.pixels, 5, 640 * 480);
  // Drawing went to an image of the program's own; the prompt still goes to the visible page.
  rt::set_dest(rt::new_image(64, 64, 12, 1));
  press('a');
  press('b');
  press(27);

  start_program_end();
  ASSERT_TRUE(wait_for(prompt_shown));
  rt::sleep_ms(300);
  EXPECT_EQ(rt::exit_requested.load(), 0) << "a key pressed before the prompt ended the program";
  EXPECT_FALSE(program_parked());
  EXPECT_EQ(rt::key_buffer_count(), 0);

  press('x');
  ASSERT_TRUE(wait_for(program_parked));
  EXPECT_EQ(rt::exit_requested.load(), 1);
  EXPECT_EQ(rt::key_buffer_count(), 0);

  for (int y = 0; y < 464; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(page.pixels[y * 640 + x], 5) << x << ", " << y;
  for (int y = 464; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int column = x / 8;
      const bool ink =
          column < prompt_length &&
          (rt::glyph_rows_8x16[static_cast<std::uint8_t>(prompt[column]) * 16 + (y - 464)] & (0x80 >> (x % 8))) != 0;
      ASSERT_EQ(page.pixels[y * 640 + x], ink ? 15 : 0) << x << ", " << y;
    }
  }
}

TEST_F(ProgramEndTest, TheSystemEndingDuringTheWaitParksTheProgramThread) {
  rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
  start_program_end();
  ASSERT_TRUE(wait_for(prompt_shown));
  rt::sleep_ms(150);
  EXPECT_FALSE(program_parked());
  rt::stop_program.store(1);
  ASSERT_TRUE(wait_for(program_parked));
  EXPECT_EQ(rt::exit_requested.load(), 0);
}

TEST_F(ProgramEndTest, OnTheTextScreenAPauseDuringThePromptSwallowsOneKey) {
  rt::set_screen_mode(0, 0, 0, 0, 0, rt::screen_mode_given);
  ASSERT_EQ(rt::pending_error.load(), 0);
  start_program_end();
  ASSERT_TRUE(wait_for(prompt_shown));
  press(100019);  // Pause
  press('q');     // ends the pause and is not delivered
  rt::sleep_ms(300);
  EXPECT_EQ(rt::exit_requested.load(), 0);
  press('w');
  ASSERT_TRUE(wait_for(program_parked));
  EXPECT_EQ(rt::exit_requested.load(), 1);

  const rt::image_record& page = *rt::display_image.load();
  const std::uint8_t* row = page.pixels + 24 * 80 * 2;
  std::string text;
  for (int column = 0; column < 80; ++column) {
    text += static_cast<char>(row[column * 2]);
    EXPECT_EQ(row[column * 2 + 1], 7) << column;
  }
  EXPECT_EQ(text, std::string(prompt) + std::string(80 - prompt_length, ' '));
}

}  // namespace
