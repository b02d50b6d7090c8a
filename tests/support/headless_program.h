// Runs a main program of the game on a program thread without a window, for scripted tests.
//
// The run-time is set up as start-up does it, minus everything that needs a window: the image
// table, the strings, the key buffer, static storage, the palettes, the fonts and the initial
// text screen (mode 0). The clock is driven by the test: it stands still until the test moves it,
// so a frame of play waits until the test lets its time pass, and the program's sleeps on it are
// seen by the test (wait_for_clock_sleep). Keys go into the real key buffer
// through key_pressed, as the window thread would put them there.
//
// Synchronisation: freeze() holds the program thread at its next statement boundary (it waits
// inside statement_check, as during a pause) so that the test may read and change the screen and
// the game's state; thaw() lets it go on. settle() waits until the program has nothing left to
// do but poll for a key or the clock, and next_frame() lets the time of one frame pass.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/process/replay_run.h"

namespace test_support {

// Milliseconds of local time: noon, and just before midnight.
inline constexpr std::uint32_t noon_ms = 12u * 3600u * 1000u;
inline constexpr std::uint32_t day_ms = 24u * 3600u * 1000u;

// Sets the run-time up afresh as start-up does without a window (see above), with the seconds
// timer standing at `time_of_day_ms`. The calling thread may then run program procedures itself.
void set_up_headless_runtime(std::uint32_t time_of_day_ms = noon_ms);

// The driven clock: milliseconds since the program started, and how often it was read.
void advance_clock(std::uint64_t ms);
std::uint64_t clock_now();
std::uint64_t clock_reads();

// The palette index of a pixel of the visible screen, or -1 outside it.
int screen_pixel(int x, int y);
// The visible screen's size.
int screen_width();
int screen_height();
// A copy of the visible screen's palette indices, row by row.
std::vector<std::uint8_t> screen_copy();

class headless_program {
 public:
  using program = void (*)();

  // Sets up the run-time and starts `main` on its own program thread. With a `record_path`, the
  // session is recorded to that new file as --record does it (the keys, clock readings and dialog
  // answers the program reads, with checkpoints); the recording is complete once the object is
  // gone.
  explicit headless_program(program main, std::uint32_t time_of_day_ms = noon_ms, const std::string& record_path = "");
  // Stops the program thread (it parks at its next statement, as at the system's exit).
  ~headless_program();
  headless_program(const headless_program&) = delete;
  headless_program& operator=(const headless_program&) = delete;

  // A key pressed and released, as the window layer reports it (a character code or an
  // extended key value, rt::key_up and so on). The program must not be frozen.
  void press(std::int32_t key_value);

  // Holds the program thread at its next statement boundary; false when it did not get there
  // within the time allowed (it is waiting where no statement ends, such as the closing prompt).
  bool freeze();
  // Lets a frozen program go on, and waits until it has left the hold.
  void thaw();
  bool frozen() const { return frozen_; }

  // Runs `check` with the program frozen until it holds; false if it never did in time.
  bool run_until(const std::function<bool()>& check, std::chrono::milliseconds limit = std::chrono::seconds(20));

  // Waits until the program is idle: every key taken, the clock no longer read more than a
  // statement's worth, and the screen unchanged over a few looks between which the program
  // slept again and again. Leaves it running.
  bool settle();

  // Waits until the program thread sleeps once more from now on (in a poll for a key or for the
  // clock, or in the closing prompt's wait); false when it did not within the time allowed.
  bool wait_for_sleep();

  // Waits until the program sleeps on the clock at the time the clock reads now: it waits for a
  // time still to come (advance_clock wakes it). False when it did not within the time allowed.
  bool wait_for_clock_sleep();

  // Lets the time of one frame pass (two ticks of the seconds timer) and waits until the program
  // waits in the next frame; false when no further frame came (the game left its frame loop).
  bool next_frame();

  // Whether the program thread has parked (it ended, or the system asked it to stop).
  bool parked() const;

  // Presses a key until the program has ended through its closing prompt, which throws away the
  // keys already waiting when it begins (those are read too, so a recording holds them); false
  // when it did not end within the time allowed.
  bool end_at_closing_prompt();

  // Texts of the error dialogs shown since start.
  const std::vector<std::string>& dialogs() const;

 private:
  bool frozen_ = false;
};

// What replaying a recording without a window came to.
struct replay_outcome {
  std::string error;   // why the recording could not be read; empty when it was
  int exit_code = -1;  // the process end the replay asked for (4: it left its recording); -1: none
  rt::headless_replay_result result;
  std::uint64_t final_page_hash = 0;  // of the visible page where the replay ended
};

// Plays the recording at `path` again as --timedemo does, with the run-time set up afresh and
// every frame's time and hash listed. An end of the process it asks for is noted, not made.
// With a `clip` (created, not finished), the replay's pictures go to it as --clip writes them.
replay_outcome replay_recording(headless_program::program main, const std::string& path, rt::gif_clip* clip = nullptr);

}  // namespace test_support
