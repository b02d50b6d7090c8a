// The window scale a desktop asks for: Xft.dpi read from the resource text xrdb loads, GDK_SCALE,
// and the choice between them within what the desktop holds.
#include "runtime/host/platform/sdl/private/desktop_scale.h"

#include <gtest/gtest.h>

namespace {

// Three tables follow the window scale from text to result: a dpi read from resource text, a scale
// read from the GDK_SCALE text, and the choice between the two for a given desktop size. Both
// readers answer 0 for missing or unusable text, and the choice takes 0 as no request, so their
// results can be passed on as they are.
TEST(DesktopScale, XftDpiIsReadFromTheResourceText) {
  const struct {
    const char* what;
    const char* resources;
    double dpi;
  } cases[] = {
      {"as xrdb loads it", "Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n", 192.0},
      {"spaces and no newline at the end", "Xft.dpi:   144  ", 144.0},
      {"a fraction", "Xft.dpi:\t120.5\n", 120.5},
      {"the last line of the name wins", "Xft.dpi:\t96\nXft.dpi:\t288\n", 288.0},
      {"missing", "Xcursor.size:\t24\n", 0.0},
      {"another resource ending in dpi", "Xxft.dpi:\t192\nmy.Xft.dpi:\t192\n", 0.0},
      {"no number", "Xft.dpi:\tlarge\n", 0.0},
      {"a number with words after it", "Xft.dpi:\t192 dots\n", 0.0},
      {"zero", "Xft.dpi:\t0\n", 0.0},
      {"negative", "Xft.dpi:\t-192\n", 0.0},
      {"empty text", "", 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(rt::xft_dpi_from_resources(c.resources), c.dpi) << c.what;
  }
}

TEST(DesktopScale, GdkScaleIsAWholeNumberFromOne) {
  const struct {
    const char* text;
    // The whole text must be a number: "1.5", "2x" and " 2" give 0, not the part that would parse.
    int scale;
  } cases[] = {
      {"2", 2}, {"1", 1}, {"3", 3}, {nullptr, 0}, {"", 0}, {"0", 0}, {"-2", 0}, {"1.5", 0}, {"2x", 0}, {" 2", 0},
  };
  for (const auto& c : cases) {
    // A null text is swapped for words, since streaming a null char pointer is undefined.
    EXPECT_EQ(rt::scale_from_gdk(c.text), c.scale) << (c.text != nullptr ? c.text : "(not set)");
  }
}

// The dpi counts as a multiple of 96, rounded: 120 / 96 = 1.25 gives 1 and 144 / 96 = 1.5 gives 2.
// The larger request is then held to the whole 640 by 480 screens that fit: 480 dpi asks for 5,
// but 2100 / 480 = 4.375 leaves 4. The result stays at least 1, even for a desktop of 0 by 0.
TEST(DesktopScale, TheLargerAskWinsWithinWhatTheDesktopHolds) {
  const struct {
    const char* what;
    double dpi;
    int gdk_scale;
    int desktop_width, desktop_height;
    int scale;
  } cases[] = {
      {"neither says anything", 0.0, 0, 3840, 2160, 1},
      {"96 dpi is 1", 96.0, 0, 3840, 2160, 1},
      {"192 dpi means 2", 192.0, 0, 3840, 2160, 2},
      {"288 dpi means 3", 288.0, 0, 3840, 2160, 3},
      {"120 dpi (large text) stays 1", 120.0, 0, 3840, 2160, 1},
      {"144 dpi: a half rounds up", 144.0, 0, 3840, 2160, 2},
      {"GDK_SCALE alone", 0.0, 2, 3840, 2160, 2},
      {"GDK_SCALE above Xft.dpi", 96.0, 3, 3840, 2160, 3},
      {"Xft.dpi above GDK_SCALE", 288.0, 1, 3840, 2160, 3},
      {"the usable height of a 4K desktop less a panel holds 4", 480.0, 0, 3840, 2100, 4},
      {"a 1920 by 1080 desktop holds 2 of a 640 by 480 screen", 288.0, 0, 1920, 1040, 2},
      {"a small desktop holds 1", 192.0, 2, 1280, 720, 1},
      {"no desktop size known", 192.0, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::desktop_window_scale(c.dpi, c.gdk_scale, c.desktop_width, c.desktop_height), c.scale) << c.what;
  }
}

}  // namespace
