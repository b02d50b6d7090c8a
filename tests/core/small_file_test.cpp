// Reading a small file whole: what is read, and what each kind of thing under the name gives.
#include "runtime/core/small_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/temporary_files.h"

namespace {

// The stream is a temporary destroyed at the end of the statement, which flushes and closes the
// file before the test reads it back.
void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(SmallFile, EachKindOfThingUnderTheNameGivesItsStatus) {
  test_support::scratch_folder folder("skell-small-file");
  const std::string base = folder.path().string() + "/";
  write_file(base + "empty", "");
  // The limit passed below is 8, so 8 bytes must still be read while 9 give too_large.
  write_file(base + "bound", std::string(8, 'b'));
  write_file(base + "over", std::string(9, 'o'));
  // The explicit length keeps the zero byte and what follows it; without it the string would end
  // after the a.
  write_file(base + "binary", std::string("a\0b\nc", 5));
  ASSERT_EQ(mkdir((base + "folder").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((base + "pipe").c_str(), 0600), 0);  // no writer: reading it must not wait
  const struct {
    const char* name;
    rt::small_file_status status;
    std::string text;
  } cases[] = {
      {"empty", rt::small_file_status::read, ""},
      {"bound", rt::small_file_status::read, std::string(8, 'b')},
      {"binary", rt::small_file_status::read, std::string("a\0b\nc", 5)},
      {"over", rt::small_file_status::too_large, ""},
      {"folder", rt::small_file_status::folder, ""},
      {"pipe", rt::small_file_status::not_regular, ""},
      {"missing", rt::small_file_status::absent, ""},
  };
  for (const auto& c : cases) {
    const rt::small_file file = rt::read_small_file(base + c.name, 8);
    EXPECT_EQ(file.status, c.status) << c.name;
    // For a status other than read the expected text is empty, so no partial content may come with
    // a failure.
    EXPECT_EQ(file.text, c.text) << c.name;
  }
}

}  // namespace
