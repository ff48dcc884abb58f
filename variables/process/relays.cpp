// The two relays.
#include "variables/process/process.h"

namespace process {

using namespace protocol;

const std::vector<VariableDef>& RelayVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace process
