/*
 * Holds the selected destination, source and display images, which start out as none.
 */
#include "runtime/graphics/image.h"

namespace rt {

std::int32_t dest_slot = 0;
image_record* dest_image = nullptr;
std::int32_t source_slot = 0;
image_record* source_image = nullptr;
std::atomic<std::int32_t> display_slot{0};
std::atomic<image_record*> display_image{nullptr};

}  // namespace rt
