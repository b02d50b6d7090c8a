// Printing at the text cursor of dest_image: characters drawn with the image's font into a
// graphics image or stored into the cells of a text image, the cursor advancing, wrapping at the
// right edge, scrolling the text view and acting on control characters.
//
// Every operation runs on the program thread, acts on dest_image and does nothing while an
// error is pending. The cursor and the text view (image_record::cursor_row, cursor_col,
// top_row, bottom_row) count character cells from 1; line_end_hold is the wrap-pending state.
#pragma once

#include <cstdint>

namespace rt {

struct string_desc;

// Prints the string's bytes at the cursor; with `new_line` 1 the line is ended afterwards. A
// line whose last character filled the last column is held (line_end_hold 1) and ended by the
// next print of anything. While control characters are interpreted, 7 pauses 250 ms, 9 moves to
// the next tab stop (every 8 columns), 10 and 13 end the line, 11 homes to the view top, 12
// clears the screen and 28 to 31 move the cursor right, left, up and down. On a console image
// the bytes up to the first zero byte go to standard output, with a line end and a flush when
// `new_line` is 1.
void print_string(const string_desc* text, int new_line);

// Column 1 of the next row, scrolling the text view up when the cursor leaves its bottom.
void new_line();

// Ends the line first when the text would not fit in the rest of the current line (nothing at
// column 1 or with a held line end).
void fit_on_line(const string_desc* text);

// The comma of a print statement: spaces up to the start of the next 14-column print zone that
// still has 14 columns before the right edge, or to the end of the line.
void next_print_zone();

// Draws one character at the cursor cell without moving the cursor: in a graphics image with
// the image's print mode (1 ink only, 2 background only, 3 both), in a text image as the cell's
// code and attribute.
void draw_character(std::uint8_t code);

// The width of the text: in pixels with the image's fixed-pitch font, in cells on a text image.
std::int64_t print_width(const string_desc* text);

// 2 turns the interpretation of control characters off, any other value turns it on (the
// start-up state).
void set_control_characters(int value);

// Whether control characters are interpreted now.
bool control_characters_interpreted();

}  // namespace rt
