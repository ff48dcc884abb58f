#include "units/units.h"

#include "units/unit_variable.h"
#include "variables/protocol/builders.h"

namespace units {

void Provide(frame::ProvidedProcedures& provided) {
  AddUnitVariables(provided, MeasurementUnitVariables());
  AddUnitVariables(provided, OutputUnitVariables());
  protocol::AddVariables(provided, FrameworkVariables());
}

}  // namespace units
