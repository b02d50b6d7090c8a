// The image table: every image_record lives in one of its slots, named by slot number.
//
// The table starts with 4096 zeroed slots and grows by 4096; records never move once made (the
// table grows by adding blocks of slots), so a reference to a record stays valid while the
// display host reads it on its own thread. Slots 0 and 1 are never handed out.
//
// An image handle is the program's name for an image: zero or more is a page of the current
// screen (page number), negative is minus a slot number. -1 never names an image.
#pragma once

#include <cstdint>
#include <functional>

namespace rt {

struct image_record;

// Slots the table grows by.
inline constexpr int image_table_growth = 4096;

// Makes the table (4096 zero slots, slots 0 and 1 taken and not in use), an empty free-slot
// stack and a page table of one absent page 0. Start-up calls it once; tests call it again to
// start afresh (the images of the old table are freed then).
void init_image_table();

// The record of `slot` if it has been handed out (in use or not); null otherwise and for slot 0.
image_record* image_slot(int slot);

// Slots ever handed out, counting 0 and 1.
int image_slots_handed_out();

// Slots the table currently has room for.
int image_table_capacity();

// Hands out a zeroed slot with in_use 1: the last released one first, else a never-used one.
// Failure to grow is critical error 502 (free-slot stack: 503).
int allocate_slot();

// Zeroes the record and puts the slot on the free-slot stack; 1, or 0 if the slot is beyond
// the table or not in use. Frees neither pixels nor palette.
int release_slot(int slot);

// The slot of page `page` of the current screen, making the page on first use (same size and
// mode as page 0, sharing page 0's palette unless 32-bit, page 0's font). 0 if it could not be
// made (then the page is not entered).
int page_slot(int page);

// Pages the page table counts (one more than the highest page named so far).
int page_count();

// The slot of an existing page, or 0 when the page is absent (never creates one).
int existing_page_slot(int page);

// Calls `visit` on each existing page, in page order.
void for_each_page(const std::function<void(image_record&)>& visit);

// Sets up `record` as a new image of `mode` over `pixels` and, for a palette mode, `palette` (256
// entries: the mode's default colours, 0 after them): every field as the mode starts, no flags, in no
// slot. False, leaving `record` as it was, for a size below 1 or above 65535 or an unknown mode.
// Tests and benchmarks build their in-memory images with it.
bool init_image_record(image_record& record, std::uint8_t* pixels, std::uint32_t* palette, int width, int height,
                       int mode);

// Makes a record over `memory` (may be null) with the defaults of `mode`; 0 on failure (size
// below 1, unknown mode, no memory for the palette).
int create_image_record(std::uint8_t* memory, int width, int height, int mode);

// create_image_record with pixel memory of its own (text cells 0x0720, other pixels zero); 0 on
// failure. The first 32-bit image also builds the blending tables.
int allocate_image(int width, int height, int mode);

// Re-applies the mode's defaults to a graphics image and clears its pixels.
void restore_image_defaults(int slot);

// Gives an image a font: cursor to column 1, row 1, text view reset. Returns 1.
int apply_font(int font, image_record* image);

// The rows of the image's text grid in `font`: cells of a text image, whole font cells of a
// graphics one (pixel rows for a font of no height), at most largest_text_cells.
int text_rows(const image_record& image, int font);

// Bits of the `given` masks of the image operations.
inline constexpr int image_mode_given = 1;
inline constexpr int image_handle_given = 1;

// A new image: minus its slot; -1 if memory ran out; 0 with error 5 for a bad size or mode.
// Without a mode it takes dest_image's mode, palette, font, colours, transparency, blending and
// print mode.
int new_image(int width, int height, int mode, int given);

// The mode copy_image takes to hand a 32-bit image to the display host as a hardware image.
inline constexpr int hardware_image_mode = 33;

// A copy of the image named by `handle`: minus the new slot, or -1 if memory ran out. With mode
// 33 a 32-bit image becomes a hardware image instead, named by a hardware-image handle
// (hardware_images.h); another mode than the image's own is error 5.
int copy_image(int handle, int mode, int given);

// Frees a program image (dest_image when no handle is given). Pages cannot be freed (error 5).
// A hardware-image handle is passed to the display host, which frees the image on its thread.
void free_image(int handle, int given);

// Frees every program image that is not a page (clearing the program's variables).
void free_program_images();

// Select the image drawn on and the one read from.
void set_dest(int handle);
void set_source(int handle);

// Handles of the selected images: minus their slots.
int dest_handle();
int source_handle();
int display_handle();

// Blending of a 32-bit image (dest_image when no handle is given), or of a hardware image.
void enable_blending(int handle, int given);
void disable_blending(int handle, int given);

// The slot named by `handle` (pages made on first use); 0 with error 258 (or 5 for a page that
// could not be made) when it names no image.
int resolve_handle(int handle);

// The slot named by a negative handle when it is handed out and in use; 0 otherwise (no error).
int program_image_slot(int handle);

// Selecting images keeps the slot number and the record reference together.
void select_dest(int slot);
void select_source(int slot);
void select_display(int slot);

// Recomputes the three record references from their slot numbers.
void refresh_selected_images();

// Frees an image's owned pixels and palette and releases its slot.
void destroy_image(int slot);

}  // namespace rt
