#include "runtime/host/capture/gif_clip.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/os/files.h"

namespace rt {

namespace {

constexpr std::uint32_t rgb_mask = 0x00FFFFFF;

// The clip's file as giflib's output sees it.
struct clip_output {
  os::file_handle file = os::no_file;
  int write_error = 0;  // the first failed write's reason, an errno value
};
// A canvas pixel no frame has covered yet: differs from every colour.
constexpr std::uint32_t uncovered = 0xFF000000;

// Centiseconds, the unit of a GIF's delays, counted from the clip's start so that rounding never
// adds up: a picture's delay is the difference of its end's and its start's counts.
std::uint64_t centiseconds(std::uint64_t ms) { return ms / 10; }

// A rectangle of the canvas.
struct rectangle {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The colours of one frame and each pixel's index, in the order the colours first appear.
class color_table {
 public:
  void clear() {
    used_.fill(false);
    colors_.clear();
  }
  // The index of `rgb`, added when new; -1 when the table holds 256 colours already.
  int index_of(std::uint32_t rgb) {
    std::size_t slot = (rgb * 2654435761u) >> 22;  // 10 bits
    for (;;) {
      if (!used_[slot]) {
        if (colors_.size() == 256) return -1;
        used_[slot] = true;
        keys_[slot] = rgb;
        values_[slot] = static_cast<std::uint8_t>(colors_.size());
        colors_.push_back(rgb);
        return values_[slot];
      }
      if (keys_[slot] == rgb) return values_[slot];
      slot = (slot + 1) & (slots - 1);
    }
  }
  const std::vector<std::uint32_t>& colors() const { return colors_; }

 private:
  static constexpr std::size_t slots = 1024;
  std::array<bool, slots> used_{};
  std::array<std::uint32_t, slots> keys_{};
  std::array<std::uint8_t, slots> values_{};
  std::vector<std::uint32_t> colors_;
};

// 3 bits of red, 3 of green and 2 of blue: the colours of a rectangle that has too many.
std::uint32_t reduced(std::uint32_t rgb) { return rgb & 0xE0E0C0; }

}  // namespace

struct gif_clip::state {
  std::string path;
  GifFileType* gif = nullptr;
  clip_output output;  // the file: giflib writes through it, and the final screen size goes into it last
  bool screen_written = false;
  bool failed = false;
  std::uint64_t frames = 0;
  // The picture waiting for its delay, and when it was first shown.
  picture pending;
  std::uint64_t pending_start_ms = 0;
  bool has_pending = false;
  // What a viewer shows after the frames written so far (RGB), and its size: the largest so far.
  std::vector<std::uint32_t> canvas;
  int canvas_width = 0;
  int canvas_height = 0;
  color_table table;
  std::vector<GifPixelType> line;

  std::uint32_t shown_at(const picture& shown, int x, int y) const {
    if (x >= shown.width || y >= shown.height) return 0;  // beyond a smaller picture: black
    return shown.pixels[static_cast<std::size_t>(y) * shown.width + x] & rgb_mask;
  }

  void grow_canvas(int width, int height) {
    if (width <= canvas_width && height <= canvas_height) return;
    const int new_width = std::max(width, canvas_width);
    const int new_height = std::max(height, canvas_height);
    std::vector<std::uint32_t> grown(static_cast<std::size_t>(new_width) * new_height, uncovered);
    for (int y = 0; y < canvas_height; ++y) {
      std::copy_n(canvas.begin() + static_cast<std::ptrdiff_t>(y) * canvas_width, canvas_width,
                  grown.begin() + static_cast<std::ptrdiff_t>(y) * new_width);
    }
    canvas.swap(grown);
    canvas_width = new_width;
    canvas_height = new_height;
  }

