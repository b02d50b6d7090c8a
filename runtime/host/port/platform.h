// The platform port: everything the display host needs from a windowing platform, in one table
// that goes down, and the few entry points through which a platform reports upward.
//
// The host's rooms (frames, capture, presentation, input, dialogs, the window's loop) know no
// windowing system. A platform (runtime/host/platform/<name>/) fills in a host_platform table and
// defines built_platform() to return it; the build links exactly one platform, and start-up
// installs it before anything else. To add a platform, write a folder of its own that implements
// every entry of the table below and calls the entry points at the end of this header; nothing
// else in the host changes. The platform-less table in port/platform.cpp is the smallest complete
// one, and a test's recording table (tests/host/present/) shows which entry the host calls when.
//
// Threads. The host has one window thread: the process's first thread, which opens the window and
// then runs the platform's event loop (run_event_loop). Entries marked "window thread" are called
// on it only; so are the upward entry points, which a platform calls from its event loop. Entries
// marked "any thread" must be safe to call from every thread at any time after prepare().
//
// Pixels are 32-bit words 0xAARRGGBB, row-major, blue in the low byte; the alpha byte is 0xFF in
// every frame the host gives.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/base/errors.h"
#include "runtime/graphics/hardware_images.h"

namespace rt {

// The desktop the window opens on, as far as the platform knows it.
struct desktop_metrics {
  int usable_width = 0;  // the part of the first display that windows may cover (panels left out)
  int usable_height = 0;
  int asked_scale = 1;  // the scale the desktop asks programs to draw at (1 for none; 2 on a
                        // desktop set up for twice the pixels)
};

// A rectangle of the client area in whole pixels, corners inclusive; empty when right < left or
// bottom < top.
struct client_rect {
  int left = 0, top = 0, right = -1, bottom = -1;
};

// One picture for the window: the frame placed in the client area, with black bars around it.
struct frame_drawing {
  const std::uint32_t* pixels = nullptr;  // the frame, holding still until the next draw_frame;
                                          // null: no frame to draw (black and the bars only)
  int width = 0;                          // the frame's size in pixels
  int height = 0;
  bool newer = false;  // other pixels than the last draw_frame's: upload them again
  // Which frame the pixels are, and with `newer` how they differ from an earlier one: every pixel
  // that differs from frame changes_since lies in the rows changed_top to changed_bottom (none
  // when changed_bottom < changed_top). changes_since 0: unknown, every row may differ. A platform
  // that still holds frame changes_since at this size may take only those rows.
  std::uint64_t frame_number = 0;
  std::uint64_t changes_since = 0;
  int changed_top = 0;
  int changed_bottom = -1;
  int client_width = 0;  // the client area drawn into
  int client_height = 0;
  client_rect picture;            // where the frame's pixels go, stretched to fill it
  bool smoothing = false;         // false: every client pixel shows the nearest frame pixel
  bool blend_over_below = false;  // blend by alpha over what lies below (false for the frame)
  int bar_count = 0;              // black letterbox bars, drawn after the picture
  client_rect bars[4];
};

// The lock keys' toggles and the modifier keys' up/down state as the operating system sees them.
struct platform_key_state {
  bool scroll_lock_on = false;
  bool caps_lock_on = false;
  bool num_lock_on = false;
  bool scroll_lock_down = false;
  bool left_shift_down = false;
  bool right_shift_down = false;
  bool left_ctrl_down = false;
  bool right_ctrl_down = false;
  bool left_alt_down = false;
  bool right_alt_down = false;
};

// Physical keys are numbered by each platform from 0 to platform_physical_keys - 1; the host only
// uses the number to let go, at a key's release, of the value its press gave.
inline constexpr int platform_physical_keys = 1024;

struct host_platform {
  const char* name;  // "sdl", ...

  // ---- Start-up ----
  // First thing in the process, before the host options are read: a platform that starts its own
  // executable again as a helper (for a message box, say) recognises such a start here and ends
  // the process for it; for every other start it returns at once.
  void (*take_process_start)(int argc, char** argv);
  // Window thread, before the other threads start: sets up what the platform keeps (drawing
  // caches, its store of hardware images). False when the memory for it cannot be had.
  bool (*prepare)();
  // The operations the image table uses for hardware images (images the program asks the host to
  // keep as textures); null when the platform keeps none.
  const texture_operations* (*hardware_image_operations)();

