#include "runtime/graphics/hardware_images.h"

#include <atomic>

namespace rt {

namespace {

// Writer: set_texture_operations (start-up, or a test). Readers: the image table's operations on
// the program thread.
std::atomic<const texture_operations*> installed{nullptr};

}  // namespace

void set_texture_operations(const texture_operations* operations) { installed.store(operations); }

int create_hardware_copy(int width, int height, const std::uint32_t* pixels) {
  const texture_operations* operations = installed.load();
  return operations != nullptr ? operations->create_copy(width, height, pixels) : 0;
}

void free_hardware_copy(int id) {
  if (const texture_operations* operations = installed.load()) operations->request_free(id);
}

void set_hardware_copy_blending(int id, bool on) {
  if (const texture_operations* operations = installed.load()) operations->set_blending(id, on);
}

}  // namespace rt
