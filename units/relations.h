// Unit and refresh relations described as data. A unit relation binds one
// unit variable to the variables whose values are shown in it; a refresh
// relation tells the host which variables to read again once a trigger
// variable has changed. Both are fixed lists: no condition, no value read.
#pragma once

#include <string_view>
#include <vector>

#include "frame/procedures.h"

namespace units {

struct UnitRelationDef {
  std::string_view name;
  std::string_view unit_variable;
  std::vector<std::string_view> dependents;  // in list order
};

struct RefreshRelationDef {
  std::string_view name;
  std::vector<std::string_view> triggers;  // in list order
  std::vector<std::string_view> refresh;   // the variables read again, in list order
};

// In registration order.
const std::vector<UnitRelationDef>& UnitRelations();
const std::vector<RefreshRelationDef>& RefreshRelations();

// The unit variable, then a new dependent list filled in order. Returns Obj.
host::ComPtr<host::IUnitRelationAttrs> BuildUnitRelation(const UnitRelationDef& def,
                                                         host::ComPtr<host::IUnitRelationAttrs>& Obj);
// A new re-read list filled, then a new trigger list filled. Returns Obj.
host::ComPtr<host::IRefreshRelationAttrs> BuildRefreshRelation(const RefreshRelationDef& def,
                                                               host::ComPtr<host::IRefreshRelationAttrs>& Obj);

// Add the procedures of every definition; the definitions must outlive the module's use.
void AddUnitRelations(frame::ProvidedProcedures& provided, const std::vector<UnitRelationDef>& defs);
void AddRefreshRelations(frame::ProvidedProcedures& provided, const std::vector<RefreshRelationDef>& defs);

}  // namespace units
