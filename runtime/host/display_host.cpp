/*
 * Prepares the display side, takes its options, then opens the window and runs its loop. Options
 * must be set before run_display_host, because the screenshot folder is kept in plain variables
 * that the window and save threads read without a lock.
 */
#include "runtime/host/display_host.h"

#include <unistd.h>

#include "runtime/base/errors.h"
#include "runtime/graphics/hardware_images.h"
#include "runtime/host/frame_slot.h"
#include "runtime/host/keyboard_sdl.h"
#include "runtime/host/message_box.h"
#include "runtime/host/presentation.h"
#include "runtime/host/private/gl_renderer.h"
#include "runtime/host/screenshot.h"
#include "runtime/host/texture_store.h"
#include "runtime/host/window.h"

namespace rt {

void run_message_box_helper_if_asked(int argc, char** argv) {
  // _exit ends the helper process at once, without running atexit handlers or static destructors.
  if (is_message_box_helper(argc, argv)) _exit(run_message_box_helper(argc, argv));
}

bool prepare_display_host() {
  install_window_seams();
  reset_frame_slots();
  reset_gl_state_cache();
  install_sdl_key_state_reader();
  // On failure the texture operations are not installed, though the steps above have already taken
  // effect.
  if (!init_hardware_images()) return false;
  set_texture_operations(store_texture_operations());
  return true;
}

void set_display_host_options(const display_host_options& options) {
  // A negative scale is stored as 0 too: -2 becomes 0, 3 stays 3.
  window_scale.store(options.window_scale > 0 ? options.window_scale : 0);  // 0: the desktop's
  if (options.start_full_screen) start_in_full_screen();
  set_screenshot_folder(options.screenshot_directory, options.screenshot_name_prefix);
}

bool display_host_window_fits(int window_scale) { return window_scale_fits_desktop(window_scale); }

int run_display_host() {
  if (!open_window()) end_process(exit_code_no_display);
  return run_window_loop();
}

}  // namespace rt
