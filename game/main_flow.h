// The game's main program: title, menu, the hand-over to a game and the closing screen.
#pragma once

namespace game {

// Entered once by the program thread; never returns.
void main_program();

}  // namespace game
