#include "runtime/host/platform/sdl/private/message_box_helper.h"

#include <SDL.h>
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/host/platform/sdl/private/box_keeper.h"

extern char** environ;

namespace rt {

namespace {

// Exit statuses of a helper: the button pressed, or no box.
constexpr int helper_ok = 40;
constexpr int helper_yes = 41;
constexpr int helper_no = 42;
constexpr int helper_no_box = 43;

// Process ids of the helpers whose boxes are open (0 = free entry). Writers: present_message_box
// on the thread that shows the box. Reader: end_message_box_helpers (the thread ending the process).
constexpr int helper_slots = 4;
std::atomic<pid_t> open_helpers[helper_slots];

int style_number(message_style style) {
  switch (style) {
    case message_style::ok: return 0;
    case message_style::ok_system_modal: return 1;
    case message_style::yes_no_system_modal: return 2;
  }
  return 0;
}

// Helper process: the parent is gone (its death signal) - take the box down with the helper.
void end_helper_group(int) { kill(0, SIGKILL); }

}  // namespace

bool is_message_box_helper(int argc, char** argv) {
  return argc >= 2 && argv[1] != nullptr && std::strcmp(argv[1], message_box_helper_argument) == 0;
}

// Arguments: the flag, the parent's process id, the style number, the title, the text.
int run_message_box_helper(int argc, char** argv) {
  if (argc != 6) return helper_no_box;
  // A group of its own (the platform's box may run in a further child), ended with the parent.
  setpgid(0, 0);
  signal(SIGTERM, end_helper_group);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const pid_t program = static_cast<pid_t>(std::strtol(argv[2], nullptr, 10));
  if (getppid() != program) return helper_no_box;
  const int style = std::atoi(argv[3]);
  const SDL_MessageBoxButtonData ok_buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, helper_ok, "OK"}};
  const SDL_MessageBoxButtonData yes_no_buttons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, helper_yes, "Yes"},
                                                     {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, helper_no, "No"}};
  SDL_MessageBoxData data{};
  data.flags = (style == 0 ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = nullptr;  // the keeper ties the box to the game window, whenever that opens
  data.title = argv[4];
  data.message = argv[5];
  data.numbuttons = style == 2 ? 2 : 1;
  data.buttons = style == 2 ? yes_no_buttons : ok_buttons;
  int pressed = -1;
  box_keeper keeper = start_box_keeper(program, data.title);
  const int shown = SDL_ShowMessageBox(&data, &pressed);
  stop_box_keeper(keeper);
  if (shown != 0) return helper_no_box;
  if (pressed == helper_ok || pressed == helper_yes || pressed == helper_no) return pressed;
  return helper_no_box;  // closed without a button
}

void take_message_box_helper_start(int argc, char** argv, port::take_process_start_entry) {
  if (is_message_box_helper(argc, argv)) _exit(run_message_box_helper(argc, argv));
}

message_answer show_message_box_by_helper(const std::string& text, const std::string& title, message_style style,
                                          port::show_message_box_entry) {
  const std::string parent = std::to_string(getpid());
  const std::string style_text = std::to_string(style_number(style));
  char executable[] = "/proc/self/exe";
  char* arguments[] = {executable,
                       const_cast<char*>(message_box_helper_argument),
                       const_cast<char*>(parent.c_str()),
                       const_cast<char*>(style_text.c_str()),
                       const_cast<char*>(title.c_str()),
                       const_cast<char*>(text.c_str()),
                       nullptr};
  pid_t helper = 0;
  int status = 0;
  bool answered = false;
  // The helper keeps only the standard streams: a descriptor it inherited could hold the other
  // end of a pipe that a thread of this process reads until every writer has closed it.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  const int spawned = posix_spawn(&helper, executable, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int slot = -1;
    for (int i = 0; i < helper_slots && slot < 0; ++i) {
      pid_t expected = 0;
      if (open_helpers[i].compare_exchange_strong(expected, helper)) slot = i;
    }
    pid_t done = 0;
    do {
      done = waitpid(helper, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (slot >= 0) open_helpers[slot].store(0);
    answered = done == helper && WIFEXITED(status);
  }
  const int code = answered ? WEXITSTATUS(status) : helper_no_box;
  switch (code) {
    case helper_ok: return message_answer::ok;
    case helper_yes: return message_answer::yes;
    case helper_no: return message_answer::no;
    default: return message_answer::failed;
  }
}

void end_message_box_helpers(port::end_message_boxes_entry) {
  for (std::atomic<pid_t>& helper : open_helpers) {
    const pid_t pid = helper.load();
    if (pid > 0) kill(-pid, SIGKILL);  // the helper's group: it and the box's own process
  }
}

}  // namespace rt
