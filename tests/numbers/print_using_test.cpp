// The picture-formatted print statement on the text screen.
#include "numbers/picture.h"
#include "numbers_fixture.h"
#include "screen/image.h"
#include "screen/screen_dump.h"
#include "screen/screen_init.h"

namespace {

// Each test starts with fresh stores and a cleared text screen, so printing begins at row 1,
// column 1.
class PrintUsingTest : public NumbersTest {
 protected:
  void SetUp() override {
    NumbersTest::SetUp();
    screen_init();
  }
  // Only the first 20 columns are compared, which is enough for every printed line here.
  static std::string row(int32_t r) { return screen_row_text(dest_image.get(), r).substr(0, 20); }
};

TEST_F(PrintUsingTest, PrintsTheFormattedValuesAndEndsTheLine) {
  const UsingValue values[] = {UsingValue::of_single(9), UsingValue::of_single(59.5f)};
  // The last argument true ends the line, so the cursor moves to row 2, column 1.
  print_using(string_literal_z(" ###:##.###"), values, 2, true);
  EXPECT_EQ(row(1), "   9:59.500         ");
  EXPECT_EQ(dest_image->cursor_row, 2);
  EXPECT_EQ(dest_image->cursor_col, 1);

  // The same values are passed with a count of 1, so only the first value fills the first field.
  // With no line end, the cursor stays just after "[ 9]".
  print_using(string_literal_z("[##]"), values, 1, false);
  EXPECT_EQ(row(2), "[ 9]                ");
  EXPECT_EQ(dest_image->cursor_col, 5) << "no line end";
}

TEST_F(PrintUsingTest, TextBeforeAnErrorIsStillPrintedWithoutALineEnd) {
  const UsingValue values[] = {UsingValue::of_int64(1),
                               UsingValue::of_string(string_literal_z("x")),
                               UsingValue::of_int64(3)};
  // The second value is a string for a numeric field, which raises error 13.
  print_using(string_literal_z("## ##"), values, 3, true);
  // " 1 " formed before the mismatch still reaches the screen, but the line is not ended, leaving
  // the cursor at column 4.
  EXPECT_EQ(row(1), " 1                  ");
  EXPECT_EQ(dest_image->cursor_row, 1);
  EXPECT_EQ(dest_image->cursor_col, 4);
  EXPECT_EQ(error_pending, 13u) << "the error stays pending for the checkpoint";
}

TEST_F(PrintUsingTest, NothingIsPrintedWhileAnErrorIsPending) {
  // With an error already pending, nothing is written and the cursor stays where it was.
  error_pending = 5;
  const UsingValue value = UsingValue::of_int64(1);
  print_using(string_literal_z("##"), &value, 1, true);
  EXPECT_EQ(row(1), std::string(20, ' '));
  EXPECT_EQ(dest_image->cursor_row, 1);
}

}  // namespace
