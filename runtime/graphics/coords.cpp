/*
 * Converts program coordinates to pixels through the mode, origin, scale and offset held in the
 * image record, and changes that state for the destination image. The cursor is stored in program
 * coordinates, so set_window reads its position before replacing the map and rewrites it
 * afterwards. set_view leaves the stored cursor alone, so its pixel moves with the view, and it
 * refits an active window to the new rectangle.
 */
#include "runtime/graphics/coords.h"

#include <utility>

#include "runtime/base/errors.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/plot.h"
#include "runtime/graphics/private/draw_round.h"

namespace rt {

namespace {

bool whole_image_view(const image_record& image) {
  return image.clip_x1 == 0 && image.clip_y1 == 0 && image.clip_x2 == image.width - 1 &&
         image.clip_y2 == image.height - 1 && image.view_origin_x == 0 && image.view_origin_y == 0;
}

void reset_window(image_record& image) {
  image.scale_x = image.scale_y = 1.0f;
  image.offset_x = image.offset_y = 0.0f;
  image.window_x1 = image.window_y1 = 0.0f;
  image.window_x2 = static_cast<float>(image.width - 1);
  image.window_y2 = static_cast<float>(image.height - 1);
}

// Scale and offset of the window whose stored corners are (x1, y1)-(x2, y2), x1 < x2, and
// y1 > y2 when y grows upwards, onto the current clipping rectangle. The result is
// view-relative: the window's left edge lands on the view's first column and its smallest y on
// the view's bottom row (or its top row with screen orientation).
void compute_window_map(image_record& image, long double x1, long double y1, long double x2, long double y2) {
  // Distances between the first and last pixel, one less than the pixel counts, so both window
  // edges land inside the view: columns 0 to 319 and a window from 0 to 100 give a scale of 3.19,
  // and x = 100 maps to 319.
  const long double view_w = image.clip_x2 - image.clip_x1;
  const long double view_h = image.clip_y2 - image.clip_y1;
  image.scale_x = static_cast<float>(view_w / (x2 - x1));
  image.scale_y = static_cast<float>(view_h / (y2 - y1));
  image.offset_x = static_cast<float>(-x1 * image.scale_x);
  if (y1 > y2) {
    // Here scale_y is negative. With y1 = 100, y2 = 0 and view_h = 199 it is -1.99 and the offset
    // is 199, so y = 0 gives row 199 and y = 100 gives row 0.
    image.offset_y = static_cast<float>(view_h - y2 * image.scale_y);
  } else {
    image.offset_y = static_cast<float>(-y1 * image.scale_y);
  }
}

}  // namespace

pixel_point line_pixel(const image_record& image, float x, float y) {
  switch (image.coord_mode) {
    case 0: return {draw::round_even(x), draw::round_even(y)};
    // The origin is added after rounding, which matters for halves: 0.5 with origin 1 gives 0 + 1
    // = 1, while rounding 1.5 would give 2.
    case 1: return {draw::round_even(x) + image.view_origin_x, draw::round_even(y) + image.view_origin_y};
    default:
      return {
          draw::round_even_float(static_cast<long double>(image.scale_x) * x + image.offset_x) + image.view_origin_x,
          draw::round_even_float(static_cast<long double>(image.scale_y) * y + image.offset_y) + image.view_origin_y};
  }
}

pixel_point point_pixel(const image_record& image, float x, float y) {
  if (image.coord_mode != 2) return line_pixel(image, x, y);
  return {draw::round_even(static_cast<long double>(image.scale_x) * x + image.offset_x) + image.view_origin_x,
          draw::round_even(static_cast<long double>(image.scale_y) * y + image.offset_y) + image.view_origin_y};
}

exact_point exact_pixel(const image_record& image, double x, double y) {
  switch (image.coord_mode) {
    case 0: return {x, y};
    case 1: return {x + image.view_origin_x, y + image.view_origin_y};
    default:
      return {static_cast<double>(image.scale_x) * x + image.offset_x + image.view_origin_x,
              static_cast<double>(image.scale_y) * y + image.offset_y + image.view_origin_y};
  }
}

long double cursor_view_x(const image_record& image) {
  if (image.coord_mode == 2) return image.offset_x + static_cast<long double>(image.scale_x) * image.last_x;
  return image.last_x;
}

long double cursor_view_y(const image_record& image) {
  if (image.coord_mode == 2) return image.offset_y + static_cast<long double>(image.scale_y) * image.last_y;
  return image.last_y;
}

void set_window(float x1, float y1, float x2, float y2, int given) {
  if (error_pending()) return;
  image_record* image = dest_image;
  if (image == nullptr) return;
  const bool corners = (given & window_corners_given) != 0;
  const bool screen = (given & window_screen_orientation) != 0;
  if (image->is_text != 0 || (screen && !corners)) {
    record_error(error_code::illegal_function_call);
    return;
  }
  // Equal corners would make compute_window_map divide by zero. No field has changed yet, so a
  // refused call keeps the old window.
  if (corners && (x1 == x2 || y1 == y2)) {
    record_error(error_code::illegal_function_call);
    return;
  }
  // Taken while the old mode and map are still in force, because the code below overwrites them.
  const long double px = cursor_view_x(*image);
  const long double py = cursor_view_y(*image);

  if (corners) {
    // Corners (10, 0)-(0, 50) become x 0 to 10 and y 0 to 50, then y 50 to 0 unless screen
    // orientation is asked for. compute_window_map reads the direction of y from that order.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!screen) std::swap(y1, y2);  // y grows upwards: the larger y is the top
    image->coord_mode = 2;
    compute_window_map(*image, x1, y1, x2, y2);
    image->window_x1 = x1;
    image->window_y1 = y1;
    image->window_x2 = x2;
    image->window_y2 = y2;
    // A window that maps coordinates to themselves is not kept as mode 2 but falls through to the
    // removal code. It needs y1 = 0 above the last row, so it arises only with screen orientation.
    const bool identity = x1 == 0.0f && y1 == 0.0f && x2 == static_cast<float>(image->width - 1) &&
                          y2 == static_cast<float>(image->height - 1) && image->scale_x == 1.0f &&
                          image->scale_y == 1.0f && image->offset_x == 0.0f && image->offset_y == 0.0f;
    if (!identity) {
      // Inverts scale * x + offset with the new map, so the cursor returns to its old position up
      // to float rounding.
      image->last_x = static_cast<float>((px - image->offset_x) / image->scale_x);
      image->last_y = static_cast<float>((py - image->offset_y) / image->scale_y);
      return;
    }
  }
  // Without a window, program coordinates are view-relative, so px and py are stored as they are.
  image->coord_mode = 1;
  reset_window(*image);
  if (whole_image_view(*image)) image->coord_mode = 0;
  image->last_x = static_cast<float>(px);
  image->last_y = static_cast<float>(py);
}

void set_view(int x1, int y1, int x2, int y2, std::uint32_t fill_color, std::uint32_t border_color, int given) {
  if (error_pending()) return;
  image_record* image = dest_image;
  if (image == nullptr) return;
  const bool corners = (given & view_corners_given) != 0;
  if (image->is_text != 0 ||
      (!corners && (given & (view_screen_coordinates | view_fill_given | view_border_given)) != 0)) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if (corners) {
    // Both corners are checked before anything is written, so a refused call leaves the view
    // unchanged.
    const auto inside = [image](int x, int y) { return x >= 0 && x < image->width && y >= 0 && y < image->height; };
    if (!inside(x1, y1) || !inside(x2, y2)) {
      record_error(error_code::illegal_function_call);
      return;
    }
  }
  image->draw_angle = 0.0;
  image->draw_scale = 1.0;
  if (!corners) {
    image->clip_x1 = 0;
    image->clip_y1 = 0;
    image->clip_x2 = image->width - 1;
    image->clip_y2 = image->height - 1;
    image->view_origin_x = 0;
    image->view_origin_y = 0;
    // Mode 2 stays, since removing the view does not remove the window.
    if (image->coord_mode == 1) image->coord_mode = 0;
  } else {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    image->clip_x1 = x1;
    image->clip_y1 = y1;
    image->clip_x2 = x2;
    image->clip_y2 = y2;
    const bool screen = (given & view_screen_coordinates) != 0;
    image->view_origin_x = screen ? 0 : x1;
    image->view_origin_y = screen ? 0 : y1;
    if (image->coord_mode == 0) image->coord_mode = 1;
  }
  if (image->coord_mode == 2) {
    // The stored corners keep their y order, so the window keeps its orientation on the new
    // rectangle.
    compute_window_map(*image, image->window_x1, image->window_y1, image->window_x2, image->window_y2);
  }
  if ((given & view_fill_given) != 0) {
    fill_rect(image->clip_x1, image->clip_y1, image->clip_x2, image->clip_y2, fill_color);
  }
  if ((given & view_border_given) != 0) {
    // A view of columns 10 to 20 gets its border at 9 and 21. That is outside the clipping
    // rectangle, so put tests the image bounds instead, and a side beyond the image is skipped.
    const int left = image->clip_x1 - 1, right = image->clip_x2 + 1;
    const int top = image->clip_y1 - 1, bottom = image->clip_y2 + 1;
    const auto put = [image, border_color](int x, int y) {
      if (x >= 0 && x < image->width && y >= 0 && y < image->height) plot_pixel(x, y, border_color);
    };
    for (int x = left; x <= right - 1; ++x) {
      put(x, top);
      put(x, bottom);
    }
    for (int y = top; y <= bottom - 1; ++y) put(left, y);
    for (int y = top; y <= bottom; ++y) put(right, y);
  }
}

float graphics_cursor_query(float n) {
  if (error_pending()) return 0.0f;
  image_record* image = dest_image;
  if (image == nullptr) return 0.0f;
  if (image->is_text != 0) {
    record_error(error_code::illegal_function_call);
    return 0.0f;
  }
  // Halves round to even, so 0.5 selects 0, while 1.5 and 2.5 both select 2.
  switch (draw::round_even(n)) {
    case 0: return static_cast<float>(draw::round_even(cursor_view_x(*image)));
    case 1: return static_cast<float>(draw::round_even(cursor_view_y(*image)));
    case 2: return image->last_x;
    case 3: return image->last_y;
    default: record_error(error_code::illegal_function_call); return 0.0f;
  }
}

}  // namespace rt
