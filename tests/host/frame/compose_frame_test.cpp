#include "runtime/host/frame/compose_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "host/frame/composer_driver.h"
#include "runtime/core/clock.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/layer_order.h"
#include "support/fresh_screen.h"
#include "support/message_box_recorder.h"

namespace {

using composer_test::present;
using screen_test::fresh_screen;
using screen_test::take_error;

std::uint64_t fake_ms = 0;
std::uint64_t fake_clock() { return fake_ms; }

// A fresh screen of `mode` with the composer and the frame slots as at start-up, and the clock in
// the test's hands.
void fresh_composer(int mode) {
  composer_test::fresh_composer(mode);
  fake_ms = 0;
  rt::set_clock_source(fake_clock);
}

int count_in_state(rt::slot_state state) {
  int count = 0;
  for (const rt::frame_slot& slot : rt::frame_slots) count += slot.state.load() == state;
  return count;
}

// Composes once; returns the slot of the frame built, or null when none was built.
rt::frame_slot* compose() {
  const std::uint64_t newest_before = rt::newest_frame.load();
  rt::compose_frame();
  EXPECT_GT(rt::newest_frame.load(), newest_before);  // every pass that took a slot publishes
  EXPECT_EQ(count_in_state(rt::slot_state::being_composed), 0);
  return composer_test::newest_ready_frame();
}

std::uint32_t pixel(const rt::frame_slot& slot, int x, int y) { return slot.pixels[y * slot.width + x]; }

void put_cell(int col, int row, std::uint8_t character, std::uint8_t attribute) {
  rt::image_record& page = *rt::display_image.load();
  page.pixels[(row * page.width + col) * 2] = character;
  page.pixels[(row * page.width + col) * 2 + 1] = attribute;
}

// Checks the cell's pixels against the glyph in the two colours.
void expect_cell(const rt::frame_slot& frame, int col, int row, int font, std::uint8_t character, std::uint32_t fg,
                 std::uint32_t bg) {
  const int width = rt::font_width(font);
  const int height = rt::font_height(font);
  const std::uint8_t* glyph = rt::glyph_pixels(font, character);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool ink = glyph[y * rt::glyph_row_stride + (width == 16 ? x / 2 : x)] != 0;
      wrong += pixel(frame, col * width + x, row * height + y) != (ink ? fg : bg);
    }
  }
  EXPECT_EQ(wrong, 0) << "cell " << col << "," << row;
}

TEST(CursorShape, EveryRowOfTheTable) {
  struct shape {
    int start, end, height;
    int first, count;
  };
  const shape table[] = {
      {0, 0, 16, 0, 1},                                         // e = 0, s = 0
      {5, 0, 16, 0, 0},                                         // e = 0, s != 0: no cursor
      {6, 4, 16, 4, 12},                                        // e < s: from e to the bottom
      {20, 9, 8, 0, 0},                                         //   ... from a line below the cell: none
      {2, 2, 16, 2, 1},                                         // s = e <= 3
      {4, 4, 16, 14, 1},                                        // s = e >= 4: line 14 in a 16-line cell
      {4, 4, 8, 7, 1},   {4, 4, 14, 13, 1}, {3, 4, 16, 13, 2},  // s >= 3, e = s + 1
      {3, 5, 16, 12, 3},                                        // s >= 3, e = s + 2
      {5, 7, 8, 5, 3},   {3, 6, 16, 8, 8},                      // s >= 3, e >= s + 3: half the cell, up from line 15
      {3, 7, 14, 7, 7},  {0, 3, 16, 0, 4},                      // s <= 1, e <= 3
      {1, 2, 16, 1, 2},  {1, 7, 16, 1, 15},                     // s <= 1, e >= 4: to the bottom
      {0, 4, 8, 0, 8},   {2, 3, 16, 2, 2},                      // s = 2, e = 3
      {2, 4, 16, 12, 3},                                        // s = 2, e = 4
      {2, 7, 16, 2, 14},                                        // s = 2, e >= 5
  };
  for (const shape& s : table) {
    const rt::cursor_lines lines = rt::text_cursor_lines(s.start, s.end, s.height);
    EXPECT_EQ(lines.count, s.count) << s.start << "-" << s.end << " in " << s.height;
    if (s.count != 0) {
      EXPECT_EQ(lines.first, s.first) << s.start << "-" << s.end << " in " << s.height;
    }
  }
}

