// Recording, formatting and reporting of run-time errors.
#include "runtime/base/errors.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <thread>

#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "support/message_box_recorder.h"
#include "support/runtime_reset.h"

namespace {

// The recorder of the case running now, for the process ender below (a plain function).
const test_support::message_box_recorder* current_boxes = nullptr;

// Each case gets a recorder of its own that answers yes to a message box unless the case sets
// another answer with answer_with.
class ErrorsTest : public ::testing::Test {
 protected:
  // The recorder member is already constructed when this body runs, although it is declared
  // further down.
  ErrorsTest() { current_boxes = &boxes; }
  // Runs before the recorder member is destroyed, so the pointer is never left aimed at a dead
  // recorder.
  ~ErrorsTest() override { current_boxes = nullptr; }
  // The run-time flags are process-wide and outlive a case; the first case, for one, ends with
  // pending_error at 5.
  void SetUp() override { test_support::reset_runtime_flags(); }

  test_support::message_box_recorder boxes{rt::message_answer::yes};
};

TEST_F(ErrorsTest, FirstErrorOfAStatementWinsAndAsksForTheCheck) {
  EXPECT_EQ(rt::record_error(5), 5);
  EXPECT_EQ(rt::check_pending.load(), 1);
  // The return value is the code that stays pending, not the argument: 9 comes second, so 5 is
  // returned.
  EXPECT_EQ(rt::record_error(9), 5);
  EXPECT_EQ(rt::pending_error.load(), 5);
}

TEST_F(ErrorsTest, CodesOfZeroOrBelowAreRecordedAsIllegalFunctionCall) {
  for (int code : {0, -1, -258}) {
    // Cleared in each round because the first error wins; otherwise the 5 left by code 0 would be
    // returned for -1 and -258 whatever those were turned into.
    rt::pending_error = 0;
    EXPECT_EQ(rt::record_error(code), 5) << code;
  }
}

TEST_F(ErrorsTest, MessagesOfReportedCodes) {
  // Code 11 has no text here, while critical_error_text gives it "Division by zero": the two
  // functions do not share their wording.
  const struct {
    int code;
    const char* message;
  } cases[] = {
      {5, "Illegal function call"},
      {9, "Subscript out of range"},
      {69, "Communication-buffer overflow"},
      {258, "Invalid handle"},
      {313, "Source and destination memory have been freed"},
      {11, "Unprintable error"},
      {100, "Unprintable error"},
      {0, "Unprintable error"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::error_message(c.code), c.message) << c.code;
}

TEST_F(ErrorsTest, ReportedErrorTextAndTitle) {
  rt::message_text message = rt::reported_error_text(5, 58, 0, "");
  EXPECT_EQ(message.title, "Unhandled Error #5");
  EXPECT_EQ(message.text, "Line: 58 (in main module)\nIllegal function call\nContinue?");

  // With 7 and a file name as the last two arguments, the text gives that line and file, and the
  // 58 does not appear.
  message = rt::reported_error_text(9, 58, 7, "track.inc");
  EXPECT_EQ(message.text, "Line: 7 (in track.inc)\nSubscript out of range\nContinue?");

  // 305 is titled as critical and its text lacks the "Continue?" line.
  message = rt::reported_error_text(305, 12, 0, "");
  EXPECT_EQ(message.title, "Critical Error #305");
  EXPECT_EQ(message.text, "Line: 12 (in main module)\nSource memory has been freed");
}

TEST_F(ErrorsTest, CriticalCodesAndTheirBoxes) {
  // Codes 502 and 518 show their distance from 500 (518 gives #18), 257 shows #1, and 11 and 256
  // carry no number.
  const struct {
    int code;
    const char* text;
    const char* title;
  } cases[] = {
      {11, "Division by zero", "Critical Error"},   {256, "Out of stack space", "Critical Error"},
      {257, "Out of memory", "Critical Error #1"},  {502, "Out of memory", "Critical Error #2"},
      {518, "Out of memory", "Critical Error #18"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(rt::is_critical_error(c.code)) << c.code;
    rt::message_text message = rt::critical_error_text(c.code);
    EXPECT_EQ(message.text, c.text) << c.code;
    EXPECT_EQ(message.title, c.title) << c.code;
  }
  // 255, 258, 501 and 519 are the direct neighbours of critical codes, so a range that is off by
  // one fails here.
  for (int code : {5, 12, 255, 258, 300, 501, 519}) EXPECT_FALSE(rt::is_critical_error(code)) << code;
}

// EXPECT_EXIT runs its statement in a child process, so neither the exit nor the changed presenter
// and ender reach the other cases.
TEST_F(ErrorsTest, CriticalErrorShowsItsBoxAndEndsWithNonZeroCode) {
  // With the default presenter the box goes to standard error.
  EXPECT_EXIT(
      {
        rt::set_message_box_presenter(nullptr);
        rt::record_error(509);
      },
      ::testing::ExitedWithCode(rt::exit_code_critical), "Critical Error #9: Out of memory");
  EXPECT_EXIT(
      {
        rt::set_process_ender([](int exit_code) {
          // A lambda that captures nothing cannot reach the fixture, hence the static pointer.
          const test_support::shown_box last_box = current_boxes->last();
          const bool shown = current_boxes->count() == 1 && last_box.title == "Critical Error" &&
                             last_box.text == "Division by zero" &&
                             last_box.style == rt::message_style::ok_system_modal;
          // The child passes its verdict to the parent as an exit code: 42 when the box and the
          // code were right, 1 otherwise.
          _exit(shown && exit_code == rt::exit_code_critical ? 42 : 1);
        });
        rt::record_error(11);
      },
      ::testing::ExitedWithCode(42), "");
}

TEST_F(ErrorsTest, YesGoesOnWithTheErrorCleared) {
  rt::record_error(5);
  // The reported line number is read from this flag, which is why the text below says 58.
  rt::error_line = 58;
  rt::report_error();
  EXPECT_EQ(rt::pending_error.load(), 0);
  ASSERT_EQ(boxes.count(), 1u);
  const test_support::shown_box last_box = boxes.last();
  EXPECT_EQ(last_box.style, rt::message_style::yes_no_system_modal);
  EXPECT_EQ(last_box.title, "Unhandled Error #5");
  EXPECT_EQ(last_box.text, "Line: 58 (in main module)\nIllegal function call\nContinue?");
}

TEST_F(ErrorsTest, AFailedBoxCountsAsYes) {
  boxes.answer_with(rt::message_answer::failed);
  rt::record_error(9);
  rt::report_error();
  EXPECT_EQ(rt::pending_error.load(), 0);
  EXPECT_EQ(rt::exit_requested.load(), 0);
}

// After a no, report_error does not return, so it runs on a detached thread that is never joined.
// The main thread of the child waits for bit 0 of threads_done, then checks that the exit was
// requested and that error 5 is still pending, unlike after a yes.
TEST_F(ErrorsTest, NoAsksForTheExitAndParksTheProgramThread) {
  EXPECT_EXIT(
      {
        boxes.answer_with(rt::message_answer::no);
        rt::record_error(5);
        std::thread program([] { rt::report_error(); });
        program.detach();
        while ((rt::threads_done.load() & 1) == 0) rt::sleep_ms(1);
        _exit(rt::exit_requested.load() == 1 && rt::pending_error.load() == 5 ? 42 : 1);
      },
      ::testing::ExitedWithCode(42), "");
}

// The recorder still answers yes here, but that does not keep the process alive after 305.
TEST_F(ErrorsTest, FatalReportedErrorShowsAnOkBoxAndEndsWithNonZeroCode) {
  EXPECT_EXIT(
      {
        rt::record_error(305);
        rt::report_error();
      },
      ::testing::ExitedWithCode(rt::exit_code_fatal_error), "");
}

TEST_F(ErrorsTest, AlertsAreOkBoxesTitledAlert) {
  rt::alert("gluBuild2DMipmaps failed");
  EXPECT_EQ(boxes.last().title, "Alert");
  EXPECT_EQ(boxes.last().text, "gluBuild2DMipmaps failed");
  EXPECT_EQ(boxes.last().style, rt::message_style::ok);
  rt::alert(-1282LL);
  EXPECT_EQ(boxes.last().text, "-1282");
  EXPECT_EQ(boxes.count(), 2u);
}

}  // namespace
