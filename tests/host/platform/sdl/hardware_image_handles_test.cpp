// 32-bit images handed to the texture store as hardware images, and the handles that name them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/graphics/image_table.h"
#include "runtime/host/platform/sdl/texture_store.h"
#include "support/fresh_screen.h"
#include "support/message_box_recorder.h"

namespace {

using screen_test::fresh_screen;
using screen_test::take_error;

// The tests copy a program image into the texture store, then use the returned handle in the
// ordinary image calls and look at the store through the id behind it. SetUp connects the image
// table to the store before any copy is made, and TearDown disconnects it. Freeing takes two
// steps, a request by handle and a later call that carries it out, so an image outlives its
// free_image call.
class HardwareImageHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen(12);
    ASSERT_TRUE(rt::init_hardware_images());
    rt::set_texture_operations(rt::store_texture_operations());
  }
  void TearDown() override { rt::set_texture_operations(nullptr); }

  // A 3 by 2 32-bit image with distinct pixels.
  static int picture() {
    // Program image handles are negative and image_slot takes the positive index, hence the sign
    // change below.
    const int handle = rt::new_image(3, 2, 32, rt::image_mode_given);
    const std::uint32_t pixels[] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u, 0x80000006u};
    // Copies 3 * 2 pixels of 4 bytes, 24 in all, which fills the image exactly.
    std::memcpy(rt::image_slot(-handle)->pixels, pixels, sizeof pixels);
    return handle;
  }

  test_support::message_box_recorder boxes;
};

TEST_F(HardwareImageHandles, Mode33HandsACopyOfA32BitImageToTheHost) {
  const int image = picture();
  const int handle = rt::copy_image(image, rt::hardware_image_mode, rt::image_mode_given);
  EXPECT_EQ(take_error(), 0);
  const int id = rt::hardware_id_of_handle(handle);
  ASSERT_GT(id, 0);
  // Hardware handles lie below -hardware_handle_base, so the value alone tells them from program
  // images.
  EXPECT_LT(handle, -rt::hardware_handle_base);
  EXPECT_TRUE(rt::hardware_image_exists(id));
  // The handle is no program image: image operations do not take it.
  rt::set_dest(handle);
  EXPECT_EQ(take_error(), 258);
  // The program may free its own image at once: the host kept a copy of the pixels.
  rt::free_image(image, rt::image_handle_given);
  EXPECT_EQ(take_error(), 0);
  EXPECT_TRUE(rt::hardware_image_exists(id));
}

// Both conditions must hold: a 32-bit source with mode 12 fails, and so does a source made in mode
// 12 with the hardware mode. Each failure returns 0 and raises error 5.
TEST_F(HardwareImageHandles, OtherModesAndOtherDepthsAreIllegal) {
  const int image = picture();
  EXPECT_EQ(rt::copy_image(image, 12, rt::image_mode_given), 0);
  EXPECT_EQ(take_error(), 5);
  const int paletted = rt::new_image(3, 2, 12, rt::image_mode_given);
  EXPECT_EQ(rt::copy_image(paletted, rt::hardware_image_mode, rt::image_mode_given), 0);
  EXPECT_EQ(take_error(), 5);
}

TEST_F(HardwareImageHandles, BlendingSwitchesReachTheHostImage) {
  // No blending call has been made on the copy yet, so the first check shows that a hardware image
  // starts with blending off.
  const int handle = rt::copy_image(picture(), rt::hardware_image_mode, rt::image_mode_given);
  const int id = rt::hardware_id_of_handle(handle);
  EXPECT_FALSE(rt::hardware_image_blending(id));
  rt::enable_blending(handle, rt::image_handle_given);
  EXPECT_TRUE(rt::hardware_image_blending(id));
  rt::disable_blending(handle, rt::image_handle_given);
  EXPECT_FALSE(rt::hardware_image_blending(id));
  EXPECT_EQ(take_error(), 0);
}

TEST_F(HardwareImageHandles, FreeingWaitsForTheWindowThreadAndUnknownImagesAlert) {
  const int handle = rt::copy_image(picture(), rt::hardware_image_mode, rt::image_mode_given);
  const int id = rt::hardware_id_of_handle(handle);
  rt::free_image(handle, rt::image_handle_given);
  EXPECT_EQ(take_error(), 0);
  EXPECT_TRUE(rt::hardware_image_exists(id));  // only the window thread deletes textures
  // Carries out the waiting request, here called directly by the test in place of the window
  // thread.
  rt::free_requested_hardware_images();
  EXPECT_FALSE(rt::hardware_image_exists(id));
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{});

  // The handle still decodes to an id, but the store no longer has it. That shows a message box
  // and raises no program error.
  rt::free_image(handle, rt::image_handle_given);
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"free_hardware_img: image does not exist"}));
  EXPECT_EQ(take_error(), 0);
}

TEST_F(HardwareImageHandles, HandleRangesDoNotMeet) {
  // A program handle such as -2, the boundary -hardware_handle_base itself, 0 and positive numbers
  // all give id 0, meaning no hardware image. The first real id is 1, whose handle must convert
  // back to 1.
  EXPECT_EQ(rt::hardware_id_of_handle(-2), 0);
  EXPECT_EQ(rt::hardware_id_of_handle(-rt::hardware_handle_base), 0);
  EXPECT_EQ(rt::hardware_id_of_handle(rt::hardware_handle_of(1)), 1);
  EXPECT_EQ(rt::hardware_id_of_handle(0), 0);
  EXPECT_EQ(rt::hardware_id_of_handle(5), 0);
}

}  // namespace
