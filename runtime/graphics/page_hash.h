// A hash of what the visible page shows: its size and mode, its pixels or cells, its palette and,
// on a text screen, its cursor. Two pages with the same hash look the same on the screen.
#pragma once

#include <cstdint>

#include "runtime/graphics/image.h"

namespace rt {

std::uint64_t page_hash(const image_record& page);

// The hash of display_image; 0 when there is none. Program thread (the page is read unlocked).
std::uint64_t visible_page_hash();

}  // namespace rt
