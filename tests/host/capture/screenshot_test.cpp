// Print Screen's pieces: the file's name and its creation without overwriting or following a
// link, the PNG written and read back, the save of the displayed frame slot, and each outcome
// told to the platform as values.
#include "runtime/host/capture/screenshot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/host/capture/png_file.h"
#include "runtime/host/capture/private/screenshot_file.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/platform/headless/headless_platform.h"
#include "runtime/host/port/platform.h"
#include "support/png_read.h"
#include "support/temporary_files.h"

namespace {

namespace fs = std::filesystem;

// `std::tm` counts years from 1900 and months from 0, so `moment(2026, 1, 2, 3, 4, 5)` stores year
// 126 and month 0. The weekday, the day of the year and the daylight flag stay zero.
std::tm moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// A fresh folder (test_support::scratch_folder) with a descriptor of it open, for the calls that
// take a folder as a descriptor.
class scratch_folder {
 public:
  scratch_folder() : descriptor_(open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  // The body runs before the members are destroyed, so the descriptor is closed while the folder
  // is still there. After `take_descriptor` the value is -1 and nothing is closed here, which
  // leaves a single owner.
  ~scratch_folder() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  const fs::path& path() const { return folder_.path(); }
  int descriptor() const { return descriptor_; }
  // Hands the descriptor over (to set_screenshot_folder, which keeps it).
  int take_descriptor() {
    // A second call returns -1, because the first one gave the descriptor away.
    const int taken = descriptor_;
    descriptor_ = -1;
    return taken;
  }

 private:
  // Declared before `descriptor_` because members are initialised in this order: the constructor's
  // `open` needs the finished path.
  test_support::scratch_folder folder_{"screenshot_test"};
  int descriptor_ = -1;
};

TEST(ScreenshotFile, NamesCarryTheDateAndTimeAndACountAfterTheFirst) {
  const std::tm t = moment(2026, 1, 2, 3, 4, 5);
  // A count of 0 adds no suffix, while 1 and 12 follow the time unpadded. Month, day and time
  // fields are padded to two digits.
  EXPECT_EQ(rt::screenshot_file_name("skellwarden", t, 0), "skellwarden-20260102-030405.png");
  EXPECT_EQ(rt::screenshot_file_name("skellwarden", t, 1), "skellwarden-20260102-030405-1.png");
  EXPECT_EQ(rt::screenshot_file_name("skellwarden", t, 12), "skellwarden-20260102-030405-12.png");
  EXPECT_EQ(rt::screenshot_file_name("game", moment(1999, 12, 31, 23, 59, 59), 0), "game-19991231-235959.png");
}

TEST(ScreenshotFile, ATakenNameIsSkippedAndALinkNeverFollowed) {
  scratch_folder folder;
  ASSERT_GE(folder.descriptor(), 0);
  const std::tm t = moment(2026, 12, 15, 10, 30, 0);
  // The first name is an existing file, the second a link to a file outside, the third a
  // dangling link: none of them is opened; the fourth name is free.
  const fs::path outside = folder.path() / "outside.txt";
  // The temporary stream is destroyed at the end of the statement, so the text is in the file
  // before the next step runs.
  std::ofstream(folder.path() / "shot-20261215-103000.png") << "existing";
  std::ofstream(outside) << "outside";
  fs::create_symlink(outside, folder.path() / "shot-20261215-103000-1.png");
  fs::create_symlink(folder.path() / "nowhere", folder.path() / "shot-20261215-103000-2.png");

  const rt::created_file file = rt::create_screenshot_file(folder.descriptor(), "shot", t);
  ASSERT_GE(file.descriptor, 0) << file.error;
  EXPECT_EQ(file.name, "shot-20261215-103000-3.png");
  ASSERT_EQ(write(file.descriptor, "new", 3), 3);
  close(file.descriptor);

  EXPECT_EQ(test_support::file_bytes(folder.path() / "shot-20261215-103000.png"), "existing");
  EXPECT_EQ(test_support::file_bytes(outside), "outside");
  // `fs::exists` follows links, so the dangling link itself does not count. True here would mean
  // that the file had been created through the link.
  EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
  EXPECT_EQ(test_support::file_bytes(folder.path() / "shot-20261215-103000-3.png"), "new");
}

TEST(ScreenshotFile, AFolderThatCannotBeWrittenGivesNoFileAndSaysWhy) {
  // -1 is no valid descriptor and also differs from `AT_FDCWD`, so it cannot stand for the current
  // folder.
  const rt::created_file none = rt::create_screenshot_file(-1, "shot", moment(2026, 1, 1, 0, 0, 0));
  EXPECT_EQ(none.descriptor, -1);
  EXPECT_FALSE(none.error.empty());

  scratch_folder folder;
  // A descriptor of the folder opened for reading only as a regular file is not a folder.
  std::ofstream(folder.path() / "plain") << "x";
  const int plain = open((folder.path() / "plain").c_str(), O_RDONLY | O_CLOEXEC);
  const rt::created_file in_file = rt::create_screenshot_file(plain, "shot", moment(2026, 1, 1, 0, 0, 0));
  EXPECT_EQ(in_file.descriptor, -1);
  EXPECT_FALSE(in_file.error.empty());
  close(plain);
}

TEST(PngFile, AWrittenPictureReadsBackPixelForPixelWithoutItsAlpha) {
  scratch_folder folder;
  const int width = 37, height = 11;  // odd sizes: no row padding hides a stride mistake
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red grows by 7 a column and green by 23 a row without wrapping at this size, so a shifted
      // or swapped pixel shows. At x = 36, y = 10 they are 252 and 230, and blue is 36 ^ 10 = 46:
      // the word is 0x12FCE62E and should read back as 0x00FCE62E.
      const std::uint32_t red = (x * 7) & 0xFF, green = (y * 23) & 0xFF, blue = (x ^ y) & 0xFF;
      pixels[static_cast<std::size_t>(y) * width + x] = 0x12000000u | red << 16 | green << 8 | blue;
    }
  }
  const fs::path path = folder.path() / "round.png";
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  std::string error;
  ASSERT_TRUE(rt::write_png(file, pixels.data(), width, height, error)) << error;

