// The array and collection procedures: each attaches a new list to the host's
// object and fills it from the definition, so a repeated request replaces
// what an earlier one left and never grows it.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "groups/model.h"

namespace groups {

// Help if any, a new element list, then every element whose IF blocks hold
// now; an element reached through a path resolves it between its index and
// its description. Returns Obj.
host::ComPtr<host::IItemArrayAttrs> BuildArray(const ArrayDef& def, const frame::Kernel& Kernel,
                                               const frame::ComponentModel& ComponentModel,
                                               host::ComPtr<host::IItemArrayAttrs>& Obj);

// Label if any, a new member list, then every member. Returns Obj.
host::ComPtr<host::ICollectionAttrs> BuildCollection(const CollectionDef& def, const frame::Kernel& Kernel,
                                                     const frame::ComponentModel& ComponentModel,
                                                     host::ComPtr<host::ICollectionAttrs>& Obj);

// Add the procedures of every definition; the definitions must outlive the module's use.
void AddArrays(frame::ProvidedProcedures& provided, const std::vector<ArrayDef>& defs);
void AddCollections(frame::ProvidedProcedures& provided, const std::vector<CollectionDef>& defs);

}  // namespace groups
