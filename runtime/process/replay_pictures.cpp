#include "runtime/process/replay_pictures.h"

#include <cinttypes>

#include "runtime/core/content_hash.h"
#include "runtime/core/journal.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/page_hash.h"
#include "runtime/host/capture/gif_clip.h"
#include "runtime/host/frame/frame_timing.h"
#include "runtime/host/frame/page_picture.h"
#include "runtime/host/frame/picture_moment.h"

namespace rt {

namespace {

// What decides a picture: the page's content and, where something blinks, the phase.
struct picture_key {
  std::uint64_t page = 0;
  int phase = 0;
  friend bool operator==(const picture_key&, const picture_key&) = default;
};

// The pictures' state. Written by start and finish (before and after the program thread runs)
// and by the program thread through the journal's time observer.
struct replay_pictures_state {
  bool active = false;
  gif_clip* clip = nullptr;
  bool list_frames = false;
  std::FILE* frame_log = nullptr;
  std::uint64_t next_picture_ms = 0;
  bool has_key = false;
  picture_key last_key;
  picture last_kept;  // the last picture kept
  bool has_kept = false;
  picture scratch;
  replay_pictures_summary summary;
};

replay_pictures_state pictures;

std::uint64_t picture_hash(const picture& shown) {
  std::uint64_t hash = content_hash(
      content_hash_start, static_cast<std::uint64_t>(shown.width) << 32 | static_cast<std::uint32_t>(shown.height));
  return content_hash(hash, shown.pixels.data(), shown.pixels.size() * sizeof(std::uint32_t));
}

// The picture shown from `time_ms`: kept when it differs from the last one kept. A kept picture
// changes places with the last one, whose memory then serves the next picture.
void keep_if_new(picture& shown, std::uint64_t time_ms) {
  if (pictures.has_kept && shown.width == pictures.last_kept.width && shown.height == pictures.last_kept.height &&
      shown.pixels == pictures.last_kept.pixels) {
    return;
  }
  const std::uint64_t hash = picture_hash(shown);
  replay_pictures_summary& summary = pictures.summary;
  ++summary.frames;
  summary.hash = content_hash(content_hash(summary.hash, time_ms), hash);
  if (pictures.list_frames) summary.frame_list.push_back({time_ms, hash});
  if (pictures.frame_log != nullptr) {
    std::fprintf(pictures.frame_log, "frame %" PRIu64 " at %" PRIu64 " ms: %016" PRIx64 "\n", summary.frames, time_ms,
                 hash);
  }
  if (pictures.clip != nullptr) pictures.clip->show(shown, time_ms);
  std::swap(pictures.last_kept, shown);
  pictures.has_kept = true;
}

}  // namespace

void start_replay_pictures(gif_clip* clip, bool list_frames, std::FILE* frame_log) {
  pictures = replay_pictures_state{};
  pictures.active = true;
  pictures.clip = clip;
  pictures.list_frames = list_frames;
  pictures.frame_log = frame_log;
  pictures.summary.hash = content_hash_start;
  set_journal_time_observer(take_replay_pictures_until);
}

namespace {

// Takes the pictures of the moments up to `last_ms` with the page as it is now.
void take_pictures_through(std::uint64_t last_ms) {
  if (last_ms < pictures.next_picture_ms) return;
  const image_record* page = display_image.load();
  if (page == nullptr) return;
  // The page is the same at each of these moments; only a blink phase can change the picture
  // between them.
  const std::uint64_t content = page_hash(*page);
  for (; pictures.next_picture_ms <= last_ms; pictures.next_picture_ms += frame_interval_ms) {
    const std::uint64_t at = pictures.next_picture_ms;
    const picture_moment moment = picture_moment::at_recorded_time(at);
    const picture_key key{content, blink_phase_of(*page, moment)};
    if (pictures.has_key && key == pictures.last_key) continue;
    pictures.last_key = key;
    pictures.has_key = true;
    if (picture_of_page(*page, moment, pictures.scratch)) keep_if_new(pictures.scratch, at);
  }
}

}  // namespace

void take_replay_pictures_until(std::uint64_t recorded_ms) {
  if (!pictures.active) return;
  if (recorded_ms > pictures.summary.last_time_ms) pictures.summary.last_time_ms = recorded_ms;
  // The page as it is when the clock has passed a moment shows everything drawn at that moment.
  if (recorded_ms > 0) take_pictures_through(recorded_ms - 1);
}

gif_clip* end_replay_pictures(std::uint64_t end_ms) {
  gif_clip* clip = pictures.clip;
  if (!pictures.active) return nullptr;
  take_pictures_through(end_ms);
  set_journal_time_observer(nullptr);
  pictures.active = false;
  pictures.clip = nullptr;
  return clip;
}

void abandon_replay_pictures() {
  set_journal_time_observer(nullptr);
  pictures.active = false;
  if (pictures.clip != nullptr) pictures.clip->abandon();
  pictures.clip = nullptr;
}

const replay_pictures_summary& replay_pictures_so_far() { return pictures.summary; }

}  // namespace rt
