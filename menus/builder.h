// The menu and edit-display procedures. A menu sets its label, attaches a new
// item list and appends its entries in order; an edit display sets its label
// and pre-edit action and fills each of its two lists last entry first,
// inserting at the front. Nothing is kept between requests.
//
// A menu entry reached through a path gets, when the path fails:
// - A[i].M (kind-tested for variables, menus, edit displays and methods): an
//   empty reference;
// - A[i]: no reference at all;
// - C.M: nothing to get; a member that is missing fails the request.
// An edit-display entry gets an empty reference. Either way the entry is
// still added with its qualifiers.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "menus/model.h"

namespace menus {

host::ComPtr<host::IMenuAttrs> BuildMenu(const MenuDef& def, const frame::Kernel& Kernel,
                                         const frame::ComponentModel& ComponentModel,
                                         host::ComPtr<host::IMenuAttrs>& Obj);

host::ComPtr<host::IEditDisplayAttrs> BuildEditDisplay(const EditDisplayDef& def, const frame::Kernel& Kernel,
                                                       const frame::ComponentModel& ComponentModel,
                                                       host::ComPtr<host::IEditDisplayAttrs>& Obj);

// Add the procedures of every definition; the definitions must outlive the module's use.
void AddMenus(frame::ProvidedProcedures& provided, const std::vector<MenuDef>& defs);
void AddEditDisplays(frame::ProvidedProcedures& provided, const std::vector<EditDisplayDef>& defs);

}  // namespace menus
