// The session journal: every value the program thread reads from outside (the clock readings of
// the timer, what read_key returns, the answers of message boxes), recorded in order to a file,
// or taken back from one so that the program computes the same pages again, statement for
// statement. The program's command line and the clock base of start-up are part of the file's
// header. Checkpoints (a hash of the visible page and its palette at every key the program
// receives, at every screen-mode change and at least every second of recorded time) let a replay
// tell the moment it leaves its recording.
//
// The reading operations ask the journal at the moment they read; with no journal they read as
// usual. Only the program thread is journalled (bind_journal_to_this_thread); reads on other
// threads pass through. Set-up and the end may run on other threads.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

enum class journal_mode {
  off,
  recording,
  replaying,  // at the recorded pace: a value is given when its recorded time has come
  racing,     // as fast as the machine goes: every value at once
};

journal_mode current_journal_mode();
bool journal_replaying();  // replaying or racing

// Start-up, before the program thread runs. Each returns false with `error` set (what is wrong,
// without the file's name) and changes nothing when it fails.
//
// Recording: creates `path` afresh (an existing file, or a link in its place, is refused).
bool start_recording(const std::string& path, std::string& error);
// Writes the file's header once the command line and the clock base are known, and makes the
// journal record from then on; fatal signals from then on write out what was recorded first.
void begin_recording(const std::string& build, const std::string& command_line, std::uint32_t clock_base_reading,
                     std::uint32_t time_of_day_ms);
// Replaying: reads and checks the whole recording; `racing` answers without waiting.
bool start_replay(const std::string& path, bool racing, std::string& error);
// Reads and checks the whole recording as start_replay does, and starts nothing: true when a
// replay of it would start; otherwise false with `error` as start_replay gives it.
bool check_recording(const std::string& path, std::string& error);
// The recorded start-up values, for a replay.
std::string recorded_command_line();
std::uint32_t recorded_clock_base_reading();
std::uint32_t recorded_time_of_day_ms();
// The recorded time of the last entry, and the entries' number of reads: the recording's length.
std::uint64_t recorded_duration_ms();

// Makes the calling thread the journalled one (the program thread, at its start).
void bind_journal_to_this_thread();

// The reads. Each takes what was read live (ignored when replaying) and returns what the program
// gets.
//
// A clock reading of the timer. Replaying waits until the replay's own clock reaches it.
std::uint64_t journal_clock_reading(std::uint64_t live_reading);
// What read_key found: whether a key was waiting and which. Replaying, a key is given when its
// recorded time has come; an empty answer at once.
struct journal_key_read {
  bool taken = false;
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
};
journal_key_read journal_key(journal_key_read live);
// A checkpoint of the visible page at a point both the recording and the replay reach (a
// screen-mode change).
void journal_checkpoint();

// The pieces the journal needs from the layers above, installed at start-up:
// the hash of the visible page and its palette that checkpoints hold,
using journal_page_hasher = std::uint64_t (*)();
void set_journal_page_hasher(journal_page_hasher hasher);
// what a replay does at each recorded time it reaches (pictures of a clip, frame hashes), with the
// time of the read about to be answered; nullptr for nothing,
using journal_time_observer = void (*)(std::uint64_t recorded_ms);
void set_journal_time_observer(journal_time_observer observer);
// the clock that stamps the reads that carry no reading of their own (keys, answers): ms_clock
// unless a test that drives the clock and counts its readings installs an uncounted one,
using journal_clock = std::uint64_t (*)();
void set_journal_clock(journal_clock clock);
// and what happens when the recording runs out before the program ends (the default parks the
// program thread: the last picture stays until the window is closed). Program thread.
using journal_exhausted_handler = void (*)();
void set_journal_exhausted_handler(journal_exhausted_handler handler);

// Answers of message boxes shown on the journalled thread go through the journal from now on:
// recorded, or taken from the recording without showing the box. Also ends the recording properly
// when the process ends through end_process. Start-up, after the host installed its seams.
void journal_message_boxes_and_process_end();

// Writes the end of a recording (the pending reads and the end entry) and closes the file.
// Any thread; later calls do nothing.
void finish_journal();

// Exit code of a replay whose program left its recording.
inline constexpr int exit_code_replay_left = 4;

}  // namespace rt
