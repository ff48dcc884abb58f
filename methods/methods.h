// Methods and option flags.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "variables/protocol/definition.h"

namespace methods {

void Provide(frame::ProvidedProcedures& provided);

// The 22 option flags, in registration order.
const std::vector<protocol::VariableDef>& OptionFlagVariables();

}  // namespace methods