TEST(TextFrames, FirstFrameIsWholeThenOnlyChangesMakeFrames) {
  fresh_composer(0);
  put_cell(0, 0, 'A', 0x1E);  // yellow on blue
  rt::frame_slot* first = compose();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 640);
  EXPECT_EQ(first->height, 400);
  EXPECT_EQ(first->frame_number.load(), 1u);
  EXPECT_EQ(rt::screen_changed.load(), 1);
  expect_cell(*first, 0, 0, 16, 'A', 0xFFFFFF55, 0xFF0000AA);
  expect_cell(*first, 79, 24, 16, ' ', 0xFFAAAAAA, 0xFF000000);
  present();

  // Nothing changed: no frame, but newest_frame moves on and the slot is free again.
  EXPECT_EQ(compose(), nullptr);
  EXPECT_EQ(count_in_state(rt::slot_state::free), 2);

  // One cell changes: the new frame starts from the previous one.
  put_cell(5, 3, 'a', 0x0C);
  rt::frame_slot* second = compose();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  expect_cell(*second, 5, 3, 16, 'a', 0xFFFF5555, 0xFF000000);
  expect_cell(*second, 0, 0, 16, 'A', 0xFFFFFF55, 0xFF0000AA);
  int differing = 0;
  for (int i = 0; i < 640 * 400; ++i) differing += first->pixels[i] != second->pixels[i];
  EXPECT_GT(differing, 0);
  EXPECT_LE(differing, 8 * 16);  // within the one cell
}

TEST(TextFrames, PaletteChangeRedrawsAndModeChangeBuildsWhole) {
  fresh_composer(0);
  ASSERT_NE(compose(), nullptr);
  present();
  rt::set_palette(0, 1, 3);  // background entry 0 becomes blue
  rt::frame_slot* frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(pixel(*frame, 639, 399), 0xFF0000AAu);
  present();

  // Spoil the shown frame: after a mode change nothing may be copied from it.
  for (rt::frame_slot& slot : rt::frame_slots) {
    if (slot.state.load() == rt::slot_state::displayed) std::fill(slot.pixels, slot.pixels + 640 * 400, 0x12345678u);
  }
  rt::set_screen_mode(1, 0, 0, 0, 0, 1);
  rt::set_screen_mode(0, 0, 0, 0, 0, 1);  // 40 x 25 now
  rt::set_width(0, 80, 25, 3);
  rt::frame_slot* fresh = compose();
  ASSERT_NE(fresh, nullptr);
  int spoiled = 0;
  for (int i = 0; i < 640 * 400; ++i) spoiled += fresh->pixels[i] == 0x12345678u;
  EXPECT_EQ(spoiled, 0);
  EXPECT_EQ(pixel(*fresh, 0, 0), 0xFF000000u);
}

TEST(TextFrames, BlinkingCellAlternatesEveryEightPasses) {
  fresh_composer(0);
  put_cell(2, 1, 0xDB, 0x9E);  // blinking yellow full block on blue
  rt::frame_slot* frame = compose();
  ASSERT_NE(frame, nullptr);
  expect_cell(*frame, 2, 1, 16, 0xDB, 0xFFFFFF55, 0xFF0000AA);
  present();
  for (int pass = 1; pass < 8; ++pass) {
    rt::frame_counter.store(pass);
    EXPECT_EQ(compose(), nullptr) << pass;
  }
  rt::frame_counter.store(8);
  frame = compose();
  ASSERT_NE(frame, nullptr);
  expect_cell(*frame, 2, 1, 16, 0xDB, 0xFF0000AA, 0xFF0000AA);  // all background
  present();
  rt::frame_counter.store(16);
  frame = compose();
  ASSERT_NE(frame, nullptr);
  expect_cell(*frame, 2, 1, 16, 0xDB, 0xFFFFFF55, 0xFF0000AA);
}

