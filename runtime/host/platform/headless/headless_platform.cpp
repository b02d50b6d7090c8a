// PLATFORM: headless. No window and no display: the host's frames are kept for the caller, and
// the keys, resizes, damage and close button the caller gives are reported to the host at the
// loop's next turn.
//
// LIMITATIONS, and why:
// - take_process_start does nothing and hardware_image_operations gives none: there is no helper
//   to start and nothing to upload to; hardware images stay in memory.
// - Boxes are not shown: each is kept and answered as the caller said (set_box_answer).
// - raise_window and report_saved_file only keep the call: there is nothing to raise and no
//   player to hand a file to.
// - set_client_size and enter_full_screen are granted at once, as a window manager that obeys
//   would grant them: the new size is reported at the next turn.
// - It calls every entry point of the port, but only for what the caller gives.
//
// DEPENDENCIES: none beyond the standard library.
#include "runtime/host/platform/headless/headless_platform.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace rt::headless {

namespace {

// One event given by the caller, waiting for the next turn.
struct caller_event {
  enum class kind { key_down, key_up, key_state, close, resized, exposed } what;
  int physical_key = 0;
  std::int32_t value = 0;
  bool repeat = false;
  platform_key_state state{};
  int width = 0;
  int height = 0;
};

// Everything the platform keeps, under `lock`: written by the host's calls (window thread, and
// any thread for wake and boxes) and by the caller's events (any thread); read by the caller.
struct headless_state {
  kept_calls calls;
  std::deque<caller_event> events;
  desktop_metrics desktop{1920, 1080, 1};
  bool display_present = true;
  message_answer yes_no_answer = message_answer::yes;
  void (*closed_observer)() = nullptr;
};

std::mutex lock;
headless_state state;

// Counts the wakes and the caller's events: run_event_loop sleeps until it moves. Writers: wake
// and the caller's events (any thread). Reader: run_event_loop (window thread).
std::atomic<std::uint32_t> wake_word{0};

void signal_loop() {
  wake_word.fetch_add(1);
  wake_word.notify_all();
}

template <class T>
void keep(std::vector<T>& list, T item) {
  if (list.size() >= kept_limit) list.erase(list.begin());
  list.push_back(std::move(item));
}

void queue(const caller_event& event) {
  {
    const std::lock_guard<std::mutex> guard(lock);
    state.events.push_back(event);
  }
  signal_loop();
}

// Reports the events queued now to the host, in their order, outside the lock (the host's
// handlers may call back into the platform).
void report_events() {
  std::deque<caller_event> events;
  {
    const std::lock_guard<std::mutex> guard(lock);
    events.swap(state.events);
  }
  for (const caller_event& event : events) {
    switch (event.what) {
      case caller_event::kind::key_down: host_key_down(event.physical_key, event.value, event.repeat); break;
      case caller_event::kind::key_up: host_key_up(event.physical_key); break;
      case caller_event::kind::key_state: host_key_state(event.state); break;
      case caller_event::kind::close: host_close_requested(); break;
      case caller_event::kind::resized: host_window_resized(event.width, event.height); break;
      case caller_event::kind::exposed: host_window_exposed(); break;
    }
  }
}

void take_no_process_start(int, char**, port::take_process_start_entry) {}

bool prepare_nothing(port::prepare_entry) { return true; }

const texture_operations* no_hardware_images(port::hardware_image_operations_entry) { return nullptr; }

bool read_desktop(desktop_metrics& desktop, port::read_desktop_entry) {
  const std::lock_guard<std::mutex> guard(lock);
  if (!state.display_present) return false;
  desktop = state.desktop;
  return true;
}

bool open_window(const char*, int width, int height, int& client_width, int& client_height, std::string& problem,
                 port::open_window_entry) {
  const std::lock_guard<std::mutex> guard(lock);
  if (!state.display_present) {
    problem = "Cannot open the window: no display (headless, without one)";
    return false;
  }
  state.calls.window_open = true;
  client_width = width;
  client_height = height;
  return true;
}

void set_client_size(int width, int height, port::set_client_size_entry) {
  {
    const std::lock_guard<std::mutex> guard(lock);
    keep(state.calls.client_sizes, std::make_pair(width, height));
  }
  queue({.what = caller_event::kind::resized, .width = width, .height = height});
}

void enter_full_screen(port::enter_full_screen_entry) {
  desktop_metrics desktop;
  {
    const std::lock_guard<std::mutex> guard(lock);
    ++state.calls.full_screen_entries;
    desktop = state.desktop;
  }
  queue({.what = caller_event::kind::resized, .width = desktop.usable_width, .height = desktop.usable_height});
}

void raise_window(port::raise_window_entry) {
  const std::lock_guard<std::mutex> guard(lock);
  ++state.calls.raises;
}

void draw_frame(const frame_drawing& drawing, port::draw_frame_entry) {
  kept_drawing drawn;
  drawn.drawing = drawing;
  drawn.drawing.pixels = nullptr;
  if (drawing.pixels != nullptr && drawing.width > 0 && drawing.height > 0) {
    drawn.pixels.assign(drawing.pixels, drawing.pixels + static_cast<std::size_t>(drawing.width) * drawing.height);
  }
  const std::lock_guard<std::mutex> guard(lock);
  keep(state.calls.drawings, std::move(drawn));
  ++state.calls.drawings_made;
}

void show_drawn_frame(port::show_drawn_frame_entry) {
  const std::lock_guard<std::mutex> guard(lock);
  ++state.calls.shows;
  if (!state.calls.drawings.empty()) state.calls.drawings.back().shown = true;
}

// Sleeps until a wake or an event of the caller, then runs the turns; never returns.
void run_event_loop(port::run_event_loop_entry) {
  for (;;) {
    const std::uint32_t seen = wake_word.load();
    run_turns();
    wake_word.wait(seen);
  }
}

void close_window(port::close_window_entry) {
  void (*observer)() = nullptr;
  {
    const std::lock_guard<std::mutex> guard(lock);
    state.calls.window_open = false;
    observer = state.closed_observer;
  }
  if (observer != nullptr) observer();
}

void wake(port::wake_entry) {
  {
    const std::lock_guard<std::mutex> guard(lock);
    ++state.calls.wakes;
  }
  signal_loop();
}

message_answer show_message_box(const std::string& text, const std::string& title, message_style style,
                                port::show_message_box_entry) {
  const std::lock_guard<std::mutex> guard(lock);
  keep(state.calls.boxes, kept_box{text, title, style});
  const message_answer answer = state.yes_no_answer;
  if (answer == message_answer::failed) return answer;
  return style == message_style::yes_no_system_modal ? answer : message_answer::ok;
}

void end_message_boxes(port::end_message_boxes_entry) {
  const std::lock_guard<std::mutex> guard(lock);
  ++state.calls.box_endings;
}

void report_saved_file(const saved_file_report& report, port::report_saved_file_entry) {
  const std::lock_guard<std::mutex> guard(lock);
  keep(state.calls.saved_files, report);
}

const host_platform platform_table{
    .name = "headless",
    .take_process_start = take_no_process_start,
    .prepare = prepare_nothing,
    .hardware_image_operations = no_hardware_images,
    .read_desktop = read_desktop,
    .open_window = open_window,
    .set_client_size = set_client_size,
    .enter_full_screen = enter_full_screen,
    .raise_window = raise_window,
    .draw_frame = draw_frame,
    .show_drawn_frame = show_drawn_frame,
    .run_event_loop = run_event_loop,
    .close_window = close_window,
    .wake = wake,
    .show_message_box = show_message_box,
    .end_message_boxes = end_message_boxes,
    .report_saved_file = report_saved_file,
};

}  // namespace

