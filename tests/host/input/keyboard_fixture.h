// The keyboard as at start-up for each case: the strings ready, no key held, no lock on, an empty
// key buffer, the full-screen state and the run-time's shared words as start-up leaves them.
// Without a reader of the operating system's key state every lock is off and every modifier up; a
// case that installs one has it taken out again after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/strings.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/present/presentation.h"
#include "support/runtime_reset.h"

class keyboard_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::init_strings();
    rt::reset_keyboard_for_tests();
    rt::init_key_buffer();
    test_support::reset_runtime_flags();
    // The full-screen state as at start-up: Alt+Enter, which some cases press, steps it.
    rt::force_frame.store(0);
    rt::fullscreen_mode.store(0);
    rt::fullscreen_request.store(-1);
    rt::smooth_scaling.store(0);
  }
  void TearDown() override { rt::set_os_key_state_reader(nullptr); }

  // A key typed: pressed and released, as the window thread reports it.
  static void type(std::int32_t value) {
    rt::key_pressed(value);
    rt::key_released(value);
  }

  // The keys waiting in the buffer, taken out, each as read_key gives it (an extended key as "0+"
  // and its scan code).
  static std::vector<std::string> buffered() {
    std::vector<std::string> keys;
    while (rt::key_buffer_count() > 0) {
      const std::string text(rt::string_view_of(rt::read_key()));
      keys.push_back(text.size() == 2 ? "0+" + std::to_string(static_cast<unsigned char>(text[1])) : text);
    }
    return keys;
  }
};
