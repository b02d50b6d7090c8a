// The print statement of the program code: items assigned to a string of their own, numbers with
// their sign position and one trailing space, fitting on the line and ending it.
#include "runtime/text/print_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/core/strings.h"
#include "text/print_fixture.h"

namespace {

using print_test::test_page;

class PrintStatementTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::init_strings(); }
};

TEST_F(PrintStatementTest, NumbersPrintTheirTextAndOneSpace) {
  test_page page(80, 25, test_page::text);
  rt::print_item(3.0f);
  rt::print_item(-42);
  rt::print_item(0.5);
  rt::print_line(100.0f);
  rt::print_line("Start Game");
  EXPECT_EQ(page.row_text(1), " 3 -42  .5  100 " + std::string(64, ' '));
  EXPECT_EQ(page.row_text(2), "Start Game" + std::string(70, ' '));
  EXPECT_EQ(page.record().cursor_row, 3);
  EXPECT_EQ(page.record().cursor_col, 1);
}

TEST_F(PrintStatementTest, AnItemThatDoesNotFitStartsTheNextLine) {
  test_page page(80, 25, test_page::text);
  page.record().cursor_col = 75;
  rt::print_item("0123456789");
  EXPECT_EQ(page.row_text(1), std::string(80, ' '));
  EXPECT_EQ(page.row_text(2).substr(0, 11), "0123456789 ");
  // A number at the end of a line carries its space onto the line with it.
  page.record().cursor_row = 5;
  page.record().cursor_col = 77;
  rt::print_item(1234.0f);
  EXPECT_EQ(page.row_text(6).substr(0, 6), " 1234 ");
}

TEST_F(PrintStatementTest, AVariableIsPrintedAsItIsAndLeftAlone) {
  test_page page(80, 25, test_page::text);
  rt::string_desc* name = rt::string_new(0, false);
  rt::string_assign(name, rt::string_from_text("Skell"));
  const std::int32_t mark = rt::temporaries_mark();
  rt::print_item(name);
  EXPECT_EQ(rt::temporaries_mark(), mark);
  rt::print_line(rt::string_concat(rt::string_from_text("-"), rt::string_from_text("x")));
  rt::print_line();
  EXPECT_EQ(rt::string_view_of(name), "Skell");
  EXPECT_EQ(page.row_text(1).substr(0, 8), "Skell-x ");
  EXPECT_EQ(page.record().cursor_row, 3);
  rt::string_free(name);
}

}  // namespace
