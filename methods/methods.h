// Methods and option flags: the 34 methods (attributes, validity and bodies)
// and the option flag variables the configuration-option methods compute.
#pragma once

#include <string_view>
#include <vector>

#include "frame/procedures.h"
#include "methods/runtime.h"
#include "variables/protocol/definition.h"

namespace methods {

void Provide(frame::ProvidedProcedures& provided);

// Every method, family by family.
std::vector<const MethodDef*> AllMethods();

// The option flag variables (methods/option_flags.cpp).
const std::vector<protocol::VariableDef>& OptionFlagVariables();

// The prompt texts of the message methods: "warning", "note" or "loop".
std::string_view MessageText(std::string_view which);

}  // namespace methods