const host_platform& headless_platform() { return platform_table; }

kept_calls kept() {
  const std::lock_guard<std::mutex> guard(lock);
  return state.calls;
}

void forget_kept() {
  const std::lock_guard<std::mutex> guard(lock);
  const bool open = state.calls.window_open;
  state.calls = {};
  state.calls.window_open = open;
}

void reset() {
  const std::lock_guard<std::mutex> guard(lock);
  state = {};
}

void set_desktop(const desktop_metrics& desktop, bool present) {
  const std::lock_guard<std::mutex> guard(lock);
  state.desktop = desktop;
  state.display_present = present;
}

void set_box_answer(message_answer yes_no) {
  const std::lock_guard<std::mutex> guard(lock);
  state.yes_no_answer = yes_no;
}

void set_window_closed_observer(void (*observer)()) {
  const std::lock_guard<std::mutex> guard(lock);
  state.closed_observer = observer;
}

void press_key(int physical_key, std::int32_t value, bool repeat) {
  queue({.what = caller_event::kind::key_down, .physical_key = physical_key, .value = value, .repeat = repeat});
}

void release_key(int physical_key) { queue({.what = caller_event::kind::key_up, .physical_key = physical_key}); }

void set_key_state(const platform_key_state& key_state) {
  queue({.what = caller_event::kind::key_state, .state = key_state});
}

void press_close_button() { queue({.what = caller_event::kind::close}); }

void resize_window(int width, int height) {
  queue({.what = caller_event::kind::resized, .width = width, .height = height});
}

void damage_window() { queue({.what = caller_event::kind::exposed}); }

int run_turns(int most_turns) {
  int turns = 0;
  bool again = true;
  while (again && turns < most_turns) {
    report_events();
    again = host_loop_turn();
    ++turns;
    const std::lock_guard<std::mutex> guard(lock);
    ++state.calls.turns;
  }
  return turns;
}

}  // namespace rt::headless
