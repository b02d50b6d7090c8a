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

fill_storage& color_fill_storage() {
  static fill_storage storage;
  return storage;
}

}  // namespace draw

namespace {

// Makes the storage ready for an image of `pixel_count` pixels. Returns false (after raising
// the critical error) when memory runs out.
bool prepare(draw::fill_storage& storage, std::size_t pixel_count) {
  try {
    if (storage.spans.capacity() < draw::span_stack_start) storage.spans.reserve(draw::span_stack_start);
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

// The rectangle of the visited map that a fill has marked, cleared again when it ends.
struct marked_box {
  int x1, y1, x2, y2;

  void take(int left, int right, int y) {
    x1 = std::min(x1, left);
    x2 = std::max(x2, right);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  void clear(std::uint8_t* visited, std::size_t width) const {
    for (int y = y1; y <= y2; ++y) std::memset(visited + static_cast<std::size_t>(y) * width + x1, 0, x2 - x1 + 1);
  }
};

// The scan-line walk. The region is every pixel joined to the seed through pixels that are not
// the border colour, inside the clipping rectangle; the visited map keeps each one to a single
// visit, so a pixel is read before the fill touches it and written exactly once, whatever its
// colour. Each span taken from the stack is searched for pixels of the region not yet filled;
// each found one is widened left and right into a whole run, filled at once, and the rows above
// and below that run go onto the stack (back towards the row it came from only past that row's
// run). The stack grows as far as a region needs.
// `read` gives a pixel's colour, `write_run` fills pixels x1..x2 of a row.
template <class Read, class WriteRun>
void fill_region(draw::fill_storage& storage, const image_record& image, int seed_x, int seed_y, std::uint32_t border,
                 Read read, WriteRun write_run) {
  const int cx1 = image.clip_x1, cy1 = image.clip_y1, cx2 = image.clip_x2, cy2 = image.clip_y2;
  const std::size_t width = image.width;
  std::uint8_t* visited = storage.visited.data();
  marked_box marked{seed_x, seed_y, seed_x, seed_y};
  std::vector<draw::fill_span>& stack = storage.spans;
  stack.clear();

  try {
    stack.push_back({seed_x, seed_x, seed_y, 0});
    while (!stack.empty()) {
      const draw::fill_span span = stack.back();
      stack.pop_back();
      const int y = span.y;
      std::uint8_t* marks = visited + static_cast<std::size_t>(y) * width;
      const auto open = [&](int x) { return marks[x] == 0 && read(x, y) != border; };
      for (int x = span.x1; x <= span.x2; ++x) {
        if (!open(x)) continue;
        int left = x;
        while (left > cx1 && open(left - 1)) --left;
        int right = x;
        while (right < cx2 && open(right + 1)) ++right;
        std::memset(marks + left, 1, static_cast<std::size_t>(right - left + 1));
        write_run(left, right, y);
        marked.take(left, right, y);
        // Onward, the whole run; back towards the row the span came from, only where the run
        // reaches past that row's run (which is filled already).
        const auto push = [&](int x1, int x2, int dy) {
          if (x1 <= x2 && y + dy >= cy1 && y + dy <= cy2) stack.push_back({x1, x2, y + dy, dy});
        };
        if (span.dy == 0) {
          push(left, right, -1);
          push(left, right, 1);
        } else {
          push(left, right, span.dy);
          push(left, span.x1 - 1, -span.dy);
          push(span.x2 + 1, right, -span.dy);
        }
        x = right + 1;  // past the run and the pixel that ended it
      }
    }
  } catch (const std::bad_alloc&) {
    marked.clear(visited, width);
    record_critical_error(critical_error::out_of_memory);
    return;
  }
  marked.clear(visited, width);
}

}  // namespace

void flood_fill(float x, float y, std::uint32_t fill, std::uint32_t border, int given) {
  if (error_pending()) return;
  image_record* image = dest_image;
  if (image == nullptr) return;
  if (image->is_text != 0) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if ((given & fill_tile_given) != 0) return;
  if (image->bytes_per_pixel != 1 && image->bytes_per_pixel != 4) return;

  if ((given & fill_color_given) == 0) fill = static_cast<std::uint32_t>(image->fg_color);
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
        [=](int x1, int x2, int py) {
          std::memset(pixels + py * width + x1, value, static_cast<std::size_t>(x2 - x1 + 1));
        });
  } else {
    std::uint32_t* words = reinterpret_cast<std::uint32_t*>(image->pixels);
    if (words[seed.y * width + seed.x] == border) return;
    draw::fill_storage& storage = draw::color_fill_storage();
    if (!prepare(storage, pixel_count)) return;
    const auto read = [=](int px, int py) { return words[py * width + px]; };
    if (image->blend_off != 0) {
      fill_region(storage, *image, seed.x, seed.y, border, read, [=](int x1, int x2, int py) {
        std::fill(words + py * width + x1, words + py * width + x2 + 1, fill);
      });
    } else {
      fill_region(storage, *image, seed.x, seed.y, border, read, [=](int x1, int x2, int py) {
        for (std::uint32_t* word = words + py * width + x1; word <= words + py * width + x2; ++word) {
          *word = draw::blend_over(*word, fill);
        }
      });
    }
  }
}

}  // namespace rt
