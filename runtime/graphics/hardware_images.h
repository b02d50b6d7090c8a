// Hardware images as the program sees them: copies of 32-bit images that the display host keeps
// as textures (copy_image with mode 33). The image table names them by program handles below
// every image-slot handle; the texture work is the display host's, reached through the
// operations that start-up installs. Without them no hardware image can be made.
#pragma once

#include <cstdint>

namespace rt {

// The program names hardware images by handles below every image-slot handle: minus
// (hardware_handle_base + id). Image slots never come near that number.
inline constexpr int hardware_handle_base = 1 << 30;
inline int hardware_handle_of(int id) { return -(hardware_handle_base + id); }
// The id a program handle names, or 0 when the handle is not a hardware-image handle.
inline int hardware_id_of_handle(int handle) {
  return handle <= -hardware_handle_base - 1 ? -(handle + hardware_handle_base) : 0;
}

// What the display host does for hardware images. Any thread may call them.
struct texture_operations {
  // Makes an image from a copy of width by height 32-bit pixels (0xAARRGGBB, row-major), uploaded
  // when it is first drawn. Returns its id (1 or more), or 0 when none could be made.
  int (*create_copy)(int width, int height, const std::uint32_t* pixels);
  // Frees the image (the host does it on its own thread). An id that names no image shows the
  // alert "free_hardware_img: image does not exist".
  void (*request_free)(int id);
  // The image's blending switch.
  void (*set_blending)(int id, bool on);
};

// Installs the display host's operations (start-up); nullptr removes them.
void set_texture_operations(const texture_operations* operations);

// The image table's side: each is a no-op (create gives 0) while no operations are installed.
int create_hardware_copy(int width, int height, const std::uint32_t* pixels);
void free_hardware_copy(int id);
void set_hardware_copy_blending(int id, bool on);

}  // namespace rt
