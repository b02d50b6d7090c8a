// The game's executable: the run-time's process spine running the game's main program.
#include "game/main_flow.h"
#include "runtime/runtime.h"

int main(int argc, char** argv) { return rt::run_process(argc, argv, game::main_program); }