  // The part of the canvas the picture changes; a single pixel when it changes none (the frame
  // still carries its delay).
  rectangle changed_part(const picture& shown) const {
    int left = canvas_width, right = -1, top = canvas_height, bottom = -1;
    for (int y = 0; y < canvas_height; ++y) {
      const std::uint32_t* row = canvas.data() + static_cast<std::size_t>(y) * canvas_width;
      for (int x = 0; x < canvas_width; ++x) {
        if (row[x] == shown_at(shown, x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  bool write_screen(int width, int height) {
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR) return false;
    // Loop for ever.
    const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof application, application) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_ERROR && EGifPutExtensionTrailer(gif) != GIF_ERROR;
  }

  // Builds the colour table of the rectangle: its own colours, or reduced ones beyond 256.
  bool fill_table(const picture& shown, const rectangle& part, bool& reduce) {
    table.clear();
    reduce = false;
    for (int y = part.top; y < part.top + part.height; ++y) {
      for (int x = part.left; x < part.left + part.width; ++x) {
        if (table.index_of(shown_at(shown, x, y)) < 0) {
          reduce = true;
          break;
        }
      }
      if (reduce) break;
    }
    if (!reduce) return true;
    table.clear();
    for (int y = part.top; y < part.top + part.height; ++y) {
      for (int x = part.left; x < part.left + part.width; ++x) {
        if (table.index_of(reduced(shown_at(shown, x, y))) < 0) return false;
      }
    }
    return true;
  }

  bool write_frame(const picture& shown, std::uint64_t delay_cs) {
    if (!screen_written) {
      if (!write_screen(std::max(shown.width, 1), std::max(shown.height, 1))) return false;
      screen_written = true;
    }
    grow_canvas(std::max(shown.width, 1), std::max(shown.height, 1));
    const rectangle part = changed_part(shown);
    bool reduce = false;
    if (!fill_table(shown, part, reduce)) return false;

    int map_size = 2;
    while (map_size < static_cast<int>(table.colors().size())) map_size *= 2;
    std::vector<GifColorType> colors(static_cast<std::size_t>(map_size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < table.colors().size(); ++i) {
      const std::uint32_t rgb = table.colors()[i];
      colors[i] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                   static_cast<GifByteType>(rgb)};
    }
    ColorMapObject* map = GifMakeMapObject(map_size, colors.data());
    if (map == nullptr) return false;

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(std::min<std::uint64_t>(delay_cs, 65535));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t extension_length = EGifGCBToExtension(&control, extension);
    bool ok =
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_length), extension) != GIF_ERROR &&
        EGifPutImageDesc(gif, part.left, part.top, part.width, part.height, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    line.resize(static_cast<std::size_t>(part.width));
    for (int y = part.top; ok && y < part.top + part.height; ++y) {
      std::uint32_t* canvas_row = canvas.data() + static_cast<std::size_t>(y) * canvas_width;
      for (int x = part.left; x < part.left + part.width; ++x) {
        const std::uint32_t rgb = shown_at(shown, x, y);
        const std::uint32_t stored = reduce ? reduced(rgb) : rgb;
        line[static_cast<std::size_t>(x - part.left)] = static_cast<GifPixelType>(table.index_of(stored));
        canvas_row[x] = rgb;
      }
      ok = EGifPutLine(gif, line.data(), part.width) != GIF_ERROR;
    }
    if (ok) ++frames;
    return ok;
  }

  // The logical screen's size, written over the first frame's now that the largest is known.
  bool write_final_size() {
    const std::uint8_t size[4] = {static_cast<std::uint8_t>(canvas_width), static_cast<std::uint8_t>(canvas_width >> 8),
                                  static_cast<std::uint8_t>(canvas_height),
                                  static_cast<std::uint8_t>(canvas_height >> 8)};
    return os::write_at(output.file, 6, size, sizeof size, output.write_error);
  }
};

gif_clip::gif_clip() : state_(std::make_unique<state>()) {}

gif_clip::~gif_clip() { abandon(); }

bool gif_clip::is_open() const { return state_->gif != nullptr; }

std::uint64_t gif_clip::frames_written() const { return state_->frames; }

namespace {

// giflib's output: every byte it gives goes into the clip's file; fewer when the file takes no
// more, which giflib reports as a write error.
int write_to_clip_file(GifFileType* gif, const GifByteType* bytes, int count) {
  clip_output& output = *static_cast<clip_output*>(gif->UserData);
  if (count <= 0) return 0;
  return os::write_all(output.file, bytes, static_cast<std::size_t>(count), output.write_error) ? count : 0;
}

}  // namespace

bool gif_clip::create(const std::string& path, std::string& error) {
  const os::opened_file created = os::create_new_file(path);
  if (created.file == os::no_file) {
    error = created.error == EEXIST ? std::string("exists already (a clip is never written over)")
                                    : os::error_text(created.error);
    return false;
  }
  *state_ = state{};
  state_->output.file = created.file;
  int gif_error = 0;
  GifFileType* gif = EGifOpen(&state_->output, write_to_clip_file, &gif_error);
  if (gif == nullptr) {
    error = GifErrorString(gif_error);
    int close_error = 0;
    os::close_file(created.file, close_error);
    os::remove_file(path);
    state_->output.file = os::no_file;
    return false;
  }
  state_->path = path;
  state_->gif = gif;
  return true;
}

bool gif_clip::show(const picture& shown, std::uint64_t time_ms) {
  state& s = *state_;
  if (s.gif == nullptr || s.failed) return false;
  if (s.has_pending) {
    if (shown.width == s.pending.width && shown.height == s.pending.height && shown.pixels == s.pending.pixels) {
      return true;
    }
    const std::uint64_t delay = centiseconds(time_ms) - centiseconds(s.pending_start_ms);
    if (!s.write_frame(s.pending, delay)) {
      s.failed = true;
      return false;
    }
  }
  s.pending = shown;
  s.pending_start_ms = time_ms;
  s.has_pending = true;
  return true;
}

bool gif_clip::finish(std::uint64_t end_ms, std::string& error) {
  state& s = *state_;
  if (s.gif == nullptr) {
    error = "the clip is not open";
    return false;
  }
  bool ok = !s.failed;
  if (ok && !s.has_pending) {
    // Nothing was shown: one black pixel, so that the file is still a picture.
    s.pending.width = s.pending.height = 1;
    s.pending.pixels.assign(1, 0);
    s.pending_start_ms = 0;
    s.has_pending = true;
  }
  if (ok) {
    const std::uint64_t end_cs = std::max(centiseconds(end_ms), centiseconds(s.pending_start_ms) + 1);
    ok = s.write_frame(s.pending, end_cs - centiseconds(s.pending_start_ms));
  }
  int gif_error = 0;
  const int closed = EGifCloseFile(s.gif, &gif_error);
  s.gif = nullptr;
  if (closed == GIF_ERROR) ok = false;
  ok = ok && s.write_final_size();
  if (!os::close_file(s.output.file, s.output.write_error)) ok = false;
  s.output.file = os::no_file;
  if (!ok) {
    error = s.output.write_error != 0 ? os::error_text(s.output.write_error) : "the clip could not be written";
    os::remove_file(s.path);
    s.path.clear();
    return false;
  }
  s.path.clear();
  return true;
}

void gif_clip::abandon() {
  state& s = *state_;
  if (s.gif != nullptr) {
    int gif_error = 0;
    EGifCloseFile(s.gif, &gif_error);
    s.gif = nullptr;
  }
  int close_error = 0;
  if (s.output.file != os::no_file) os::close_file(s.output.file, close_error);
  s.output.file = os::no_file;
  if (!s.path.empty()) os::remove_file(s.path);
  s.path.clear();
}

}  // namespace rt
