// The arrays over the matrix-address table and the index variables that pick
// an element of them. Everything here is derived from the table: the whole
// table as `variable_array` (address to parameter) and `unit_array` (address
// to unit variable), and one array per unit group with its index variable,
// whose value is the matrix address commands 164 and 165 carry.
#include "units/matrix_table.h"
#include "units/units.h"
#include "variables/process/rules.h"

namespace units {

namespace {

// One element per row, indexed by its matrix address, designating the row's
// parameter or its unit variable; description and help are the empty text.
groups::ArrayDef ArrayOf(std::string_view name, const std::vector<MatrixRow>& rows,
                         std::string_view MatrixRow::*designated) {
  groups::ArrayDef def{.name = name};
  for (const MatrixRow& r : rows) def.elements.push_back(groups::Element(r.address, r.*designated));
  return def;
}

std::vector<groups::ArrayDef> BuildArrays() {
  std::vector<groups::ArrayDef> defs;
  defs.push_back(ArrayOf("variable_array", MatrixTable(), &MatrixRow::variable));
  defs.push_back(ArrayOf("unit_array", MatrixTable(), &MatrixRow::unit));
  for (const UnitGroup& g : UnitGroups()) defs.push_back(ArrayOf(g.array, g.elements, &MatrixRow::variable));
  return defs;
}

// Every index variable looks the same but for its array: one label for all,
// LOCAL, INDEX over the array; handling and validity stay as the host holds them.
protocol::VariableDef IndexVariable(std::string_view name, std::string_view array) {
  return {
      .name = name,
      .order = "LCT",
      .label = "variable_array_index",
      .classes = {process::LOCAL},
      .type = {.code = protocol::INDEX, .size = 2, .indexed_array = array},
  };
}

std::vector<protocol::VariableDef> BuildIndexVariables() {
  std::vector<protocol::VariableDef> defs;
  for (const UnitGroup& g : UnitGroups()) defs.push_back(IndexVariable(g.index_variable, g.array));
  defs.push_back(IndexVariable("variable_array_index", "variable_array"));
  return defs;
}

}  // namespace

const std::vector<groups::ArrayDef>& MatrixArrays() {
  static const std::vector<groups::ArrayDef> defs = BuildArrays();
  return defs;
}

const std::vector<protocol::VariableDef>& IndexVariables() {
  static const std::vector<protocol::VariableDef> defs = BuildIndexVariables();
  return defs;
}

}  // namespace units
