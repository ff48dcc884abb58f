/*
 * Registers every process group: Provide hands each of the eight definition lists, in the order
 * listed, to protocol::AddVariables.
 */
#include "variables/process/process.h"

#include "variables/protocol/builders.h"

namespace process {

void Provide(frame::ProvidedProcedures& provided) {
  for (const auto* group : {&ProcessValueVariables(), &SensorConfigurationVariables(), &TotalizerVariables(),
                            &UnitDisplayVariables(), &LocalDisplayVariables(), &CurrentOutputVariables(),
                            &PulseOutputVariables(), &RelayVariables()})
    protocol::AddVariables(provided, *group);
}

}  // namespace process
