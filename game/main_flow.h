// The game's main program: title, menu, the hand-over to a game and the closing screen.
#pragma once

#include "game/listing.h"

namespace game {

// Entered once by the program thread; never returns (it ends with end_program).
void main_program();

// One pass of the menu: reads a key (without waiting) into `key`, shortening an extended key to
// its second character; the up and down arrows move the marker to the item above or below, with
// wrap-around between items 1 and 4.
void handle_menu_key(float& choice, string_var& key);

// The author credit (row 4 of the title and of the closing screen) and the closing screen's
// maker line, web address and donation lines.
inline constexpr char author_credit[] = "      Written by the Vormentaquill crew";
inline constexpr char maker_line[] = "  More games from Vormentaquill inc. await you at";
inline constexpr char maker_address[] = "      http://www.vormentaquill.example.com";
inline constexpr char donation_line_1[] = "  If you liked this demo, please send a donation to";
inline constexpr char donation_line_2[] = "  Vormentaquill inc., 14 Lanternwick Row,";
inline constexpr char donation_line_3[] = "  Quillsby QX4 7RD";

}  // namespace game
