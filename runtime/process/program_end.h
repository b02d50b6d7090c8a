// The end of the program: the closing prompt, the wait for a key and the hand-over of the exit.
#pragma once

namespace rt {

// Program thread only; never returns. Writes "Press any key to continue" at the left of the
// last text row of the visible page (cleared to its background colour first), throws away the
// keys already waiting, makes sure frames are composed, waits for a key (polling every 100 ms,
// parking at once when the system begins to end), then asks for the exit and parks the program
// thread; the frame thread ends the process.
[[noreturn]] void end_program();

}  // namespace rt
