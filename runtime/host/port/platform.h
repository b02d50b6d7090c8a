// The platform port: everything the display host needs from a windowing platform, in one table
// that goes down, and the few entry points through which a platform reports upward.
//
// The host's rooms (frames, capture, presentation, input, dialogs, the window's loop) know no
// windowing system. A platform is a folder of runtime/host/platform/ (sdl: a desktop window;
// web: a page's canvas; headless: no window at all, for tests and programs that drive the host
// themselves). What a platform folder provides:
//
//   - A host_platform table, filled with designated initialisers (.raise_window = ...), every
//     entry given. Each entry's function takes the entry's own tag (port::raise_window_entry and
//     so on) as its last parameter, so a function written for one entry cannot fill another:
//     a swapped or missing entry does not compile. The host calls entries without the tag.
//   - built_platform(), returning that table, in the file that fills it. The file opens with what
//     the platform does not do and why: its entries that do nothing, the entry points it never
//     calls, what it depends on.
//   - A CMakeLists.txt that makes the library runtime_host_platform (on top of
//     runtime_host_window, with the platform's own libraries) and defines
//     skell_platform_executable(name main.cpp libraries...), which makes the game's executable
//     (or executables) of this platform from main.cpp and the libraries given. runtime/ chooses
//     the folder by -DSKELL_PLATFORM=<name>; nothing else names it.
//   - Its calls of the entry points at the end of this header, from its event loop.
//
// The headless platform is also built in every tree as runtime_host_headless, beside the
// platform the tree chose, because the host's tests and the timedemo run on it whatever the
// build's platform is; its table is headless_platform() there, and built_platform() only where
// the build chose it.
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
#include <type_traits>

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

// A file the host saved for the player, or could not save: what it is and how it went, as values
// a platform may act on (the page downloads a saved file by its kind's type, and shows a failure's
// line) without reading the text printed for the player.
enum class saved_file_kind : int {
  screenshot_png,  // a picture of the shown frame, a PNG file (Print Screen)
};
enum class saved_file_outcome : int {
  saved,      // written and closed: `path` names it
  not_saved,  // nothing was written (or what was is gone again); `line` says why
};
struct saved_file_report {
  saved_file_kind kind = saved_file_kind::screenshot_png;
  saved_file_outcome outcome = saved_file_outcome::saved;
  std::string path;  // the saved file's whole path; empty when not saved
  std::string line;  // the one line the host printed for the player about it
};
// The names the page's script knows these values by.
const char* saved_file_kind_name(saved_file_kind kind);
const char* saved_file_outcome_name(saved_file_outcome outcome);

namespace port {

// One entry of the table: a platform's function of `Signature` that takes the entry's tag `Tag`
// (an empty struct of its own) as its last parameter, so that only a function written for this
// entry fills it. A platform declares the tag's parameter with a default (`= {}`), and its own
// code calls the function as if there were none. The host calls the entry with the other
// arguments; the tag is added here.
template <class Tag, class Signature>
class entry;
template <class Tag, class Result, class... Args>
class entry<Tag, Result(Args...)> {
 public:
  using function = Result (*)(Args..., Tag);
  // A function (or a lambda without captures) that takes this entry's tag last. No default: a
  // table that leaves an entry out does not compile.
  template <class F>
  requires std::is_convertible_v<F, function>
  constexpr entry(F f) : function_(f) {}  // implicit, for .entry = function
  Result operator()(Args... args) const { return function_(static_cast<Args&&>(args)..., Tag{}); }

 private:
  function function_;
};

// The entries' tags, one per entry of host_platform, named as the entry.
struct take_process_start_entry {};
struct prepare_entry {};
struct hardware_image_operations_entry {};
struct read_desktop_entry {};
struct open_window_entry {};
struct set_client_size_entry {};
struct enter_full_screen_entry {};
struct raise_window_entry {};
struct draw_frame_entry {};
struct show_drawn_frame_entry {};
struct run_event_loop_entry {};
struct close_window_entry {};
struct wake_entry {};
struct show_message_box_entry {};
struct end_message_boxes_entry {};
struct report_saved_file_entry {};

}  // namespace port

