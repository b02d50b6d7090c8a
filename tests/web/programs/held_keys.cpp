// Writes the keys held to standard output (flushed) each time they change, as "held" and their
// names ("held none" when none is): the arrows, Space, Enter and Escape. Keys typed are read and
// dropped, so that the buffer never fills.
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/base/threads.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/procedure.h"
#include "runtime/process/startup.h"

namespace {

struct watched_key {
  const char* name;
  std::int32_t value;
};

constexpr watched_key watched[] = {
    {"up", rt::key_up}, {"down", rt::key_down}, {"left", rt::key_left}, {"right", rt::key_right},
    {"space", 32},      {"enter", 13},          {"escape", 27},
};

std::string last_written;

void write_held() {
  std::string line = "held";
  for (const watched_key& key : watched) {
    if (rt::is_key_down(key.value) != 0) line += std::string(" ") + key.name;
  }
  if (line == "held") line += " none";
  if (line == last_written) return;
  last_written = line;
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void main_program() {
  rt::procedure_scope p;
  for (;;) {
    p.run(1, [] { rt::read_key(); });
    p.run(2, [] { write_held(); });
    p.run(3, [] { rt::sleep_ms(5); });
  }
}

}  // namespace

int main(int argc, char** argv) { return rt::run_process(argc, argv, main_program); }
