// What a subsystem hands the frame: the item procedures of its items, by name.
// Each subsystem folder has one Provide function that adds its own entries;
// the frame joins them with the item vocabulary into the dispatch tables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/reference_host/hartcomps.h"

namespace frame {

using host::ComPtr;
using Kernel = ComPtr<host::IKernel>;
using ComponentModel = ComPtr<host::IComponentModel>;

// An attribute or validity procedure: fills Obj and returns that same object.
template <class Obj>
using ItemProcedure = std::function<ComPtr<Obj>(const Kernel&, const ComponentModel&, ComPtr<Obj>&)>;

// A method body. It hands Name to the host to obtain its built-in services and
// passes Obj on only to the abort methods it runs.
using MethodBody = std::function<void(const Kernel&, const ComponentModel&, std::string& Name,
                                      ComPtr<host::IUnknown>& Obj, std::int16_t& InAbort)>;

struct VariableProcedures {
  ItemProcedure<host::IVariableAttrs> attrs;
  ItemProcedure<host::IVariableAttrs> validity;  // empty: Obj keeps the validity it holds
};

struct MethodProcedures {
  ItemProcedure<host::IMethodAttrs> attrs;
  ItemProcedure<host::IMethodAttrs> validity;
  MethodBody body;
};

template <class P>
struct Named {
  std::string_view name;
  P procedures;
};

// Every subsystem adds its items here; names must be registered names of the kind.
struct ProvidedProcedures {
  std::vector<Named<VariableProcedures>> variables;
  std::vector<Named<ItemProcedure<host::ICommandAttrs>>> commands;
  std::vector<Named<ItemProcedure<host::IMenuAttrs>>> menus;
  std::vector<Named<ItemProcedure<host::IEditDisplayAttrs>>> edit_displays;
  std::vector<Named<MethodProcedures>> methods;
  std::vector<Named<ItemProcedure<host::IRefreshRelationAttrs>>> refresh_relations;
  std::vector<Named<ItemProcedure<host::IUnitRelationAttrs>>> unit_relations;
  std::vector<Named<ItemProcedure<host::IItemArrayAttrs>>> arrays;
  std::vector<Named<ItemProcedure<host::ICollectionAttrs>>> collections;
};

// One procedure per definition, each computing its own definition with
// `build(def, Kernel, ComponentModel, Obj)`. The definitions must outlive the
// module's use (they are the module's constant data).
template <class Obj, class Def, class Build>
void AddEach(std::vector<Named<ItemProcedure<Obj>>>& procedures, const std::vector<Def>& defs, Build build) {
  for (const Def& def : defs)
    procedures.push_back({def.name, [&def, build](const Kernel& k, const ComponentModel& m, ComPtr<Obj>& obj) {
                            return build(def, k, m, obj);
                          }});
}

using Provider = void (*)(ProvidedProcedures&);

// The subsystems' providers, in subsystem order (defined in frame/providers.cpp).
const std::vector<Provider>& Providers();

}  // namespace frame
