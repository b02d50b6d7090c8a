// The print statement of the program code, one item at a time:
//
//   rt::print_item(name);            // PRINT name$;
//   rt::print_item(score);           // PRINT score;     -> " 3 "
//   rt::print_line("Start Game");    // PRINT "Start Game"
//   rt::print_line();                // PRINT
//
// An item's value goes into a string of its own (a number as number_to_text and one trailing
// space), the line is ended first when the value does not fit in the rest of it, and the value is
// printed at the cursor of dest_image. Temporary strings passed in are consumed.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

struct string_desc;

void print_item(string_desc* expression);
void print_item(std::string_view text);
void print_item(float number);
void print_item(double number);
void print_item(std::int32_t number);

// The end of a print statement that ends its line.
void print_line_end();

// A whole print statement of one item that ends its line, or of none (an empty line).
void print_line(string_desc* expression);
void print_line(std::string_view text);
void print_line(float number);
void print_line(double number);
void print_line(std::int32_t number);
void print_line();

}  // namespace rt