struct host_platform {
  const char* name;  // "sdl", ...

  // ---- Start-up ----
  // First thing in the process, before the host options are read: a platform that starts its own
  // executable again as a helper (for a message box, say) recognises such a start here and ends
  // the process for it; for every other start it returns at once.
  port::entry<port::take_process_start_entry, void(int argc, char** argv)> take_process_start;
  // Window thread, before the other threads start: sets up what the platform keeps (drawing
  // caches, its store of hardware images). False when the memory for it cannot be had.
  port::entry<port::prepare_entry, bool()> prepare;
  // The operations the image table uses for hardware images (images the program asks the host to
  // keep as textures); null when the platform keeps none.
  port::entry<port::hardware_image_operations_entry, const texture_operations*()> hardware_image_operations;

  // ---- The desktop and the window (window thread) ----
  // The desktop's usable size and asked scale. False when no display answers. May be called
  // before open_window (it may connect to the display for it).
  port::entry<port::read_desktop_entry, bool(desktop_metrics& desktop)> read_desktop;
  // Opens the window, titled `title`, with a client area of width by height pixels that the user
  // may resize. False with `problem` set to one whole line for the player ("Cannot open the
  // window: no display (...)") when there is no window to be had. On success the client area's
  // real size is in client_width and client_height.
  port::entry<port::open_window_entry, bool(const char* title, int width, int height, int& client_width,
                                            int& client_height, std::string& problem)>
      open_window;
  // Asks for a client area of width by height pixels, leaving full screen or a maximised state
  // first; host_window_resized follows once the window has its new size.
  port::entry<port::set_client_size_entry, void(int width, int height)> set_client_size;
  // Asks for full screen on the window's display; host_window_resized follows with its size.
  port::entry<port::enter_full_screen_entry, void()> enter_full_screen;
  // Raises the window above the others (after a message box closed).
  port::entry<port::raise_window_entry, void()> raise_window;
  // Draws `drawing` into the window's back buffer: black everywhere, the frame in its rectangle,
  // the bars. Nothing shows until show_drawn_frame.
  port::entry<port::draw_frame_entry, void(const frame_drawing& drawing)> draw_frame;
  // Shows what draw_frame drew (swaps the buffers).
  port::entry<port::show_drawn_frame_entry, void()> show_drawn_frame;
  // The event loop; never returns. It sleeps until the display reports something or wake() is
  // called, reports what happened through the entry points below, and then calls
  // host_loop_turn(); while that returns true it calls it again after reporting any events that
  // came meanwhile, without sleeping.
  port::entry<port::run_event_loop_entry, void()> run_event_loop;
  // Takes the window and the display connection down: the process ends next. Window thread.
  port::entry<port::close_window_entry, void()> close_window;

  // ---- Any thread ----
  // Wakes run_event_loop's sleep soon, once at least; a no-op before open_window succeeded.
  port::entry<port::wake_entry, void()> wake;
  // Shows a modal message box above the window (or before it opens) and blocks the calling thread
  // until it is answered: OK for the OK styles; Yes (the Enter default) or No (the Escape default)
  // for the Yes/No style; `failed` when no box can be shown. The window keeps being drawn
  // meanwhile: the box must not need the window thread.
  port::entry<port::show_message_box_entry,
              message_answer(const std::string& text, const std::string& title, message_style style)>
      show_message_box;
  // The process is ending: takes down the boxes still open.
  port::entry<port::end_message_boxes_entry, void()> end_message_boxes;
  // A file the host saved for the player (a screenshot), after it was written and closed, or one
  // it could not save, after its line was printed: a platform whose player cannot see the folder
  // hands a saved file over (the page downloads it) and shows a failure where the player looks; a
  // desktop platform does nothing, the file being where the player looks and the line printed.
  port::entry<port::report_saved_file_entry, void(const saved_file_report& report)> report_saved_file;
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
