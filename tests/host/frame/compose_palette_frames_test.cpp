// Palette frames built row by row: the composer converts only the rows that changed since the
// picture a slot already holds. These tests drive it through random sequences of changes (pixels,
// whole rows, palette entries, forced frames, a text screen in between) with frames presented or
// left waiting so that every slot is reused, and check every pixel of every frame built against
// the plain conversion of the page through its palette; and that a frame is built exactly when
// the picture changed.
#include "runtime/host/frame/compose_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/frame/composer_driver.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/present/presentation.h"

namespace {

using composer_test::compose;
using composer_test::fresh_composer;
using composer_test::present;

// The plain conversion: every pixel of the visible page through its palette.
std::vector<std::uint32_t> plain_frame(const rt::image_record& page) {
  const std::size_t count = static_cast<std::size_t>(page.width) * page.height;
  std::vector<std::uint32_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = page.palette[page.pixels[i]];
  return out;
}

struct mode_case {
  int mode;
  int colors;
};

TEST(PaletteFrames, EveryFrameIsThePlainConversionOfThePage) {
  for (const mode_case m :
       {mode_case{12, 16}, mode_case{13, 256}, mode_case{1, 4}, mode_case{2, 2}, mode_case{9, 16}}) {
    SCOPED_TRACE("mode " + std::to_string(m.mode));
    std::mt19937 random(static_cast<unsigned>(m.mode) * 31u + 5u);
    fresh_composer(m.mode);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<std::uint8_t> shown_pixels;
    std::vector<std::uint32_t> shown_palette;
    composer_test::band_check bands;
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      rt::image_record& page = *rt::display_image.load();
      const int width = page.width, height = page.height;
      bool forced = false;
      switch (below(8)) {
        case 0:  // a few pixels anywhere
          for (int n = 1 + below(5); n > 0; --n)
            page.pixels[below(width * height)] = static_cast<std::uint8_t>(below(m.colors));
          break;
        case 1: {  // part of a row, or a few whole rows
          const int row = below(height), first = below(width), length = 1 + below(width - first);
          std::memset(page.pixels + row * width + first, below(m.colors), static_cast<std::size_t>(length));
          for (int n = below(3); n > 0; --n) std::memset(page.pixels + below(height) * width, below(m.colors), width);
          break;
        }
        case 2:  // a palette entry
          page.palette[below(m.colors)] = static_cast<std::uint32_t>(random()) | 0xFF000000u;
          break;
        case 3:  // nothing
          break;
        case 4:  // a frame asked for although nothing changed
          rt::force_frame.store(1);
          forced = true;
          break;
        case 5:  // every pixel
          for (int i = 0; i < width * height; ++i) page.pixels[i] = static_cast<std::uint8_t>(below(m.colors));
          break;
        case 6:  // a pixel set to the value it has: not a change
          page.pixels[0] = page.pixels[0];
          break;
        default:  // the first and the last row
          page.pixels[below(width)] = static_cast<std::uint8_t>(below(m.colors));
          page.pixels[(height - 1) * width + below(width)] = static_cast<std::uint8_t>(below(m.colors));
          break;
      }
      if (step == 30) {
        // A text screen in between takes slots for its own frames; back in the mode the page is new.
        rt::set_screen_mode(0, 0, 0, 0, 0, rt::screen_mode_given);
        const rt::frame_slot* text = compose();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(bands.next(*text), "");
        present();
        rt::set_screen_mode(m.mode, 0, 0, 0, 0, rt::screen_mode_given);
        rt::image_record& again = *rt::display_image.load();
        for (int i = 0; i < again.width * again.height; ++i)
          again.pixels[i] = static_cast<std::uint8_t>(below(m.colors));
        shown_pixels.clear();
      }
      const rt::image_record& now = *rt::display_image.load();
      const std::vector<std::uint8_t> pixels(now.pixels, now.pixels + static_cast<std::size_t>(now.width) * now.height);
      const std::vector<std::uint32_t> palette(now.palette, now.palette + m.colors);
      const bool picture_changed = pixels != shown_pixels || palette != shown_palette;

      rt::frame_slot* frame = compose();
      if (picture_changed || forced) {
        ASSERT_NE(frame, nullptr);
      } else {
        ASSERT_EQ(frame, nullptr) << "a frame for a picture that did not change";
      }
      if (frame != nullptr) {
        ASSERT_EQ(frame->width, now.width);
        ASSERT_EQ(frame->height, now.height);
        const std::vector<std::uint32_t> expected = plain_frame(now);
        ASSERT_TRUE(std::memcmp(frame->pixels, expected.data(), expected.size() * 4) == 0)
            << "the frame is not the plain conversion of the page";
        EXPECT_EQ(bands.next(*frame), "");
        shown_pixels = pixels;
        shown_palette = palette;
      }
      // Frames are presented now and then, so ready frames pile up and the oldest is reused.
      if (below(3) != 0) present();
    }
  }
}

TEST(PaletteFrames, OneChangedRowIsTheBandOfChangesFromTheLastFrame) {
  fresh_composer(13);
  rt::image_record& page = *rt::display_image.load();
  const rt::frame_slot* first = compose();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->changes_since, 0u) << "the first frame has none before it";
  const std::uint64_t first_number = first->frame_number.load();
  present();
  ASSERT_EQ(compose(), nullptr);  // nothing changed: a pass that builds nothing
  page.pixels[37 * page.width + 5] ^= 1;
  const rt::frame_slot* second = compose();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->changes_since, first_number);
  EXPECT_EQ(second->changed_top, 37);
  EXPECT_EQ(second->changed_bottom, 37);
  page.palette[3] ^= 0x10u;  // a new palette: every row
  const rt::frame_slot* third = compose();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->changes_since, second->frame_number.load());
  EXPECT_EQ(third->changed_top, 0);
  EXPECT_EQ(third->changed_bottom, page.height - 1);
}

}  // namespace
