// The picture the display host shows for a page at a given moment, drawn whole: palette pages
// through their palette (mode 10's blinking colours in the moment's phase), text screens with
// their glyphs, blinking attributes and cursor, 32-bit pages as they are. The frame composer
// builds the same pictures bit for bit, incrementally; this plain form, with no caches and no
// frame slots, makes the pictures of a replay at recorded moments, on any thread.
#pragma once

#include "runtime/graphics/image.h"
#include "runtime/host/frame/picture.h"
#include "runtime/host/frame/picture_moment.h"

namespace rt {

// The picture of `page` at `moment` (which decides the blink phases). False, with
// `shown` left empty, for a page the host does not draw (no pixels; a text screen in a font
// the host has no glyphs for).
bool picture_of_page(const image_record& page, picture_moment moment, picture& shown);

}  // namespace rt
