/*
 * Turns array and collection definitions into the host's attribute objects. Each build carries the
 * kernel, the component model and an error source named after the definition. AddElements adds
 * conditional blocks in place when their condition holds. Each element's reference is either made
 * fresh from a name and kind or found by resolving a path. Both builders attach a new list before
 * adding to it, and AddArrays and AddCollections hand the builders to the procedure tables.
 */
#include "groups/builder.h"

#include <string>

namespace groups {

namespace {

using host::ComPtr;
using host::HostClass;

// One computation of one array or collection.
struct Build {
  const frame::Kernel& kernel;
  const frame::ComponentModel& model;
  // Source of every error this build raises, for example "ArrayAttrs_" followed by the
  // definition's name.
  std::string source;

  frame::PathContext Paths() const { return {kernel, model, source}; }

  template <class T>
  const ComPtr<T>& Required(const ComPtr<T>& object, const char* what) const {
    // A null host object ends the build with E_POINTER under this build's source, and a non-null
    // one is returned so calls can chain on it.
    if (!object) throw host::AutomationError(host::E_POINTER, source, std::string("the host gave no ") + what);
    return object;
  }
};

// The reference of an element: a fresh one for a direct target; the result of
// the path otherwise, and no SetReference call when the path finds nothing.
struct SetTarget {
  const Build& b;
  const ComPtr<host::IArrayElement>& element;

  void operator()(const ItemTarget& t) const { element->SetReference(frame::NewItemReference(t.name, t.kind)); }
  void operator()(const frame::ElementPath& path) const {
    // With NoReference, a path that resolves to nothing leaves the element without a reference
    // instead of failing the build.
    frame::SetPathReference(element, frame::Resolve(b.Paths(), path), frame::OnFailure::NoReference);
  }
};

void AddElements(const Build& b, const protocol::Reader& reader, const std::vector<ElementDef>& elements,
                 const ComPtr<host::IItemArrayAttrs>& Obj) {
  for (const ElementDef& def : elements) {
    // A conditional definition adds no element of its own: its block is added in place,
    // recursively, only when the condition holds for the reader.
    if (def.when) {
      if (def.when(reader)) AddElements(b, reader, def.block, Obj);
      continue;
    }
    auto element = host::Create<host::IArrayElement>(HostClass::ArrayElement);
    element->SetIndex(def.index);
    std::visit(SetTarget{b, element}, def.target);
    element->SetDescription(std::string(def.description));
    element->SetHelp(std::string(def.help));
    // The list is fetched and checked again for each element, so a host that returns none raises
    // an automation error.
    b.Required(Obj->GetElements(), "element list")->Add(element, 0, 0);
  }
}

}  // namespace

ComPtr<host::IItemArrayAttrs> BuildArray(const ArrayDef& def, const frame::Kernel& Kernel,
                                         const frame::ComponentModel& ComponentModel,
                                         ComPtr<host::IItemArrayAttrs>& Obj) {
  const Build b{Kernel, ComponentModel, "ArrayAttrs_" + std::string(def.name)};
  b.Required(Obj, "array object");
  if (def.help) Obj->SetHelp(std::string(*def.help));
  // A fresh list on each request, so a repeated request replaces the earlier elements instead of
  // appending to them.
  Obj->SetElements(host::Create<host::IArrayElementList>(HostClass::ArrayElementList));
  AddElements(b, protocol::Reader(Kernel), def.elements, Obj);
  return Obj;
}

ComPtr<host::ICollectionAttrs> BuildCollection(const CollectionDef& def, const frame::Kernel& Kernel,
                                               const frame::ComponentModel& ComponentModel,
                                               ComPtr<host::ICollectionAttrs>& Obj) {
  const Build b{Kernel, ComponentModel, "CollectionAttrs_" + std::string(def.name)};
  b.Required(Obj, "collection object");
  if (def.label) Obj->SetLabel(std::string(*def.label));
  Obj->SetMembers(host::Create<host::ICollectionMemberList>(HostClass::CollectionMemberList));
  for (const MemberDef& m : def.members) {
    auto member = host::Create<host::ICollectionMember>(HostClass::CollectionMember);
    member->SetName(std::string(m.name));
    // Every member references a variable, whatever the member is named.
    member->SetReference(frame::NewItemReference(m.variable, host::kVariable));
    member->SetDescription(std::string(m.description));
    member->SetHelp(std::string(m.help));
    b.Required(Obj->GetMembers(), "member list")->Add(member);
  }
  return Obj;
}

void AddArrays(frame::ProvidedProcedures& provided, const std::vector<ArrayDef>& defs) {
  frame::AddEach(provided.arrays, defs, &BuildArray);
}

void AddCollections(frame::ProvidedProcedures& provided, const std::vector<CollectionDef>& defs) {
  frame::AddEach(provided.collections, defs, &BuildCollection);
}

}  // namespace groups
