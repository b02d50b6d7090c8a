// The window scale a desktop asks for: its X resource Xft.dpi (96 for each step) and the
// GDK_SCALE of its session, as far as the window fits the desktop.
#pragma once

#include <string_view>

namespace rt {

// The dots per inch in an X resource database's text (the root window's RESOURCE_MANAGER, as
// xrdb loads it): the value of "Xft.dpi", or 0 when it is missing or no positive number.
double xft_dpi_from_resources(std::string_view resources);

// GDK_SCALE's whole number from 1 up, or 0 when the text is missing or not one.
int scale_from_gdk(const char* text);

// The scale Xft.dpi (the nearest whole number of 96ths, 192 means 2, halves rounded up) and
// GDK_SCALE ask for: the larger of the two, 1 where neither says more.
int asked_desktop_scale(double xft_dpi, int gdk_scale);

// The scale for a window of the largest standard screen (640 by 480) on a desktop of
// desktop_width by desktop_height usable pixels: the larger of what Xft.dpi asks for (the nearest
// whole number of 96ths, 192 means 2, halves rounded up) and GDK_SCALE, 1 where neither says
// more, and no larger than the largest that fits.
int desktop_window_scale(double xft_dpi, int gdk_scale, int desktop_width, int desktop_height);

// The Xft.dpi of the X display named by DISPLAY; 0 without one or without the resource.
double read_desktop_xft_dpi();

}  // namespace rt
