// The local display settings.
#include "variables/process/process.h"

namespace process {

using namespace protocol;

const std::vector<VariableDef>& LocalDisplayVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace process
