/*
 * Clears the current destination image in one of several extents and resets its cursors.
 * clear_screen checks its arguments before it changes anything, homes the text cursor, then takes
 * a separate path for text and for graphics images. The filling itself is done by the print_detail
 * helpers, and the graphics cursor is moved last.
 */
#include "runtime/text/clear_screen.h"

#include "runtime/base/errors.h"
#include "runtime/graphics/image.h"
#include "runtime/text/private/print_grid.h"

namespace rt {

namespace {

// The graphics cursor at the centre of the viewport, in the image's program coordinates.
void centre_graphics_cursor(image_record& image) {
  // The + 1 counts both edge pixels: a viewport from 10 to 109 is 100 wide, so its centre is 10 +
  // 50 = 60, or 50 when the view's origin is 10.
  const float centre_x = static_cast<float>(image.clip_x1) +
                         static_cast<float>(image.clip_x2 - image.clip_x1 + 1) / 2.0f -
                         static_cast<float>(image.view_origin_x);
  const float centre_y = static_cast<float>(image.clip_y1) +
                         static_cast<float>(image.clip_y2 - image.clip_y1 + 1) / 2.0f -
                         static_cast<float>(image.view_origin_y);
  // In this mode the stored position is in scaled coordinates, so the pixel position is turned
  // back by taking off the offset and dividing by the scale.
  if (image.coord_mode == 2) {
    image.last_x = (centre_x - image.offset_x) / image.scale_x;
    image.last_y = (centre_y - image.offset_y) / image.scale_y;
  } else {
    image.last_x = centre_x;
    image.last_y = centre_y;
  }
}

void fill_viewport(image_record& image, std::uint32_t color) {
  print_detail::fill_pixels(image, image.clip_x1, image.clip_y1, image.clip_x2, image.clip_y2, color);
}

}  // namespace

void clear_screen(std::int32_t mode, std::uint32_t color, int given) {
  if (error_pending() || dest_image == nullptr) return;
  image_record& image = *dest_image;
  const bool mode_given = (given & clear_mode_given) != 0;
  const bool color_given = (given & clear_color_given) != 0;
  if (color_given && image.bytes_per_pixel == 1 && color > image.color_mask) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if (mode_given && (mode < 0 || mode > 2)) {
    record_error(error_code::illegal_function_call);
    return;
  }
  const std::uint32_t fill = color_given ? color : image.bg_color;

  // Runs for each accepted mode, even mode 1 on a text image, which fills nothing.
  image.cursor_col = 1;
  image.cursor_row = image.top_row;
  image.line_end_hold = 0;

  const int rows = print_detail::grid_rows(image);
  if (image.is_text != 0) {
    if (!mode_given) {
      print_detail::fill_text_rows(image, image.top_row, image.bottom_row, fill);
      // The last row may lie below the view: with a view of rows 1 to 24 on 25 rows, row 25 is
      // cleared by this call.
      print_detail::fill_text_rows(image, rows, rows, fill);
    } else if (mode == 0) {
      print_detail::fill_text_rows(image, 1, rows, fill);
    } else if (mode == 2) {
      print_detail::fill_text_rows(image, image.top_row, image.bottom_row, fill);
    }
    return;
  }
  if (image.pixels == nullptr) return;
  if (!mode_given || mode == 1) {
    fill_viewport(image, fill);
  } else if (mode == 0) {
    print_detail::fill_pixels(image, 0, 0, image.width - 1, image.height - 1, fill);
  } else {
    print_detail::fill_text_rows(image, image.top_row, image.bottom_row, fill);
    // Returns early so that clearing the text view leaves the graphics cursor where it was.
    return;
  }
  centre_graphics_cursor(image);
}

}  // namespace rt
