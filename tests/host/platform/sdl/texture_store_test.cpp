// The texture store without a window: padding, and the records of deferred images.
#include "runtime/host/platform/sdl/texture_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/host/platform/sdl/private/hardware_image.h"
#include "support/message_box_recorder.h"

namespace {

TEST(TexturePadding, NextPowerOfTwoKeepsPowersAndRoundsUpTheRest) {
  // 0 has no power of two below or at it and gives 1; exact powers such as 512 stay, while 513
  // goes up to 1024.
  const std::pair<int, int> cases[] = {{0, 1},     {1, 1},     {2, 2},      {3, 4},
                                       {400, 512}, {512, 512}, {513, 1024}, {640, 1024}};
  for (const auto& [n, power] : cases) EXPECT_EQ(rt::next_power_of_two(n), power) << n;
}

TEST(TexturePadding, TheEdgeColumnAndRowRepeatAndTheRestIsClear) {
  // 3 by 2 pixels: values 1..6.
  const std::uint32_t pixels[] = {1, 2, 3, 4, 5, 6};
  // Vector equality compares sizes too, so the checks below fail if any of these 99 entries
  // outlive the call.
  std::vector<std::uint32_t> buffer(99, 0xDEADu);  // a reused buffer with stale contents
  int width = 0, height = 0;
  rt::pad_to_power_of_two(pixels, 3, 2, buffer, width, height);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 2);
  // Each row of three gains a copy of its last pixel (3, then 6); two rows are already a power of
  // two, so no row is added.
  EXPECT_EQ(buffer, (std::vector<std::uint32_t>{1, 2, 3, 3, 4, 5, 6, 6}));

  const std::uint32_t tall[] = {1, 2, 3, 4, 5, 6};  // 2 by 3
  rt::pad_to_power_of_two(tall, 2, 3, buffer, width, height);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 4);
  // Here only the height grows, from 3 to 4, and the last row 5, 6 is repeated.
  EXPECT_EQ(buffer, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 5, 6}));

  const std::uint32_t odd[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3 by 3 -> 4 by 4
  rt::pad_to_power_of_two(odd, 3, 3, buffer, width, height);
  // Both directions grow: the added row repeats 7, 8, 9 with its widened edge, so the corner is 9.
  EXPECT_EQ(buffer, (std::vector<std::uint32_t>{1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 7, 8, 9, 9}));
}

TEST(TextureStore, DeferredImagesGetIdsAndFreeingAnUnknownIdAlerts) {
  ASSERT_TRUE(rt::init_hardware_images());
  test_support::message_box_recorder boxes;
  // Declared before the images and left unchanged until they are freed, so the one made without
  // the copy flag has valid pixels throughout.
  std::vector<std::uint32_t> pixels(4 * 2, 0xFF112233u);
  const int kept = rt::create_hardware_image(4, 2, pixels.data(), rt::hardware_image_deferred);
  const int copied =
      rt::create_hardware_image(4, 2, pixels.data(), rt::hardware_image_deferred | rt::hardware_image_copy_pixels);
  ASSERT_GT(kept, 0);
  ASSERT_GT(copied, 0);
  EXPECT_NE(kept, copied);
  EXPECT_TRUE(rt::hardware_image_exists(kept));
  // A zero width or null pixels give id 0, hence the checks above that real ids are positive; the
  // empty message list below shows that these refusals are silent.
  EXPECT_EQ(rt::create_hardware_image(0, 2, pixels.data(), rt::hardware_image_deferred), 0);
  EXPECT_EQ(rt::create_hardware_image(4, 2, nullptr, rt::hardware_image_deferred), 0);

  rt::free_hardware_image(kept);
  rt::free_hardware_image(copied);
  EXPECT_FALSE(rt::hardware_image_exists(kept));
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
  // The repeated free must come before the next creation, which may hand this id out again and
  // make it valid.
  rt::free_hardware_image(kept);
  rt::free_hardware_image(12345);
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"free_hardware_img: image does not exist",
                                                     "free_hardware_img: image does not exist"}));
  // The freed ids are handed out again.
  const int again = rt::create_hardware_image(4, 2, pixels.data(), rt::hardware_image_deferred);
  // Either id will do, so the order of reuse is left open.
  EXPECT_TRUE(again == kept || again == copied);
  rt::free_hardware_image(again);
}

}  // namespace
