// Text at twice the size of the screen font, drawn as rows of small magenta circles, and the
// game-over screen made of it.
//
// The line is printed in colour 2 with palette entry 2 made black, so it is invisible on the
// black background but its pixels still hold colour number 2; those pixels are read back and
// each is drawn magnified as a circle.
#pragma once

#include "game/listing.h"

namespace game {

// Colour number of the invisible printed copy, and the colour of the circles.
inline constexpr std::int32_t hidden_color = 2;
inline constexpr std::int32_t big_text_color = 5;

// Draws `line` big as line `row` (1 to 5): the pixel (x, y) of the hidden copy, for x 1 to 300
// and y 1 to 30, becomes a circle of radius 1 centred at (2x + 50, 2y + 50 * row). Leaves the
// foreground at 2, palette entry 2 black and the text cursor at the start of row 2.
void draw_big_text(rt::string_desc* line, const float& row);

// The five big lines of the lost game, then a wait for any key.
void game_over_screen();

}  // namespace game
