#include "methods/methods.h"

#include "variables/protocol/builders.h"

namespace methods {

void Provide(frame::ProvidedProcedures& provided) { protocol::AddVariables(provided, OptionFlagVariables()); }

}  // namespace methods
