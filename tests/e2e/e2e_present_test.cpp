// Frames put into the frame slots reach the window unchanged, and the window takes their size.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/e2e.h"
#include "support/frame_pattern.h"
#include "support/test_steps.h"

namespace {

// Polls the screenshot until it shows the test picture; returns the mismatches of the last look.
int mismatches_after_waiting(e2e::display& x, unsigned long window, int width, int height, int timeout_ms,
                             std::string& first_mismatch) {
  const long long deadline = e2e::now_ms() + timeout_ms;
  for (;;) {
    const std::vector<std::uint32_t> shot = x.screenshot(window, width, height);
    // A missing screenshot counts as every pixel wrong, 256000 for 640 by 400, so it can never
    // pass for a match. The loop below is then skipped and first_mismatch stays empty.
    int wrong = shot.empty() ? width * height : 0;
    first_mismatch.clear();
    for (int y = 0; y < height && !shot.empty(); ++y) {
      for (int x_pos = 0; x_pos < width; ++x_pos) {
        const std::uint32_t want = e2e::frame_pattern(x_pos, y) & 0xFFFFFFu;
        // Only the wanted colour is masked to 24 bits, so a bit set above them in the screenshot
        // would count as a mismatch.
        const std::uint32_t got = shot[static_cast<std::size_t>(y) * width + x_pos];
        if (want == got) continue;
        // The old value of the counter is tested, so only the first mismatch in reading order is
        // described while the rest are still counted.
        if (wrong++ == 0) {
          first_mismatch = "at " + std::to_string(x_pos) + "," + std::to_string(y) + " want " + std::to_string(want) +
                           " got " + std::to_string(got);
        }
      }
    }
    // The deadline is checked after the look, so even a timeout of 0 compares one screenshot.
    if (wrong == 0 || e2e::now_ms() >= deadline) return wrong;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(E2ePresent, AnInjectedFrameAppearsPixelForPixel) {
  e2e::windowed_session session(e2e::program_path("e2e_frames"), {"640", "400"});
  ASSERT_TRUE(session.opened());
  // The names bind to the session's members by position, so their order here must follow the order
  // in windowed_session.
  auto& [x, game, window] = session;
  std::string first;
  EXPECT_EQ(mismatches_after_waiting(x, window, 640, 400, 2000, first), 0) << first;
}

TEST(E2ePresent, A640By480FrameResizesTheClientAreaAndFillsIt) {
  e2e::windowed_session session(e2e::program_path("e2e_frames"), {"640", "480"});
  ASSERT_TRUE(session.opened());
  auto& [x, game, window] = session;
  ASSERT_TRUE(x.wait_for_client_size(window, 640, 480, 2000));
  std::string first;
  EXPECT_EQ(mismatches_after_waiting(x, window, 640, 480, 2000, first), 0) << first;
}

TEST(E2ePresent, AnUncoveredWindowIsDrawnAgainWithoutANewFrame) {
  e2e::windowed_session session(e2e::program_path("e2e_frames"), {"640", "400"});
  ASSERT_TRUE(session.opened());
  auto& [x, game, window] = session;
  std::string first;
  // The picture must be right before the window is covered; otherwise the check afterwards could
  // not tell a lost redraw from a frame that never arrived.
  ASSERT_EQ(mismatches_after_waiting(x, window, 640, 400, 2000, first), 0) << first;
  x.cover_briefly(window, 100);  // the program makes no new frame meanwhile
  EXPECT_EQ(mismatches_after_waiting(x, window, 640, 400, 1000, first), 0) << first;
}

// Which picture the client area shows: 1 the test picture, 2 its inverse, 0 anything else.
int shown_picture(e2e::display& x, unsigned long window) {
  const std::vector<std::uint32_t> shot = x.screenshot(window, 640, 400);
  if (shot.empty()) return 0;
  bool plain = true, inverse = true;
  // Stops after the row in which both candidates have been ruled out.
  for (int y = 0; y < 400 && (plain || inverse); ++y) {
    for (int x_pos = 0; x_pos < 640; ++x_pos) {
      const std::uint32_t want = e2e::frame_pattern(x_pos, y) & 0xFFFFFFu;
      const std::uint32_t got = shot[static_cast<std::size_t>(y) * 640 + x_pos];
      plain = plain && got == want;
      // The inverse flips all 24 colour bits: 0x0000AA becomes 0xFFFF55. No colour equals its own
      // inverse, so at most one of the two flags survives the first pixel.
      inverse = inverse && got == (want ^ 0xFFFFFFu);
    }
  }
  return plain ? 1 : inverse ? 2 : 0;
}

// Polls until both pictures were seen, that is the screen follows the new frames.
bool screen_alternates(e2e::display& x, unsigned long window, int timeout_ms) {
  bool seen[3] = {false, false, false};
  const long long deadline = e2e::now_ms() + timeout_ms;
  while (e2e::now_ms() < deadline) {
    // Slot 0 takes failed screenshots and mixed pictures, which the test below ignores.
    seen[shown_picture(x, window)] = true;
    if (seen[1] && seen[2]) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(E2ePresent, WhilePausedThePictureStaysAlthoughNewFramesKeepComing) {
  e2e::windowed_session session(e2e::program_path("e2e_frames"), {"640", "400", "cycle"});
  ASSERT_TRUE(session.opened());
  auto& [x, game, window] = session;
  // Shows that the picture really changes beforehand, without which a still picture during the
  // pause would prove nothing.
  ASSERT_TRUE(screen_alternates(x, window, 3000)) << "new frames do not reach the screen";

  x.press_key(window, "Pause");
  // Leaves time for the key to take effect and for a frame already under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // The pause may catch either picture, so the one found here becomes the reference for the ten
  // looks, which span at least half a second.
  const int frozen = shown_picture(x, window);
  EXPECT_NE(frozen, 0);
  for (int look = 0; look < 10; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(shown_picture(x, window), frozen) << "the picture changed while paused (look " << look << ")";
  }

  x.press_key(window, "space");  // ends the pause
  EXPECT_TRUE(screen_alternates(x, window, 3000)) << "the picture stayed frozen after the pause";
}

}  // namespace
