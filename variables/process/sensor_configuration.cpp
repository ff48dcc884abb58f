// The sensor configuration selector.
#include "variables/process/process.h"

namespace process {

using namespace protocol;

const std::vector<VariableDef>& SensorConfigurationVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace process
