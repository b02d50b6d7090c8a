/*
 * Saves storage marks on entry and rolls back to them: temporaries after each statement, the rest
 * on return.
 */
#include "runtime/process/procedure.h"

#include "runtime/core/static_storage.h"
#include "runtime/core/strings.h"

namespace rt {

// An error raised later in the body leaves skipped() false.
procedure_scope::procedure_scope()
    : skipped_(error_pending()),
      temporaries_mark_(temporaries_mark()),
      static_mark_(static_mark()),
      conventional_top_(conventional_top_mark()),
      scope_record_(block_record_open()) {
  scope_record_->kind = block_kind_scope;
}

procedure_scope::~procedure_scope() {
  block_record_close(scope_record_);
  static_release(static_mark_);
  restore_conventional_top_mark(conventional_top_);
}

// The mark dates from entry, so strings returned by nested calls go too.
void procedure_scope::end_of_statement() { release_temporaries(temporaries_mark_); }

}  // namespace rt
