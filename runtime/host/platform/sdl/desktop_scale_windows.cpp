// Windows's own scale: the system's dots per inch (96 for each step, as Xft.dpi is read on X11).
#include <windows.h>

#include "runtime/host/platform/sdl/private/desktop_scale.h"

namespace rt {

double read_desktop_xft_dpi() {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 0.0;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<double>(dpi) : 0.0;
}

}  // namespace rt
