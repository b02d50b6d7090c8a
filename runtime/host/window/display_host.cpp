/*
 * Takes start-up from the chosen platform to the running event loop, all on one thread. The
 * platform is installed first because the later steps reach it through platform(). Options are
 * stored before run_display_host, since open_window reads the window scale and the first
 * presentation consumes the full-screen request.
 */
#include "runtime/host/window/display_host.h"

#include "runtime/base/errors.h"
#include "runtime/graphics/hardware_images.h"
#include "runtime/host/capture/screenshot.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/input/pad_keys.h"
#include "runtime/host/port/platform.h"
#include "runtime/host/present/presentation.h"
#include "runtime/host/window/window_loop.h"

namespace rt {

void take_process_start(const host_platform& built, int argc, char** argv) {
  install_platform(&built);
  platform().take_process_start(argc, argv);
}

bool prepare_display_host() {
  // Records the calling thread as the window thread, so this must be the thread that later runs
  // the loop.
  install_window_seams();
  reset_frame_slots();
  if (!platform().prepare()) return false;
  set_texture_operations(platform().hardware_image_operations());
  return true;
}

namespace {

// The mapping file's path as start-up gave it, kept for the pads' options. Start-up and the
// window thread only (the same thread).
std::string pad_mapping_file;

}  // namespace

void set_display_host_options(const display_host_options& options) {
  pad_mapping_file = options.pad_mapping_file;
  pad_options pads;
  pads.dead_zone_percent = options.pad_dead_zone_percent;
  // Points into the file-level string, not into options, so the pointer outlives the caller's
  // struct.
  pads.mapping_file = pad_mapping_file.empty() ? nullptr : pad_mapping_file.c_str();
  set_pad_options(pads);
  // Negative scales also become 0, which open_window replaces: -2 is stored as 0, 3 stays 3.
  window_scale.store(options.window_scale > 0 ? options.window_scale : 0);  // 0: the desktop's
  if (options.start_full_screen) start_in_full_screen();
  set_screenshot_folder(options.screenshot_directory, options.screenshot_name_prefix);
  set_window_choice_keeper(options.keep_window_choice);
}

bool display_host_window_fits(int window_scale) { return window_scale_fits_desktop(window_scale); }

int display_host_largest_window_scale() { return desktop_largest_window_scale(); }

int run_display_host() {
  if (!open_window()) end_process(exit_code_no_display);
  return run_window_loop();
}

}  // namespace rt
