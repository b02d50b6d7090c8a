/*
 * Carries out print statements: numbers become text with a space appended, and every item ends up
 * in the string overload of print_item, which wraps and prints it. The print_line overloads add
 * the line end after the item.
 */
#include "runtime/text/print_statement.h"

#include "runtime/core/number_text.h"
#include "runtime/core/strings.h"
#include "runtime/text/print.h"

namespace rt {

namespace {

template <class Number>
void print_number(Number number) {
  print_item(string_concat(number_to_text(number), one_space_string));
}

}  // namespace

void print_item(string_desc* expression) {
  string_desc* value = string_new(0, false);
  string_assign(value, expression);
  // Must come before printing: it may move the cursor to a new line so that the item is not split
  // at the right edge.
  fit_on_line(value);
  print_string(value, 0);
  string_free(value);
}

void print_item(std::string_view text) {
  print_item(string_from_literal(text.data(), static_cast<std::int32_t>(text.size())));
}

void print_item(float number) { print_number(number); }
void print_item(double number) { print_number(number); }
void print_item(std::int32_t number) { print_number(number); }

// Goes through print_string because new_line only moves the cursor and would send no line end to a
// console image.
void print_line_end() { print_string(nothing_string, 1); }

void print_line(string_desc* expression) {
  print_item(expression);
  print_line_end();
}
void print_line(std::string_view text) {
  print_item(text);
  print_line_end();
}
void print_line(float number) {
  print_item(number);
  print_line_end();
}
void print_line(double number) {
  print_item(number);
  print_line_end();
}
void print_line(std::int32_t number) {
  print_item(number);
  print_line_end();
}
void print_line() { print_line_end(); }

}  // namespace rt
