// The image record: one drawable surface, a page of the screen or an image the program made.
//
// Records live in the growable image table and are named by slot numbers; three of them are
// selected at any time: dest_image (drawing and printing write to it), source_image (pixel reads
// come from it) and display_image (the display host turns it into frames).
#pragma once

#include <atomic>
#include <cstdint>

namespace rt {

struct block_record;

// Bit values of image_record::flags.
inline constexpr std::uint32_t owns_palette = 1;
inline constexpr std::uint32_t is_page = 2;
inline constexpr std::uint32_t owns_pixels = 4;

// The text grid's rows and columns are numbered in 16-bit signed fields (the view and the
// cursor below), which must also hold the column or row just past the last; so an image of more
// rows or columns than this has a text grid of its first largest_text_cells only; the pixels
// beyond stay reachable by drawing.
inline constexpr int largest_text_cells = 32766;

struct image_record {
  block_record* access_record;                       // names the pixel memory while raw access is handed out
  std::uint64_t access_serial;                       // serial of access_record; 0 = none
  std::uint8_t in_use;                               // 1 while the slot holds an image
  std::uint8_t is_text;                              // 1 for a text image: character cells, not pixels
  std::uint8_t is_console;                           // 1 if printing goes to standard output
  std::uint16_t width;                               // pixels; columns for a text image
  std::uint16_t height;                              // pixels; rows for a text image
  std::uint8_t bytes_per_pixel;                      // 1 palette index, 2 text cell, 4 32-bit colour
  std::uint8_t color_bits;                           // 1, 2, 4, 8, 16 (text) or 32
  std::uint32_t color_mask;                          // (1 << color_bits) - 1; all ones for 32 bits or more
  std::uint16_t compat_mode;                         // 0, 1, 2, 7 to 13, 32 or 256
  std::int32_t fg_color;                             // current foreground colour
  std::uint32_t bg_color;                            // current background colour
  std::uint32_t draw_color;                          // colour of the last point, line, box, circle or fill
  std::int32_t font;                                 // font number: 8, 9, 14, 15, 16 or 17
  std::int16_t top_row;                              // first row of the text view, 1-based
  std::int16_t bottom_row;                           // last row of the text view, 1-based
  std::int16_t cursor_col;                           // text cursor column, 1-based
  std::int16_t cursor_row;                           // text cursor row, 1-based
  std::uint8_t cursor_visible;                       // text cursor shown (text images)
  std::uint8_t cursor_start;                         // first scan line of the text cursor
  std::uint8_t cursor_end;                           // last scan line of the text cursor
  std::uint8_t* pixels;                              // rows top to bottom, no padding
  std::uint32_t flags;                               // owns_palette, is_page, owns_pixels
  std::uint32_t* palette;                            // 256 entries 0xAARRGGBB, or null for 32-bit images
  std::int32_t transparent_color;                    // colour skipped when copied onto another image; -1 = none
  std::uint8_t blend_off;                            // 32-bit images: 1 = a write replaces the pixel
  std::uint8_t line_end_hold;                        // wrap pending: 0 none, 1 after the last column, 2 by locate
  std::uint8_t print_mode;                           // 1 foreground only, 2 background only, 3 both
  std::int32_t clip_x1, clip_y1, clip_x2, clip_y2;   // clipping rectangle in pixels, inclusive
  std::int32_t view_origin_x, view_origin_y;         // pixel offset of view-relative coordinates
  float last_x, last_y;                              // graphics cursor, in program coordinates
  std::uint8_t coord_mode;                           // 0 absolute pixels, 1 view-relative, 2 window-scaled
  float scale_x, scale_y, offset_x, offset_y;        // window transform
  float window_x1, window_y1, window_x2, window_y2;  // window corners
  double draw_angle;                                 // figure-drawing rotation in degrees
  double draw_scale;                                 // figure-drawing scale factor
};

// The selected images, each kept as a slot number and a reference to its record (null when the
// slot is 0). dest_image and source_image belong to the program thread. display_image is written
// by the program thread and read by the frame thread, which composes frames from it.
extern std::int32_t dest_slot;
extern image_record* dest_image;
extern std::int32_t source_slot;
extern image_record* source_image;
extern std::atomic<std::int32_t> display_slot;
extern std::atomic<image_record*> display_image;

}  // namespace rt
