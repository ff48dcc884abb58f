/*
 * Registers the identity, status, code-table and assignment definition lists with the provided
 * procedures, in that order.
 */
#include "variables/universal/universal.h"

#include "variables/protocol/builders.h"

namespace universal {

void Provide(frame::ProvidedProcedures& provided) {
  protocol::AddVariables(provided, IdentityVariables());
  protocol::AddVariables(provided, StatusVariables());
  protocol::AddVariables(provided, CodeTableVariables());
  protocol::AddVariables(provided, AssignmentVariables());
}

}  // namespace universal
