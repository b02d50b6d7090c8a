// The order of the window's picture layers: the software screen (the frames composed here), the
// program's hardware images, its own drawing and a second hardware-image layer.
#pragma once

#include <atomic>

namespace rt {

// Layer numbers of: the software screen, hardware images, OpenGL drawing and the second
// hardware-image layer (0 = switched off). 1, 2, 3, 4 from the start and never changed by the
// host. Writer: start-up or a test, before the frame thread exists. Readers: compose_frame (frame
// thread), which builds no frame while the software screen is switched off, and present_frame
// (window thread), which blends the software screen over any layer drawn before it.
extern std::atomic<int> layer_order[4];

// Whether the software screen's layer is switched off.
inline bool software_screen_off() { return layer_order[0].load() == 0; }

}  // namespace rt
