// The instrument's process values, sensor configuration, totalizers, unit
// display selectors, local display, outputs and relays.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "variables/protocol/definition.h"

namespace process {

void Provide(frame::ProvidedProcedures& provided);

// The definitions, one list per group of variables.
const std::vector<protocol::VariableDef>& ProcessValueVariables();
const std::vector<protocol::VariableDef>& SensorConfigurationVariables();
const std::vector<protocol::VariableDef>& TotalizerVariables();
const std::vector<protocol::VariableDef>& UnitDisplayVariables();
const std::vector<protocol::VariableDef>& LocalDisplayVariables();
const std::vector<protocol::VariableDef>& CurrentOutputVariables();
const std::vector<protocol::VariableDef>& PulseOutputVariables();
const std::vector<protocol::VariableDef>& RelayVariables();

}  // namespace process
