#include "runtime/graphics/plot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "draw_fixture.h"
#include "runtime/graphics/private/draw_blend.h"

namespace {

using draw_test::test_image;

TEST(PlotPixel, PaletteImagesKeepOnlyTheirColorBits) {
  struct mode_case {
    int mode;
    std::uint32_t color;
    std::uint32_t stored;
  };
  const mode_case cases[] = {
      {12, 20, 4}, {12, 0xFFFFFFFFu, 15}, {13, 0x1234u, 0x34}, {1, 7, 3}, {2, 3, 1}, {9, 0x10, 0},
  };
  for (const mode_case& c : cases) {
    test_image image(4, 3, c.mode);
    rt::plot_pixel(2, 1, c.color);
    EXPECT_EQ(image.at(2, 1), c.stored) << "mode " << c.mode;
    EXPECT_EQ(image.lit().size(), c.stored == 0 ? 0u : 1u) << "mode " << c.mode;
  }
}

TEST(PlotPixel, ThirtyTwoBitRules) {
  struct blend_case {
    const char* what;
    std::uint8_t blend_off;
    std::uint32_t old;
    std::uint32_t color;
    std::uint32_t expected;
  };
  const blend_case cases[] = {
      {"blend off stores the colour, even with alpha 0", 1, 0xFF112233u, 0x00445566u, 0x00445566u},
      {"alpha 0 writes nothing", 0, 0xFF112233u, 0x00445566u, 0xFF112233u},
      {"alpha 255 replaces", 0, 0x80112233u, 0xFF445566u, 0xFF445566u},
      // ((old AND 0xFEFEFE) + (new AND 0xFEFEFE)) shr 1, alpha combined from 127 over 255 = 255.
      {"alpha 127 averages", 0, 0xFF102030u, 0x7F405060u, 0xFF283848u},
      // The low bit of every channel is dropped before the sum; 128 over alpha 0 stays 128.
      {"alpha 128 averages without carries", 0, 0x00030303u, 0x80010101u, 0x80010101u},
      // 200/255*100 + 55/255*50 = 89.22; alpha 1 - (55/255)(155/255) = 0.8689 * 255 = 221.6.
      {"alpha 200 blends each channel", 0, 0x64323232u, 0xC8646464u, 0xDE595959u},
      // 64/255*255 = 64 and 0 elsewhere; alpha over 0 is the alpha itself.
      {"alpha 64 over black", 0, 0x00000000u, 0x40FF00FFu, 0x40400040u},
      // 1/255 of 255 is 1; over an opaque pixel the alpha stays 255.
      {"alpha 1", 0, 0xFF000000u, 0x01FFFFFFu, 0xFF010101u},
  };
  for (const blend_case& c : cases) {
    test_image image(3, 2, 32);
    image.record().blend_off = c.blend_off;
    image.put(1, 1, c.old);
    rt::plot_pixel(1, 1, c.color);
    EXPECT_EQ(image.at(1, 1), c.expected) << c.what;
    EXPECT_EQ(image.lit().size(), 1u) << c.what;
  }
}

TEST(PlotPixel, TextImageAndMissingDestinationAreLeftAlone) {
  test_image image(2, 2, 12);
  image.record().bytes_per_pixel = 2;
  image.record().is_text = 1;
  rt::plot_pixel(0, 0, 5);
  EXPECT_TRUE(image.lit().empty());
  rt::dest_image = nullptr;
  rt::plot_pixel(0, 0, 5);  // must not crash
}

// Every entry of both tables against the formulas evaluated exactly (in double): they must agree
// except where the exact value lies so close to a rounding boundary that single precision may
// fall on either side.
TEST(BlendTables, AgreeWithTheFormulasEverywhere) {
  rt::ensure_blend_tables();
  ASSERT_NE(rt::draw::blend_channels, nullptr);
  ASSERT_NE(rt::draw::blend_alphas, nullptr);
  const std::uint8_t* first = rt::draw::blend_channels;
  rt::ensure_blend_tables();
  EXPECT_EQ(rt::draw::blend_channels, first) << "built only once";

  long long mismatches = 0;
  for (int a = 0; a < 256; ++a) {
    // Rows are built on first use, in any order: odd alphas first, then even ones.
    const int alpha = a < 128 ? 2 * a + 1 : 2 * (a - 128);
    EXPECT_EQ(rt::draw::blend_channel_row(static_cast<std::uint32_t>(alpha)), rt::draw::blend_channels + (alpha << 16));
  }
  for (int a = 0; a < 256; ++a) {
    for (int n = 0; n < 256; ++n) {
      for (int o = 0; o < 256; ++o) {
        double exact = a / 255.0 * n + (1 - a / 255.0) * o;
        double frac = exact - std::floor(exact);
        if (std::fabs(frac - 0.5) < 1e-4) continue;
        if (rt::draw::blend_channels[(a << 16) | (n << 8) | o] != std::lround(exact)) ++mismatches;
      }
      double exact = (1 - (1 - a / 255.0) * (1 - n / 255.0)) * 255;
      double frac = exact - std::floor(exact);
      if (std::fabs(frac - 0.5) >= 1e-4 && rt::draw::blend_alphas[(a << 8) | n] != std::lround(exact)) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
