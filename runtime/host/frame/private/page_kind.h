// The three kinds of page the host draws, each in its own way: a text screen of character cells
// drawn with its font's glyphs, a 32-bit page shown as it is, and a palette page whose indices go
// through its palette. The frame composer and the page pictures both choose their drawing here.
#pragma once

#include "runtime/graphics/image.h"

namespace rt {

enum class page_kind {
  text,     // cells of a character and an attribute byte
  direct,   // 32-bit colours
  palette,  // palette indices of 1 to 8 bits, a byte each
};

inline page_kind kind_of_page(const image_record& page) {
  if (page.is_text != 0) return page_kind::text;
  if (page.bytes_per_pixel == 4) return page_kind::direct;
  return page_kind::palette;
}

}  // namespace rt
