#include "runtime/core/journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "runtime/core/journal_format.h"
#include "support/temporary_files.h"

namespace {

using test_support::temporary_path;

using rt::journal::entry;
using rt::journal::entry_kind;

rt::journal::parsed_recording read_recording(const std::string& path) {
  return rt::journal::parse_recording(test_support::file_bytes(path));
}

// A recording is created afresh or not at all: never over a file, never through a link.
TEST(Journal, ARecordingIsNeverWrittenOverAFileOrThroughALink) {
  const std::string taken = temporary_path("taken");
  { std::ofstream(taken) << "mine"; }
  const std::string link = temporary_path("link");
  const std::string nowhere = temporary_path("nowhere");
  ASSERT_EQ(symlink(nowhere.c_str(), link.c_str()), 0);
  for (const std::string& path : {taken, link}) {
    std::string error;
    EXPECT_FALSE(rt::start_recording(path, error)) << path;
    EXPECT_NE(error.find("exists already"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(rt::start_recording(temporary_path("no-folder") + "/x.rec", error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_EQ(test_support::file_bytes(taken), "mine");
  EXPECT_NE(access(nowhere.c_str(), F_OK), 0) << "nothing was made through the link";
  EXPECT_EQ(rt::current_journal_mode(), rt::journal_mode::off);
  std::remove(taken.c_str());
  std::remove(link.c_str());
}

// The clock that stamps key reads in these sessions: between their two clock readings, whatever
// the machine's own clock says.
std::uint64_t stamp_at_seven() { return 7; }

// The reads of a session, as the program thread makes them.
void record_some_reads() {
  rt::bind_journal_to_this_thread();
  rt::journal_clock_reading(5);
  rt::journal_key({});
  rt::journal_key({});
  rt::journal_key({true, 'a', 0x1E});
  rt::journal_clock_reading(10);
}

// A crash of the program leaves a whole recording of everything read until then.
TEST(Journal, ACrashLeavesEveryReadSoFarInAWholeRecording) {
  const std::string path = temporary_path("crash.rec");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    if (!rt::start_recording(path, error)) _exit(3);
    rt::begin_recording("skellwarden test", "crash", 1, 2);
    rt::set_journal_clock(stamp_at_seven);
    record_some_reads();
    raise(SIGSEGV);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  const rt::journal::parsed_recording parsed = read_recording(path);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.header.command_line, "crash");
  ASSERT_EQ(parsed.entries.size(), 5u);
  EXPECT_EQ(parsed.entries[0], (entry{entry_kind::clock, 5, 1, 5}));
  EXPECT_EQ(parsed.entries[1].count, 2u);  // the two empty key reads
  EXPECT_EQ(parsed.entries[2].value, rt::journal::key_value('a', 0x1E));
  EXPECT_EQ(parsed.entries[3].kind, entry_kind::checkpoint);  // after the key
  EXPECT_EQ(parsed.entries[4], (entry{entry_kind::clock, 10, 1, 10}));
  std::remove(path.c_str());
}

// Replaying gives the recorded values back in order, whatever is read live; a read of another
// kind than the recording holds ends the process with exit code 4.
TEST(Journal, AReplayGivesTheRecordedReadsAndLeavesOnAnotherKind) {
  const std::string path = temporary_path("replay.rec");
  {
    std::string error;
    ASSERT_TRUE(rt::start_recording(path, error)) << error;
    rt::begin_recording("skellwarden test", "again", 1, 2);
    rt::set_journal_clock(stamp_at_seven);
    std::thread(record_some_reads).join();
    rt::finish_journal();
    rt::set_journal_clock(nullptr);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    if (!rt::start_replay(path, true, error)) _exit(10);
    rt::bind_journal_to_this_thread();
    if (rt::journal_clock_reading(999) != 5) _exit(11);
    if (rt::journal_key({true, 'z', 0}).taken) _exit(12);
    if (rt::journal_key({}).taken) _exit(13);
    const rt::journal_key_read key = rt::journal_key({});
    if (!key.taken || key.character != 'a' || key.scan != 0x1E) _exit(14);
    rt::journal_key({});  // the recording has a clock reading here
    _exit(15);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), rt::exit_code_replay_left);
  std::remove(path.c_str());
}

}  // namespace
