// Clamp-on pipe and fluid data.
#include "variables/measuring_point/measuring_point.h"

namespace measuring_point {

using namespace protocol;

const std::vector<VariableDef>& ClampOnPipeVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace measuring_point