TEST(TextFrames, CursorBlinksMovesAndFollowsTheLineEndHold) {
  fresh_composer(0);
  rt::image_record& page = *rt::display_image.load();
  page.cursor_visible = 1;
  page.cursor_col = 3;
  page.cursor_row = 2;
  rt::frame_slot* frame = compose();  // phase 0: no cursor
  ASSERT_NE(frame, nullptr);
  expect_cell(*frame, 2, 1, 16, ' ', 0, 0xFF000000);
  present();

  rt::frame_counter.store(8);  // phase 1: one line at line 14 in the foreground colour
  frame = compose();
  ASSERT_NE(frame, nullptr);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(pixel(*frame, 16 + x, 16 + y), y == 14 ? 0xFFAAAAAAu : 0xFF000000u) << x << "," << y;
    }
  }
  present();

  // The cursor moves: the old cell is drawn without it.
  page.cursor_col = 10;
  frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(pixel(*frame, 16, 16 + 14), 0xFF000000u);
  EXPECT_EQ(pixel(*frame, 9 * 8, 16 + 14), 0xFFAAAAAAu);
  present();

  // Held past the last column: shown at column 1 of the next row.
  page.cursor_col = 81;
  page.line_end_hold = 2;
  frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(pixel(*frame, 0, 2 * 16 + 14), 0xFFAAAAAAu);
  EXPECT_EQ(pixel(*frame, 9 * 8, 16 + 14), 0xFF000000u);
}

TEST(TextFrames, DoubleWidthFontDrawsEveryPixelTwice) {
  fresh_composer(0);
  rt::set_width(0, 40, 25, 3);
  put_cell(1, 0, 'A', 0x0F);
  rt::frame_slot* frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 400);
  expect_cell(*frame, 1, 0, 17, 'A', 0xFFFFFFFF, 0xFF000000);
}

TEST(TextFrames, ReusingTheSlotOfTheLastFrameKeepsItsPicture) {
  fresh_composer(0);
  test_support::message_box_recorder boxes;
  put_cell(1, 1, 'Q', 0x4F);
  rt::frame_slot* first = compose();
  ASSERT_NE(first, nullptr);
  // The window thread is between two slots: the newest frame is the only ready one, so it is the
  // one taken for the next frame, while an older displayed frame shows something else.
  for (rt::frame_slot& other : rt::frame_slots) {
    if (&other == first) continue;
    other.pixels = static_cast<std::uint32_t*>(std::realloc(other.pixels, 640 * 400 * 4));
    other.capacity = 640 * 400 * 4;
    other.width = 640;
    other.height = 400;
    std::fill(other.pixels, other.pixels + 640 * 400, 0x01020304u);
    other.frame_number.store(0);
    other.state.store(rt::slot_state::displayed);
  }
  put_cell(2, 2, 'R', 0x07);
  rt::frame_slot* second = compose();
  ASSERT_EQ(second, first);
  expect_cell(*second, 1, 1, 16, 'Q', 0xFFFFFFFF, 0xFFAA0000);
  expect_cell(*second, 2, 2, 16, 'R', 0xFFAAAAAA, 0xFF000000);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
}

TEST(FrameSlots, NewestFrameTakenForAPassThatBuildsNothingStaysReady) {
  fresh_composer(12);
  rt::display_image.load()->pixels[0] = 3;
  rt::frame_slot* newest = compose();
  ASSERT_NE(newest, nullptr);
  const std::uint64_t number = newest->frame_number.load();
  // The window thread is between two slots: both others displayed, the newest frame the only
  // ready one, so the next pass has to take it.
  for (rt::frame_slot& slot : rt::frame_slots) {
    if (&slot != newest) slot.state.store(rt::slot_state::displayed);
  }
  rt::compose_frame();
  EXPECT_EQ(newest->state.load(), rt::slot_state::ready);
  EXPECT_EQ(newest->frame_number.load(), number);
  EXPECT_GT(rt::newest_frame.load(), number);
  EXPECT_EQ(newest->pixels[0], rt::vga_palette[3]);
}

