// The SDL platform: a window through SDL with an OpenGL 1.1 context, message boxes shown by a
// helper process and kept above the window through X11, the desktop's scale from X11's resources.
#include "runtime/host/platform/sdl/private/gl_frame.h"
#include "runtime/host/platform/sdl/private/message_box_helper.h"
#include "runtime/host/platform/sdl/private/sdl_window.h"
#include "runtime/host/platform/sdl/texture_store.h"
#include "runtime/host/port/platform.h"

namespace rt {

namespace {

// A saved file stays in its folder, where the player finds it by the line that names it.
void leave_file_in_folder(const std::string&) {}

const host_platform sdl_platform{
    "sdl",
    take_message_box_helper_start,
    sdl::prepare_gl_drawing,
    store_texture_operations,
    sdl::read_desktop,
    sdl::open_window,
    sdl::set_client_size,
    sdl::enter_full_screen,
    sdl::raise_window,
    sdl::draw_frame_gl,
    sdl::show_drawn_frame,
    sdl::run_event_loop,
    sdl::close_window,
    sdl::wake,
    show_message_box_by_helper,
    end_message_box_helpers,
    leave_file_in_folder,
};

}  // namespace

const host_platform& built_platform() { return sdl_platform; }

}  // namespace rt
