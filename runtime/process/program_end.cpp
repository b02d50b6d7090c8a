#include "runtime/process/program_end.h"

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/journal.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/text/cursor.h"
#include "runtime/text/print.h"

namespace rt {

namespace {

constexpr char prompt[] = "Press any key to continue";
constexpr int key_poll_ms = 100;

// Text rows of an image: cells for a text image, whole font cells for a graphics one.
int text_rows(const image_record& image) {
  if (image.is_text != 0) return image.height;
  const int cell_height = font_height(image.font);
  return cell_height > 0 ? image.height / cell_height : 0;
}

// Reads one key; true when there was one. The key's string is given back at once.
bool take_key() {
  string_desc* key = read_key();
  const bool got_one = key != nullptr && key->length > 0;
  if (key != nullptr) string_free(key);
  return got_one;
}

void show_prompt() {
  set_dest(display_handle());
  if (dest_image == nullptr) return;
  const int last_row = text_rows(*dest_image);
  set_text_view(last_row, last_row, 1);
  print_string(nothing_string, 1);
  string_desc* text = string_from_literal(prompt, sizeof prompt - 1);
  print_string(text, 0);
  string_free(text);
}

}  // namespace

void end_program() {
  // A pending error could not be shown any more and would keep every step below from acting
  // (read_key would never report a key), so the program then ends without the prompt.
  if (screen_hidden.load() == 0 && !error_pending()) {
    show_prompt();
    while (take_key()) yield_processor();
    auto_display.store(1);
    for (;;) {
      if (stop_program.load() != 0) park_program_thread();
      const std::uint64_t seen_wakes = program_wakes();
      if (take_key()) break;
      // A key press or the exit ends the wait at once. A replay's keys come at their recorded
      // time already.
      if (!journal_replaying()) {
        idle_wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(key_poll_ms), seen_wakes);
      }
    }
  }
  exit_requested.store(1);
  park_program_thread();
}

}  // namespace rt
