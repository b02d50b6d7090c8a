/*
 * Stores single pixels in dest_image and blends partly transparent colours on 32-bit images.
 * plot_pixel picks the store by pixel size and passes 32-bit blending to blend_over, which settles
 * the simple alphas directly and looks the others up. Both tables are allocated together, but the
 * channel table is filled one alpha at a time, tracked by channel_row_built, so blended channels
 * must be fetched through blend_channel_row.
 */
#include "runtime/graphics/plot.h"

#include <cmath>
#include <memory>
#include <new>

#include "runtime/base/errors.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/private/draw_blend.h"

namespace rt {
namespace draw {

const std::uint8_t* blend_channels = nullptr;
const std::uint8_t* blend_alphas = nullptr;

namespace {

// Which alphas' rows of blend_channels are built. Program thread only.
bool channel_row_built[256] = {};

std::uint8_t round_channel(float value) {
  float rounded = std::nearbyint(value);
  if (rounded < 0.0f) return 0;
  if (rounded > 255.0f) return 255;
  return static_cast<std::uint8_t>(rounded);
}

}  // namespace

std::uint32_t blend_over(std::uint32_t old, std::uint32_t color) {
  const std::uint32_t alpha = color >> 24;
  if (alpha == 0) return old;
  if (alpha == 255) return color;
  if (blend_channels == nullptr) ensure_blend_tables();
  const std::uint32_t combined = blend_alphas[(alpha << 8) | (old >> 24)];
  if (alpha == 127 || alpha == 128) {
    // Clearing each channel's low bit first keeps the halved sum from spilling into the channel
    // below: 0xFF with 0x01 gives 0xFE >> 1 = 0x7F.
    return (combined << 24) | (((old & 0xFEFEFEu) + (color & 0xFEFEFEu)) >> 1);
  }
  const std::uint8_t* row = blend_channel_row(alpha);
  // The new channel goes in bits 8 to 15 and the old one in bits 0 to 7, matching the row's
  // layout.
  const std::uint32_t red = row[(color >> 8 & 0xFF00u) | (old >> 16 & 0xFFu)];
  const std::uint32_t green = row[(color & 0xFF00u) | (old >> 8 & 0xFFu)];
  const std::uint32_t blue = row[(color << 8 & 0xFF00u) | (old & 0xFFu)];
  return (combined << 24) | (red << 16) | (green << 8) | blue;
}

const std::uint8_t* blend_channel_row(std::uint32_t alpha) {
  if (blend_channels == nullptr) ensure_blend_tables();
  // The cast is legal because the table was allocated as writable memory; only the shared pointer
  // is const.
  std::uint8_t* const row = const_cast<std::uint8_t*>(blend_channels) + (alpha << 16);
  if (channel_row_built[alpha]) return row;
  // Single precision throughout, rounded to nearest with ties to even.
  const float weight = static_cast<float>(alpha) / 255.0f;
  const float rest = 1.0f - weight;
  for (int n = 0; n < 256; ++n) {
    const float part = weight * static_cast<float>(n);
    std::uint8_t* const cells = row + (n << 8);
    // For example, alpha 51 has weight 0.2, so new 200 over old 100 gives 40 + 80 = 120.
    for (int o = 0; o < 256; ++o) cells[o] = round_channel(part + rest * static_cast<float>(o));
  }
  channel_row_built[alpha] = true;
  return row;
}

}  // namespace draw

void ensure_blend_tables() {
  if (draw::blend_channels != nullptr) return;
  // The channel rows are left unwritten (and unpaged) until blend_channel_row builds them.
  std::unique_ptr<std::uint8_t[]> channels(new (std::nothrow) std::uint8_t[256 * 256 * 256]);
  std::unique_ptr<std::uint8_t[]> alphas(new (std::nothrow) std::uint8_t[256 * 256]);
  if (!channels || !alphas) {
    record_critical_error(critical_error::out_of_memory);
    return;
  }
  for (int a = 0; a < 256; ++a) {
    const float rest = 1.0f - static_cast<float>(a) / 255.0f;
    for (int o = 0; o < 256; ++o) {
      const float old_rest = 1.0f - static_cast<float>(o) / 255.0f;
      // Transparencies multiply: alpha 128 over 128 leaves about 0.248, which is stored as 192.
      alphas[(a << 8) | o] = draw::round_channel((1.0f - rest * old_rest) * 255.0f);
    }
  }
  // Published only once both allocations succeeded, so a non-null blend_channels implies
  // blend_alphas is set too.
  draw::blend_alphas = alphas.release();
  draw::blend_channels = channels.release();
}

void plot_pixel(int x, int y, std::uint32_t color) {
  image_record* image = dest_image;
  if (image == nullptr) return;
  // Widening before the multiplication avoids int overflow, but a negative coordinate would wrap
  // to a huge index.
  const std::size_t index = static_cast<std::size_t>(y) * image->width + static_cast<std::size_t>(x);
  if (image->bytes_per_pixel == 1) {
    image->pixels[index] = static_cast<std::uint8_t>(color & image->color_mask);
  } else if (image->bytes_per_pixel == 4) {
    std::uint32_t* word = reinterpret_cast<std::uint32_t*>(image->pixels) + index;
    *word = image->blend_off != 0 ? color : draw::blend_over(*word, color);
  }
}

}  // namespace rt
