// Pads for the tests of SDL's pads without hardware and without a window: SDL's dummy video
// driver, and of the joystick drivers only the virtual one finds pads, each a virtual joystick
// with the buttons and axes of a game controller, pressed and pushed by the test.
#pragma once

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "runtime/host/input/pad_keys.h"

namespace test_support {

inline const bool sdl_pad_environment_set = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
  return true;
}();

// A pad as SDL's virtual joystick driver makes one: plugged in when made (SDL's game controllers
// must be running), unplugged when gone. Its joystick buttons are numbered as SDL's controller
// buttons, so that without a mapping of the player's its button A is SDL's A.
class virtual_pad {
 public:
  virtual_pad() {
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    description.name = "test pad";
    device_ = SDL_JoystickAttachVirtualEx(&description);
    if (device_ >= 0) joystick_ = SDL_JoystickOpen(device_);
  }
  ~virtual_pad() { unplug(); }
  virtual_pad(const virtual_pad&) = delete;
  virtual_pad& operator=(const virtual_pad&) = delete;

  bool ok() const { return joystick_ != nullptr; }
  // The GUID SDL gives the pad, as SDL writes it.
  std::string guid() const {
    char text[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
    return text;
  }
  void button(int which, bool down) { SDL_JoystickSetVirtualButton(joystick_, which, down ? 1 : 0); }
  void axis(SDL_GameControllerAxis which, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, which, static_cast<Sint16>(value));
  }
  void unplug() {
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(device_);
    joystick_ = nullptr;
  }

 private:
  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

// The SDL controller button that gives a pad control (the stick's directions are its axes).
inline SDL_GameControllerButton sdl_button_of(rt::pad_control control) {
  switch (control) {
    case rt::pad_control::a: return SDL_CONTROLLER_BUTTON_A;
    case rt::pad_control::b: return SDL_CONTROLLER_BUTTON_B;
    case rt::pad_control::back: return SDL_CONTROLLER_BUTTON_BACK;
    case rt::pad_control::start: return SDL_CONTROLLER_BUTTON_START;
    case rt::pad_control::dpad_up: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case rt::pad_control::dpad_down: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case rt::pad_control::dpad_left: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case rt::pad_control::dpad_right: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    default: return SDL_CONTROLLER_BUTTON_INVALID;
  }
}

}  // namespace test_support
