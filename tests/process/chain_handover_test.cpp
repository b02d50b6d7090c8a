/*
 * Checks how a program takes over from the one that chained to it: a tag at the end of the command
 * line names a small file, and that file names the directory to continue in. The first two cases
 * test the name and the contents as plain text. The fixture's cases run take_chain_handover on
 * real files, where success deletes the file, shortens the command line and changes the current
 * directory, and a refusal must do none of these.
 */
#include "runtime/process/chain_handover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// 20 characters; with a 12-character name such as chain042.tmp the hand-over takes the line's last
// 32.
const std::string tag = "(unique-tag:=/@*$+-)";

TEST(ChainHandover, TheTagNamesOnlyAPlainFileOfTheExpectedForm) {
  struct named {
    std::string command_line;
    const char* file;  // null: no hand-over
  };
  // Several refused rows have the right length, so the characters must decide: "chain..1.tmp" and
  // "chain/et.tmp" also have 12, and the tag ending in "_)" also has 20.
  const named cases[] = {
      {tag + "chain042.tmp", "chain042.tmp"},
      {"level 3 " + tag + "chainAbZ.tmp", "chainAbZ.tmp"},
      {"", nullptr},
      {tag + "chain42.tmp", nullptr},    // 31 characters
      {tag + "chain/../.tmp", nullptr},  // directory parts
      {tag + "chain..1.tmp", nullptr},
      {tag + "chain/et.tmp", nullptr},
      {tag + "chain042.txt", nullptr},
      {tag + "CHAIN042.tmp", nullptr},
      {"(unique-tag:=/@*$+_)chain042.tmp", nullptr},
      {tag + "chain042.tmp ", nullptr},  // the tag must end the line
  };
  for (const named& c : cases) {
    SCOPED_TRACE(c.command_line);
    const std::optional<std::string> file = rt::chain_handover_file_name(c.command_line);
    if (c.file == nullptr) {
      EXPECT_FALSE(file.has_value());
    } else {
      ASSERT_TRUE(file.has_value());
      EXPECT_EQ(*file, c.file);
    }
  }
}

TEST(ChainHandover, ContentsMustHaveTheHeaderAndAnAbsoluteDirectory) {
  // The comparison with an optional fails when it is empty, so this also proves that the contents
  // were accepted.
  EXPECT_EQ(rt::parse_chain_handover("chain-handover 1\n/home/player/games\n"), "/home/player/games");
  EXPECT_EQ(rt::parse_chain_handover("chain-handover 1\n/tmp\nmore state\n"), "/tmp");
  const char* refused[] = {"",
                           "chain-handover 1\n",
                           "chain-handover 1\n/tmp",  // no line end
                           "chain-handover 2\n/tmp\n",
                           "chain-handover 1\nrelative/dir\n",
                           "chain-handover 1\n\n",
                           "chain-handover 1\r\n/tmp\r\n",
                           "/tmp\n"};
  for (const char* contents : refused) {
    EXPECT_FALSE(rt::parse_chain_handover(contents).has_value()) << contents;
  }
  // The explicit length carries the NUL byte into the string. Built from the pointer alone, it
  // would end after "/tmp\n" and be valid.
  EXPECT_FALSE(rt::parse_chain_handover(std::string("chain-handover 1\n/tmp\n\0x\n", 24)).has_value());
  // The start is valid, but the text comes to 5022 bytes.
  EXPECT_FALSE(rt::parse_chain_handover("chain-handover 1\n/tmp\n" + std::string(5000, 'x')).has_value());
}

class ChainHandoverFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The current directory belongs to the whole process and a successful hand-over changes it, so
    // it is saved for TearDown.
    original = here;
    // mkdtemp writes the final name over the X's, so the templates have to be writable arrays.
    char program_template[] = "/tmp/chain_program_XXXXXX";
    char target_template[] = "/tmp/chain_target_XXXXXX";
    ASSERT_NE(mkdtemp(program_template), nullptr);
    ASSERT_NE(mkdtemp(target_template), nullptr);
    program_dir = program_template;
    target_dir = target_template;
  }
  void TearDown() override {
    // Leaves the target directory before it is removed, and gives later cases their starting
    // directory back.
    ASSERT_EQ(chdir(original.c_str()), 0);
    std::system(("rm -rf '" + program_dir + "' '" + target_dir + "'").c_str());
  }
  void write(const std::string& name, const std::string& contents) {
    // The temporary stream closes at the end of this statement, so the contents are written out
    // before the hand-over is read.
    std::ofstream(program_dir + "/" + name) << contents;
  }
  bool exists(const std::string& name) { return access((program_dir + "/" + name).c_str(), F_OK) == 0; }
  std::string cwd() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) != nullptr ? here : "";
  }
  std::string original, program_dir, target_dir;
};

TEST_F(ChainHandoverFiles, AValidFileIsReadDeletedAndItsDirectoryMadeCurrent) {
  write("chain007.tmp", "chain-handover 1\n" + target_dir + "\nother state\n");
  std::string line = "-level 2 " + tag + "chain007.tmp";
  EXPECT_TRUE(rt::take_chain_handover(line, program_dir));
  // The blank before the tag goes too.
  EXPECT_EQ(line, "-level 2");
  EXPECT_FALSE(exists("chain007.tmp"));
  EXPECT_EQ(cwd(), target_dir);
}

TEST_F(ChainHandoverFiles, AnythingElseLeavesFileDirectoryAndCommandLineAlone) {
  const std::string before = cwd();
  // Wrong format: kept.
  write("chain001.tmp", "rm -rf /\n");
  std::string line = tag + "chain001.tmp";
  EXPECT_FALSE(rt::take_chain_handover(line, program_dir));
  EXPECT_EQ(line, tag + "chain001.tmp");
  EXPECT_TRUE(exists("chain001.tmp"));
  // A directory that does not exist: kept.
  write("chain002.tmp", "chain-handover 1\n/no/such/directory\n");
  // These contents are well formed, so the refusal comes from the directory itself; the file must
  // still stand after that failure.
  line = tag + "chain002.tmp";
  EXPECT_FALSE(rt::take_chain_handover(line, program_dir));
  EXPECT_TRUE(exists("chain002.tmp"));
  // A link to a valid file elsewhere: not followed, nothing deleted.
  const std::string elsewhere = target_dir + "/real.tmp";
  std::ofstream(elsewhere) << "chain-handover 1\n" << target_dir << "\n";
  // The target would be a valid hand-over under a plain name, so the refusal rests on the link.
  ASSERT_EQ(symlink(elsewhere.c_str(), (program_dir + "/chain003.tmp").c_str()), 0);
  line = tag + "chain003.tmp";
  EXPECT_FALSE(rt::take_chain_handover(line, program_dir));
  EXPECT_EQ(access(elsewhere.c_str(), F_OK), 0);
  // A missing file: nothing happens.
  line = tag + "chain004.tmp";
  EXPECT_FALSE(rt::take_chain_handover(line, program_dir));
  // One check serves all four attempts, since a directory change by one of them would still show
  // here.
  EXPECT_EQ(cwd(), before);
}

}  // namespace