// Which slot a frame lands in depends on timing, so every slot is brought up to the largest frame
// as soon as it is free: the memory the frames take is set by the largest frame, not by how long
// the game has run. A slot the window thread holds is left alone until it is free again.
TEST(FrameSlots, EverySlotGrowsToTheLargestFrameOnceItIsFree) {
  fresh_composer(13);
  const std::size_t small_bytes = 320 * 200 * 4;
  rt::display_image.load()->pixels[0] = 5;
  rt::frame_slot* first = compose();
  ASSERT_NE(first, nullptr);
  for (const rt::frame_slot& slot : rt::frame_slots) EXPECT_EQ(slot.capacity, small_bytes);
  rt::frame_slot* shown = present();
  ASSERT_EQ(shown, first);
  const std::uint32_t* shown_pixels = shown->pixels;
  const std::vector<std::uint32_t> shown_picture(shown->pixels, shown->pixels + 320 * 200);

  // A larger screen while that frame is on display.
  fresh_screen(12);
  const std::size_t large_bytes = 640 * 480 * 4;
  rt::display_image.load()->pixels[0] = 9;
  rt::frame_slot* second = compose();
  ASSERT_NE(second, nullptr);
  for (const rt::frame_slot& slot : rt::frame_slots) {
    if (&slot == shown) continue;
    EXPECT_EQ(slot.capacity, large_bytes) << "slot " << (&slot - rt::frame_slots);
  }
  EXPECT_EQ(shown->capacity, small_bytes);
  EXPECT_EQ(shown->pixels, shown_pixels);
  EXPECT_EQ(std::vector<std::uint32_t>(shown->pixels, shown->pixels + 320 * 200), shown_picture);

  // Once shown no more, it grows at the next pass, even one that builds no frame, and keeps what
  // it holds.
  ASSERT_EQ(present(), second);
  EXPECT_EQ(shown->state.load(), rt::slot_state::free);
  EXPECT_EQ(compose(), nullptr);
  EXPECT_EQ(shown->capacity, large_bytes);
  EXPECT_EQ(std::vector<std::uint32_t>(shown->pixels, shown->pixels + 320 * 200), shown_picture);
}

TEST(TextFrames, MissingPreviousFrameIsAnAlertAndAWholeFrame) {
  fresh_composer(0);
  test_support::message_box_recorder boxes;
  rt::frame_slot* first = compose();
  ASSERT_NE(first, nullptr);
  // The previous frame is neither ready nor displayed any more, and its slot cannot be taken.
  for (rt::frame_slot& slot : rt::frame_slots) slot.state.store(rt::slot_state::free);
  first->state.store(rt::slot_state::being_composed);
  put_cell(0, 0, 'X', 0x07);
  rt::compose_frame();
  rt::frame_slot* frame = nullptr;
  for (rt::frame_slot& slot : rt::frame_slots) {
    if (slot.state.load() == rt::slot_state::ready) frame = &slot;
  }
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.texts()[0], "Text Screen Update: Failed to locate previous frame's data for comparison");
  expect_cell(*frame, 0, 0, 16, 'X', 0xFFAAAAAA, 0xFF000000);
  expect_cell(*frame, 79, 24, 16, ' ', 0xFFAAAAAA, 0xFF000000);
}

TEST(GraphicsFrames, ChangeDetectionOnAPaletteScreen) {
  fresh_composer(12);
  rt::image_record& screen = *rt::display_image.load();
  screen.pixels[0] = 2;
  screen.pixels[640 * 479 + 639] = 2;
  rt::frame_slot* frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 480);
  EXPECT_EQ(pixel(*frame, 0, 0), 0xFF00AA00u);
  EXPECT_EQ(pixel(*frame, 1, 0), 0xFF000000u);
  present();

  // Unchanged for many passes: no frames, newest_frame moves every pass.
  for (int pass = 0; pass < 5; ++pass) EXPECT_EQ(compose(), nullptr);

  // One palette entry: every pixel of that colour changes.
  rt::set_palette(2, 0x3F, 3);
  frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(pixel(*frame, 0, 0), 0x00FF0000u);
  EXPECT_EQ(pixel(*frame, 639, 479), 0x00FF0000u);
  EXPECT_EQ(pixel(*frame, 1, 0), 0xFF000000u);
  present();

  // An entry beyond the 16 colours of the mode does not count.
  screen.palette[200] = 1;
  EXPECT_EQ(compose(), nullptr);

  // One pixel.
  screen.pixels[1000] = 15;
  frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->pixels[1000], 0xFFFFFFFFu);
  present();

  // Forced (Alt+Enter): a frame although nothing changed, and the request is used up.
  rt::force_frame.store(1);
  EXPECT_NE(compose(), nullptr);
  EXPECT_EQ(rt::force_frame.load(), 0);
  present();

  // The software screen switched off: nothing is built while the caches are good.
  rt::layer_order[0].store(0);
  screen.pixels[5] = 4;
  EXPECT_EQ(compose(), nullptr);
  rt::layer_order[0].store(1);
  EXPECT_NE(compose(), nullptr);
}

