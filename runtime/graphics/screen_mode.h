// Screen modes: the pages of the screen, which page is drawn on and which is shown, the text size
// of the screen, and copying one page onto another.
//
//   mode  pixels     colours  font  text
//   0     cells      16/8     16    80 x 25 (set_width changes it), 8 pages at once
//   1     320 x 200  4        8     40 x 25
//   2     640 x 200  2        8     80 x 25
//   7     320 x 200  16       8     40 x 25
//   8     640 x 200  16       8     80 x 25
//   9     640 x 350  16 of 64 14    80 x 25
//   10    640 x 350  4 blink  14    80 x 25
//   11    640 x 480  2        16    80 x 30
//   12    640 x 480  16       16    80 x 30
//   13    320 x 200  256      8     40 x 25 (page 0 in mode13_memory)
//
// A negative mode names a program image, which then becomes page 0.
#pragma once

#include <cstdint>

namespace rt {

// Fixed memory of the text pages (as many as fit) and of page 0 of mode 13.
extern std::uint8_t text_page_memory[65536];
extern std::uint8_t mode13_memory[64000];

// Text size asked for by set_width for the next text screen; -1 = nothing pending. Program thread.
extern std::int32_t pending_columns;
extern std::int32_t pending_rows;
extern std::int32_t pending_font;

// Page number most recently made active; 0 after a full change. Program thread.
extern int last_active_page;
// True while page 0 is a program image that was passed as the mode. Program thread.
extern bool page0_is_program_image;
// Set once after the initial text screen is made; printing may then extend that screen to 50
// rows. Program thread.
extern bool auto_extend_rows;
// Printer line width set by set_width on device 2. Program thread.
extern int printer_width;

// Bits of set_screen_mode's `given` mask.
inline constexpr int screen_mode_given = 1;
inline constexpr int screen_active_given = 4;
inline constexpr int screen_visual_given = 8;

// Changes the screen mode, the active page (drawn on and read from) and the visual page (shown).
// The colour switch and the further value are accepted and ignored. Asking for the current mode
// again with nothing pending changes nothing.
void set_screen_mode(int mode, int color_switch, int active_page, int visual_page, int further, int given);

// Bits of set_width's `given` mask.
inline constexpr int width_columns_given = 1;
inline constexpr int width_rows_given = 2;

// Device 0: the text columns and rows of the screen (text mode: a new text screen; graphics: a
// font that fits; otherwise a text screen of a standard size, or error 5). Device 2: the printer
// line width (1 to 255, columns only). Other devices: error 5.
void set_width(int device, int columns, int rows, int given);

// Copies the pixels of one page or image over another of the same depth and size.
void copy_page(int source, int destination);

}  // namespace rt
