// The SDL window and its event loop: the window entries of the SDL platform's table
// (platform_sdl.cpp). Each is described where the port declares it (port/platform.h).
#pragma once

#include <string>

#include "runtime/host/port/platform.h"

namespace rt::sdl {

bool read_desktop(desktop_metrics& desktop, port::read_desktop_entry = {});
bool open_window(const char* title, int width, int height, int& client_width, int& client_height, std::string& problem,
                 port::open_window_entry = {});
void set_client_size(int width, int height, port::set_client_size_entry = {});
void enter_full_screen(port::enter_full_screen_entry = {});
void raise_window(port::raise_window_entry = {});
void show_drawn_frame(port::show_drawn_frame_entry = {});
void run_event_loop(port::run_event_loop_entry = {});
void close_window(port::close_window_entry = {});
void wake(port::wake_entry = {});

}  // namespace rt::sdl
