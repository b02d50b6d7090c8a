// The SDL window and its event loop: the window entries of the SDL platform's table
// (platform_sdl.cpp). Each is described where the port declares it (port/platform.h).
#pragma once

#include <string>

#include "runtime/host/port/platform.h"

namespace rt::sdl {

bool read_desktop(desktop_metrics& desktop);
bool open_window(const char* title, int width, int height, int& client_width, int& client_height, std::string& problem);
void set_client_size(int width, int height);
void enter_full_screen();
void raise_window();
void show_drawn_frame();
void run_event_loop();
void close_window();
void wake();

}  // namespace rt::sdl
