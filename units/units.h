// Units, matrix-address access and the host framework settings: the unit
// variables, the matrix-address parameter table with its arrays and index
// variables, the unit and refresh relations (relations.h), the framework
// settings, the connection data and the dummy variables.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "groups/model.h"
#include "variables/protocol/definition.h"

namespace units {

void Provide(frame::ProvidedProcedures& provided);

// The host framework settings and the dummy variables.
const std::vector<protocol::VariableDef>& FrameworkVariables();

// `DTMData`: the instrument's tag and polling address, as the host connects.
const std::vector<groups::CollectionDef>& ConnectionCollections();

// `variable_array`, `unit_array` and the 18 per-unit arrays, all taken from
// the matrix-address table.
const std::vector<groups::ArrayDef>& MatrixArrays();

// The index variable of each unit group, in transaction order, then
// `variable_array_index` over the whole table.
const std::vector<protocol::VariableDef>& IndexVariables();

}  // namespace units
