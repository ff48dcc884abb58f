// Insertion sensor data.
#include "variables/measuring_point/measuring_point.h"

namespace measuring_point {

using namespace protocol;

const std::vector<VariableDef>& InsertionSensorVariables() {
  static const std::vector<VariableDef> defs = {};
  return defs;
}

}  // namespace measuring_point
