/*
 * Tries reading and writing the settings file on real files in scratch folders. Reading sorts what
 * it finds into a text, a plain absence or a problem with a reason. Writing has to put a whole new
 * file in place of the old one, keep its permissions and leave no other name in the folder, so the
 * tests compare folder listings as well as contents. Two tests depend on file permissions and are
 * skipped for root, whom these do not hold back.
 */
#include "runtime/process/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/temporary_files.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is closed and its bytes written out by the end of the
// statement; binary keeps the byte counts exact.
void write_bytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The names in `folder`, sorted.
std::string listing(const fs::path& folder) {
  // A folder is listed in no fixed order, so the set sorts the names. Each is followed by a space,
  // which is why the expected lists end in one.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  std::string joined;
  for (const std::string& name : names) joined += name + " ";
  return joined;
}

TEST(SettingsFile, WhatIsInTheFilesPlaceDecidesWhatIsRead) {
  test_support::scratch_folder scratch("settings-read");
  const fs::path root = scratch.path();
  write_bytes(root / "plain.ini", "window_scale = 2\n");
  fs::create_directory(root / "folder.ini");
  // One byte over the limit, beside a file of exactly the limit, pins down that the limit itself
  // is still accepted.
  write_bytes(root / "huge.ini", std::string(rt::largest_settings_file_bytes + 1, '#'));
  write_bytes(root / "largest.ini", std::string(rt::largest_settings_file_bytes, '#'));
  fs::create_symlink(root / "plain.ini", root / "link.ini");
  fs::create_symlink(root / "nowhere.ini", root / "dangling.ini");
  // A plain open for reading on a pipe waits for a writer, and there is none here; a reader that
  // did so would hang the test.
  ASSERT_EQ(mkfifo((root / "pipe.ini").c_str(), 0600), 0);
  // An ordinary file used below as if it were a folder, which makes the path fail with another
  // error than a missing file.
  write_bytes(root / "not_a_folder", "");

  // Absent without a problem is the normal state before any settings are saved; absent with a
  // problem means something is there that cannot be used.
  struct read_case {
    const char* name;
    bool present;
    const char* problem;  // the start of `why`, nullptr: none
    std::size_t bytes;
  };
  // 17 is the length of "window_scale = 2" with its newline. The link gives the same count because
  // it is followed, and a link to nothing counts as a missing file.
  const read_case cases[] = {
      {"plain.ini", true, nullptr, 17},
      {"missing.ini", false, nullptr, 0},
      {"dangling.ini", false, nullptr, 0},
      {"link.ini", true, nullptr, 17},  // a player's own link to the file kept elsewhere
      {"folder.ini", false, "is a folder, not a file", 0},
      {"huge.ini", false, "is larger than 65536 bytes", 0},
      {"largest.ini", true, nullptr, static_cast<std::size_t>(rt::largest_settings_file_bytes)},
      {"pipe.ini", false, "is no regular file", 0},
      {"not_a_folder/settings.ini", false, "Not a directory", 0},
  };
  for (const read_case& c : cases) {
    const rt::settings_file_text read = rt::read_settings_file((root / c.name).string());
    EXPECT_EQ(read.present, c.present) << c.name;
    EXPECT_EQ(read.problem, c.problem != nullptr) << c.name << ": " << read.why;
    if (c.problem != nullptr) {
      EXPECT_EQ(read.why.rfind(c.problem, 0), 0u) << c.name << ": " << read.why;
    }
    // A refused file must hand over no text, not even a first part of it.
    EXPECT_EQ(read.text.size(), c.bytes) << c.name;
  }
}

TEST(SettingsFile, AFileThePlayerMayNotReadIsAProblemNotAStop) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  test_support::scratch_folder scratch("settings-unreadable");
  const fs::path file = scratch.path() / "settings.ini";
  write_bytes(file, "fullscreen = true\n");
  fs::permissions(file, fs::perms::none);
  const rt::settings_file_text read = rt::read_settings_file(file.string());
  EXPECT_FALSE(read.present);
  EXPECT_TRUE(read.problem);
  EXPECT_EQ(read.why, "Permission denied; the defaults are used");
}

TEST(SettingsFile, WritingReplacesTheFileWholeAndLeavesNothingBeside) {
  test_support::scratch_folder scratch("settings-write");
  // Neither folder is made here, so writing has to create both.
  const fs::path folder = scratch.path() / "config" / "skellwarden";
  const fs::path file = folder / "settings.ini";
  std::string error;
  ASSERT_TRUE(rt::write_settings_file(file.string(), "window_scale = 2\n", error)) << error;
  EXPECT_EQ(test_support::file_bytes(file.string()), "window_scale = 2\n");
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);  // made for the player

  // Group read is added so that the mode differs from owner-only; the new file has to take it over
  // from the one it replaces.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(rt::write_settings_file(file.string(), "fullscreen = true\n", error)) << error;
  EXPECT_EQ(test_support::file_bytes(file.string()), "fullscreen = true\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The exact list shows that no temporary file stayed behind.
  EXPECT_EQ(listing(folder), "settings.ini ");
}

TEST(SettingsFile, WritingNeverGoesThroughALinkInTheFilesPlace) {
  test_support::scratch_folder scratch("settings-link");
  // Writing through the link would change this file, so its contents are compared afterwards.
  const fs::path victim = scratch.path() / "victim";
  write_bytes(victim, "precious\n");
  const fs::path file = scratch.path() / "settings.ini";
  fs::create_symlink(victim, file);
  std::string error;
  ASSERT_TRUE(rt::write_settings_file(file.string(), "fullscreen = false\n", error)) << error;
  EXPECT_EQ(test_support::file_bytes(victim.string()), "precious\n");
  // The link itself has been replaced by a regular file.
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(test_support::file_bytes(file.string()), "fullscreen = false\n");
}

TEST(SettingsFile, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  test_support::scratch_folder scratch("settings-readonly");
  const fs::path file = scratch.path() / "settings.ini";
  write_bytes(file, "window_scale = 3\n");
  // Without write permission on the folder no name in it can be added or replaced, although the
  // old file's own permissions are unchanged.
  fs::permissions(scratch.path(), fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(rt::write_settings_file(file.string(), "window_scale = 4\n", error));
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  // Given back so that the folder below can be made and the scratch folder can be cleared.
  fs::permissions(scratch.path(), fs::perms::owner_all);
  EXPECT_EQ(test_support::file_bytes(file.string()), "window_scale = 3\n");
  EXPECT_EQ(listing(scratch.path()), "settings.ini ");

  // A folder where the file should go is not replaced by the file.
  fs::create_directory(scratch.path() / "taken.ini");
  EXPECT_FALSE(rt::write_settings_file((scratch.path() / "taken.ini").string(), "x = 1\n", error));
  EXPECT_TRUE(fs::is_directory(scratch.path() / "taken.ini"));
  // The second failure happens in a writable folder, where a temporary file could have been made,
  // and still none is left.
  EXPECT_EQ(listing(scratch.path()), "settings.ini taken.ini ");
}

}  // namespace
