// Injects one test-picture frame of the size given on the command line (default 640 by 400) into
// the frame slots, with the frame thread's composition switched off, then idles. With a third
// argument "cycle" a thread of its own keeps injecting frames, alternating the test picture and
// its inverse every 50 ms, whatever the program thread does (it may be paused).
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/process/procedure.h"
#include "runtime/process/startup.h"
#include "tests/e2e/support/frame_pattern.h"

namespace {

// Frame numbers above anything the composer could have handed out in the first moments.
std::atomic<std::uint64_t> next_frame_number{1000000};  // writers: the injecting threads

// Puts one frame into a free slot; with `wait`, until a slot is free.
void inject_frame(int width, int height, bool inverted = false, bool wait = true) {
  for (;;) {
    for (rt::frame_slot& slot : rt::frame_slots) {
      rt::slot_state expected = rt::slot_state::free;
      if (!slot.state.compare_exchange_strong(expected, rt::slot_state::being_composed)) continue;
      const std::size_t bytes = sizeof(std::uint32_t) * static_cast<std::size_t>(width) * height;
      if (slot.capacity < bytes) {
        std::free(slot.pixels);
        slot.pixels = static_cast<std::uint32_t*>(std::malloc(bytes));
        slot.capacity = bytes;
      }
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          slot.pixels[static_cast<std::size_t>(y) * width + x] = e2e::frame_pattern(x, y) ^ (inverted ? 0xFFFFFFu : 0u);
        }
      }
      slot.width = width;
      slot.height = height;
      const std::uint64_t number = next_frame_number.fetch_add(1);
      slot.frame_number.store(number);
      rt::publish_frame(slot);
      return;
    }
    if (!wait) return;
    rt::sleep_ms(1);
  }
}

int frame_width = 640;
int frame_height = 400;
bool cycle = false;

void inject_alternating_frames() {
  for (bool inverted = true;; inverted = !inverted) {
    rt::sleep_ms(50);
    inject_frame(frame_width, frame_height, inverted, false);
  }
}

void main_program() {
  rt::procedure_scope p;
  p.run(1, [] { rt::auto_display.store(0); });
  p.run(2, [] { rt::sleep_ms(100); });  // lets a composition under way finish
  p.run(3, [] { inject_frame(frame_width, frame_height); });
  if (cycle) std::thread(inject_alternating_frames).detach();
  for (;;) p.run(4, [] { rt::sleep_ms(16); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3) {
    frame_width = std::atoi(argv[1]);
    frame_height = std::atoi(argv[2]);
  }
  cycle = argc >= 4 && std::strcmp(argv[3], "cycle") == 0;
  return rt::run_process(argc, argv, main_program);
}
