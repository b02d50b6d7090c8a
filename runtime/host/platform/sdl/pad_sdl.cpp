#include "runtime/host/platform/sdl/pad_sdl.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/core/small_file.h"
#include "runtime/host/input/pad_keys.h"
#include "runtime/host/input/pad_presses.h"
#include "runtime/host/input/pad_slots.h"
#include "runtime/host/port/platform.h"

namespace rt {

namespace {

static_assert(SDL_NUM_SCANCODES <= sdl_first_pad_key, "the pads' keys lie above every SDL scan code");
static_assert(first_pad_key + pad_slot_count * pad_physical_keys_each <= platform_physical_keys,
              "every pad's keys are physical keys of the port");

// The largest mapping file read; SDL's community database is a few hundred KiB.
constexpr long largest_mapping_file_bytes = 4L * 1024 * 1024;

// Every pad open now, named by SDL's instance id (its controller is SDL's, found by that id).
// Window thread only; reset with = {} when the pads close.
struct pad_state {
  pad_slot_table slots;
  bool started = false;
};

pad_state pads;

bool button_control(Uint8 button, pad_control& control) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: control = pad_control::a; return true;
    case SDL_CONTROLLER_BUTTON_B: control = pad_control::b; return true;
    case SDL_CONTROLLER_BUTTON_BACK: control = pad_control::back; return true;
    case SDL_CONTROLLER_BUTTON_START: control = pad_control::start; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: control = pad_control::dpad_up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: control = pad_control::dpad_down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: control = pad_control::dpad_left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: control = pad_control::dpad_right; return true;
    default: return false;  // the other buttons give nothing
  }
}

void open_pad(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device_index);
  if (pads.slots.find(instance) != nullptr) return;       // the added event of a pad opened at start
  if (pads.slots.take_free(instance) == nullptr) return;  // every slot taken: it waits
  if (SDL_GameControllerOpen(device_index) == nullptr) pads.slots.let_go(instance);
}

void close_pad(SDL_JoystickID instance) {
  SDL_GameController* controller = SDL_GameControllerFromInstanceID(instance);
  pads.slots.let_go(instance);
  if (controller != nullptr) SDL_GameControllerClose(controller);
}

// A pad that came while every slot was taken has had its added event: once a slot is free, the
// first such pad takes it.
void open_waiting_pad() {
  const int count = SDL_NumJoysticks();
  for (int device_index = 0; device_index < count; ++device_index) {
    if (!SDL_IsGameController(device_index) ||
        pads.slots.find(SDL_JoystickGetDeviceInstanceID(device_index)) != nullptr) {
      continue;
    }
    open_pad(device_index);
    return;
  }
}

// A mapping line's GUID as SDL reports a pad's (SDL_JoystickGetGUIDString, and the tools that
// show it) carries a check sum of the pad's name in its bytes 2 and 3. SDL 2.26 files such a line
// under that GUID but looks pads up with the sum cleared, so the line would never serve. The sum
// is cleared here and given as the line's crc field (unless it has one), as SDL's own database
// lines are written, and SDL finds the line for the pad.
void clear_name_sum(std::string& line) {
  const std::size_t guid_end = line.find(',');
  if (guid_end != 32 || line.find_first_not_of("0123456789abcdefABCDEF") < guid_end) return;
  const std::string sum_bytes = line.substr(4, 4);
  if (sum_bytes == "0000") return;
  line.replace(4, 4, "0000");
  if (line.find(",crc:") != std::string::npos) return;
  std::size_t end = line.size();
  if (line[end - 1] == '\r') --end;
  std::string field = line[end - 1] == ',' ? "crc:" : ",crc:";
  field.append(sum_bytes, 2, 2).append(sum_bytes, 0, 2) += ',';  // the sum's high byte, then its low
  line.insert(end, field);
}

std::string with_name_sums_cleared(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(begin, end - begin);
    const bool newline = !line.empty() && line.back() == '\n';
    if (newline) line.pop_back();
    clear_name_sum(line);
    result += line;
    if (newline) result += '\n';
    begin = end;
  }
  return result;
}

// The player's mapping file's lines, when there is one: at most largest_mapping_file_bytes of a
// regular file (never waiting on a pipe in its place). A file that cannot be taken gives none,
// after one line on standard error.
std::string players_mappings(const char* path) {
  if (path == nullptr || *path == '\0') return "";
  small_file file = read_small_file(path, static_cast<std::size_t>(largest_mapping_file_bytes));
  switch (file.status) {
    case small_file_status::read: return with_name_sums_cleared(file.text);
    case small_file_status::absent: return "";
    case small_file_status::unreadable:
      std::fprintf(stderr, "%s: %s; SDL's pad mappings are used\n", path, std::strerror(file.error));
      return "";
    case small_file_status::folder:
    case small_file_status::not_regular:
    case small_file_status::too_large: break;
  }
  std::fprintf(stderr, "%s: no regular file of at most %ld bytes; SDL's pad mappings are used\n", path,
               largest_mapping_file_bytes);
  return "";
}

}  // namespace

bool open_sdl_pads() {
  // SDL starts its game controllers with its own database, then the lines of its
  // SDL_GAMECONTROLLERCONFIG hint in their order, a later line for the same pad winning. The
  // hint is given the environment's lines and then the player's file, so the file wins over
  // both; the pads present now are reported as added events afterwards, when all are in.
  const char* environment = std::getenv("SDL_GAMECONTROLLERCONFIG");
  std::string mappings = environment != nullptr ? environment : "";
  const std::string players = players_mappings(current_pad_options().mapping_file);
  if (!players.empty() && !mappings.empty() && mappings.back() != '\n') mappings += '\n';
  mappings += players;
  SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLERCONFIG, mappings.c_str(), SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  pads.started = true;
  return true;
}

bool handle_sdl_pad_event(const SDL_Event& event, std::uint64_t now_ms) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: open_pad(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pads.slots.find(event.cdevice.which) != nullptr) {
        close_pad(event.cdevice.which);
        open_waiting_pad();
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      pad_presses* presses = pads.slots.find(event.cbutton.which);
      pad_control control{};
      if (presses != nullptr && button_control(event.cbutton.button, control)) {
        presses->set_control(control, event.type == SDL_CONTROLLERBUTTONDOWN, now_ms);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      pad_presses* presses = pads.slots.find(event.caxis.which);
      if (presses == nullptr) return true;
      const int dead_zone = current_pad_options().dead_zone_percent;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        presses->move_stick(pad_axis::x, event.caxis.value, dead_zone, now_ms);
      }
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        presses->move_stick(pad_axis::y, event.caxis.value, dead_zone, now_ms);
      }
      return true;
    }
    default: return false;
  }
}

int repeat_sdl_pad_keys(std::uint64_t now_ms) { return pads.slots.report_repeats(now_ms); }

void close_sdl_pads() {
  SDL_JoystickID open[pad_slot_count];
  int count = 0;
  pads.slots.for_each_pad([&](pad_slot_table::pad_id id) { open[count++] = static_cast<SDL_JoystickID>(id); });
  for (int i = 0; i < count; ++i) close_pad(open[i]);
  if (pads.started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  pads = {};
}

}  // namespace rt
