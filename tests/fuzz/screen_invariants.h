// Cheap checks of the run-time's screen state that every call must leave intact, whatever its
// arguments: the selected images exist, every page of the screen has page 0's size and mode,
// clipping rectangles lie inside their images and text cursors inside their text grids.
#pragma once

#include <string>

namespace fuzz {

// What is broken, or empty when everything holds.
std::string broken_screen_invariant();

}  // namespace fuzz
