// The unit display selectors.
#include "variables/process/process.h"

namespace process {

using namespace protocol;

const std::vector<VariableDef>& UnitDisplayVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace process
