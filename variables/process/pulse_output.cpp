// The pulse/frequency output.
#include "variables/process/process.h"

namespace process {

using namespace protocol;

const std::vector<VariableDef>& PulseOutputVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace process
