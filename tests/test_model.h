// A data model of the test's own: item procedures by name, made from
// definitions written for the test, so the builders and the reference host
// can be exercised together (paths resolved re-entrantly, arrays computed
// inside another item's request) without the module's content.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "frame/procedures.h"
#include "host/reference_host/reference_host.h"

namespace qrvtest {

// Answers each Compute request for variables, commands, arrays, collections and menus by looking
// the item's name up in the matching map and running the procedure found there. When no procedure
// is found, it hands back the host's own attribute object unchanged. Every such request is logged
// first. Edit displays, methods and relations consult no map and return what they were given.
class DefinedModel : public host::Object<host::IDDDataModel> {
 public:
  // Keyed by exact item name in a std::map, so a name holds at most one procedure.
  template <class Obj>
  using Procedures = std::map<std::string, frame::ItemProcedure<Obj>>;
  Procedures<host::IVariableAttrs> variables;
  Procedures<host::ICommandAttrs> commands;
  Procedures<host::IItemArrayAttrs> arrays;
  Procedures<host::ICollectionAttrs> collections;
  Procedures<host::IMenuAttrs> menus;
  std::vector<std::string> requests;  // "kind:name", in the order the host made them

  using K = host::Kernel_t;
  using M = host::ComponentModel_t;
  // Gives the host a fresh, empty collection on every call.
  host::ComPtr<host::ICollection> GetCompilerAttrs() override {
    return host::Create<host::ICollection>(host::HostClass::Collection);
  }
  // The Init steps leave both reference lists untouched, so any item the host is to find must
  // reach its registry by other means, such as RegisterItems below.
  void InitVariables(M, host::ComPtr<host::IItemReferenceList>, host::ComPtr<host::IItemReferenceList>) override {}
  void InitCommands(M, host::ComPtr<host::IItemReferenceList>, host::ComPtr<host::IItemReferenceList>) override {}
  void InitCollections(M, host::ComPtr<host::IItemReferenceList>, host::ComPtr<host::IItemReferenceList>) override {}
  void InitMenus(M, host::ComPtr<host::IItemReferenceList>, host::ComPtr<host::IItemReferenceList>) override {}
  void InitEditDisplays(M, host::ComPtr<host::IItemReferenceList>, host::ComPtr<host::IItemReferenceList>) override {}
  void InitMethods(M, host::ComPtr<host::IItemReferenceList>, host::ComPtr<host::IItemReferenceList>) override {}
  void InitRelations(M, host::ComPtr<host::IItemReferenceList>, host::ComPtr<host::IItemReferenceList>) override {}
  void InitArrays(M, host::ComPtr<host::IItemReferenceList>, host::ComPtr<host::IItemReferenceList>) override {}

  host::ComPtr<host::IItemArrayAttrs> ComputeArrayAttrs(K k, M m, std::string& n,
                                                        host::ComPtr<host::IItemArrayAttrs>& o) override {
    // The procedure may call back into the host. A nested request it makes is logged after this
    // one, because Run records before it runs the procedure.
    return Run(arrays, "array", k, m, n, o);
  }
  host::ComPtr<host::ICommandAttrs> ComputeCmdAttrs(K k, M m, std::string& n,
                                                    host::ComPtr<host::ICommandAttrs>& o) override {
    return Run(commands, "command", k, m, n, o);
  }
  host::ComPtr<host::ICollectionAttrs> ComputeCollectionAttrs(K k, M m, std::string& n,
                                                              host::ComPtr<host::ICollectionAttrs>& o) override {
    return Run(collections, "collection", k, m, n, o);
  }
  // Edit displays, methods and relations have no map here: the object comes back as the host
  // passed it, and no request is logged.
  host::ComPtr<host::IEditDisplayAttrs> ComputeEditDisplayAttrs(K, M, std::string&,
                                                                host::ComPtr<host::IEditDisplayAttrs>& o) override {
    return o;
  }
  host::ComPtr<host::IMenuAttrs> ComputeMenuAttrs(K k, M m, std::string& n, host::ComPtr<host::IMenuAttrs>& o) override {
    return Run(menus, "menu", k, m, n, o);
  }
  host::ComPtr<host::IMethodAttrs> ComputeMethodAttrs(K, M, std::string&, host::ComPtr<host::IMethodAttrs>& o) override {
    return o;
  }
  host::ComPtr<host::IRefreshRelationAttrs> ComputeRefreshSpecifier(
      K, M, std::string&, host::ComPtr<host::IRefreshRelationAttrs>& o) override {
    return o;
  }
  host::ComPtr<host::IUnitRelationAttrs> ComputeUnitSpecifier(K, M, std::string&,
                                                              host::ComPtr<host::IUnitRelationAttrs>& o) override {
    return o;
  }
  host::ComPtr<host::IVariableAttrs> ComputeVarAttrs(K k, M m, std::string& n,
                                                     host::ComPtr<host::IVariableAttrs>& o) override {
    return Run(variables, "variable", k, m, n, o);
  }
  host::ComPtr<host::IWriteAsOneRelationAttrs> ComputeWriteAsOneSpecifier(
      K, M, std::string&, host::ComPtr<host::IWriteAsOneRelationAttrs>& o) override {
    return o;
  }
  void ExecuteMethodBody(K, M, std::string&, host::ComPtr<host::IUnknown>&, std::int16_t&) override {}
  // Methods and variables are reported valid whatever their name.
  std::int16_t ComputeMethodValidity(K, M, std::string&, host::ComPtr<host::IMethodAttrs>&) override {
    return host::VARIANT_TRUE;
  }
  // A type request runs the same variables procedure as an attribute request and is logged as
  // "variable:" too, so Requests cannot tell the two apart.
  host::ComPtr<host::IVariableAttrs> ComputeVarType(K k, M m, std::string& n,
                                                    host::ComPtr<host::IVariableAttrs>& o) override {
    return ComputeVarAttrs(k, m, n, o);
  }
  std::int16_t ComputeVarValidity(K, M, std::string&, host::ComPtr<host::IVariableAttrs>&) override {
    return host::VARIANT_TRUE;
  }

  // How many requests the host made for one item ("array:table").
  std::size_t Requests(const std::string& what) const {
    std::size_t n = 0;
    // Counts exact matches only, so "array:table" does not count "array:tables"; 0 when the host
    // never asked.
    for (const auto& r : requests) n += r == what;
    return n;
  }

 private:
  template <class Obj>
  host::ComPtr<Obj> Run(const Procedures<Obj>& procs, const char* kind, K k, M m, const std::string& n,
                        host::ComPtr<Obj>& o) {
    // Recorded before the lookup, so names with no procedure are counted too.
    requests.push_back(std::string(kind) + ":" + n);
    auto it = procs.find(n);
    // The procedure receives the host's object, and whatever it returns becomes the answer.
    return it == procs.end() ? o : it->second(k, m, o);
  }
};

// Registers a new item object of the kind under each name, as the frame does.
template <class Attrs>
void RegisterItems(host::ReferenceHost& h, host::HostClass cls, std::int32_t kind,
                   const std::vector<std::string>& names) {
  // Each name gets its own new object with an ID built from that name and kind; a name given twice
  // is added twice.
  for (const auto& name : names) {
    auto obj = host::Create<Attrs>(cls);
    obj->SetID(host::NewReference(name, kind));
    // The registry receives the object's item, not the attribute object itself.
    h.Registry()->Add(obj->GetItem());
  }
}

}  // namespace qrvtest
