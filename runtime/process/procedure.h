// The scope of the main program or of one procedure call, and the runner of its statements.
//
//   void draw_player(float& colour) {
//     rt::procedure_scope p;
//     if (p.skipped()) return;
//     p.run(176, [&] { ... one statement ... });
//     if (p.when(177, [&] { return x > 0; })) { ... }
//   }
//
// run() follows the statement protocol: the statement runs only while no error is pending, the
// temporaries it made are released, and statement_check is called when check_pending is set;
// the statement runs again when the check asks for it. The condition tests follow the rules for
// an error pending at a test: an IF or UNTIL counts as true and a WHILE as false, so that loops
// end and control reaches the next check; a counted loop is not entered.
//
// The scope also keeps the procedure's storage: on entry it notes the temporaries mark, the
// static-storage mark and the conventional top mark and opens a scope block record; every
// statement releases the temporary strings made since entry; on return the record is closed, the
// static storage taken since entry is given back and the conventional entries made during the
// call are released. (Temporaries still live at the return, such as a string function's result,
// are left to the caller's statement.)
#pragma once

#include <cstdint>

#include "runtime/process/statement.h"

namespace rt {

struct block_record;

class procedure_scope {
 public:
  procedure_scope();
  ~procedure_scope();
  procedure_scope(const procedure_scope&) = delete;
  procedure_scope& operator=(const procedure_scope&) = delete;

  // True when the procedure was entered while an error was pending: its body is skipped.
  bool skipped() const { return skipped_; }

  // Runs one statement of the listing, on `line`.
  template <class Statement>
  void run(int line, Statement&& statement) {
    do {
      if (!error_pending()) statement();
      end_of_statement();
      if (check_pending.load() == 0) return;
      statement_check(line);
    } while (repeat_statement.load() != 0);
  }

  // The test of an IF or an UNTIL on `line`: the condition, or true while an error is pending.
  template <class Condition>
  bool when(int line, Condition&& condition) {
    bool holds = true;
    run(line, [&] { holds = condition() || error_pending(); });
    return holds;
  }

  // The test of a WHILE on `line`: the condition, or false while an error is pending.
  template <class Condition>
  bool while_true(int line, Condition&& condition) {
    bool holds = false;
    run(line, [&] { holds = condition() && !error_pending(); });
    return holds;
  }

  // A counted loop on `line`: `counter` runs from `first` to `last` by `step` (the sums rounded to
  // the counter's type); the loop is not entered, and ends, while an error is pending.
  template <class Number, class Body>
  void counted(int line, Number& counter, Number first, Number last, Number step, Body&& body) {
    run(line, [&] { counter = first; });
    for (;;) {
      if (error_pending()) return;
      if (step >= 0 ? counter > last : counter < last) return;
      body();
      run(line, [&] { counter = static_cast<Number>(counter + step); });
    }
  }

 private:
  // Releases what the statement left behind (its temporary strings).
  void end_of_statement();

  bool skipped_;
  std::int32_t temporaries_mark_;
  void* static_mark_;
  std::uint32_t conventional_top_;
  block_record* scope_record_;
};

}  // namespace rt
