// The family of the text layer: printing, the print statement, the text cursor and view, and
// clearing the screen; with it the keyboard read, which never waits.
#include "fuzz/fuzz_context.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/text/clear_screen.h"
#include "runtime/text/cursor.h"
#include "runtime/text/print.h"
#include "runtime/text/print_statement.h"

namespace fuzz {

// Makes one randomly chosen call per statement. Each case draws its arguments before `c.call`, so
// that the logged text and the call itself use the same values. The lambdas capture those locals
// by reference, so they must not outlive the case.
void printing_call(fuzz_context& c) {
  hostile_values& v = c.values;
  // Byte 7 pauses 250 ms by design while control characters are interpreted: printed strings
  // leave it out then, so that every call here is one that must not wait.
  const bool no_bell = rt::control_characters_interpreted();
  // Both bounds are included, so 13 lands in `default`. A new case needs its own number and a
  // higher upper bound, or it is never drawn or takes the place of `read_key`.
  switch (v.between(0, 13)) {
    case 0: {
      rt::string_desc* text = c.temporary_string(no_bell);
      // Four times in five 0 or 1, else whatever `any_int` gives.
      const int line_end = v.chance(80) ? static_cast<int>(v.between(0, 1)) : v.any_int();
      c.call(call_text("print_string", describe(text), line_end), [&] { rt::print_string(text, line_end); });
      return;
    }
    case 1: {
      rt::string_desc* text = c.temporary_string(no_bell);
      const bool line = v.chance(30);
      c.call(call_text(line ? "print_line" : "print_item", describe(text)),
             [&] { line ? rt::print_line(text) : rt::print_item(text); });
      return;
    }
    case 2: {
      const double number = v.any_double();
      const std::int32_t integer = v.any_int();
      // Kinds 0 to 2 print an item and 3 to 5 a line, each as float, double and 32-bit integer.
      // The argument's static type picks the overload, so the casts matter. Both numbers are drawn
      // whatever the kind, which keeps the count of draws here independent of it.
      const int kind = static_cast<int>(v.between(0, 5));
      c.call(call_text("print_number", kind, number, integer), [&] {
        switch (kind) {
          case 0: rt::print_item(static_cast<float>(number)); break;
          case 1: rt::print_item(number); break;
          case 2: rt::print_item(integer); break;
          case 3: rt::print_line(static_cast<float>(number)); break;
          case 4: rt::print_line(number); break;
          default: rt::print_line(integer); break;
        }
      });
      return;
    }
    case 3: c.call("print_line_end()", [] { rt::print_line_end(); }); return;
    case 4: c.call("new_line()", [] { rt::new_line(); }); return;
    case 5: c.call("next_print_zone()", [] { rt::next_print_zone(); }); return;
    case 6: {
      rt::string_desc* text = c.temporary_string(no_bell);
      c.call(call_text("fit_on_line", describe(text)), [&] { rt::fit_on_line(text); });
      return;
    }
    case 7: {
      const auto code = static_cast<std::uint8_t>(v.between(0, 255));
      c.call(call_text("draw_character", code), [&] { rt::draw_character(code); });
      return;
    }
    case 8: {
      // Unlike the strings of the printing cases, this one may hold byte 7 in either
      // control-character state.
      rt::string_desc* text = c.temporary_string(false);
      c.call(call_text("print_width", describe(text)), [&] { rt::print_width(text); });
      return;
    }
    case 9: {
      // The setting outlasts this call, which is why `no_bell` is asked anew on each entry instead
      // of being kept.
      const int value = v.chance(80) ? static_cast<int>(v.between(0, 2)) : v.any_int();
      c.call(call_text("set_control_characters", value), [&] { rt::set_control_characters(value); });
      return;
    }
    case 10: {
      // Separate declarations fix the order of the draws. Drawn inside the argument list they
      // could be evaluated in any order, and one seed could then give different calls under
      // different compilers.
      const int row = v.mostly(0, 61), column = v.mostly(0, 133), visible = v.mostly(0, 1);
      const int start = v.mostly(0, 32), end = v.mostly(0, 32);
      // 0 to 31, so every combination of the five bits turns up, also those that leave hostile
      // values marked as not given.
      const int given = v.mask(5);
      c.call(call_text("locate_cursor", row, column, visible, start, end, given),
             [&] { rt::locate_cursor(row, column, visible, start, end, given); });
      return;
    }
    case 11: {
      const int top = v.mostly(0, 61), bottom = v.mostly(0, 61);
      // One bit serves both rows: they are given together or not at all.
      const int given = v.mask(1);
      c.call(call_text("set_text_view", top, bottom, given), [&] { rt::set_text_view(top, bottom, given); });
      return;
    }
    case 12: {
      const std::int32_t mode = v.mostly(0, 3);
      const std::uint32_t color = v.any_color();
      const int given = v.mask(2);
      c.call(call_text("clear_screen", mode, color, given), [&] { rt::clear_screen(mode, color, given); });
      return;
    }
    default: c.call("read_key()", [] { rt::read_key(); }); return;
  }
}

}  // namespace fuzz
