// The picture the display host shows for a page at a given moment, drawn whole: palette pages
// through their palette (mode 10's blinking colours in the moment's phase), text screens with
// their glyphs, blinking attributes and cursor, 32-bit pages as they are. The frame composer
// builds the same pictures bit for bit, incrementally; this plain form, with no caches and no
// frame slots, makes the pictures of a replay at recorded moments, on any thread.
#pragma once

#include <cstdint>

#include "runtime/graphics/image.h"
#include "runtime/host/frame/picture.h"

namespace rt {

// The phase of whatever blinks on `page` at `time_ms` of the clock: the text screen's blinking
// attributes and cursor (they flip every 8 frames of 32 ms), mode 10's colours (every 512 ms);
// 0 for a page on which nothing blinks. Two moments of the same phase show the same picture.
int blink_phase_of(const image_record& page, std::uint64_t time_ms);

// The picture of `page` at `time_ms` of the clock (which decides the blink phases). False, with
// `shown` left empty, for a page the host does not draw (no pixels; a text screen in a font
// the host has no glyphs for).
bool picture_of_page(const image_record& page, std::uint64_t time_ms, picture& shown);

}  // namespace rt
