/*
 * Registers every procedure of the units module, each list through its own builder: unit variables
 * first, then the framework and index variables, arrays, connection collections and both kinds of
 * relation.
 */
#include "units/units.h"

#include "groups/builder.h"
#include "units/relations.h"
#include "units/unit_variable.h"
#include "variables/protocol/builders.h"

namespace units {

void Provide(frame::ProvidedProcedures& provided) {
  AddUnitVariables(provided, MeasurementUnitVariables());
  AddUnitVariables(provided, OutputUnitVariables());
  protocol::AddVariables(provided, FrameworkVariables());
  protocol::AddVariables(provided, IndexVariables());
  groups::AddArrays(provided, MatrixArrays());
  groups::AddCollections(provided, ConnectionCollections());
  AddRefreshRelations(provided, RefreshRelations());
  AddUnitRelations(provided, UnitRelations());
}

}  // namespace units
