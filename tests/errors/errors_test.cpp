// Runtime errors: pending codes, the dialog's texts and answers, and fatal errors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "support/message_box_recorder.h"

namespace {

// Each test starts from freshly initialised error state with no pending error and no attention
// request; TearDown clears the pending code again so a test that fails midway does not leave one
// for the next.
class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    errors_init();
    error_pending = 0;
    attention_pending = 0;
  }
  void TearDown() override { error_pending = 0; }
};

// Two raises in a row: the pending code stays 9 rather than becoming 13, and a raise also sets
// attention_pending to 1.
TEST_F(ErrorsTest, FirstErrorOfAStatementIsKept) {
  raise_error(9);
  raise_error(13);
  EXPECT_EQ(error_pending, 9u);
  EXPECT_EQ(attention_pending, 1);
}

TEST_F(ErrorsTest, CodesBelowOneCountAsIllegalFunctionCall) {
  for (int32_t code : {0, -7}) {
    // Cleared on each pass, because a code already pending would be kept and hide the mapping of
    // the second value to 5.
    error_pending = 0;
    raise_error(code);
    EXPECT_EQ(error_pending, 5u) << code;
  }
}

// Expected caption and body for one pending code and its line number.
struct DialogCase {
  uint32_t code;
  uint32_t line;
  const char* caption;
  const char* text;
};

TEST_F(ErrorsTest, DialogTextsAndCaptions) {
  const DialogCase cases[] = {
      {9, 60, "Unhandled Error #9", "Line:60\nSubscript out of range\nContinue?"},
      {99, 7, "Unhandled Error #99", "Line:7\nUnprintable error\nContinue?"},
      {5, 0, "Unhandled Error #5", "Line:0\nIllegal function call\nContinue?"},
      {76, 12, "Unhandled Error #76", "Line:12\nPath not found\nContinue?"},
  };
  for (const DialogCase& c : cases) {
    // A new recorder for each case, so boxes() holds only the box this case shows, and it answers
    // yes.
    MessageBoxRecorder recorder(MessageAnswer::yes);
    error_pending = c.code;
    error_line = c.line;
    show_error_dialog();
    EXPECT_EQ(error_pending, 0u) << "Yes continues with the error cleared";
    auto boxes = recorder.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].buttons, MessageButtons::yes_no);
    EXPECT_TRUE(boxes[0].system_modal);
  }
}

// check_statement reports the pending error with its argument, 42, as the line, and clears both
// the pending code and the attention flag.
TEST_F(ErrorsTest, CheckStatementReportsWithTheStatementNumber) {
  MessageBoxRecorder recorder(MessageAnswer::yes);
  raise_error(13);
  check_statement(42);
  EXPECT_EQ(error_pending, 0u);
  EXPECT_EQ(attention_pending, 0);
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, "Line:42\nType mismatch\nContinue?");
}

TEST_F(ErrorsTest, AnsweringNoEndsTheRunAndParksTheProgramThread) {
  MessageBoxRecorder recorder(MessageAnswer::no);
  std::atomic<bool> returned{false};
  // The raise and the check run on a thread of their own, because answering no parks that thread
  // and it never returns.
  std::thread program([&] {
    raise_error(6);
    check_statement(3);
    returned = true;
  });
  // Detached rather than joined: a join would block forever on the parked thread.
  program.detach();
  // Polls every millisecond for at most 5000 tries, about five seconds, until the thread reports
  // it is parked.
  for (int i = 0; i < 5000 && !program_thread_parked; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(program_ended, 1);
  EXPECT_EQ(program_thread_parked, 1);
  // Only bit 0 of thread_exit_bits is checked.
  EXPECT_EQ(thread_exit_bits & 1, 1);
  EXPECT_FALSE(returned);
}

// Code 305 shows "Critical Error #305" with an OK-only box and ends the process with status 0; the
// trailing $ requires the message to end the output.
TEST(ErrorsDeathTest, CriticalErrorShowsOkOnlyAndEndsWithStatusZero) {
  EXPECT_EXIT(
      {
        error_pending = 305;
        error_line = 4;
        show_error_dialog();
      },
      ::testing::ExitedWithCode(0), "Critical Error #305\nLine:4\nSource memory has been freed\n$");
}

// 512 shows with the caption "Critical Error #12", while 256 and 11 show a caption with no number.
TEST(ErrorsDeathTest, FatalCodesShowTheirBoxAndEndWithStatusZero) {
  EXPECT_EXIT(raise_error(512), ::testing::ExitedWithCode(0), "Critical Error #12\nOut of memory");
  EXPECT_EXIT(raise_error(256), ::testing::ExitedWithCode(0), "Critical Error\nOut of stack space");
  EXPECT_EXIT(raise_error(11), ::testing::ExitedWithCode(0), "Critical Error\nDivision by zero");
}

// No fixture here, so errors_init is called first. An uncaught bad_alloc ends the process with the
// #18 box, whether it is thrown directly or comes from reserve(SIZE_MAX); any other uncaught
// exception still kills the process, but no output is expected.
TEST(ErrorsDeathTest, MemoryExhaustionNobodyCatchesEndsWithTheOutOfMemoryBox) {
  errors_init();
  EXPECT_EXIT(std::thread([] { throw std::bad_alloc(); }).join(), ::testing::ExitedWithCode(0),
              "Critical Error #18\nOut of memory");
  EXPECT_EXIT(std::thread([] { std::vector<int>().reserve(SIZE_MAX); }).join(),
              ::testing::ExitedWithCode(0), "Critical Error #18\nOut of memory");
  EXPECT_DEATH(std::thread([] { throw std::runtime_error("other"); }).join(), "");
}

// error_fatal_texts returns true and fills both pointers only for fatal codes: 518 gives caption
// #18, and 257 gives #1 with "Out of memory".
TEST(ErrorsTables, FatalTexts) {
  const char* text;
  const char* caption;
  ASSERT_TRUE(error_fatal_texts(518, &text, &caption));
  EXPECT_STREQ(caption, "Critical Error #18");
  ASSERT_TRUE(error_fatal_texts(257, &text, &caption));
  EXPECT_STREQ(caption, "Critical Error #1");
  EXPECT_STREQ(text, "Out of memory");
  // 501 and 262 are not fatal, yet 262 still has its own message through error_message.
  EXPECT_FALSE(error_fatal_texts(501, &text, &caption));
  EXPECT_FALSE(error_fatal_texts(262, &text, &caption));
  EXPECT_STREQ(error_message(262), "Function unavailable in CIRRIX");
  EXPECT_STREQ(error_message(313), "Source and destination memory have been freed");
}

}  // namespace
