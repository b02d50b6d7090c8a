/*
 * Remembers whether pending_error was nonzero at construction; end_of_statement does nothing.
 */
#include "runtime/control/procedure.h"

namespace rt {

procedure_scope::procedure_scope() : skipped_(pending_error.load() != 0) {}

procedure_scope::~procedure_scope() = default;

void procedure_scope::end_of_statement() {}

}  // namespace rt
