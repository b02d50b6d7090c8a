// Keeps a message box above the program's window, with the keyboard focus, until it is answered.
//
// The message-box helper starts a keeper just before it shows its box: a process of its own with
// an X connection of its own, asleep until the display reports a change. Once both the box (the
// first window mapped after the keeper's start with the box's title) and the program's window (a
// mapped window whose _NET_WM_PID is the program's) are up, whichever came first, the box is
// made transient for the window and modal, raised above it and given the focus. The same happens
// again whenever the window is mapped or restacked over the box or takes the focus while the box
// is up. With a window manager the keeper asks it; without one the keeper restacks and focuses
// itself, and hands the focus back to the window when the box has closed.
#pragma once

#include <sys/types.h>

#include <string>

namespace rt {

struct box_keeper {
  pid_t pid = -1;    // the keeper process; -1 when none runs
  int stop_fd = -1;  // closing it tells the keeper that the box has closed
};

// Starts the keeper of the box titled `title` that a helper shows for process `program`. Returns
// once the keeper watches the display, so that a box shown afterwards is seen; without an X
// display (or without a process) no keeper runs and the box is shown as it is.
box_keeper start_box_keeper(pid_t program, const std::string& title);

// After the box has closed: lets the keeper hand the focus back and waits for it to end.
void stop_box_keeper(box_keeper& keeper);

}  // namespace rt
