// The window and a replay show the same pictures: every frame the composer publishes equals, pixel
// for pixel, the page picture of the same moment. Each case sets up one kind of page, then walks
// through moments that take every blink phase in turn, with the text screen's phase (frames) and
// mode 10's (clock) apart, so a side that takes a phase from the other clock, or draws a blinking
// cell, the cursor or a palette entry its own way, shows a different picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/frame/composer_driver.h"
#include "runtime/core/clock.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/mode_facts.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/page_picture.h"
#include "runtime/host/frame/picture_moment.h"

namespace {

std::uint64_t fake_ms = 0;
std::uint64_t fake_clock() { return fake_ms; }

// Every cell a different character and attribute, a quarter of them blinking, and the cursor on.
void fill_text_screen(int columns, bool held_at_line_end) {
  if (columns != 80) rt::set_width(0, columns, 25, 3);
  rt::image_record& page = *rt::display_image.load();
  for (int cell = 0; cell < page.width * page.height; ++cell) {
    page.pixels[cell * 2] = static_cast<std::uint8_t>(cell * 11 + 5);
    page.pixels[cell * 2 + 1] = static_cast<std::uint8_t>(cell * 37 + 3);
  }
  page.cursor_visible = 1;
  page.cursor_col = held_at_line_end ? columns : 6;
  page.cursor_row = 4;
  page.line_end_hold = held_at_line_end ? 2 : 0;
  page.cursor_start = 4;  // the lower half of the cell
  page.cursor_end = 7;
}

// Every index the page has, over and over; `custom` entries changed from the default palette.
void fill_palette_page(int custom) {
  rt::image_record& page = *rt::display_image.load();
  const int entries = rt::palette_entries(page.color_bits);
  for (int i = 0; i < page.width * page.height; ++i) {
    page.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / page.width) % entries);
  }
  for (int entry = 0; entry < custom; ++entry) page.palette[entry * 3 % entries] = 0x00102030u * (entry + 1);
}

// Mode 10's four attributes name colour numbers that blink (6: white and black, 2, 8) and one
// that holds (4: grey in both phases).
void fill_mode_ten_page() {
  fill_palette_page(0);
  rt::image_record& page = *rt::display_image.load();
  page.palette[4] = 6;
  page.palette[5] = 4;
  page.palette[6] = 2;
  page.palette[7] = 8;
}

// A 32-bit program image as the screen, every pixel a different colour.
void fill_direct_page() {
  const int image = rt::new_image(96, 40, 32, rt::image_mode_given);
  rt::image_record& record = *rt::image_slot(-image);
  auto* words = reinterpret_cast<std::uint32_t*>(record.pixels);
  for (int i = 0; i < record.width * record.height; ++i) words[i] = 0x01000000u * (i % 200) + 0x00010203u * i;
  rt::set_screen_mode(image, 0, 0, 0, 0, 1);
}

struct parity_case {
  const char* name;
  int mode;
  void (*fill)();
};

void PrintTo(const parity_case& c, std::ostream* out) { *out << c.name; }

const parity_case cases[] = {
    {"Text80Columns", 0, [] { fill_text_screen(80, false); }},
    {"Text40Columns", 0, [] { fill_text_screen(40, false); }},
    {"Text80ColumnsCursorHeldAtLineEnd", 0, [] { fill_text_screen(80, true); }},
    {"ModeTen", 10, fill_mode_ten_page},
    {"SixteenColours", 12, [] { fill_palette_page(5); }},
    {"TwoHundredFiftySixColours", 13, [] { fill_palette_page(40); }},
    {"ThirtyTwoBit", 12, fill_direct_page},
};

// Moments in which the text screen's phase (frames / 8 % 2) and mode 10's (clock / 512 % 2) take
// each pair of values, back to the first: every change of phase is composed incrementally.
const rt::picture_moment moments[] = {
    {0, 0},      // text 0, mode 10 0
    {8, 1024},   // text 1, mode 10 0
    {16, 512},   // text 0, mode 10 1
    {25, 1600},  // text 1, mode 10 1
    {35, 2100},  // text 0, mode 10 0
};

class PictureParity : public ::testing::TestWithParam<parity_case> {
 protected:
  void SetUp() override {
    composer_test::fresh_composer(GetParam().mode);
    fake_ms = 0;
    rt::set_clock_source(fake_clock);
    GetParam().fill();
  }
  void TearDown() override { rt::set_clock_source(nullptr); }
};

TEST_P(PictureParity, EveryFrameIsThePagePictureOfItsMoment) {
  const rt::frame_slot* shown = nullptr;
  rt::picture expected;
  for (const rt::picture_moment& moment : moments) {
    SCOPED_TRACE("frame " + std::to_string(moment.frame_count) + ", clock " + std::to_string(moment.clock_ms) + " ms");
    rt::frame_counter.store(moment.frame_count);
    fake_ms = moment.clock_ms;
    // No frame when nothing shows differently: the window keeps the last one.
    if (composer_test::compose() != nullptr) shown = composer_test::present();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(rt::picture_of_page(*rt::display_image.load(), moment, expected));
    ASSERT_EQ(shown->width, expected.width);
    ASSERT_EQ(shown->height, expected.height);
    const std::vector<std::uint32_t> composed(shown->pixels, shown->pixels + expected.pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < composed.size(); ++i) differing += composed[i] != expected.pixels[i];
    EXPECT_EQ(differing, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EachKindOfPage, PictureParity, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<parity_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