  const test_support::png_picture back = test_support::read_png(path.string());
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.width, width);
  ASSERT_EQ(back.height, height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_EQ(back.pixels[i], pixels[i] & 0x00FFFFFFu) << "pixel " << i % width << ", " << i / width;
  }
}

TEST(PngFile, NoPictureIsRefusedAndTheFileClosed) {
  scratch_folder folder;
  const int file = open((folder.path() / "empty.png").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  std::string error;
  EXPECT_FALSE(rt::write_png(file, nullptr, 0, 0, error));
  EXPECT_FALSE(error.empty());
  // `F_GETFD` fails on a closed descriptor. The check has to come before anything else is opened,
  // since a new file could get the same number.
  EXPECT_EQ(fcntl(file, F_GETFD), -1) << "the descriptor was left open";
  EXPECT_NE(test_support::read_png((folder.path() / "empty.png").string()).error, "");
}

TEST(PngFile, AFailedWriteGivesTheSystemsReasonAndClosesTheFile) {
  scratch_folder folder;
  std::ofstream(folder.path() / "read-only.png") << "";
  struct failure_case {
    const char* what;
    std::string path;
    int flags;
    const char* error;
  };
  // `/dev/full` opens normally but refuses each write with ENOSPC. For the read-only file the
  // expected text is that of EINVAL, not of the EBADF that a bare `write()` to such a descriptor
  // gives. The texts are the C library's own wording.
  const failure_case cases[] = {
      {"a full device", "/dev/full", O_WRONLY, "No space left on device"},
      {"a file open for reading only", (folder.path() / "read-only.png").string(), O_RDONLY, "Invalid argument"},
  };
  const std::vector<std::uint32_t> pixels(64 * 64, 0xFF336699u);
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    const int file = open(c.path.c_str(), c.flags | O_CLOEXEC);
    ASSERT_GE(file, 0);
    std::string error;
    EXPECT_FALSE(rt::write_png(file, pixels.data(), 64, 64, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(fcntl(file, F_GETFD), -1) << "the descriptor was left open";
  }
}

// Polls for the first file in `folder`; the save runs on a thread of its own.
fs::path wait_for_file(const fs::path& folder) {
  // 1000 tries with 10 ms between them wait at least ten seconds before giving up. The folder
  // should hold nothing but the screenshot, as the first readable PNG found is returned.
  for (int tries = 0; tries < 1000; ++tries) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      // The file exists from its creation; wait until the writer has let go of it.
      const test_support::png_picture picture = test_support::read_png(entry.path().string());
      if (picture.error.empty()) return entry.path();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // An empty path means that no complete picture appeared; the caller has to check for it.
  return {};
}

TEST(Screenshot, PrintScreenSavesTheNewestDisplayedSlotAtItsOwnSize) {
  rt::reset_frame_slots();
  // Slot 0 ready with a newer frame (not shown yet), slot 1 displayed, slot 2 an older displayed
  // frame: the picture on the screen is slot 1's.
  const int sizes[3][2] = {{8, 4}, {5, 3}, {6, 2}};
  const rt::slot_state states[3] = {rt::slot_state::ready, rt::slot_state::displayed, rt::slot_state::displayed};
  // Slot 0 has the highest number but is not displayed, so choosing by number alone would save an
  // 8 x 4 picture. Between the two displayed slots 20 beats 10. The three sizes differ, so the
  // saved width and height already tell which slot was used.
  const std::uint64_t numbers[3] = {30, 20, 10};
  for (int i = 0; i < 3; ++i) {
    rt::frame_slot& slot = rt::frame_slots[i];
    slot.width = sizes[i][0];
    slot.height = sizes[i][1];
    slot.capacity = sizeof(std::uint32_t) * slot.width * slot.height;
    // Slot buffers come from the malloc family, since they may be grown with `realloc`; memory
    // from `new[]` would not do.
    slot.pixels = static_cast<std::uint32_t*>(std::malloc(slot.capacity));
    // The slot index goes into the red byte and the pixel index into the lowest one: the last
    // pixel of slot 1 (p = 14) is 0xFF40000E, and slot 2 would have 0x80 as its red.
    for (int p = 0; p < slot.width * slot.height; ++p) slot.pixels[p] = 0xFF000000u | (i * 0x400000u) | p;
    slot.frame_number.store(numbers[i]);
    // The state is stored last, once size, pixels and number are in place.
    slot.state.store(states[i]);
  }
  scratch_folder folder;
  rt::set_screenshot_folder(folder.take_descriptor(), "shot");
  rt::save_screenshot();
  const fs::path saved = wait_for_file(folder.path());
  ASSERT_FALSE(saved.empty()) << "no picture was saved";
  // `rfind` with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(saved.filename().string().rfind("shot-", 0), 0u) << saved;
  const test_support::png_picture picture = test_support::read_png(saved.string());
  ASSERT_EQ(picture.width, 5);
  ASSERT_EQ(picture.height, 3);
  // The expected values are read from the live slot, so the slots may be reset only after this
  // loop.
  for (int p = 0; p < 15; ++p) EXPECT_EQ(picture.pixels[p], rt::frame_slots[1].pixels[p] & 0x00FFFFFFu) << p;
  rt::reset_frame_slots();
}

// The one report of a save the platform got; none (with a failure) when none came in time.
rt::saved_file_report wait_for_report() {
  // 500 attempts with 10 ms between them give the saving thread at least five seconds.
  for (int attempt = 0; attempt < 500; ++attempt) {
    const std::vector<rt::saved_file_report> reports = rt::headless::kept().saved_files;
    if (!reports.empty()) {
      EXPECT_EQ(reports.size(), 1u);
      return reports.back();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // `ADD_FAILURE` records the failure and carries on. The `ASSERT` macros return without a value,
  // so they cannot be used in a function that returns a report.
  ADD_FAILURE() << "the platform was told nothing";
  return {};
}

TEST(Screenshot, EachOutcomeIsToldToThePlatformAsItsKindAndOutcome) {
  rt::headless::reset();
  rt::install_platform(&rt::headless::headless_platform());
  const struct {
    const char* what;
    bool frame_shown;
    bool folder;
    rt::saved_file_outcome outcome;
    const char* line_begins;
  } cases[] = {
      {"saved", true, true, rt::saved_file_outcome::saved, "Screenshot saved: "},
      {"no folder", true, false, rt::saved_file_outcome::not_saved, "Screenshot not saved in ?: no screenshot folder"},
      {"no frame shown yet", false, true, rt::saved_file_outcome::not_saved,
       "Screenshot not saved: no frame is shown yet"},
  };
  for (const auto& c : cases) {
    // Clears the reports of the case before, which `wait_for_report` would otherwise return at
    // once as this one's.
    rt::headless::forget_kept();
    rt::reset_frame_slots();
    if (c.frame_shown) {
      rt::frame_slot& slot = rt::frame_slots[0];
      slot.width = 2;
      slot.height = 2;
      slot.capacity = sizeof(std::uint32_t) * 4;
      slot.pixels = static_cast<std::uint32_t*>(std::calloc(4, sizeof(std::uint32_t)));
      slot.frame_number.store(1);
      slot.state.store(rt::slot_state::displayed);
    }
    // Made anew for each case and kept until the end of the pass, so the folder still exists when
    // the report arrives and its path is checked.
    scratch_folder folder;
    // -1 stands for having no folder, and the message then shows `?` in its place. In that case
    // the descriptor stays with `folder`, which closes it.
    rt::set_screenshot_folder(c.folder ? folder.take_descriptor() : -1, "shot");
    rt::save_screenshot();
    const rt::saved_file_report report = wait_for_report();
    EXPECT_EQ(report.kind, rt::saved_file_kind::screenshot_png) << c.what;
    EXPECT_EQ(report.outcome, c.outcome) << c.what;
    EXPECT_EQ(report.line.rfind(c.line_begins, 0), 0u) << c.what << ": " << report.line;
    if (c.outcome == rt::saved_file_outcome::saved) {
      EXPECT_EQ(report.line, "Screenshot saved: " + report.path) << c.what;
      // The reported path is compared with the resolved one, so a temporary folder reached through
      // a link still matches.
      EXPECT_EQ(fs::path(report.path).parent_path(), fs::canonical(folder.path())) << c.what;
      EXPECT_TRUE(fs::is_regular_file(report.path)) << c.what;
    } else {
      EXPECT_EQ(report.path, "") << c.what;
    }
  }
  // The slots and the platform are global to the process, so they are put back for the tests that
  // run after this one.
  rt::reset_frame_slots();
  rt::install_platform(nullptr);
}

}  // namespace
