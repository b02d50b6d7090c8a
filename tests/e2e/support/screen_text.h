// What the e2e_screen_text program prints on the start-up text screen, shared with the test that
// rebuilds the expected picture from it.
#pragma once

#include <array>
#include <string_view>

namespace e2e {

// Printed one per line from row 1, column 1 (no control characters: every byte is a glyph).
inline constexpr std::array<std::string_view, 5> screen_text_lines = {
    "Skellwarden 3d demo",
    "The quick brown fox jumps over the lazy dog. 0123456789",
    "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
    "\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF \xC9\xCD\xBB\xBA\xC8\xBC \x01\x02\x03\x04\x05\x06 \x80\x81\xE1\xFE",
    "Last line, then the cursor.",
};

}  // namespace e2e
