#include "runtime/core/journal.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/clock.h"
#include "runtime/core/journal_format.h"
#include "runtime/core/small_file.h"
#include "runtime/os/files.h"
#include "runtime/os/stop_requests.h"

namespace rt {

namespace {

using journal::entry;
using journal::entry_kind;

// The longest recorded time between two checkpoints.
constexpr std::uint64_t checkpoint_interval_ms = 1000;

// Writer: start-up (start_recording, begin_recording, start_replay), before the program thread
// runs; finish_journal turns a recording off at the end. Readers: every journalled read on the
// program thread, the end paths on any thread, the crash handler.
std::atomic<journal_mode> mode{journal_mode::off};
// Set on the journalled thread only.
thread_local bool journalled_thread = false;

// What the layers above connect to the journal. Never reset as a whole: each is set where it is
// connected (a session's start, a test), and a test takes its own out again.
struct journal_hooks {
  // Writers: start-up and tests, before the program thread runs. Reader: the program thread.
  std::atomic<journal_page_hasher> page_hasher{nullptr};
  std::atomic<journal_time_observer> time_observer{nullptr};
  std::atomic<journal_exhausted_handler> exhausted_handler{nullptr};
  std::atomic<journal_clock> stamp_clock{nullptr};
  // The seams the journal stands in front of. Start-up only, before the program thread.
  message_box_presenter wrapped_presenter = nullptr;
  process_ender wrapped_ender = nullptr;
};
journal_hooks hooks;

// The recording's writer: the file and where the recording stands, one recording's worth, made
// afresh when start_recording opens the file. Guarded by writer_mutex: the program thread adds
// reads, and the end may come from another thread. The crash handler reads file and
// last_recorded_ms without the lock.
struct recording_writer {
  os::file_handle file = os::no_file;    // closed and no_file again at finish_journal
  std::uint64_t last_recorded_ms = 0;    // the latest time a read was recorded at
  std::uint64_t last_checkpoint_ms = 0;  // the recorded time at the last checkpoint
  bool write_failed = false;             // told once; the session goes on unrecorded
  std::string name;                      // the build's name, for messages
};
std::mutex writer_mutex;
recording_writer writer;
// The bytes not yet written: a fixed buffer, so that the crash handler can write it out. Kept
// apart from the writer: begin starts it afresh for each recording. Guarded by writer_mutex.
journal::journal_encoder encoder;

// The replay: the recording read whole, and how far the program has come, made afresh by
// start_replay. Program thread only, after start-up.
struct replay_state {
  journal::parsed_recording recording;
  std::size_t next_entry = 0;            // the entry the next read takes
  std::uint64_t taken_of_entry = 0;      // reads of that entry's run already given
  std::uint64_t reads_given = 0;         // reads answered so far
  std::uint64_t last_checkpoint_ms = 0;  // the recorded time at the last checkpoint
};
replay_state replay;

bool on_journalled_thread() { return journalled_thread; }

// The program's name, for messages: the build's name and version up to the first space.
std::string program_name_of(const std::string& build) { return build.substr(0, build.find(' ')); }

// The time a read without a clock reading of its own is recorded at.
std::uint64_t stamp_time() {
  const journal_clock clock = hooks.stamp_clock.load();
  return clock != nullptr ? clock() : ms_clock();
}

// --- recording ------------------------------------------------------------------------------

// Writes the bytes the encoder holds. A failure is told once; the session goes on unrecorded.
void write_held_bytes() {
  int error = 0;
  if (!writer.write_failed && !os::write_all(writer.file, encoder.data(), encoder.size(), error)) {
    writer.write_failed = true;
    std::fprintf(stderr, "%s: the recording stops here: %s\n", writer.name.c_str(), os::error_text(error).c_str());
  }
  encoder.clear();
}

void write_if_full() {
  if (encoder.size() >= journal::journal_encoder::flush_threshold) write_held_bytes();
}

std::uint64_t page_hash() {
  const journal_page_hasher hasher = hooks.page_hasher.load();
  return hasher != nullptr ? hasher() : 0;
}

// Adds a checkpoint of the page as it is now and writes everything out: a checkpoint closes a
// segment, so the file holds whole segments from then on. Holds writer_mutex.
void record_checkpoint(std::uint64_t time_ms) {
  encoder.add_checkpoint(time_ms, page_hash());
  writer.last_checkpoint_ms = time_ms;
  write_held_bytes();
}

void record_read(entry_kind kind, std::uint64_t time_ms, std::uint64_t value) {
  encoder.add(kind, time_ms, value);
  if (time_ms > writer.last_recorded_ms) writer.last_recorded_ms = time_ms;
  write_if_full();
}

// A fatal fault: what was recorded goes out with its end, then the fault does what it does.
// Only async-signal-safe work: the encoder writes into its fixed buffer.
void write_recording_on_crash() {
  if (mode.load() == journal_mode::recording && writer.file != os::no_file) {
    encoder.end(writer.last_recorded_ms);
    int error = 0;
    os::write_all(writer.file, encoder.data(), encoder.size(), error);
  }
}

void install_crash_writer() { os::on_fatal_fault(write_recording_on_crash); }

// --- replaying ------------------------------------------------------------------------------

const char* kind_name(entry_kind kind) {
  switch (kind) {
    case entry_kind::clock: return "a clock reading";
    case entry_kind::key: return "a key";
    case entry_kind::answer: return "a message box's answer";
    case entry_kind::checkpoint: return "a checkpoint";
    case entry_kind::end: return "its end";
  }
  return "something else";
}

std::string program_name() { return program_name_of(replay.recording.header.build); }

// The program is no longer where the recording was: one line, and the replay ends with
// exit_code_replay_left.
[[noreturn]] void leave_recording(std::uint64_t time_ms, const std::string& what) {
  std::fprintf(stderr, "%s: the replay left its recording at read %llu (recorded time %llu.%03llu s): %s\n",
               program_name().c_str(), static_cast<unsigned long long>(replay.reads_given),
               static_cast<unsigned long long>(time_ms / 1000), static_cast<unsigned long long>(time_ms % 1000),
               what.c_str());
  std::fflush(nullptr);
  end_process(exit_code_replay_left);
}

[[noreturn]] void recording_exhausted() {
  const journal_exhausted_handler handler = hooks.exhausted_handler.load();
  if (handler != nullptr) handler();
  park_program_thread();
}

// Waits until the replay's own clock reaches the recorded `time_ms` (not when racing). A stop of
// the program ends the wait at once: the program parks at its next statement.
void wait_for_recorded_time(std::uint64_t time_ms) {
  if (mode.load() != journal_mode::replaying) return;
  for (;;) {
    const std::uint64_t seen_wakes = program_wakes();
    if (ms_clock() >= time_ms || stop_program.load() != 0) return;
    sleep_until_clock_reads(time_ms, seen_wakes);
  }
}

// The next recorded read, which must be of `kind`; the time observer sees its time first.
const entry& take_entry(entry_kind kind) {
  if (replay.next_entry >= replay.recording.entries.size()) recording_exhausted();
  const entry& e = replay.recording.entries[replay.next_entry];
  if (kind != entry_kind::checkpoint) ++replay.reads_given;  // checkpoints are the journal's, not the program's reads
  if (e.kind != kind) {
    leave_recording(e.time_ms, std::string("the program read ") + kind_name(kind) + " where the recording has " +
                                   kind_name(e.kind));
  }
  if (++replay.taken_of_entry == e.count) {
    ++replay.next_entry;
    replay.taken_of_entry = 0;
  }
  const journal_time_observer observer = hooks.time_observer.load();
  if (observer != nullptr) observer(e.time_ms);
  return e;
}

void check_recorded_page() {
  const entry& e = take_entry(entry_kind::checkpoint);
  replay.last_checkpoint_ms = e.time_ms;
  if (page_hash() != e.value) leave_recording(e.time_ms, "the picture differs from the recording's");
}

// The checkpoint that follows a clock reading when a second of recorded time has passed since the
// last one, at `last_checkpoint_ms`.
bool checkpoint_due(std::uint64_t last_checkpoint_ms, std::uint64_t time_ms) {
  return time_ms >= last_checkpoint_ms + checkpoint_interval_ms;
}

// --- seams -----------------------------------------------------------------------------------

message_answer answer_through_journal(const std::string& text, const std::string& title, message_style style) {
  const journal_mode now = mode.load();
  if (!on_journalled_thread() || now == journal_mode::off) return hooks.wrapped_presenter(text, title, style);
  if (now == journal_mode::recording) {
    const message_answer answer = hooks.wrapped_presenter(text, title, style);
    std::lock_guard<std::mutex> lock(writer_mutex);
    if (mode.load() == journal_mode::recording) {
      record_read(entry_kind::answer, stamp_time(), static_cast<std::uint64_t>(answer));
      write_held_bytes();
    }
    return answer;
  }
  const entry& e = take_entry(entry_kind::answer);
  wait_for_recorded_time(e.time_ms);
  return static_cast<message_answer>(e.value);
}

void end_after_journal(int exit_code) {
  finish_journal();
  hooks.wrapped_ender(exit_code);
}

}  // namespace

journal_mode current_journal_mode() { return mode.load(); }

bool journal_replaying() {
  const journal_mode now = mode.load();
  return now == journal_mode::replaying || now == journal_mode::racing;
}

bool start_recording(const std::string& path, std::string& error) {
  // A new file only: an existing name, a link in its place included, is refused.
  const os::opened_file created = os::create_new_file(path);
  if (created.file == os::no_file) {
    error = created.error == EEXIST ? std::string("exists already (a recording is never written over)")
                                    : os::error_text(created.error);
    return false;
  }
  std::lock_guard<std::mutex> lock(writer_mutex);
  writer = {};
  writer.file = created.file;
  return true;
}

void begin_recording(const std::string& build, const std::string& command_line, std::uint32_t clock_base_reading,
                     std::uint32_t time_of_day_ms) {
  std::lock_guard<std::mutex> lock(writer_mutex);
  if (writer.file == os::no_file) return;
  writer.name = program_name_of(build);
  encoder.begin({build, command_line, clock_base_reading, time_of_day_ms});
  write_held_bytes();
  install_crash_writer();
  mode.store(journal_mode::recording);
}

namespace {

// The recording in `path`, read and checked whole; false with the reason in `error`.
bool read_recording(const std::string& path, journal::parsed_recording& parsed, std::string& error) {
  const small_file file = read_small_file(path, static_cast<std::size_t>(journal::largest_file_bytes));
  switch (file.status) {
    case small_file_status::read: break;
    case small_file_status::absent:
    case small_file_status::unreadable: error = os::error_text(file.error); return false;
    case small_file_status::folder:
    case small_file_status::not_regular: error = "not a regular file"; return false;
    case small_file_status::too_large:
      error = "larger than " + std::to_string(journal::largest_file_bytes >> 20) + " MiB";
      return false;
  }
  parsed = journal::parse_recording(file.text);
  if (!parsed.ok) {
    error = parsed.error;
    return false;
  }
  return true;
}

}  // namespace

bool start_replay(const std::string& path, bool racing, std::string& error) {
  journal::parsed_recording parsed;
  if (!read_recording(path, parsed, error)) return false;
  replay = {};
  replay.recording = std::move(parsed);
  mode.store(racing ? journal_mode::racing : journal_mode::replaying);
  return true;
}

bool check_recording(const std::string& path, std::string& error) {
  journal::parsed_recording parsed;
  return read_recording(path, parsed, error);
}

std::string recorded_command_line() { return replay.recording.header.command_line; }
std::uint32_t recorded_clock_base_reading() { return replay.recording.header.clock_base_reading; }
std::uint32_t recorded_time_of_day_ms() { return replay.recording.header.time_of_day_ms; }

std::uint64_t recorded_duration_ms() {
  const std::vector<entry>& entries = replay.recording.entries;
  return entries.empty() ? 0 : entries.back().time_ms;
}

void bind_journal_to_this_thread() { journalled_thread = true; }

std::uint64_t journal_clock_reading(std::uint64_t live_reading) {
  if (!on_journalled_thread()) return live_reading;
  switch (mode.load()) {
    case journal_mode::off: return live_reading;
    case journal_mode::recording: {
      std::lock_guard<std::mutex> lock(writer_mutex);
      if (mode.load() != journal_mode::recording) return live_reading;
      record_read(entry_kind::clock, live_reading, live_reading);
      if (checkpoint_due(writer.last_checkpoint_ms, live_reading)) record_checkpoint(live_reading);
      return live_reading;
    }
    case journal_mode::replaying:
    case journal_mode::racing: break;
  }
  const entry& e = take_entry(entry_kind::clock);
  const std::uint64_t reading = e.time_ms;
  wait_for_recorded_time(reading);
  if (checkpoint_due(replay.last_checkpoint_ms, reading)) check_recorded_page();
  return reading;
}

journal_key_read journal_key(journal_key_read live) {
  if (!on_journalled_thread()) return live;
  switch (mode.load()) {
    case journal_mode::off: return live;
    case journal_mode::recording: {
      std::lock_guard<std::mutex> lock(writer_mutex);
      if (mode.load() != journal_mode::recording) return live;
      const std::uint64_t now = stamp_time();
      record_read(entry_kind::key, now, live.taken ? journal::key_value(live.character, live.scan) : journal::no_key);
      if (live.taken) record_checkpoint(now);
      return live;
    }
    case journal_mode::replaying:
    case journal_mode::racing: break;
  }
  const entry& e = take_entry(entry_kind::key);
  if (e.value == journal::no_key) return {};
  const journal_key_read key{true, static_cast<std::uint8_t>(e.value & 0xFF),
                             static_cast<std::uint8_t>((e.value >> 8) & 0xFF)};
  wait_for_recorded_time(e.time_ms);
  check_recorded_page();
  return key;
}

void journal_checkpoint() {
  if (!on_journalled_thread()) return;
  switch (mode.load()) {
    case journal_mode::off: return;
    case journal_mode::recording: {
      std::lock_guard<std::mutex> lock(writer_mutex);
      if (mode.load() == journal_mode::recording) record_checkpoint(writer.last_recorded_ms);
      return;
    }
    case journal_mode::replaying:
    case journal_mode::racing: check_recorded_page(); return;
  }
}

void set_journal_page_hasher(journal_page_hasher hasher) { hooks.page_hasher.store(hasher); }
void set_journal_time_observer(journal_time_observer observer) { hooks.time_observer.store(observer); }
void set_journal_exhausted_handler(journal_exhausted_handler handler) { hooks.exhausted_handler.store(handler); }
void set_journal_clock(journal_clock clock) { hooks.stamp_clock.store(clock); }

void journal_message_boxes_and_process_end() {
  if (message_box_presenter_in_use() != answer_through_journal) {
    hooks.wrapped_presenter = message_box_presenter_in_use();
    set_message_box_presenter(answer_through_journal);
  }
  if (process_ender_in_use() != end_after_journal) {
    hooks.wrapped_ender = process_ender_in_use();
    set_process_ender(end_after_journal);
  }
}

void finish_journal() {
  std::lock_guard<std::mutex> lock(writer_mutex);
  if (journal_replaying()) mode.store(journal_mode::off);
  if (writer.file == os::no_file) return;
  if (mode.load() == journal_mode::recording) {
    encoder.end(writer.last_recorded_ms);
    write_held_bytes();
    mode.store(journal_mode::off);
  }
  int error = 0;
  os::close_file(writer.file, error);
  writer.file = os::no_file;
}

}  // namespace rt
