// The web platform's parts, as the platform table in platform_web.cpp puts them together.
#pragma once

#include <string>

#include "runtime/base/errors.h"
#include "runtime/host/port/platform.h"

namespace rt::web {

// window_web.cpp: the canvas as the window, and the page's event loop.
bool read_desktop(desktop_metrics& desktop, port::read_desktop_entry = {});
bool open_window(const char* title, int width, int height, int& client_width, int& client_height, std::string& problem,
                 port::open_window_entry = {});
void set_client_size(int width, int height, port::set_client_size_entry = {});
void enter_full_screen(port::enter_full_screen_entry = {});
void raise_window(port::raise_window_entry = {});
void run_event_loop(port::run_event_loop_entry = {});
void close_window(port::close_window_entry = {});
void wake(port::wake_entry = {});

// canvas_web.cpp: the frame on the canvas.
void draw_frame(const frame_drawing& drawing, port::draw_frame_entry = {});
void show_drawn_frame(port::show_drawn_frame_entry = {});

// keyboard_web.cpp: the canvas's key, focus and click events.
void listen_to_keys();
void forget_keys();

// pad_web.cpp: the browser's game pads as keys, read while one is connected. The page listens for
// pads from the start and again at each click on the canvas (listen_to_pads); a key typed, or an
// on-screen control pressed, while no pad plays ends the listening (keyboard_played).
void listen_to_pads();
void keyboard_played();
void forget_pads();

// touch_web.cpp: the page's on-screen controls as keys, taken from open_window (listen_to_touch)
// to close_window (forget_touch, which lets go of every control held).
void listen_to_touch();
void forget_touch();

// message_box_web.cpp: modal dialogs on the page.
message_answer show_message_box(const std::string& text, const std::string& title, message_style style,
                                port::show_message_box_entry = {});
void end_message_boxes(port::end_message_boxes_entry = {});

// saved_files_web.cpp: a file saved for the player is downloaded by the page, and one not saved
// has its line shown on the page.
void report_saved_file(const saved_file_report& report, port::report_saved_file_entry = {});

}  // namespace rt::web
