// The screen as a user sees it: the empty start-up text screen, the window of mode 12, and
// printed text with a blinking cursor compared pixel for pixel with a picture built here from the
// font's glyph rows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/graphics/glyph_rows.h"
#include "support/e2e.h"
#include "support/screen_text.h"
#include "support/test_steps.h"

namespace {

constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t light_grey = 0xAAAAAA;  // palette entry 7, the start-up text colour

constexpr int columns = 80;
constexpr int rows = 25;
constexpr int cell_width = 8;
constexpr int cell_height = 16;
constexpr int text_width = columns * cell_width;  // 640
constexpr int text_height = rows * cell_height;   // 400

// The first pixel that differs, or "" when the pictures are the same.
std::string first_difference(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want, int width) {
  if (got.size() != want.size()) return "no screenshot of the client area";
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (got[i] == want[i]) continue;
    char text[96];
    std::snprintf(text, sizeof text, "at %zu,%zu want %06X got %06X", i % width, i / width, want[i], got[i]);
    return text;
  }
  return "";
}

int differing_pixels(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want) {
  if (got.size() != want.size()) return static_cast<int>(want.size());
  int wrong = 0;
  for (std::size_t i = 0; i < want.size(); ++i) wrong += got[i] != want[i];
  return wrong;
}

// Polls screenshots until the client area shows `want`; the difference of the last look otherwise.
std::string wait_for_picture(e2e::display& x, unsigned long window, const std::vector<std::uint32_t>& want, int width,
                             int height, int timeout_ms) {
  const long long deadline = e2e::now_ms() + timeout_ms;
  for (;;) {
    const std::string difference = first_difference(x.screenshot(window, width, height), want, width);
    if (difference.empty() || e2e::now_ms() >= deadline) return difference;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(E2eScreen, TheStartUpScreenIsAnEmptyBlack80By25TextScreenWithoutACursor) {
  e2e::windowed_session session(e2e::program_path("e2e_idle"));
  ASSERT_TRUE(session.opened());
  auto& [x, program, window] = session;
  ASSERT_TRUE(x.wait_for_client_size(window, text_width, text_height, 1000));
  const std::vector<std::uint32_t> empty(static_cast<std::size_t>(text_width) * text_height, black);
  const std::string difference = wait_for_picture(x, window, empty, text_width, text_height, 2000);
  ASSERT_EQ(difference, "");
  // An invisible cursor shows in neither blink phase: look across more than two of them (a phase
  // lasts about 256 ms).
  const long long until = e2e::now_ms() + 700;
  while (e2e::now_ms() < until) {
    ASSERT_EQ(first_difference(x.screenshot(window, text_width, text_height), empty, text_width), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

TEST(E2eScreen, Mode12GivesABlack640By480ClientArea) {
  e2e::windowed_session session(e2e::program_path("e2e_screen_mode12"));
  ASSERT_TRUE(session.opened());
  auto& [x, program, window] = session;
  ASSERT_TRUE(x.wait_for_client_size(window, 640, 480, 2000))
      << "client area " << x.client_geometry(window).width << " by " << x.client_geometry(window).height;
  const std::vector<std::uint32_t> cleared(640u * 480u, black);
  EXPECT_EQ(wait_for_picture(x, window, cleared, 640, 480, 2000), "");
  EXPECT_FALSE(program.wait_exit(0).has_value());
}

// A cursor shape (start and end scan line as the program sets them), where the program puts the
// cursor, and the cell lines the cursor covers in the 16-line font, worked out by hand from the
// cursor-shape rules.
struct cursor_case {
  const char* name;
  int start, end;
  int row, column;  // 1-based
  int first_line, line_count;
};

void PrintTo(const cursor_case& c, std::ostream* out) {
  *out << "shape " << c.start << "-" << c.end << " at row " << c.row << ", column " << c.column << " covering lines "
       << c.first_line << " to " << c.first_line + c.line_count - 1;
}

// The start-up screen after the program's printing: the lines of screen_text_lines from row 1
// in light grey on black, with the cursor's lines drawn in the cell's colour when `with_cursor`.
std::vector<std::uint32_t> expected_text_screen(const cursor_case& cursor, bool with_cursor) {
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(columns) * rows, ' ');
  for (std::size_t row = 0; row < e2e::screen_text_lines.size(); ++row) {
    const std::string_view line = e2e::screen_text_lines[row];
    for (std::size_t column = 0; column < line.size(); ++column) {
      codes[row * columns + column] = static_cast<std::uint8_t>(line[column]);
    }
  }
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(text_width) * text_height, black);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::uint8_t* glyph = &rt::glyph_rows_8x16[codes[row * columns + column] * cell_height];
      for (int line = 0; line < cell_height; ++line) {
        const bool cursor_line = with_cursor && row == cursor.row - 1 && column == cursor.column - 1 &&
                                 line >= cursor.first_line && line < cursor.first_line + cursor.line_count;
        for (int bit = 0; bit < cell_width; ++bit) {
          const bool ink = cursor_line || (glyph[line] & (0x80 >> bit)) != 0;
          picture[static_cast<std::size_t>(row * cell_height + line) * text_width + column * cell_width + bit] =
              ink ? light_grey : black;
        }
      }
    }
  }
  return picture;
}

class E2eScreenCursor : public testing::TestWithParam<cursor_case> {};

TEST_P(E2eScreenCursor, PrintedTextAndTheCursorShowPixelForPixelInBothBlinkPhases) {
  const cursor_case& cursor = GetParam();
  const std::vector<std::uint32_t> hidden = expected_text_screen(cursor, false);
  const std::vector<std::uint32_t> shown = expected_text_screen(cursor, true);
  ASSERT_GT(differing_pixels(hidden, shown), 0) << "the case must put the cursor where it can be seen";

  e2e::windowed_session session(e2e::program_path("e2e_screen_text"),
                                {std::to_string(cursor.start), std::to_string(cursor.end), std::to_string(cursor.row),
                                 std::to_string(cursor.column)});
  ASSERT_TRUE(session.opened());
  auto& [x, program, window] = session;
  ASSERT_TRUE(x.wait_for_client_size(window, text_width, text_height, 1000));

  // Until the first of the two pictures appears the screen may still be empty or half printed;
  // from then on it must only ever show one of them.
  bool seen_hidden = false, seen_shown = false;
  int other_looks = 0;
  std::string last_other;
  const long long deadline = e2e::now_ms() + 4000;
  while (!(seen_hidden && seen_shown) && e2e::now_ms() < deadline) {
    const std::vector<std::uint32_t> shot = x.screenshot(window, text_width, text_height);
    if (shot == hidden) {
      seen_hidden = true;
    } else if (shot == shown) {
      seen_shown = true;
    } else if (seen_hidden || seen_shown) {
      ++other_looks;
      last_other = "without cursor: " + first_difference(shot, hidden, text_width) +
                   "; with cursor: " + first_difference(shot, shown, text_width);
    } else {
      last_other = "without cursor: " + first_difference(shot, hidden, text_width) +
                   "; with cursor: " + first_difference(shot, shown, text_width);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  EXPECT_TRUE(seen_hidden) << "the phase without the cursor never appeared; last look " << last_other;
  EXPECT_TRUE(seen_shown) << "the phase with the cursor never appeared; last look " << last_other;
  EXPECT_EQ(other_looks, 0) << "a third picture appeared between the blink phases: " << last_other;
}

TEST(E2eScreen, TheCursorBlinksWithPhasesOfAboutAQuarterSecond) {
  const cursor_case cursor{"", 4, 4, 2, 5, 14, 1};
  const std::vector<std::uint32_t> hidden = expected_text_screen(cursor, false);
  const std::vector<std::uint32_t> shown = expected_text_screen(cursor, true);
  e2e::windowed_session session(e2e::program_path("e2e_screen_text"), {"4", "4", "2", "5"});
  ASSERT_TRUE(session.opened());
  auto& [x, program, window] = session;

  // The moments the picture turned from one phase to the other; three of them bound two whole
  // phases. Eight composing passes of about 32 ms make a phase of about 256 ms; the bounds allow
  // for the polling and for a loaded machine.
  std::vector<long long> turns;
  int last_phase = -1;
  const long long deadline = e2e::now_ms() + 4000;
  while (turns.size() < 3 && e2e::now_ms() < deadline) {
    const std::vector<std::uint32_t> shot = x.screenshot(window, text_width, text_height);
    const long long seen = e2e::now_ms();
    const int phase = shot == hidden ? 0 : shot == shown ? 1 : -1;
    if (phase >= 0) {
      if (last_phase >= 0 && phase != last_phase) turns.push_back(seen);
      last_phase = phase;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(turns.size(), 3u) << "the cursor did not blink twice within four seconds";
  for (std::size_t i = 1; i < turns.size(); ++i) {
    const long long length = turns[i] - turns[i - 1];
    EXPECT_GE(length, 150) << "phase " << i;
    EXPECT_LE(length, 700) << "phase " << i;
  }
}

// Lines of the 16-line font: the shapes counted from the bottom start at line 14, the half-cell
// shape at line 15.
INSTANTIATE_TEST_SUITE_P(Shapes, E2eScreenCursor,
                         testing::Values(cursor_case{"one_line_from_the_bottom_on_a_letter", 4, 4, 2, 5, 14, 1},
                                         cursor_case{"two_lines_from_the_bottom_at_the_top_left", 6, 7, 1, 1, 13, 2},
                                         cursor_case{"end_above_start_from_the_end_line_down_after_the_text", 7, 2, 5,
                                                     28, 2, 14},
                                         cursor_case{"half_cell_in_the_bottom_right_cell", 3, 9, 25, 80, 8, 8},
                                         cursor_case{"two_lines_from_line_1_on_a_box_corner", 1, 2, 4, 10, 1, 2}),
                         [](const testing::TestParamInfo<cursor_case>& info) { return std::string(info.param.name); });

}  // namespace
