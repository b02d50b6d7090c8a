/*
 * Shows a message box through SDL and turns the pressed button into a message_answer, blocking the
 * calling thread until the box closes. mark_program_thread marks its own thread only, and just the
 * boxes shown from a marked thread raise program_thread_in_message_box while they wait.
 */
#include "runtime/host/message_box.h"

#include <SDL.h>

#include "runtime/host/private/window_events.h"

namespace rt {

std::atomic<int> program_thread_in_message_box{0};

namespace {

thread_local bool on_program_thread = false;

constexpr int button_ok = 1;
constexpr int button_yes = 6;
constexpr int button_no = 7;

}  // namespace

void mark_program_thread() { on_program_thread = true; }

message_answer present_message_box(const std::string& text, const std::string& title, message_style style) {
  // The only button takes both Return and Escape, so either key answers OK.
  const SDL_MessageBoxButtonData ok_buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, button_ok, "OK"}};
  const SDL_MessageBoxButtonData yes_no_buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, button_yes, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, button_no, "No"}};
  const bool yes_no = style == message_style::yes_no_system_modal;
  SDL_MessageBoxData data{};
  // Every style except ok gets the error look, the yes/no box included.
  data.flags = (style == message_style::ok ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR) |
               SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = nullptr;  // no owner window
  data.title = title.c_str();
  data.message = text.c_str();
  data.numbuttons = yes_no ? 2 : 1;
  data.buttons = yes_no ? yes_no_buttons : ok_buttons;
  data.colorScheme = nullptr;

  if (on_program_thread) program_thread_in_message_box.store(1);
  // -1 matches no button id, so a box closed without a choice ends in the default case.
  int pressed = -1;
  const int shown = SDL_ShowMessageBox(&data, &pressed);
  // Cleared before the result is examined, so a box that could not be shown does not leave the
  // flag at 1.
  if (on_program_thread) program_thread_in_message_box.store(0);
  request_window_raise();
  if (shown != 0) return message_answer::failed;
  switch (pressed) {
    case button_ok:
      return message_answer::ok;
    case button_yes:
      return message_answer::yes;
    case button_no:
      return message_answer::no;
    default:
      return message_answer::failed;  // closed without a button
  }
}

}  // namespace rt
