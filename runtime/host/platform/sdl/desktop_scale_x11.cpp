// Xft.dpi from the X server: the resource database xrdb loaded on the root window.
#include <X11/Xlib.h>

#include <cstdlib>

#include "runtime/host/platform/sdl/private/desktop_scale.h"

namespace rt {

double read_desktop_xft_dpi() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return 0.0;
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return 0.0;
  const char* resources = XResourceManagerString(display);
  const double dpi = resources != nullptr ? xft_dpi_from_resources(resources) : 0.0;
  XCloseDisplay(display);
  return dpi;
}

}  // namespace rt
