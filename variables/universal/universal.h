// The HART universal and common-practice variables: identity, status, common
// code tables, burst mode, write protection and the dynamic-variable assignment.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "variables/protocol/definition.h"

namespace universal {

void Provide(frame::ProvidedProcedures& provided);

// The definitions, one list per group of variables.
const std::vector<protocol::VariableDef>& IdentityVariables();
const std::vector<protocol::VariableDef>& StatusVariables();
const std::vector<protocol::VariableDef>& CodeTableVariables();
const std::vector<protocol::VariableDef>& AssignmentVariables();

}  // namespace universal
