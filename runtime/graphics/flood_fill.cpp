#include "runtime/graphics/flood_fill.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/base/errors.h"
#include "runtime/graphics/coords.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/private/draw_blend.h"
#include "runtime/graphics/private/draw_fill_storage.h"

namespace rt {

namespace draw {

fill_storage& palette_fill_storage() {
  static fill_storage storage;
  return storage;
}

fill_storage& colour_fill_storage() {
  static fill_storage storage;
  return storage;
}

}  // namespace draw

namespace {

// Makes the storage ready for an image of `pixel_count` pixels. Returns false (after raising
// the critical error) when memory runs out.
bool prepare(draw::fill_storage& storage, std::size_t pixel_count) {
  try {
    if (storage.current.capacity() < draw::frontier_start) storage.current.reserve(draw::frontier_start);
    if (storage.next.capacity() < draw::frontier_start) storage.next.reserve(draw::frontier_start);
    const std::size_t needed = std::max(pixel_count, draw::visited_start);
    if (storage.visited.size() < needed) {
      std::vector<std::uint8_t> fresh(needed, 0);
      storage.visited.swap(fresh);
    }
  } catch (const std::bad_alloc&) {
    record_critical_error(critical_error::out_of_memory);
    return false;
  }
  return true;
}

// The breadth-first walk. `read` gives a pixel's colour, `write` gives it the fill colour.
template <class Read, class Write>
void fill_region(draw::fill_storage& storage, const image_record& image, int seed_x, int seed_y,
                 std::uint32_t border, Read read, Write write) {
  const int cx1 = image.clip_x1, cy1 = image.clip_y1, cx2 = image.clip_x2, cy2 = image.clip_y2;
  const std::size_t width = image.width;
  std::uint8_t* visited = storage.visited.data();
  int min_y = seed_y, max_y = seed_y;  // rows of the map to clear afterwards

  write(seed_x, seed_y);
  visited[static_cast<std::size_t>(seed_y) * width + seed_x] = 1;
  storage.current.clear();
  storage.current.push_back({static_cast<std::uint16_t>(seed_x), static_cast<std::uint16_t>(seed_y), 15});

  struct step {
    std::uint8_t bit;
    int dx, dy;
    std::uint8_t onward;  // every direction except the one leading back
  };
  static constexpr step steps[4] = {{1, -1, 0, 13}, {2, 1, 0, 14}, {4, 0, -1, 7}, {8, 0, 1, 11}};

  try {
    while (!storage.current.empty()) {
      storage.next.clear();
      for (const draw::frontier_entry& entry : storage.current) {
        for (const step& s : steps) {
          if ((entry.directions & s.bit) == 0) continue;
          const int x = entry.x + s.dx;
          const int y = entry.y + s.dy;
          if (x < cx1 || x > cx2 || y < cy1 || y > cy2) continue;
          std::uint8_t& mark = visited[static_cast<std::size_t>(y) * width + x];
          if (mark != 0) continue;
          mark = 1;
          min_y = std::min(min_y, y);
          max_y = std::max(max_y, y);
          if (read(x, y) == border) continue;
          write(x, y);
          storage.next.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), s.onward});
        }
      }
      storage.current.swap(storage.next);
    }
  } catch (const std::bad_alloc&) {
    std::memset(visited + static_cast<std::size_t>(min_y) * width, 0, (max_y - min_y + 1) * width);
    record_critical_error(critical_error::out_of_memory);
    return;
  }
  std::memset(visited + static_cast<std::size_t>(min_y) * width, 0, (max_y - min_y + 1) * width);
}

}  // namespace

void flood_fill(float x, float y, std::uint32_t fill, std::uint32_t border, int given) {
  if (pending_error.load() != 0) return;
  image_record* image = dest_image;
  if (image == nullptr) return;
  if (image->is_text != 0) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if ((given & fill_tile_given) != 0) return;
  if (image->bytes_per_pixel != 1 && image->bytes_per_pixel != 4) return;

  if ((given & fill_colour_given) == 0) fill = static_cast<std::uint32_t>(image->fg_color);
  if ((given & fill_border_given) == 0) border = fill;
  fill &= image->color_mask;
  border &= image->color_mask;
  image->draw_color = fill;

  if ((given & fill_relative) != 0) {
    x = image->last_x + x;
    y = image->last_y + y;
  }
  image->last_x = x;
  image->last_y = y;
  const pixel_point seed = line_pixel(*image, x, y);
  if (seed.x < image->clip_x1 || seed.x > image->clip_x2 || seed.y < image->clip_y1 || seed.y > image->clip_y2) return;

  const std::size_t width = image->width;
  const std::size_t pixel_count = width * image->height;
  if (image->bytes_per_pixel == 1) {
    std::uint8_t* pixels = image->pixels;
    if (pixels[seed.y * width + seed.x] == border) return;
    draw::fill_storage& storage = draw::palette_fill_storage();
    if (!prepare(storage, pixel_count)) return;
    const auto value = static_cast<std::uint8_t>(fill);
    fill_region(
        storage, *image, seed.x, seed.y, border, [=](int px, int py) { return std::uint32_t{pixels[py * width + px]}; },
        [=](int px, int py) { pixels[py * width + px] = value; });
  } else {
    std::uint32_t* words = reinterpret_cast<std::uint32_t*>(image->pixels);
    if (words[seed.y * width + seed.x] == border) return;
    draw::fill_storage& storage = draw::colour_fill_storage();
    if (!prepare(storage, pixel_count)) return;
    const auto read = [=](int px, int py) { return words[py * width + px]; };
    if (image->blend_off != 0) {
      fill_region(storage, *image, seed.x, seed.y, border, read, [=](int px, int py) { words[py * width + px] = fill; });
    } else {
      fill_region(storage, *image, seed.x, seed.y, border, read, [=](int px, int py) {
        std::uint32_t& word = words[py * width + px];
        word = draw::blend_over(word, fill);
      });
    }
  }
}

}  // namespace rt
