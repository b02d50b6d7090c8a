/*
 * Works out the desktop's scale from two readings, the Xft.dpi line of X resource text and a
 * whole-number GDK scale text, where 0 stands for no usable reading; the larger one wins, never
 * below 1, and goes with the desktop's size to window_scale_for_desktop.
 */
#include "runtime/host/platform/sdl/private/desktop_scale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/host/present/frame_fit.h"

namespace rt {

namespace {

constexpr double dpi_of_scale_1 = 96.0;

// The text with spaces and tabs taken off both ends.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

double xft_dpi_from_resources(std::string_view resources) {
  double dpi = 0.0;
  std::size_t start = 0;
  while (start < resources.size()) {
    std::size_t end = resources.find('\n', start);
    if (end == std::string_view::npos) end = resources.size();
    const std::string_view line = resources.substr(start, end - start);
    start = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
    // Copied because strtod needs a terminated string, which a view into the resources is not.
    const std::string value(trimmed(line.substr(colon + 1)));
    errno = 0;
    char* after = nullptr;
    // An unusable later line also wins: 96 followed by abc gives 0.
    const double number = std::strtod(value.c_str(), &after);
    // The last line of a name wins, as in the resource database itself.
    dpi =
        errno == 0 && after != value.c_str() && *after == '\0' && std::isfinite(number) && number > 0.0 ? number : 0.0;
  }
  return dpi;
}

int scale_from_gdk(const char* text) {
  // Turns away signs, blanks and a leading zero, which strtol would accept.
  if (text == nullptr || *text < '1' || *text > '9') return 0;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 1 || value > 64) return 0;
  return static_cast<int>(value);
}

int asked_desktop_scale(double xft_dpi, int gdk_scale) {
  // Rounds to the nearest step, so 144 gives 2 and 120 gives 1; the cap of 64 comes before the
  // cast, so a huge value cannot overflow int.
  const int dpi_scale =
      xft_dpi > 0.0 ? static_cast<int>(std::min(std::floor(xft_dpi / dpi_of_scale_1 + 0.5), 64.0)) : 0;
  return std::max({dpi_scale, gdk_scale, 1});
}

int desktop_window_scale(double xft_dpi, int gdk_scale, int desktop_width, int desktop_height) {
  return window_scale_for_desktop(asked_desktop_scale(xft_dpi, gdk_scale), desktop_width, desktop_height);
}

}  // namespace rt
