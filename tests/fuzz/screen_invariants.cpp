/*
 * Checks the selected images and the screen's pages and returns the first broken rule as text, so
 * an empty string means that all of them hold. The harness's main loop asks after each statement
 * and ends the run with the text when there is one. The two selected images get the full check of
 * clipping, text view and cursor; the pages are only compared with page 0. Nothing here changes
 * the screen state.
 */
#include "fuzz/screen_invariants.h"

#include <algorithm>

#include "runtime/graphics/font.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"

namespace fuzz {

namespace {

// Clipping is checked for graphics images only, while the row rules hold for both kinds. `which`
// names the image in the report.
std::string broken_in_image(const rt::image_record& image, const char* which) {
  const std::string name = which;
  if (image.in_use == 0) return name + " is not in use";
  if (image.is_text == 0) {
    // Both corners are inclusive: in a 320 x 200 image the largest rectangle is (0, 0)-(319, 199),
    // and a single pixel is the smallest.
    const bool clip_inside = 0 <= image.clip_x1 && image.clip_x1 <= image.clip_x2 && image.clip_x2 < image.width &&
                             0 <= image.clip_y1 && image.clip_y1 <= image.clip_y2 && image.clip_y2 < image.height;
    if (!clip_inside) {
      return name + ": clipping rectangle (" + std::to_string(image.clip_x1) + ", " + std::to_string(image.clip_y1) +
             ")-(" + std::to_string(image.clip_x2) + ", " + std::to_string(image.clip_y2) + ") outside its " +
             std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels";
    }
  }
  // An image lower than one character still has its one text row, drawn where it fits.
  const int rows = std::max(1, image.is_text != 0 ? image.height : image.height / rt::font_height(image.font));
  // With a 16-pixel font, 200 pixels give 12 rows, so the view may span 1 to 12; 8 pixels give 0,
  // raised to 1.
  const bool view_inside = 1 <= image.top_row && image.top_row <= image.bottom_row && image.bottom_row <= rows;
  if (!view_inside) {
    return name + ": text view rows " + std::to_string(image.top_row) + " to " + std::to_string(image.bottom_row) +
           " outside its " + std::to_string(rows) + " rows";
  }
  // The row is held to the image and not to the text view, and the column has only its lower bound
  // checked.
  if (image.cursor_row < 1 || image.cursor_row > rows || image.cursor_col < 1) {
    return name + ": text cursor at row " + std::to_string(image.cursor_row) + ", column " +
           std::to_string(image.cursor_col) + " outside its " + std::to_string(rows) + " rows";
  }
  return {};
}

}  // namespace

std::string broken_screen_invariant() {
  // Must come first, as the checks below dereference the first two pointers.
  if (rt::dest_image == nullptr || rt::source_image == nullptr || rt::display_image.load() == nullptr) {
    return "a selected image is missing";
  }
  if (std::string broken = broken_in_image(*rt::dest_image, "dest_image"); !broken.empty()) return broken;
  if (std::string broken = broken_in_image(*rt::source_image, "source_image"); !broken.empty()) return broken;
  const rt::image_record* page0 = rt::image_slot(rt::existing_page_slot(0));
  if (page0 == nullptr) return "page 0 is missing";
  std::string broken;
  int number = 0;
  rt::for_each_page([&](rt::image_record& page) {
    // Keeps the first mismatch; later pages are still visited but leave the text alone.
    if (broken.empty() &&
        (page.width != page0->width || page.height != page0->height || page.compat_mode != page0->compat_mode)) {
      broken = "page " + std::to_string(number) + " is " + std::to_string(page.width) + " x " +
               std::to_string(page.height) + " in mode " + std::to_string(page.compat_mode) + ", page 0 " +
               std::to_string(page0->width) + " x " + std::to_string(page0->height) + " in mode " +
               std::to_string(page0->compat_mode);
    }
    ++number;
  });
  return broken;
}

}  // namespace fuzz
