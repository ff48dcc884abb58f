#include "variables/universal/universal.h"

namespace universal {

using namespace protocol;

const std::vector<VariableDef>& AssignmentVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace universal
