// The two totalizers, their overflows, reset and assignments.
#include "variables/process/process.h"

namespace process {

using namespace protocol;

const std::vector<VariableDef>& TotalizerVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace process