TEST(GraphicsFrames, ModeTenBlinksWithTheClock) {
  fresh_composer(10);
  rt::image_record& screen = *rt::display_image.load();
  screen.pixels[0] = 2;  // attribute 2: colour number 6, white then black
  screen.pixels[1] = 1;  // attribute 1: colour number 4, grey in both phases
  fake_ms = 100;
  rt::frame_slot* frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(pixel(*frame, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(pixel(*frame, 1, 0), 0x00808080u);
  EXPECT_EQ(screen.palette[2], 0u);  // the page keeps what the program wrote
  present();
  fake_ms = 500;
  EXPECT_EQ(compose(), nullptr);
  fake_ms = 512;
  frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(pixel(*frame, 0, 0), 0x00000000u);
  EXPECT_EQ(pixel(*frame, 1, 0), 0x00808080u);
}

TEST(GraphicsFrames, ThirtyTwoBitScreenIsCopied) {
  fresh_composer(12);
  const int image = rt::new_image(4, 3, 32, rt::image_mode_given);
  auto* words = reinterpret_cast<std::uint32_t*>(rt::image_slot(-image)->pixels);
  words[5] = 0x80123456u;
  rt::set_screen_mode(image, 0, 0, 0, 0, 1);
  ASSERT_EQ(take_error(), 0);
  rt::frame_slot* frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 4);
  EXPECT_EQ(frame->height, 3);
  EXPECT_EQ(frame->pixels[5], 0x80123456u);
  present();
  EXPECT_EQ(compose(), nullptr);
  words[0] = 1;
  frame = compose();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->pixels[0], 1u);
}

TEST(FrameSlots, ChoiceOfSlotAndTheAlertWhenNoneIsFree) {
  fresh_composer(12);
  test_support::message_box_recorder boxes;
  rt::image_record& screen = *rt::display_image.load();
  // Never presented: the three slots fill up, then the oldest ready one is reused.
  std::vector<std::uint64_t> numbers;
  for (int pass = 0; pass < 4; ++pass) {
    screen.pixels[pass] = 1;
    rt::frame_slot* frame = compose();
    ASSERT_NE(frame, nullptr);
    numbers.push_back(frame->frame_number.load());
  }
  EXPECT_EQ(count_in_state(rt::slot_state::ready), 3);
  EXPECT_EQ(numbers, (std::vector<std::uint64_t>{1, 2, 3, 4}));
  // Free slots are taken highest first (2, 1, 0), then the oldest ready one (slot 2, frame 1).
  EXPECT_EQ(rt::frame_slots[2].frame_number.load(), 4u);
  EXPECT_EQ(rt::frame_slots[1].frame_number.load(), 2u);
  EXPECT_EQ(rt::frame_slots[0].frame_number.load(), 3u);

  // All displayed or being composed: no slot, an alert, no frame and no new number.
  for (rt::frame_slot& slot : rt::frame_slots) slot.state.store(rt::slot_state::displayed);
  const std::uint64_t newest = rt::newest_frame.load();
  rt::compose_frame();
  EXPECT_EQ(rt::newest_frame.load(), newest);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.texts()[0], "Software frame buffer: Failed to find available frame");
}

TEST(ModeSwitch, ComposerGrantsAndStaysAway) {
  fresh_composer(12);
  rt::mode_switch_state.store(1);
  const std::uint64_t newest = rt::newest_frame.load();
  rt::compose_frame();
  EXPECT_EQ(rt::mode_switch_state.load(), 2);
  EXPECT_EQ(rt::newest_frame.load(), newest);  // no slot taken while granted
  rt::compose_frame();
  EXPECT_EQ(rt::newest_frame.load(), newest);
  rt::mode_switch_state.store(0);
  EXPECT_NE(compose(), nullptr);

  // A hidden screen is not composed; auto_display -1 becomes 0 after a pass.
  rt::screen_hidden.store(1);
  rt::compose_frame();
  EXPECT_EQ(rt::newest_frame.load(), newest + 1);
  rt::screen_hidden.store(0);
  rt::auto_display.store(-1);
  rt::compose_frame();
  EXPECT_EQ(rt::auto_display.load(), 0);
  rt::auto_display.store(1);
}

}  // namespace
