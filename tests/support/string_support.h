// A fixture for tests of strings and of what makes them (the string, number-text and procedure
// tests): a clean string state per test and short ways to make strings.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/strings.h"
#include "support/runtime_reset.h"

class StringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_runtime_flags();
    rt::init_strings();
  }
  void TearDown() override { test_support::reset_runtime_flags(); }

  // A read-only temporary over the literal text.
  static rt::string_desc* lit(const char* text) { return rt::string_from_text(text); }

  // A heap temporary holding a copy of `text`.
  static rt::string_desc* temp(const std::string& text) {
    rt::string_desc* s = rt::string_new(static_cast<std::int32_t>(text.size()), true);
    if (!text.empty()) std::memcpy(s->data, text.data(), text.size());
    return s;
  }

  // A conventional temporary holding a copy of `text`.
  static rt::string_desc* conventional_temp(const std::string& text) {
    rt::string_desc* s = rt::string_new_conventional(static_cast<std::int32_t>(text.size()), true);
    if (!text.empty()) std::memcpy(s->data, text.data(), text.size());
    return s;
  }

  // A heap variable holding `text`.
  static rt::string_desc* var(const std::string& text) {
    rt::string_desc* v = rt::string_new(0, false);
    return rt::string_assign(v, temp(text));
  }

  // A conventional variable holding `text`.
  static rt::string_desc* conventional_var(const std::string& text) {
    rt::string_desc* v = rt::string_new_conventional(0, false);
    return rt::string_assign(v, conventional_temp(text));
  }

  static std::string text(const rt::string_desc* s) { return std::string(rt::string_view_of(s)); }
};
