/*
 * Registers the measuring-point variables with the frame: Provide walks the ten definition lists
 * from measuring_point.h in the order listed and hands each to protocol::AddVariables.
 */
#include "variables/measuring_point/measuring_point.h"

#include "variables/protocol/builders.h"

namespace measuring_point {

void Provide(frame::ProvidedProcedures& provided) {
  for (const auto* group : {&PlaceholderVariables(), &WallThicknessVariables(), &ClampOnPipeVariables(),
                            &ClampOnSensorVariables(), &ProcessParameterVariables(), &InsertionPipeVariables(),
                            &InsertionSensorVariables(), &TimeMeasurementVariables(), &CalibrationVariables(),
                            &ServiceVariables()})
    protocol::AddVariables(provided, *group);
}

}  // namespace measuring_point
