// The measured values.
#include "variables/process/process.h"

namespace process {

using namespace protocol;

const std::vector<VariableDef>& ProcessValueVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace process
