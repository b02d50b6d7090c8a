// Clearing the screen (all of it, the graphics viewport or the text view) and homing the cursor.
#pragma once

#include <cstdint>

namespace rt {

// Bits of clear_screen's `given` mask.
inline constexpr int clear_mode_given = 1;
inline constexpr int clear_color_given = 2;

// Clears dest_image and puts the cursor on column 1 of the text view's top row, with no held
// line end. The fill colour is `color` when given, else the background colour; on a palette
// image a colour above the largest colour index is error 5. Modes:
//   not given  text image: the view rows and the last row, as spaces on the fill colour;
//              graphics image: the viewport (the whole image when no view is set)
//   0          the whole image
//   1          graphics only: the viewport; a text image is left as it is
//   2          the rows of the text view
// Any other mode is error 5. On a graphics image every mode but 2 also puts the graphics cursor
// back at the centre of the viewport. Does nothing while an error is pending.
void clear_screen(std::int32_t mode, std::uint32_t color, int given);

}  // namespace rt
