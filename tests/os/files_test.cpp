/*
 * Runs the rt::os file calls on real files in a scratch folder made for each case and compares the
 * outcome with std::filesystem or with the text read back. Paths go to the calls as UTF-8 strings;
 * native and utf8_of convert between these and file system paths. write_text and read_text are
 * themselves built from calls under test, so a case that uses them also depends on creating,
 * writing, reading and closing. Failures come back as errno values, or as a line of text from the
 * atomic write.
 */
#include "runtime/os/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "runtime/os/atomic_file.h"
#include "support/temporary_files.h"

namespace {

namespace fs = std::filesystem;

// The file system's own view of a UTF-8 name, independent of the calls under test.
fs::path native(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// u8string yields char8_t text in C++20, so its bytes are copied unchanged into the plain string
// that the rt::os calls take.
std::string utf8_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The name must still be free, because create_new_file refuses a taken one. The ASSERT macros need
// a void function, and on failure they leave just this helper: the calling case goes on.
void write_text(const std::string& path, const std::string& text) {
  const rt::os::opened_file created = rt::os::create_new_file(path);
  ASSERT_NE(created.file, rt::os::no_file) << path << ": " << rt::os::error_text(created.error);
  int error = 0;
  ASSERT_TRUE(rt::os::write_all(created.file, text.data(), text.size(), error)) << rt::os::error_text(error);
  ASSERT_TRUE(rt::os::close_file(created.file, error)) << rt::os::error_text(error);
}

std::string read_text(const std::string& path) {
  const rt::os::file_for_reading opened = rt::os::open_for_reading(path);
  if (opened.file == rt::os::no_file) return "(not opened: " + rt::os::error_text(opened.error) + ")";
  // One byte more than the reported size, so that a file longer than reported shows up in the
  // comparison. For "12345" the buffer has 6 bytes, read_some gives 5 and the text is cut to 5.
  std::string text(static_cast<std::size_t>(opened.size_bytes) + 1, '\0');
  int error = 0;
  const std::int64_t got = rt::os::read_some(opened.file, text.data(), text.size(), error);
  rt::os::close_file(opened.file, error);
  text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return text;
}

TEST(OsFiles, NewFilesByUtf8NameAreTheFileSystemsOwnNames) {
  test_support::scratch_folder folder;
  ASSERT_FALSE(folder.path().empty());
  for (const std::string name : {"plain.rec", "skärm ✓ 画面.gif", "Ελληνικά-ü.png"}) {
    const std::string path = utf8_of(folder.path()) + "/" + name;
    write_text(path, "text of " + name);
    EXPECT_TRUE(fs::is_regular_file(native(path))) << name;
    EXPECT_EQ(fs::file_size(native(path)), ("text of " + name).size()) << name;
    // Stays open while read_text opens the same path again, so two readers at once must be
    // possible. It is closed before remove_file, as Windows can refuse to delete an open file.
    const rt::os::file_for_reading opened = rt::os::open_for_reading(path);
    EXPECT_EQ(opened.kind, rt::os::file_kind::regular) << name;
    EXPECT_EQ(read_text(path), "text of " + name) << name;
    int error = 0;
    rt::os::close_file(opened.file, error);
    EXPECT_TRUE(rt::os::remove_file(path)) << name;
    EXPECT_FALSE(fs::exists(native(path))) << name;
  }
}

TEST(OsFiles, ANewFileNeverReplacesWhatStandsUnderItsName) {
  test_support::scratch_folder folder;
  const std::string base = utf8_of(folder.path());
  write_text(base + "/kept", "old");
  fs::create_directory(native(base + "/a folder"));
  for (const std::string name : {"kept", "a folder"}) {
    const rt::os::opened_file again = rt::os::create_new_file(base + "/" + name);
    EXPECT_EQ(again.file, rt::os::no_file) << name;
    EXPECT_EQ(again.error, EEXIST) << name;
  }
  // The refused creation must not have emptied the file before it reported EEXIST.
  EXPECT_EQ(read_text(base + "/kept"), "old");

  // Making a link can need rights the user lacks. The file and folder checks have run by then, so
  // a skip loses the link part alone.
  std::error_code link_error;
  fs::create_symlink(native(base + "/nowhere"), native(base + "/dangling"), link_error);
  if (link_error) GTEST_SKIP() << "this system makes no symbolic link here (" << link_error.message() << ")";
  // To a check that follows links this name looks free, so the creation itself has to refuse the
  // link.
  const rt::os::opened_file through_link = rt::os::create_new_file(base + "/dangling");
  EXPECT_EQ(through_link.file, rt::os::no_file);
  EXPECT_EQ(through_link.error, EEXIST);
  EXPECT_FALSE(fs::exists(native(base + "/nowhere"))) << "the link was followed";
}

TEST(OsFiles, OpeningForReadingTellsWhatStandsUnderTheName) {
  test_support::scratch_folder folder;
  const std::string base = utf8_of(folder.path());
  write_text(base + "/file", "12345");
  fs::create_directory(native(base + "/sub"));
  const rt::os::file_for_reading file = rt::os::open_for_reading(base + "/file");
  const rt::os::file_for_reading sub = rt::os::open_for_reading(base + "/sub");
  const rt::os::file_for_reading absent = rt::os::open_for_reading(base + "/absent");
  EXPECT_EQ(file.kind, rt::os::file_kind::regular);
  EXPECT_EQ(file.size_bytes, 5u);
  // A folder is told apart by its kind, so callers have to look at kind before they read. Its file
  // is closed below like the regular one's.
  EXPECT_EQ(sub.kind, rt::os::file_kind::folder);
  EXPECT_EQ(absent.file, rt::os::no_file);
  EXPECT_EQ(absent.error, ENOENT);
  int error = 0;
  rt::os::close_file(file.file, error);
  rt::os::close_file(sub.file, error);
  EXPECT_TRUE(rt::os::is_folder(base + "/sub"));
  EXPECT_FALSE(rt::os::is_folder(base + "/file"));
}

TEST(OsFiles, WritingAtAnOffsetChangesThoseBytesOnly) {
  test_support::scratch_folder folder;
  const std::string path = utf8_of(folder.path()) + "/clip";
  const rt::os::opened_file created = rt::os::create_new_file(path);
  ASSERT_NE(created.file, rt::os::no_file);
  int error = 0;
  ASSERT_TRUE(rt::os::write_all(created.file, "GIF89a....rest", 14, error));
  // Bytes 6 to 9, the four dots, are replaced. The position for write_all must stay at 14: had
  // write_at moved it to 10, "+end" would overwrite "rest".
  ASSERT_TRUE(rt::os::write_at(created.file, 6, "WxHy", 4, error));
  ASSERT_TRUE(rt::os::write_all(created.file, "+end", 4, error));
  ASSERT_TRUE(rt::os::close_file(created.file, error));
  EXPECT_EQ(read_text(path), "GIF89aWxHyrest+end");
}

TEST(OsFiles, AtomicWriteReplacesTheWholeFileAndLeavesNothingBeside) {
  test_support::scratch_folder folder;
  const std::string base = utf8_of(folder.path());
  const std::string path = base + "/réglages.ini";
  std::string error;
  ASSERT_TRUE(rt::os::write_file_atomically(path, "first = 1\n", error)) << error;
  // The first write had no file to replace; this one does, and none of the older text may remain.
  ASSERT_TRUE(rt::os::write_file_atomically(path, "second = 2\n", error)) << error;
  EXPECT_EQ(read_text(path), "second = 2\n");
  int entries = 0;
  // The settings file counts 1 and anything else 100, so the sum is 1 just when the file stands
  // there alone; one leftover beside it gives 101.
  for (const auto& entry : fs::directory_iterator(folder.path())) entries += entry.path() == native(path) ? 1 : 100;
  EXPECT_EQ(entries, 1) << "a new file was left beside the settings";
}

TEST(OsFiles, AtomicWriteThatCannotReplaceKeepsTheOldAndLeavesNothingBeside) {
  test_support::scratch_folder folder;
  const std::string base = utf8_of(folder.path());
  // A folder under the name: the new file is written, but the rename over a folder fails.
  fs::create_directory(native(base + "/settings.ini"));
  std::string error;
  EXPECT_FALSE(rt::os::write_file_atomically(base + "/settings.ini", "x = 1\n", error));
  EXPECT_NE(error.find("settings.ini"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(native(base + "/settings.ini")));
  int entries = 0;
  // The folder settings.ini is itself the one entry expected.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1) << "the new file was left behind";
  // No folder to write in at all: the line names the new file's place.
  EXPECT_FALSE(rt::os::write_file_atomically(base + "/missing/settings.ini", "x = 1\n", error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(OsFiles, MakingAFolderThatExistsIsNoFailureButAFileInItsPlaceIs) {
  test_support::scratch_folder folder;
  const std::string base = utf8_of(folder.path());
  int error = 0;
  EXPECT_TRUE(rt::os::make_folder(base + "/skellwarden", error));
  // The second call finds the folder already there and still succeeds, so callers need not check
  // first.
  EXPECT_TRUE(rt::os::make_folder(base + "/skellwarden", error));
  EXPECT_TRUE(fs::is_directory(native(base + "/skellwarden")));
  write_text(base + "/plain", "");
  EXPECT_FALSE(rt::os::make_folder(base + "/plain", error));
  EXPECT_EQ(error, EEXIST);
}

}  // namespace
