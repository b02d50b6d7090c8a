#include "game/main_flow.h"

#include "runtime/control/procedure.h"
#include "runtime/control/threads.h"

namespace game {

// Until the game itself is written, the program only passes its statement checks, so that the
// window shows the start-up screen and closes when asked.
void main_program() {
  rt::procedure_scope p;
  for (;;) p.run(13, [] { rt::sleep_ms(16); });
}

}  // namespace game
