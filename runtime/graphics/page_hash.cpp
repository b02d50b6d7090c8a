/*
 * Hashes a page by feeding its size and mode, pixels, palette and text cursor in turn through
 * content_hash, each call continuing from the last result.
 */
#include "runtime/graphics/page_hash.h"

#include "runtime/core/content_hash.h"

namespace rt {

std::uint64_t page_hash(const image_record& page) {
  std::uint64_t hash = content_hash_start;
  // A 320 by 200 page in mode 13 packs as 320 << 32 | 200 << 16 | 13.
  hash = content_hash(hash, static_cast<std::uint64_t>(page.width) << 32 |
                                static_cast<std::uint64_t>(page.height) << 16 | page.compat_mode);
  if (page.pixels != nullptr) {
    const std::size_t bytes = static_cast<std::size_t>(page.width) * page.height * page.bytes_per_pixel;
    hash = content_hash(hash, page.pixels, bytes);
  }
  if (page.palette != nullptr) hash = content_hash(hash, page.palette, 256 * sizeof(std::uint32_t));
  if (page.is_text != 0) {
    // The 16-bit casts stop a negative column or row from spreading ones over the fields above.
    const std::uint64_t cursor =
        static_cast<std::uint64_t>(static_cast<std::uint16_t>(page.cursor_col)) |
        static_cast<std::uint64_t>(static_cast<std::uint16_t>(page.cursor_row)) << 16 |
        static_cast<std::uint64_t>(page.cursor_visible) << 32 | static_cast<std::uint64_t>(page.cursor_start) << 40 |
        static_cast<std::uint64_t>(page.cursor_end) << 48 | static_cast<std::uint64_t>(page.line_end_hold) << 56;
    hash = content_hash(hash, cursor);
  }
  return hash;
}

std::uint64_t visible_page_hash() {
  // Loaded once so that the null test and the hash use the same pointer.
  const image_record* page = display_image.load();
  return page == nullptr ? 0 : page_hash(*page);
}

}  // namespace rt
