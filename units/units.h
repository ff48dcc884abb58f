// Units, matrix-address access and the host framework settings: the unit
// variables, the matrix-address parameter table and the framework settings and
// dummy variables.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "variables/protocol/definition.h"

namespace units {

void Provide(frame::ProvidedProcedures& provided);

// The host framework settings and the dummy variables.
const std::vector<protocol::VariableDef>& FrameworkVariables();

}  // namespace units
