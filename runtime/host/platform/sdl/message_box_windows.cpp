// Message boxes on Windows. A Win32 window belongs to the thread that makes it, and a message box
// runs its own message loop on the calling thread: a box shown on the thread that asks stays
// answerable however busy the window thread is, so no helper process is needed. The box has no
// owner (an owner on the window thread would tie the two threads' input together) and stays on
// top of every window, brought to the foreground, so that it is seen above the game.
#include <windows.h>

#include <string>

#include "runtime/host/platform/sdl/private/message_box_helper.h"

namespace rt {

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

UINT box_flags(message_style style) {
  constexpr UINT above_all = MB_TOPMOST | MB_SETFOREGROUND;
  switch (style) {
    case message_style::ok: return MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | above_all;
    case message_style::ok_system_modal: return MB_OK | MB_ICONERROR | MB_SYSTEMMODAL | above_all;
    case message_style::yes_no_system_modal: return MB_YESNO | MB_ICONERROR | MB_SYSTEMMODAL | above_all;
  }
  return MB_OK | above_all;
}

}  // namespace

bool is_message_box_helper(int, char**) { return false; }

int run_message_box_helper(int, char**) { return 0; }

void take_message_box_helper_start(int, char**) {}

message_answer show_message_box_by_helper(const std::string& text, const std::string& title, message_style style) {
  switch (MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(), box_flags(style))) {
    case IDOK: return message_answer::ok;
    case IDYES: return message_answer::yes;
    case IDNO: return message_answer::no;
    default: return message_answer::failed;
  }
}

// A box still open goes with the process.
void end_message_box_helpers() {}

}  // namespace rt
