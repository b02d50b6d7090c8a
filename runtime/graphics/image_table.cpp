/*
 * Keeps the image records in a growing table of slots and maps screen pages onto some of them. A
 * program handle is turned into a slot by resolve_handle, and image_slot turns the slot into a
 * record; negative handles are negated slot numbers, the others page numbers. Creation runs from
 * allocate_image through create_image_record to allocate_slot, and destroy_image undoes it by the
 * ownership flags before the slot is reused. The selected images are slot numbers paired with
 * record references, so they must change through the select functions. init_image_table has to run
 * before anything else here.
 */
#include "runtime/graphics/image_table.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/hardware_images.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/mode_facts.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/plot.h"
#include "runtime/graphics/private/image_pages.h"

namespace rt {

namespace {

// The slots, in blocks of image_table_growth records. A block never moves once made, so the
// record references held by the selected images (and read by the frame thread) stay valid when
// the table grows. Program thread only. The list lives as long as the process (it is never
// destroyed), like the blocks it holds: the frame thread may still read a record while the
// process ends.
std::vector<image_record*>& slot_blocks = *new std::vector<image_record*>;
// One past the highest slot number ever used, counting the reserved slots 0 and 1 and those since
// released. It bounds the loops over slots and the check in image_slot.
int slots_handed_out = 0;

// Released slot numbers, reused last in, first out. Its room grows by image_table_growth.
std::vector<std::int32_t> free_slot_stack;

// Page number -> slot for the pages that exist, and the page count (one more than the highest
// page named). A map rather than a flat array, so naming a very large page number does not make
// an entry for every number below it.
std::map<int, std::int32_t> page_table;
// Forgetting a page does not lower this; it goes back to 1 when the whole page table is cleared.
int pages_counted = 1;

// The room in the list is reserved before the block is made, so push_back cannot throw and leak
// the block. calloc leaves in_use at 0 in each new record.
bool grow_table() {
  try {
    slot_blocks.reserve(slot_blocks.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto* block = static_cast<image_record*>(std::calloc(image_table_growth, sizeof(image_record)));
  if (block == nullptr) return false;
  slot_blocks.push_back(block);
  return true;
}

std::size_t image_bytes(const image_record& image) {
  // Widening the first factor makes the whole product std::size_t; 65535 * 65535 * 4 would
  // overflow an int.
  return static_cast<std::size_t>(image.width) * image.height * image.bytes_per_pixel;
}

// The view ends one row above the last, but never before row 1. A graphics image 200 pixels high
// with font 8 has 25 rows, so bottom_row is 24; one only 8 pixels high with font 16 has 0 rows and
// gets 1.
void reset_text_view(image_record& image, int font) {
  image.cursor_col = 1;
  image.cursor_row = 1;
  image.top_row = 1;
  const int rows = text_rows(image, font);
  image.bottom_row = static_cast<std::int16_t>(rows - 1 < 1 ? 1 : rows - 1);
}

// The fields a mode's defaults set, shared by creation and restoring.
void apply_mode_defaults(image_record& image, const mode_facts& d) {
  image.is_text = d.mode == 0 ? 1 : 0;
  image.color_bits = d.color_bits;
  image.bytes_per_pixel = d.bytes_per_pixel;
  image.color_mask = color_mask_of(d.color_bits);
  image.font = d.font;
  image.fg_color = static_cast<std::int32_t>(d.fg_color);
  image.bg_color = d.bg_color;
  image.draw_color = d.fg_color;
  image.print_mode = 3;
  image.draw_angle = 0.0;
  image.draw_scale = 1.0;
  if (d.mode == 0) {
    image.cursor_visible = 0;
    image.cursor_start = 4;
    image.cursor_end = 4;
  }
  // Comes after is_text is set, because text_rows counts rows differently for text and graphics
  // images.
  reset_text_view(image, image.font);
  if (d.mode != 0) {
    // Absolute coordinates on the whole image: no view (clip rectangle = image, origin (0, 0)),
    // no window, the graphics cursor in the middle.
    image.coord_mode = 0;
    image.last_x = static_cast<float>(image.width) / 2.0f;
    image.last_y = static_cast<float>(image.height) / 2.0f;
    image.clip_x1 = 0;
    image.clip_y1 = 0;
    // The rectangle is inclusive: an image 320 wide gets clip_x2 = 319.
    image.clip_x2 = image.width - 1;
    image.clip_y2 = image.height - 1;
    image.view_origin_x = 0;
    image.view_origin_y = 0;
    image.scale_x = 1.0f;
    image.scale_y = 1.0f;
    image.offset_x = 0.0f;
    image.offset_y = 0.0f;
    image.window_x1 = 0.0f;
    image.window_y1 = 0.0f;
    image.window_x2 = static_cast<float>(image.width - 1);
    image.window_y2 = static_cast<float>(image.height - 1);
  }
}

bool valid_image_mode(int mode) { return facts_of_mode(mode) != nullptr; }

// Whether an image of this size and mode can be made: both sides 1 to 65535, a known mode.
bool valid_image_shape(int width, int height, int mode) {
  return width >= 1 && height >= 1 && width <= UINT16_MAX && height <= UINT16_MAX && valid_image_mode(mode);
}

}  // namespace

// A text image already measures its height in rows, so the font plays no part. For graphics, 350
// pixels with font 14 give 25 rows, and a partial row at the bottom is dropped. An unknown font
// has height 0 and must not be divided by.
int text_rows(const image_record& image, int font) {
  if (image.is_text != 0) return std::min<int>(image.height, largest_text_cells);
  const int cell_height = font_height(font);
  return std::min<int>(cell_height > 0 ? image.height / cell_height : image.height, largest_text_cells);
}

void init_image_table() {
  // On a first call there are no slots and the loop does nothing. On a later one the images go
  // before the blocks that hold their records, and before the free stack is cleared, because
  // destroy_image pushes onto it.
  for (int slot = 2; slot < slots_handed_out; ++slot) destroy_image(slot);
  for (image_record* block : slot_blocks) std::free(block);
  slot_blocks.clear();
  free_slot_stack.clear();
  free_slot_stack.shrink_to_fit();
  page_table.clear();
  pages_counted = 1;
  slots_handed_out = 0;
  if (!grow_table()) record_critical_error(critical_error::image_table_growth);
  try {
    free_slot_stack.reserve(image_table_growth);
  } catch (const std::bad_alloc&) {
    record_critical_error(critical_error::free_slot_stack_growth);
  }
  slots_handed_out = 2;  // slots 0 and 1 are taken and never in use
  // After a repeated call the selections would still refer to the freed blocks, so all three are
  // set to none.
  select_dest(0);
  select_source(0);
  select_display(0);
}

image_record* image_slot(int slot) {
  // Slot 1 and released slots do give a record, with in_use at 0, so callers that need a live
  // image must test that too.
  if (slot <= 0 || slot >= slots_handed_out) return nullptr;  // slot 0 stands for "none"
  return &slot_blocks[slot / image_table_growth][slot % image_table_growth];
}

int image_slots_handed_out() { return slots_handed_out; }

int image_table_capacity() { return static_cast<int>(slot_blocks.size()) * image_table_growth; }

// Returns a slot whose record is zeroed apart from in_use. Records already referenced stay where
// they are, even when the table grows.
int allocate_slot() {
  int slot;
  if (!free_slot_stack.empty()) {
    slot = free_slot_stack.back();
    free_slot_stack.pop_back();
  } else {
    if (slots_handed_out >= image_table_capacity()) {
      if (!grow_table()) record_critical_error(critical_error::image_table_growth);
      refresh_selected_images();
    }
    slot = slots_handed_out++;
  }
  image_record* image = image_slot(slot);
  *image = image_record{};
  image->in_use = 1;
  return slot;
}

int release_slot(int slot) {
  image_record* image = image_slot(slot);
  // Refusing a slot that is not in use keeps a second release from pushing the same number twice,
  // which would later give two images one record.
  if (image == nullptr || image->in_use == 0) return 0;
  // Growing here in fixed steps leaves room for the push_back below. The pixels and palette are
  // not freed by this function; destroy_image does that first.
  if (free_slot_stack.size() == free_slot_stack.capacity()) {
    try {
      free_slot_stack.reserve(free_slot_stack.capacity() + image_table_growth);
    } catch (const std::bad_alloc&) {
      record_critical_error(critical_error::free_slot_stack_growth);
    }
  }
  // Raw memory access to image pixels is not part of this run-time, so access_serial is always 0
  // and there is no access record to close.
  *image = image_record{};
  free_slot_stack.push_back(slot);
  return 1;
}

int page_count() { return pages_counted; }

int existing_page_slot(int page) {
  auto found = page_table.find(page);
  return found == page_table.end() ? 0 : found->second;
}

// Visits in ascending page order. The visitor must not remove the page it is given, as that would
// invalidate the iteration.
void for_each_page(const std::function<void(image_record&)>& visit) {
  for (const auto& [page, slot] : page_table) {
    if (image_record* image = image_slot(slot)) visit(*image);
  }
}

// Finds the slot of a page, making the page in the likeness of page 0 when it does not exist yet.
// Gives 0 for a negative page, when there is no page 0 to copy from, or when the image cannot be
// made.
int page_slot(int page) {
  if (page < 0) return 0;
  // The count rises before the page is made, so a page that fails to be made still counts. The
  // largest int has no successor, so the count stops there.
  if (page >= pages_counted) pages_counted = page < INT_MAX ? page + 1 : INT_MAX;
  if (const int slot = existing_page_slot(page)) return slot;
  image_record* first = image_slot(existing_page_slot(0));
  if (first == nullptr) return 0;
  const int slot = allocate_image(first->width, first->height, first->compat_mode);
  if (slot == 0) return 0;  // not entered: the page does not exist
  image_record* image = image_slot(slot);
  // Pages share the palette of page 0. The new page's own palette is freed, and its flag cleared
  // so that destroying this page does not free the shared one.
  if (image->compat_mode != 32) {
    std::free(image->palette);
    image->flags &= ~owns_palette;
    image->palette = first->palette;
  }
  image->flags |= is_page;
  apply_font(first->font, image);
  // Entered last, once the record is complete, so that for_each_page does not meet a half-made
  // page.
  page_table[page] = slot;
  return slot;
}

// Sets up a record around memory the caller supplies. The flags start at 0, so the record owns
// neither pixels nor palette until the caller says so.
bool init_image_record(image_record& record, std::uint8_t* pixels, std::uint32_t* palette, int width, int height,
                       int mode) {
  if (!valid_image_shape(width, height, mode)) return false;
  record = image_record{};
  record.in_use = 1;
  record.pixels = pixels;
  record.width = static_cast<std::uint16_t>(width);
  record.height = static_cast<std::uint16_t>(height);
  record.compat_mode = static_cast<std::uint16_t>(mode);
  if (mode != 32) {
    if (palette != nullptr) std::fill(palette, palette + 256, 0u);  // the colours the mode leaves unset
    record.palette = palette;
    record.transparent_color = -1;
  }
  apply_mode_defaults(record, *facts_of_mode(mode));
  load_default_palette(&record);
  return true;
}

int create_image_record(std::uint8_t* memory, int width, int height, int mode) {
  if (!valid_image_shape(width, height, mode)) return 0;
  std::uint32_t* palette = nullptr;
  if (mode != 32) {
    // Allocated before the slot is taken, so running out of memory here leaves nothing to undo.
    palette = static_cast<std::uint32_t*>(std::calloc(256, sizeof(std::uint32_t)));
    if (palette == nullptr) return 0;
  }
  const int slot = allocate_slot();
  image_record* image = image_slot(slot);
  init_image_record(*image, memory, palette, width, height, mode);
  // Set only now because init_image_record clears the whole record, flags included.
  if (palette != nullptr) image->flags |= owns_palette;
  return slot;
}

int allocate_image(int width, int height, int mode) {
  const int slot = create_image_record(nullptr, width, height, mode);
  if (slot == 0) return 0;
  image_record* image = image_slot(slot);
  const std::size_t bytes = image_bytes(*image);
  if (image->is_text != 0) {
    image->pixels = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (image->pixels != nullptr) {
      // Each cell is a character byte followed by an attribute byte: an 80 by 25 text image has
      // 4000 bytes, filled as 2000 spaces.
      for (std::size_t i = 0; i < bytes; i += 2) {
        image->pixels[i] = 32;     // character
        image->pixels[i + 1] = 7;  // attribute
      }
    }
  } else {
    image->pixels = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
  }
  if (image->pixels == nullptr) {
    // owns_pixels is not set yet, so this frees just the palette, if there is one, and the slot.
    destroy_image(slot);
    return 0;
  }
  image->flags |= owns_pixels;
  if (mode == 32) ensure_blend_tables();
  return slot;
}

// Resets drawing and text state and zeroes the pixels, while size, mode, ownership and slot stay
// the same. A slot not in use is left alone.
void restore_image_defaults(int slot) {
  image_record* image = image_slot(slot);
  if (image == nullptr || image->in_use == 0) return;
  const mode_facts* facts = facts_of_mode(image->compat_mode);
  if (facts == nullptr) return;
  apply_mode_defaults(*image, *facts);
  load_default_palette(image);
  if (image->pixels != nullptr) std::memset(image->pixels, 0, image_bytes(*image));
}

int apply_font(int font, image_record* image) {
  image->font = font;
  reset_text_view(*image, font);
  return 1;
}

// Returns the negated slot as the handle, 0 after an error, or -1 when allocation fails. Slot 1 is
// never in use, so -1 cannot be mistaken for a real image.
int new_image(int width, int height, int mode, int given) {
  if (error_pending()) return 0;
  const bool mode_given = (given & image_mode_given) != 0;
  // Sizes beyond the record's 16-bit width and height would be cut short: refused like any bad size.
  if (width <= 0 || height <= 0 || width > UINT16_MAX || height > UINT16_MAX ||
      (mode_given && !valid_image_mode(mode))) {
    record_error(error_code::illegal_function_call);
    return 0;
  }
  // Stays valid through the allocation below, since growing the table does not move existing
  // records.
  image_record* model = dest_image;
  if (!mode_given) {
    if (model == nullptr) {
      record_error(error_code::illegal_function_call);
      return 0;
    }
    mode = model->compat_mode;
  }
  const int slot = allocate_image(width, height, mode);
  if (slot == 0) return -1;
  if (!mode_given) {
    image_record* image = image_slot(slot);
    // 32-bit images have no palette, so there may be nothing to copy.
    if (image->palette != nullptr && model->palette != nullptr) {
      std::memcpy(image->palette, model->palette, 256 * sizeof(std::uint32_t));
    }
    // set_font takes a program handle, hence the negated slot. The new image is not a page, so
    // this changes its font alone and resets its text view.
    set_font(model->font, -slot, 1);
    image->fg_color = model->fg_color;
    image->bg_color = model->bg_color;
    image->transparent_color = model->transparent_color;
    image->blend_off = model->blend_off;
    image->print_mode = model->print_mode;
  }
  return -slot;
}

int copy_image(int handle, int mode, int given) {
  if (error_pending()) return 0;
  const int source = resolve_handle(handle);
  if (source == 0) return 0;
  const image_record* original = image_slot(source);
  // Asking for the image's own mode is the same as giving no mode and makes an ordinary copy.
  if ((given & image_mode_given) != 0 && mode != original->compat_mode) {
    // Mode 33 of a 32-bit image hands a copy of its pixels to the display host as a hardware
    // image, uploaded by the window thread when first drawn.
    if (mode != hardware_image_mode || original->bytes_per_pixel != 4) {
      record_error(error_code::illegal_function_call);
      return 0;
    }
    const int id = create_hardware_copy(original->width, original->height,
                                        reinterpret_cast<const std::uint32_t*>(original->pixels));
    // Id 1 becomes handle -1073741825, far below the negated slot numbers, so the two kinds of
    // handle do not collide.
    return id != 0 ? hardware_handle_of(id) : -1;
  }
  const int slot = allocate_slot();
  image_record* copy = image_slot(slot);
  *copy = *original;
  // The record was copied whole, so it still refers to the original's memory. Pointers and
  // ownership flags are cleared before anything can fail, or cleaning up would free the original's
  // pixels and palette.
  copy->access_record = nullptr;
  copy->access_serial = 0;
  copy->pixels = nullptr;
  copy->palette = nullptr;
  copy->flags &= ~(is_page | owns_palette | owns_pixels);
  const std::size_t bytes = image_bytes(*original);
  copy->pixels = static_cast<std::uint8_t*>(std::malloc(bytes));
  if (copy->pixels == nullptr) {
    // The copy owns nothing yet, so giving the slot back is enough; the later failure must use
    // destroy_image to free the pixels as well.
    release_slot(slot);
    return -1;
  }
  copy->flags |= owns_pixels;
  std::memcpy(copy->pixels, original->pixels, bytes);
  if (original->palette != nullptr) {
    copy->palette = static_cast<std::uint32_t*>(std::malloc(256 * sizeof(std::uint32_t)));
    if (copy->palette == nullptr) {
      destroy_image(slot);
      return -1;
    }
    std::memcpy(copy->palette, original->palette, 256 * sizeof(std::uint32_t));
    // The copy gets a palette of its own even when the original is a page that shares one.
    copy->flags |= owns_palette;
  }
  return -slot;
}

// Frees what the record owns and leaves borrowed memory, such as a page's shared palette, to its
// owner. Selections and the page table are not touched, so callers deal with those themselves.
void destroy_image(int slot) {
  image_record* image = image_slot(slot);
  if (image == nullptr || image->in_use == 0) return;
  if ((image->flags & owns_pixels) != 0) std::free(image->pixels);
  if ((image->flags & owns_palette) != 0) std::free(image->palette);
  image->pixels = nullptr;
  image->palette = nullptr;
  release_slot(slot);
}

void free_image(int handle, int given) {
  if (error_pending()) return;
  int slot = dest_slot;
  if ((given & image_handle_given) != 0) {
    // Handles from 0 up name pages, which a program cannot free.
    if (handle >= 0) {
      record_error(error_code::illegal_function_call);
      return;
    }
    // Tested before the slot lookup, which would turn down a hardware handle as out of range.
    if (const int hardware_id = hardware_id_of_handle(handle); hardware_id != 0) {
      free_hardware_copy(hardware_id);
      return;
    }
    slot = program_image_slot(handle);
    if (slot == 0) {
      record_error(error_code::invalid_handle);
      return;
    }
  }
  image_record* image = image_slot(slot);
  if (image == nullptr || image->in_use == 0) {
    record_error(error_code::invalid_handle);
    return;
  }
  // A page can also be reached by its negated slot, so the flag has to be checked as well as the
  // sign of the handle.
  if ((image->flags & is_page) != 0) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if (slot == dest_slot) select_dest(display_slot.load());
  if (slot == source_slot) select_source(display_slot.load());
  destroy_image(slot);
}

void free_program_images() {
  for (int slot = 2; slot < slots_handed_out; ++slot) {
    image_record* image = image_slot(slot);
    // Pages survive; the loop removes the images the program made.
    if (image->in_use == 0 || (image->flags & is_page) != 0) continue;
    if (slot == dest_slot) select_dest(display_slot.load());
    if (slot == source_slot) select_source(display_slot.load());
    destroy_image(slot);
  }
}

int program_image_slot(int handle) {
  if (handle >= 0) return 0;
  // Handle -5 gives slot 5. The most negative int gives 2147483648, which the range check then
  // refuses.
  const long long slot = -static_cast<long long>(handle);  // -INT_MIN does not fit an int
  if (slot >= slots_handed_out) return 0;
  image_record* image = image_slot(static_cast<int>(slot));
  return image->in_use != 0 ? static_cast<int>(slot) : 0;
}

// Works on both kinds of handle and records an error when it returns 0. A page number can create
// the page, so even selecting a source may allocate an image.
int resolve_handle(int handle) {
  if (handle < 0) {
    const int slot = program_image_slot(handle);
    if (slot == 0) record_error(error_code::invalid_handle);
    return slot;
  }
  const int slot = page_slot(handle);
  if (slot == 0) record_error(error_code::out_of_memory);  // the page could not be made: out of memory
  return slot;
}

void set_dest(int handle) {
  if (error_pending()) return;
  if (const int slot = resolve_handle(handle)) select_dest(slot);
}

void set_source(int handle) {
  if (error_pending()) return;
  if (const int slot = resolve_handle(handle)) select_source(slot);
}

// These give the negated slot even for a page, not its page number; program_image_slot accepts
// that form too. The result is 0 when nothing is selected.
int dest_handle() { return -dest_slot; }
int source_handle() { return -source_slot; }
int display_handle() { return -display_slot.load(); }

void enable_blending(int handle, int given) {
  if (error_pending()) return;
  // Hardware images have no slot, so they are handled before resolve_handle, which would record an
  // invalid handle.
  if ((given & image_handle_given) != 0 && hardware_id_of_handle(handle) != 0) {
    set_hardware_copy_blending(hardware_id_of_handle(handle), true);
    return;
  }
  const int slot = (given & image_handle_given) != 0 ? resolve_handle(handle) : dest_slot;
  image_record* image = image_slot(slot);
  if (slot == 0 || image == nullptr) return;
  if (image->bytes_per_pixel != 4) {
    record_error(error_code::illegal_function_call);
    return;
  }
  image->blend_off = 0;
}

void disable_blending(int handle, int given) {
  if (error_pending()) return;
  if ((given & image_handle_given) != 0 && hardware_id_of_handle(handle) != 0) {
    set_hardware_copy_blending(hardware_id_of_handle(handle), false);
    return;
  }
  const int slot = (given & image_handle_given) != 0 ? resolve_handle(handle) : dest_slot;
  image_record* image = image_slot(slot);
  if (slot == 0 || image == nullptr) return;
  // Unlike enable_blending, an image that is not 32-bit is passed over without an error.
  if (image->bytes_per_pixel == 4) image->blend_off = 1;
}

void select_dest(int slot) {
  dest_slot = slot;
  dest_image = slot != 0 ? image_slot(slot) : nullptr;
}

void select_source(int slot) {
  source_slot = slot;
  source_image = slot != 0 ? image_slot(slot) : nullptr;
}

// The slot number and the reference are stored one after the other, not as one step, so another
// thread can briefly see the new number beside the old record.
void select_display(int slot) {
  display_slot.store(slot);
  display_image.store(slot != 0 ? image_slot(slot) : nullptr);
}

void refresh_selected_images() {
  select_dest(dest_slot);
  select_source(source_slot);
  // The display pair is read by the frame thread and is stored again only if the record reference
  // has changed.
  if (display_image.load() != (display_slot.load() != 0 ? image_slot(display_slot.load()) : nullptr)) {
    select_display(display_slot.load());
  }
}

// Page-table edits for the screen modes.
void enter_page(int page, int slot) {
  // Replaces an earlier entry for the page without destroying the image it named.
  page_table[page] = slot;
  if (page >= pages_counted) pages_counted = page < INT_MAX ? page + 1 : INT_MAX;
}

// The image itself stays in its slot, and the page count is unchanged.
void forget_page(int page) { page_table.erase(page); }

void clear_page_table() {
  // This drops the mapping alone; the images keep their slots until they are destroyed.
  page_table.clear();
  pages_counted = 1;
}

void ensure_page_count(int count) {
  if (pages_counted < count) pages_counted = count;
}

// Moves each selection off a slot, typically before it is destroyed. With no page 0 the selection
// becomes none.
void select_page0_instead_of(int slot) {
  const int page0 = existing_page_slot(0);
  if (dest_slot == slot) select_dest(page0);
  if (source_slot == slot) select_source(page0);
  if (display_slot.load() == slot) select_display(page0);
}

// Returns a copy in page order, so a caller can edit the page table while walking the result.
std::vector<std::pair<int, int>> existing_pages() { return {page_table.begin(), page_table.end()}; }

}  // namespace rt
