// An animated GIF of a replay: pictures as the display host shows them, each kept while it
// stays, so that its delay is the time it was on the screen. The file is the same, byte for byte,
// for the same pictures at the same times: nothing in it depends on the machine or the moment.
//
// Each frame after the first is the rectangle that changed since the one before, with a colour
// table of its own: the 16 or 256 colours of a palette page fit exactly, so the clip is lossless
// (a rectangle of more than 256 colours, from a 32-bit page, is reduced to 3-3-2 bits of red,
// green and blue). The clip is as large as the largest picture; a smaller one is shown at the top
// left, over black.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/host/frame/picture.h"

namespace rt {

class gif_clip {
 public:
  gif_clip();
  ~gif_clip();  // abandons a clip that was not finished
  gif_clip(const gif_clip&) = delete;
  gif_clip& operator=(const gif_clip&) = delete;

  // Creates `path` afresh: an existing file, or a link in its place, is refused. False with
  // `error` set (the system's reason).
  bool create(const std::string& path, std::string& error);
  // The picture shown from `time_ms` on (times in milliseconds, never going back). A picture equal
  // to the one before only lengthens that one's stay.
  bool show(const picture& shown, std::uint64_t time_ms);
  // The last picture stays until `end_ms`; the file is completed and closed. False with `error`
  // set, the partial file removed, when it could not be written.
  bool finish(std::uint64_t end_ms, std::string& error);
  // Removes the partial file of a clip that cannot be completed.
  void abandon();

  bool is_open() const;
  std::uint64_t frames_written() const;

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace rt
