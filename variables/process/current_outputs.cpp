// Current outputs 1 and 2.
#include "variables/process/process.h"

namespace process {

using namespace protocol;

const std::vector<VariableDef>& CurrentOutputVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace process
