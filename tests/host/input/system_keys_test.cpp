// Which presses are system keys: the one decision, as a table.
#include "runtime/host/input/private/system_keys.h"

#include <gtest/gtest.h>

#include "runtime/host/input/key_table.h"

namespace {

// Each row pairs a key value with the state of Ctrl and Alt, and rt::system_key_of must name the
// system key from these alone, with no keyboard state set up first. Neighbouring rows keep the key
// and change the modifiers, so each condition is seen from both sides: value 13 is full_screen
// with Alt, whether or not Ctrl is held, and none with Ctrl alone or with neither.
TEST(SystemKeys, DecisionTable) {
  using rt::system_key;
  struct key_case {
    const char* what;
    std::int32_t value;
    bool ctrl, alt;
    system_key expected;
  };
  const key_case cases[] = {
      {"Pause", rt::key_pause, false, false, system_key::pause},
      {"Ctrl+Num Lock", rt::key_num_lock, true, false, system_key::pause},
      {"Num Lock alone", rt::key_num_lock, false, false, system_key::none},
      {"Break", rt::key_break, true, false, system_key::break_program},
      {"Ctrl+Scroll Lock", rt::key_scroll_lock, true, false, system_key::break_program},
      {"Scroll Lock alone", rt::key_scroll_lock, false, false, system_key::none},
      {"Alt+Enter", 13, false, true, system_key::full_screen},
      {"Ctrl+Alt+Enter", 13, true, true, system_key::full_screen},
      {"Enter alone", 13, false, false, system_key::none},
      {"Ctrl+Enter", 13, true, false, system_key::none},
      {"Alt+M", 'm', false, true, system_key::none},
      {"the screenshot keys", rt::key_screenshot, false, false, system_key::screenshot},
      {"the screenshot keys with Ctrl and Alt", rt::key_screenshot, true, true, system_key::screenshot},
      {"F12", rt::key_f12, false, false, system_key::none},
      {"Ctrl+Alt+Delete", rt::key_delete, true, true, system_key::none},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The inner braces fill the modifiers in the order Ctrl, Alt. Swapped, the Alt+Enter row would
    // ask about Ctrl+Enter and get none.
    EXPECT_EQ(rt::system_key_of(c.value, {c.ctrl, c.alt}), c.expected);
  }
}

}  // namespace
