// The measuring-point data of both channels (pipe, fluid, sensors, process,
// time measurement, calibration), their placeholders, and the service and
// device-information variables.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "variables/protocol/definition.h"

namespace measuring_point {

void Provide(frame::ProvidedProcedures& provided);

// The definitions, one list per family, each with both channels.
const std::vector<protocol::VariableDef>& PlaceholderVariables();
const std::vector<protocol::VariableDef>& WallThicknessVariables();
const std::vector<protocol::VariableDef>& ClampOnPipeVariables();
const std::vector<protocol::VariableDef>& ClampOnSensorVariables();
const std::vector<protocol::VariableDef>& ProcessParameterVariables();
const std::vector<protocol::VariableDef>& InsertionPipeVariables();
const std::vector<protocol::VariableDef>& InsertionSensorVariables();
const std::vector<protocol::VariableDef>& TimeMeasurementVariables();
const std::vector<protocol::VariableDef>& CalibrationVariables();
const std::vector<protocol::VariableDef>& ServiceVariables();

}  // namespace measuring_point
