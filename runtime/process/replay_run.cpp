#include "runtime/process/replay_run.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/core/journal.h"
#include "runtime/host/capture/gif_clip.h"
#include "runtime/host/platform/headless/headless_platform.h"
#include "runtime/os/stop_requests.h"
#include "runtime/process/build_identity.h"
#include "runtime/process/host_options.h"
#include "runtime/process/session_start.h"

namespace rt {

namespace {

// The replay's clip, if one was asked for, and its path for messages. Start-up creates it; the
// program thread writes it; it is completed or removed once, at the replay's end.
gif_clip replay_clip;
std::string replay_clip_path;
process_ender ender_before_clip = nullptr;

// Creates the clip or ends the process after one line (nothing has run yet).
void create_clip_or_exit(const std::string& clip_path) {
  std::string error;
  if (!replay_clip.create(clip_path, error)) {
    std::fprintf(stderr, "%s: --clip '%s': %s\n", program_name(), clip_path.c_str(), error.c_str());
    std::fflush(nullptr);
    os::exit_at_once(exit_code_bad_option);
  }
  replay_clip_path = clip_path;
}

// Completes the clip at `end_ms` (the pictures up to then taken first, unless they were);
// false after one line when it cannot be written.
bool complete_clip(std::uint64_t end_ms) {
  std::string error;
  end_replay_pictures(end_ms);
  if (!replay_clip.is_open() || replay_clip.finish(end_ms, error)) return true;
  std::fprintf(stderr, "%s: --clip '%s': %s\n", program_name(), replay_clip_path.c_str(), error.c_str());
  return false;
}

// The process ends: a clip is completed on exit code 0 and removed otherwise.
void end_with_clip(int exit_code) {
  if (exit_code == exit_code_ok) {
    complete_clip(replay_pictures_so_far().last_time_ms);
  } else {
    abandon_replay_pictures();
    replay_clip.abandon();
  }
  ender_before_clip(exit_code);
}

// The recording ran out in the window: the clip ends here; the program thread then parks.
void complete_clip_at_recording_end() { complete_clip(recorded_duration_ms()); }

// Sleeps until the program thread has parked.
void wait_for_program_thread_parked() {
  for (int done = threads_done.load(); (done & 1) == 0; done = threads_done.load()) threads_done.wait(done);
}

void print_timedemo_line(const headless_replay_result& result) {
  const double recorded_s = static_cast<double>(result.recorded_ms) / 1000.0;
  const double ratio = result.seconds_taken > 0 ? recorded_s / result.seconds_taken : 0.0;
  std::printf("timedemo: %.1f s recorded, %.2f s taken, %.0fx real time, %" PRIu64 " frames, hash %016" PRIx64 "\n",
              recorded_s, result.seconds_taken, ratio, result.pictures.frames, result.pictures.hash);
}

}  // namespace

headless_replay_result run_headless_replay(main_program_fn main, gif_clip* clip, bool list_frames,
                                           std::FILE* frame_log) {
  start_replay_pictures(clip, list_frames, frame_log);
  const auto started = std::chrono::steady_clock::now();
  std::thread(run_program_thread, main).detach();
  // The program parks when it ends, when the recording runs out, or when it leaves the recording
  // (which ends the process).
  wait_for_program_thread_parked();
  headless_replay_result result;
  result.recorded_ms = replay_pictures_so_far().last_time_ms;
  end_replay_pictures(result.recorded_ms);
  result.seconds_taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  result.pictures = replay_pictures_so_far();
  return result;
}

void run_timedemo(main_program_fn main, const std::string& clip_path) {
  // No window and no display: nothing of the replay can reach the build's platform.
  install_platform(&headless::headless_platform());
  prepare_runtime_from_recording();
  if (!clip_path.empty()) {
    create_clip_or_exit(clip_path);
    ender_before_clip = process_ender_in_use();
    set_process_ender(end_with_clip);
  }
  const char* list = std::getenv("SKELL_TIMEDEMO_FRAMES");
  const bool list_frames = list != nullptr && std::strcmp(list, "1") == 0;
  const headless_replay_result result =
      run_headless_replay(main, clip_path.empty() ? nullptr : &replay_clip, false, list_frames ? stdout : nullptr);
  int exit_code = exit_code_ok;
  if (!clip_path.empty() && !complete_clip(result.recorded_ms)) exit_code = exit_code_bad_option;
  print_timedemo_line(result);
  std::fflush(nullptr);
  os::exit_at_once(exit_code);
}

void start_window_replay(const std::string& clip_path) {
  if (clip_path.empty()) return;
  create_clip_or_exit(clip_path);
  start_replay_pictures(&replay_clip, false);
  set_journal_exhausted_handler(complete_clip_at_recording_end);
  ender_before_clip = process_ender_in_use();
  set_process_ender(end_with_clip);
}

}  // namespace rt
