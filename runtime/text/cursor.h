// Placing the text cursor of dest_image, its shape, and the text view that printing scrolls.
#pragma once

namespace rt {

// Bits of locate_cursor's `given` mask.
inline constexpr int locate_row_given = 1;
inline constexpr int locate_column_given = 2;
inline constexpr int locate_visible_given = 4;
inline constexpr int locate_start_given = 8;
inline constexpr int locate_end_given = 16;

// Moves the cursor and sets its shape. A row must lie in the text view, or be the screen's last
// row; a column 1 to the number of columns; the visible flag 0 or 1; the start and end scan
// lines 0 to 31. Any other value is error 5 and changes nothing. A given row or column ends a
// held line end; with neither given a held line end is shown at the start of the next row
// (line_end_hold 2). The visible flag and scan lines are stored on every page of a screen.
// Until the first screen-mode change, a row from 26 to 50 turns the 80 by 25 start-up text
// screen into an 80 by 50 one that keeps its contents and colours. Nothing while an error is
// pending.
void locate_cursor(int row, int column, int visible, int start, int end, int given);

// With `given` set: the text view becomes rows top..bottom (1 <= top <= bottom <= rows, else
// error 5) and the cursor goes to column 1 of the top row. Without: the view becomes the whole
// screen and the cursor goes to row 1, column 1. A held line end is dropped. Nothing while an
// error is pending.
void set_text_view(int top, int bottom, int given);

}  // namespace rt