  // ---- The desktop and the window (window thread) ----
  // The desktop's usable size and asked scale. False when no display answers. May be called
  // before open_window (it may connect to the display for it).
  bool (*read_desktop)(desktop_metrics& desktop);
  // Opens the window, titled `title`, with a client area of width by height pixels that the user
  // may resize. False with `problem` set to one whole line for the player ("Cannot open the
  // window: no display (...)") when there is no window to be had. On success the client area's
  // real size is in client_width and client_height.
  bool (*open_window)(const char* title, int width, int height, int& client_width, int& client_height,
                      std::string& problem);
  // Asks for a client area of width by height pixels, leaving full screen or a maximised state
  // first; host_window_resized follows once the window has its new size.
  void (*set_client_size)(int width, int height);
  // Asks for full screen on the window's display; host_window_resized follows with its size.
  void (*enter_full_screen)();
  // Raises the window above the others (after a message box closed).
  void (*raise_window)();
  // Draws `drawing` into the window's back buffer: black everywhere, the frame in its rectangle,
  // the bars. Nothing shows until show_drawn_frame.
  void (*draw_frame)(const frame_drawing& drawing);
  // Shows what draw_frame drew (swaps the buffers).
  void (*show_drawn_frame)();
  // The event loop; never returns. It sleeps until the display reports something or wake() is
  // called, reports what happened through the entry points below, and then calls
  // host_loop_turn(); while that returns true it calls it again after reporting any events that
  // came meanwhile, without sleeping.
  void (*run_event_loop)();
  // Takes the window and the display connection down: the process ends next. Window thread.
  void (*close_window)();

  // ---- Any thread ----
  // Wakes run_event_loop's sleep soon, once at least; a no-op before open_window succeeded.
  void (*wake)();
  // Shows a modal message box above the window (or before it opens) and blocks the calling thread
  // until it is answered: OK for the OK styles; Yes (the Enter default) or No (the Escape default)
  // for the Yes/No style; `failed` when no box can be shown. The window keeps being drawn
  // meanwhile: the box must not need the window thread.
  message_answer (*show_message_box)(const std::string& text, const std::string& title, message_style style);
  // The process is ending: takes down the boxes still open.
  void (*end_message_boxes)();
  // A file the host saved for the player (a screenshot), by its whole path, after it was written
  // and closed: a platform whose player cannot see the folder hands the file over (the page
  // downloads it); a desktop platform does nothing, the file being where the player looks.
  void (*hand_over_saved_file)(const std::string& path);
};

// Defined by the platform the build links (one per build).
const host_platform& built_platform();

// The installed platform: start-up installs built_platform(); tests may install their own. Until
// one is installed the host runs on no platform at all: no display, no boxes (answered failed).
void install_platform(const host_platform* platform);
const host_platform& platform();

// ---- Entry points: what a platform reports upward (window thread, from run_event_loop) ----

// The loop woke (events reported, or a wake): the host does its work (ending the process when
// asked, raising the window, presenting a frame). True when it wants another turn without a sleep.
bool host_loop_turn();
// The window's close button, or the platform's own quit request.
void host_close_requested();
// The client area is now width by height pixels (after set_client_size, full screen or the user).
void host_window_resized(int width, int height);
// The window's picture was damaged and must be drawn again.
void host_window_exposed();
// A key went down: `physical_key` (the platform's number of the key, below platform_physical_keys)
// with `value`, the key value it stands for with the modifiers held (input/key_table.h; 0 for a key
// that gives the program nothing); `repeat` for the key's auto-repeat.
void host_key_down(int physical_key, std::int32_t value, bool repeat);
// The key went up.
void host_key_up(int physical_key);
// The lock and modifier keys' state now; with every key event and when the window gains the focus.
void host_key_state(const platform_key_state& state);

}  // namespace rt
