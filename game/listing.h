// The few constructs the game's procedures are written with, so that each procedure reads like
// its program listing: extended-precision arithmetic, string variables and literals, and arrays
// of singles whose subscripts are checked. (Print statements are the run-time's print_item and
// print_line.)
//
// Every statement of a procedure runs through its rt::procedure_scope with its line number; the
// helpers here are expressions and calls inside such statements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "runtime/runtime.h"

namespace game {

// The program thread computes in extended precision: expressions are evaluated in `ext` and
// rounded to single precision when they are stored into a variable or passed as an argument.
// `ext` is the 80-bit extended format: long double where the compiler's long double is that format,
// the run-time's extended_float (the same results, computed in software) everywhere else.
using ext = std::conditional_t<rt::program_uses_long_double, long double, rt::extended_float>;

// A string literal of the listing, as the read-only temporary the run-time makes of it.
template <std::size_t N>
rt::string_desc* text(const char (&literal)[N]) {
  return rt::string_from_literal(literal, static_cast<std::int32_t>(N - 1));
}

// A string variable. It holds the empty string from the start; its descriptor is made on first
// use (so that module-level variables need no start-up order) and freed when the variable goes.
class string_var {
 public:
  string_var() = default;
  ~string_var();
  string_var(const string_var&) = delete;
  string_var& operator=(const string_var&) = delete;

  // Assignment of a string value; a temporary hands its bytes over.
  string_var& operator=(rt::string_desc* value);
  template <std::size_t N>
  string_var& operator=(const char (&literal)[N]) {
    return *this = text(literal);
  }

  rt::string_desc* desc();
  operator rt::string_desc*() { return desc(); }

  // The comparisons of the listing: string_equal and string_not_equal of the run-time.
  bool operator==(rt::string_desc* other) { return rt::string_equal(desc(), other) != 0; }
  bool operator!=(rt::string_desc* other) { return rt::string_not_equal(desc(), other) != 0; }
  template <std::size_t N>
  bool operator==(const char (&literal)[N]) {
    return *this == text(literal);
  }
  template <std::size_t N>
  bool operator!=(const char (&literal)[N]) {
    return *this != text(literal);
  }

  // Drops the descriptor without freeing it: the string storage it lived in has been set up
  // afresh (a new run of the program in the same process).
  void forget() { desc_ = nullptr; }

 private:
  rt::string_desc* desc_ = nullptr;
};

// The comparisons of two string values (string_equal and string_not_equal of the run-time).
inline bool equal(rt::string_desc* left, rt::string_desc* right) { return rt::string_equal(left, right) != 0; }
inline bool not_equal(rt::string_desc* left, rt::string_desc* right) { return rt::string_not_equal(left, right) != 0; }

// The one-character string of a character code.
rt::string_desc* chr(std::int32_t code);

// An empty DO ... LOOP UNTIL on `line` of the procedure `p`: a wait that tests `condition`, one
// statement per test, until it holds (or an error is pending).
template <class Condition>
void loop_until(rt::procedure_scope& p, int line, Condition&& condition) {
  while (!p.when(line, condition)) {}
}

// The whole part of a number: the largest integer not above it.
ext whole(ext value);

// A number made a whole number for a run-time argument: round_to_int, halves to even.
std::int32_t whole_number(ext value);

// An array of singles with lower bounds 0, made by its declaration (dim) before its first use:
// its data in static storage, named by a block record of the array kind, every element 0. A
// subscript is made whole with round_to_int and tested by check_index against its dimension;
// when one is out of range the run-time error is raised and the element is neither stored nor
// read (a read gives 0).
class single_array {
 public:
  // One upper bound per dimension (one or three dimensions); the first varies slowest.
  void dim(std::initializer_list<std::int32_t> upper_bounds);

  class element {
   public:
    explicit element(float* cell) : cell_(cell) {}
    operator float() const { return cell_ != nullptr ? *cell_ : 0.0f; }
    element& operator=(ext value) {
      if (cell_ != nullptr) *cell_ = static_cast<float>(value);
      return *this;
    }

   private:
    float* cell_;  // null when a subscript failed
  };

  element operator()(ext i);
  element operator()(ext i, ext j, ext k);

  // Whether dim has run, and the elements in storage order (for the harness and tests).
  bool made() const { return data_ != nullptr; }
  const float* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Drops the storage without giving it back: static storage has been set up afresh.
  void forget() { data_ = nullptr; }

 private:
  static constexpr int max_dimensions = 3;
  int dimensions_ = 0;
  std::uint32_t count_[max_dimensions] = {};
  std::uint32_t stride_[max_dimensions] = {};
  std::size_t size_ = 0;
  float* data_ = nullptr;
};

}  // namespace game
