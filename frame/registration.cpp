/*
 * Registers every item of the vocabulary with the host, kind by kind. For each name it creates a
 * host item object and a new item reference carrying the name and kind, makes that reference the
 * object's identity, and adds the object's generic item to the component model's item registry.
 * Commands and both relation kinds also append the reference to the list the host passed; the
 * other kinds ignore both lists. A failing step throws an automation error, and the items
 * registered before it stay registered.
 */
#include "frame/registration.h"

#include <array>

#include "frame/vocabulary.h"

namespace frame {

namespace {

using host::HostClass;

// The steps for one item, in their order: object, reference, name and kind,
// list entry (commands and relations), identity, generic item, registry.
template <class Attrs>
void RegisterItem(const Model& model, HostClass cls, std::string_view name, std::int32_t kind, const RefList* list) {
  auto object = host::Create<Attrs>(cls);
  auto ref = host::Create<host::IItemReference>(HostClass::ItemReference);
  ref->SetNameAndKind(std::string(name), kind);
  // A non-null pointer means this kind is listed. A null list object fails only here, after the
  // object and the reference were already created.
  if (list) {
    if (!*list) throw host::AutomationError(host::E_POINTER, "DDDataModel.Init", "no item reference list was passed");
    (*list)->Add(ref, 0, 0);
  }
  object->SetID(ref);
  auto item = object->GetItem();
  // The component model is first needed here; a missing one fails this step
  // like any failing host call, after the earlier steps have taken effect.
  if (!model) throw host::AutomationError(host::E_POINTER, "DDDataModel.Init", "no component model was passed");
  // The registry is fetched again for every item rather than kept. With no registry, the first
  // item of the first kind already fails.
  auto registry = model->GetItems();
  if (!registry) throw host::AutomationError(host::E_POINTER, "DDDataModel.Init", "the component model has no item registry");
  registry->Add(item);
}

template <class Attrs, std::size_t N>
void RegisterAll(const Model& model, HostClass cls, const std::array<std::string_view, N>& names, std::int32_t kind,
                 const RefList* list = nullptr) {
  // Names go in table order. The first name that throws ends the loop, so later names of this kind
  // are never registered.
  for (auto name : names) RegisterItem<Attrs>(model, cls, name, kind, list);
}

}  // namespace

void RegisterVariable(const Model& ComponentModel, std::string_view name) {
  RegisterItem<host::IVariableAttrs>(ComponentModel, HostClass::VariableAttrs, name, host::kVariable, nullptr);
}

// Both lists are unused here. Each variable goes through RegisterVariable, which never adds a list
// entry.
void RegisterVariables(const Model& ComponentModel, const RefList&, const RefList&) {
  for (auto name : kVariableNames) RegisterVariable(ComponentModel, name);
}

// A null CommandList fails at the first command, unless the table of command names is empty.
void RegisterCommands(const Model& ComponentModel, const RefList& CommandList, const RefList&) {
  RegisterAll<host::ICommandAttrs>(ComponentModel, HostClass::CommandAttrs, kCommandNames, host::kCommand,
                                   &CommandList);
}

void RegisterCollections(const Model& ComponentModel, const RefList&, const RefList&) {
  RegisterAll<host::ICollectionAttrs>(ComponentModel, HostClass::CollectionAttrs, kCollectionNames,
                                      host::kCollection);
}

void RegisterMenus(const Model& ComponentModel, const RefList&, const RefList&) {
  RegisterAll<host::IMenuAttrs>(ComponentModel, HostClass::MenuAttrs, kMenuNames, host::kMenu);
}

void RegisterEditDisplays(const Model& ComponentModel, const RefList&, const RefList&) {
  RegisterAll<host::IEditDisplayAttrs>(ComponentModel, HostClass::EditDisplayAttrs, kEditDisplayNames,
                                       host::kEditDisplay);
}

void RegisterMethods(const Model& ComponentModel, const RefList&, const RefList&) {
  RegisterAll<host::IMethodAttrs>(ComponentModel, HostClass::MethodAttrs, kMethodNames, host::kMethod);
}

// Refresh relations are registered before unit relations. Both go into the same list, so that list
// holds every refresh relation first.
void RegisterRelations(const Model& ComponentModel, const RefList&, const RefList& RelationList) {
  RegisterAll<host::IRefreshRelationAttrs>(ComponentModel, HostClass::RefreshRelationAttrs, kRefreshRelationNames,
                                           host::kRefreshRelation, &RelationList);
  RegisterAll<host::IUnitRelationAttrs>(ComponentModel, HostClass::UnitRelationAttrs, kUnitRelationNames,
                                        host::kUnitRelation, &RelationList);
}

void RegisterArrays(const Model& ComponentModel, const RefList&, const RefList&) {
  RegisterAll<host::IItemArrayAttrs>(ComponentModel, HostClass::ItemArrayAttrs, kItemArrayNames, host::kItemArray);
}

}  // namespace frame
