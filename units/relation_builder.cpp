/*
 * Builds the host's unit and refresh relation objects from their definitions and registers one
 * building procedure per definition. Each builder checks the object the host passed, attaches
 * fresh empty lists, and fills them name by name, fetching the list back from the object for every
 * entry. A null object or list raises E_POINTER naming the relation. The registration wrappers
 * hand each definition to frame::AddEach with a lambda that ignores the kernel and the component
 * model.
 */
#include <string>

#include "frame/paths.h"
#include "units/relations.h"

namespace units {

namespace {

using host::ComPtr;
using host::HostClass;

constexpr const char* kSource = "QRVTMB_HC9B30201.Relations";

template <class T>
const ComPtr<T>& Present(const ComPtr<T>& object, std::string_view relation, const char* what) {
  // Returns its argument, so a checked list can be used in the same expression.
  if (!object)
    throw host::AutomationError(host::E_POINTER, kSource,
                                "the host gave no " + std::string(what) + " for '" + std::string(relation) + "'");
  return object;
}

// Every entry is a reference of its own, appended to the list the object
// holds at that moment.
template <class Obj>
void Fill(const ComPtr<Obj>& obj, ComPtr<host::IRelationItemList> (Obj::*list)(),
          const std::vector<std::string_view>& names, std::string_view relation, const char* what) {
  for (std::string_view name : names) {
    auto ref = frame::NewItemReference(name, host::kVariable);
    // The list is fetched and checked again for each name. With no names it is never fetched, so a
    // null list goes unnoticed.
    Present(((*obj).*list)(), relation, what)->Add(ref);
  }
}

ComPtr<host::IRelationItemList> NewList() {
  return host::Create<host::IRelationItemList>(HostClass::RelationItemList);
}

}  // namespace

ComPtr<host::IUnitRelationAttrs> BuildUnitRelation(const UnitRelationDef& def, ComPtr<host::IUnitRelationAttrs>& Obj) {
  Present(Obj, def.name, "relation object");
  // The unit variable is set before the dependent list is attached; Obj is filled in place and
  // returned as passed.
  Obj->SetUnitVariable(frame::NewItemReference(def.unit_variable, host::kVariable));
  Obj->SetDependentList(NewList());
  Fill(Obj, &host::IUnitRelationAttrs::GetDependentList, def.dependents, def.name, "dependent list");
  return Obj;
}

ComPtr<host::IRefreshRelationAttrs> BuildRefreshRelation(const RefreshRelationDef& def,
                                                         ComPtr<host::IRefreshRelationAttrs>& Obj) {
  Present(Obj, def.name, "relation object");
  // The re-read list is attached and filled before the trigger list.
  Obj->SetRefreshList(NewList());
  Fill(Obj, &host::IRefreshRelationAttrs::GetRefreshList, def.refresh, def.name, "re-read list");
  Obj->SetTriggerList(NewList());
  Fill(Obj, &host::IRefreshRelationAttrs::GetTriggerList, def.triggers, def.name, "trigger list");
  return Obj;
}

// Relation procedures read nothing: they need neither the kernel nor the component model.
void AddUnitRelations(frame::ProvidedProcedures& provided, const std::vector<UnitRelationDef>& defs) {
  frame::AddEach(provided.unit_relations, defs,
                 [](const UnitRelationDef& def, const frame::Kernel&, const frame::ComponentModel&,
                    ComPtr<host::IUnitRelationAttrs>& obj) { return BuildUnitRelation(def, obj); });
}

void AddRefreshRelations(frame::ProvidedProcedures& provided, const std::vector<RefreshRelationDef>& defs) {
  frame::AddEach(provided.refresh_relations, defs,
                 [](const RefreshRelationDef& def, const frame::Kernel&, const frame::ComponentModel&,
                    ComPtr<host::IRefreshRelationAttrs>& obj) { return BuildRefreshRelation(def, obj); });
}

}  // namespace units
