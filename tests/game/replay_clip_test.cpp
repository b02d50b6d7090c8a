// The clip of a replay: the same bytes on every run, and its first frame the title screen exactly
// as the run-time holds it, each pixel its palette colour.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/main_flow.h"
#include "runtime/graphics/image.h"
#include "runtime/host/capture/gif_clip.h"
#include "runtime/host/input/key_table.h"
#include "support/headless_program.h"
#include "support/temporary_files.h"

namespace {

using test_support::file_bytes;
using test_support::temporary_path;

using test_support::headless_program;

// The first frame of a GIF as 0xRRGGBB words, with its size.
std::vector<std::uint32_t> first_frame(const std::string& path, int& width, int& height) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  // A file that cannot be opened or decoded, or that holds no image, gives an empty vector and
  // leaves width and height as the caller set them.
  if (gif == nullptr || DGifSlurp(gif) == GIF_ERROR || gif->ImageCount < 1) return {};
  const SavedImage& image = gif->SavedImages[0];
  // In a GIF an image's own colour map takes precedence over the screen's shared one, which serves
  // only images without their own.
  const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
  width = image.ImageDesc.Width;
  height = image.ImageDesc.Height;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const GifColorType c = map->Colors[image.RasterBits[i]];
    // Red 0x12, green 0x34 and blue 0x56 pack to 0x123456; the top byte stays 0.
    pixels[i] = static_cast<std::uint32_t>(c.Red) << 16 | static_cast<std::uint32_t>(c.Green) << 8 | c.Blue;
  }
  // Closing frees the saved images and colour maps, so the pixels have to be copied out before
  // this.
  DGifCloseFile(gif, &error);
  return pixels;
}

TEST(ReplayClip, TheSameBytesEveryRunAndTheTitleAsItsFirstFrame) {
  const std::string recording = temporary_path("title.rec");
  std::vector<std::uint32_t> title;
  {
    headless_program program(game::main_program, test_support::noon_ms, recording);
    ASSERT_TRUE(program.settle());
    // The palette and the screen are both read between freeze and thaw, so that they describe the
    // same picture.
    ASSERT_TRUE(program.freeze());
    const rt::image_record& page = *rt::display_image.load();
    // The mask drops the palette entry's top byte, giving the same 0xRRGGBB form that first_frame
    // returns.
    for (const std::uint8_t index : test_support::screen_copy()) title.push_back(page.palette[index] & 0xFFFFFF);
    program.thaw();
    // The title stays half a second.
    test_support::advance_clock(500);
    ASSERT_TRUE(program.settle());
    program.press(' ');
    ASSERT_TRUE(program.settle());
    test_support::advance_clock(500);
    program.press(rt::key_down);
    ASSERT_TRUE(program.settle());
  }
  std::string clips[2];
  // Both passes replay the one recording, and the reference stores each clip's bytes in its own
  // element for the comparison after the loop.
  for (std::string& bytes : clips) {
    const std::string path = temporary_path("title.gif");
    rt::gif_clip clip;
    std::string error;
    ASSERT_TRUE(clip.create(path, error)) << error;
    const test_support::replay_outcome replayed = test_support::replay_recording(game::main_program, recording, &clip);
    ASSERT_EQ(replayed.exit_code, -1);
    ASSERT_TRUE(clip.finish(replayed.result.recorded_ms, error)) << error;
    EXPECT_EQ(clip.frames_written(), replayed.result.pictures.frames);
    int width = 0, height = 0;
    // This call also fills in width and height, so it comes before the two size checks.
    EXPECT_EQ(first_frame(path, width, height), title);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    bytes = file_bytes(path);
    std::remove(path.c_str());
  }
  // Two empty files would compare equal, so the size is checked as well.
  EXPECT_GT(clips[0].size(), 100u);
  EXPECT_EQ(clips[0], clips[1]);
  std::remove(recording.c_str());
}

}  // namespace
