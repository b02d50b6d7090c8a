// The arrow keys as the game compares them. read_key gives an arrow key as two characters, a zero
// and the key's scan code; the game keeps the second, so each arrow is the one character of its
// scan code.
#pragma once

namespace game {

inline constexpr char up_arrow[] = "H";     // scan code 0x48
inline constexpr char down_arrow[] = "P";   // scan code 0x50
inline constexpr char left_arrow[] = "K";   // scan code 0x4B
inline constexpr char right_arrow[] = "M";  // scan code 0x4D

}  // namespace game
