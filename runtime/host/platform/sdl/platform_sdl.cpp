// PLATFORM: sdl. A desktop window through SDL with an OpenGL 1.1 context, its keys and game pads
// through SDL's events, message boxes shown by a helper process (this executable started again)
// and kept above the window through X11, the desktop's scale from X11's resources.
//
// LIMITATIONS, and why:
// - report_saved_file does nothing: a saved file stays in its folder, where the player finds it
//   by the line that names it, and a file not saved has its line on standard error already.
// - A box's helper is a process of its own, so that a box shows while the window thread keeps
//   drawing and answers even when the window thread is held.
// - It reports every entry point of the port.
//
// DEPENDENCIES: SDL2, OpenGL 1.1 with GLEW and GLU, X11 (the keeper of message boxes above the
// window, the desktop's scale); see CMakeLists.txt.
#include "runtime/host/platform/sdl/private/gl_frame.h"
#include "runtime/host/platform/sdl/private/message_box_helper.h"
#include "runtime/host/platform/sdl/private/sdl_window.h"
#include "runtime/host/platform/sdl/texture_store.h"
#include "runtime/host/port/platform.h"

namespace rt {

namespace {

void leave_file_in_folder(const saved_file_report&, port::report_saved_file_entry) {}

const host_platform sdl_platform{
    .name = "sdl",
    .take_process_start = take_message_box_helper_start,
    .prepare = sdl::prepare_gl_drawing,
    .hardware_image_operations = store_texture_operations,
    .read_desktop = sdl::read_desktop,
    .open_window = sdl::open_window,
    .set_client_size = sdl::set_client_size,
    .enter_full_screen = sdl::enter_full_screen,
    .raise_window = sdl::raise_window,
    .draw_frame = sdl::draw_frame_gl,
    .show_drawn_frame = sdl::show_drawn_frame,
    .run_event_loop = sdl::run_event_loop,
    .close_window = sdl::close_window,
    .wake = sdl::wake,
    .show_message_box = show_message_box_by_helper,
    .end_message_boxes = end_message_box_helpers,
    .report_saved_file = leave_file_in_folder,
};

}  // namespace

const host_platform& built_platform() { return sdl_platform; }

}  // namespace rt
