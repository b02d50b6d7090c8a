// Prints its command line ("command line: ..."), switches to mode 12, draws the screenshot test
// picture point by point, prints "drawn" and idles. With the program argument "text-on-key" it
// changes to the 640 by 400 text screen at the first key and prints "text screen" before idling.
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/base/threads.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/procedure.h"
#include "runtime/process/session_start.h"
#include "runtime/process/startup.h"
#include "tests/e2e/support/screenshot_pattern.h"

namespace {

void main_program() {
  rt::procedure_scope p;
  p.run(1, [] {
    std::printf("command line: %s\n", rt::command_line.c_str());
    std::fflush(stdout);
  });
  p.run(2, [] { rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given); });
  p.run(3, [] {
    for (int y = 0; y < e2e::screenshot_height; ++y) {
      for (int x = 0; x < e2e::screenshot_width; ++x) {
        const int index = e2e::screenshot_pattern_index(x, y);
        rt::set_pixel(static_cast<float>(x), static_cast<float>(y), static_cast<std::uint32_t>(index),
                      rt::point_color_given);
      }
    }
  });
  p.run(4, [] {
    std::printf("drawn\n");
    std::fflush(stdout);
  });
  if (rt::command_line == "text-on-key") {
    bool pressed = false;
    while (!pressed) {
      p.run(5, [&pressed] {
        pressed = !rt::string_view_of(rt::read_key()).empty();
        if (!pressed) rt::sleep_ms(16);
      });
    }
    p.run(6, [] { rt::set_screen_mode(0, 0, 0, 0, 0, rt::screen_mode_given); });
    p.run(7, [] {
      std::printf("text screen\n");
      std::fflush(stdout);
    });
  }
  for (;;) p.run(8, [] { rt::sleep_ms(16); });
}

}  // namespace

int main(int argc, char** argv) { return rt::run_process(argc, argv, main_program); }
