/*
 * Routes each attribute, validity and method-body request from the host to the procedure a
 * subsystem provided for that item's name. On first use, Collect runs every provider to gather
 * procedures, and Tables pairs them with the registered name lists of each kind, recording names
 * that are unregistered or provided twice as faults. Each Dispatch function then looks the name up
 * in its kind's table and, on a hit with a procedure present, lets the procedure replace the
 * host's object; otherwise the object goes back as it came.
 */
#include "frame/dispatch.h"

#include <array>
#include <string_view>

#include "frame/vocabulary.h"

namespace frame {

namespace {

// The procedures of one kind, in registration order. A request compares its
// name with every registered name in turn, exactly and case-sensitively, and
// stops at the first equal one; a name no subsystem describes yet is a miss.
// No index: a request costs as many comparisons as its name's position in
// the list, and a miss as many as the list is long.
template <class P>
class Table {
 public:
  // Every registered name first gets an empty slot, so a table holds exactly N entries in list
  // order whatever was provided; the provided entries then fill slots. Slots keep addresses into
  // `provided`, so that vector must outlive the table and never grow afterwards.
  template <std::size_t N>
  Table(const std::array<std::string_view, N>& names, const std::vector<Named<P>>& provided,
        std::vector<std::string>& faults, const char* kind) {
    entries_.reserve(N);
    for (auto name : names) entries_.push_back({name, nullptr});
    for (const auto& entry : provided) {
      // With a name repeated in the registered list, Slot and Find both stop at its first entry,
      // so the later one stays empty.
      Entry* slot = Slot(entry.name);
      if (!slot) {
        // An unregistered name is recorded and its procedures dropped; for a second provider of
        // one name the first keeps the slot.
        faults.push_back(std::string(kind) + ":" + std::string(entry.name) + " is not registered");
      } else if (slot->procedures) {
        faults.push_back(std::string(kind) + ":" + std::string(entry.name) + " is provided twice");
      } else {
        slot->procedures = &entry.procedures;
      }
    }
  }
  // A registered name whose procedures were never provided returns null here, the same as an
  // unregistered one.
  const P* Find(std::string_view name) const {
    for (const auto& entry : entries_)
      if (entry.name == name) return entry.procedures;
    return nullptr;
  }

 private:
  struct Entry {
    std::string_view name;
    const P* procedures;
  };
  Entry* Slot(std::string_view name) {
    for (auto& entry : entries_)
      if (entry.name == name) return &entry;
    return nullptr;
  }
  std::vector<Entry> entries_;
};

// Built on first use from constant data; never changed afterwards.
struct Tables {
  // Declared before faults and the tables, so it and faults are built first and the tables point
  // into this member rather than into the moved-from argument.
  ProvidedProcedures provided;
  std::vector<std::string> faults;
  Table<VariableProcedures> variables;
  Table<ItemProcedure<host::ICommandAttrs>> commands;
  Table<ItemProcedure<host::IMenuAttrs>> menus;
  Table<ItemProcedure<host::IEditDisplayAttrs>> edit_displays;
  Table<MethodProcedures> methods;
  Table<ItemProcedure<host::IRefreshRelationAttrs>> refresh_relations;
  Table<ItemProcedure<host::IUnitRelationAttrs>> unit_relations;
  Table<ItemProcedure<host::IItemArrayAttrs>> arrays;
  Table<ItemProcedure<host::ICollectionAttrs>> collections;

  explicit Tables(ProvidedProcedures p)
      : provided(std::move(p)),
        variables(kVariableNames, provided.variables, faults, "variable"),
        commands(kCommandNames, provided.commands, faults, "command"),
        menus(kMenuNames, provided.menus, faults, "menu"),
        edit_displays(kEditDisplayNames, provided.edit_displays, faults, "edit_display"),
        methods(kMethodNames, provided.methods, faults, "method"),
        refresh_relations(kRefreshRelationNames, provided.refresh_relations, faults, "refresh_relation"),
        unit_relations(kUnitRelationNames, provided.unit_relations, faults, "unit_relation"),
        arrays(kItemArrayNames, provided.arrays, faults, "array"),
        collections(kCollectionNames, provided.collections, faults, "collection") {}
};

// Each provider adds its procedures to the shared lists, in the order Providers() gives; that
// order decides which one wins a name provided twice.
ProvidedProcedures Collect() {
  ProvidedProcedures p;
  for (Provider provide : Providers()) provide(p);
  return p;
}

const Tables& AllTables() {
  // A function-local static: built once, on the first dispatch from any thread, and the same
  // object for every later call.
  static const Tables tables(Collect());
  return tables;
}

// The attribute dispatch shared by every kind: copy the name, find it, and on a
// hit hand Obj to the procedure and take back what it returns.
template <class Obj, class P, class Select>
ComPtr<Obj> DispatchAttrs(const Table<P>& table, Select select, const Kernel& kernel, const ComponentModel& model,
                          const std::string& Name, ComPtr<Obj>& obj) {
  const std::string name = Name;
  if (const P* procs = table.Find(name)) {
    const auto& procedure = select(*procs);
    // An entry without the selected procedure leaves obj as the host passed it; a returned object
    // replaces it in the caller's reference as well, since obj is a reference.
    if (procedure) obj = procedure(kernel, model, obj);
  }
  return obj;
}

// For kinds whose table entry is the single procedure itself rather than a set of them.
const auto kSelf = [](const auto& p) -> const auto& { return p; };

}  // namespace

ComPtr<host::IVariableAttrs> DispatchVarAttrs(const Kernel& k, const ComponentModel& m, const std::string& Name,
                                              ComPtr<host::IVariableAttrs>& Obj) {
  return DispatchAttrs(AllTables().variables, [](const VariableProcedures& p) -> const auto& { return p.attrs; },
                       k, m, Name, Obj);
}

// The validity procedure, when present, may replace Obj; the answer is read from whatever object
// results, so a null object after that step raises E_POINTER naming the host call.
bool DispatchVarValidity(const Kernel& k, const ComponentModel& m, const std::string& Name,
                         ComPtr<host::IVariableAttrs>& Obj) {
  DispatchAttrs(AllTables().variables, [](const VariableProcedures& p) -> const auto& { return p.validity; }, k, m,
                Name, Obj);
  if (!Obj) throw host::AutomationError(host::E_POINTER, "DDDataModel.ComputeVarValidity", "no variable object was passed for '" + Name + "'");
  return Obj->GetValidity();
}

ComPtr<host::ICommandAttrs> DispatchCmdAttrs(const Kernel& k, const ComponentModel& m, const std::string& Name,
                                             ComPtr<host::ICommandAttrs>& Obj) {
  return DispatchAttrs(AllTables().commands, kSelf, k, m, Name, Obj);
}

ComPtr<host::IMenuAttrs> DispatchMenuAttrs(const Kernel& k, const ComponentModel& m, const std::string& Name,
                                           ComPtr<host::IMenuAttrs>& Obj) {
  return DispatchAttrs(AllTables().menus, kSelf, k, m, Name, Obj);
}

ComPtr<host::IEditDisplayAttrs> DispatchEditDisplayAttrs(const Kernel& k, const ComponentModel& m,
                                                         const std::string& Name,
                                                         ComPtr<host::IEditDisplayAttrs>& Obj) {
  return DispatchAttrs(AllTables().edit_displays, kSelf, k, m, Name, Obj);
}

ComPtr<host::IMethodAttrs> DispatchMethodAttrs(const Kernel& k, const ComponentModel& m, const std::string& Name,
                                               ComPtr<host::IMethodAttrs>& Obj) {
  return DispatchAttrs(AllTables().methods, [](const MethodProcedures& p) -> const auto& { return p.attrs; }, k,
                       m, Name, Obj);
}

// Same order as DispatchVarValidity: the procedure runs first, then the object's own validity is
// read.
bool DispatchMethodValidity(const Kernel& k, const ComponentModel& m, const std::string& Name,
                            ComPtr<host::IMethodAttrs>& Obj) {
  DispatchAttrs(AllTables().methods, [](const MethodProcedures& p) -> const auto& { return p.validity; }, k, m,
                Name, Obj);
  if (!Obj) throw host::AutomationError(host::E_POINTER, "DDDataModel.ComputeMethodValidity", "no method object was passed for '" + Name + "'");
  return Obj->GetValidity();
}

// Unlike the attribute dispatches, the lookup uses a copy while the body receives Name, Obj and
// InAbort themselves and may change any of them for the host.
void DispatchMethodBody(const Kernel& k, const ComponentModel& m, std::string& Name, ComPtr<host::IUnknown>& Obj,
                        std::int16_t& InAbort) {
  const std::string name = Name;
  const MethodProcedures* procs = AllTables().methods.Find(name);
  if (procs && procs->body) procs->body(k, m, Name, Obj, InAbort);
}

ComPtr<host::IRefreshRelationAttrs> DispatchRefreshSpecifier(const Kernel& k, const ComponentModel& m,
                                                             const std::string& Name,
                                                             ComPtr<host::IRefreshRelationAttrs>& Obj) {
  return DispatchAttrs(AllTables().refresh_relations, kSelf, k, m, Name, Obj);
}

ComPtr<host::IUnitRelationAttrs> DispatchUnitSpecifier(const Kernel& k, const ComponentModel& m,
                                                       const std::string& Name,
                                                       ComPtr<host::IUnitRelationAttrs>& Obj) {
  return DispatchAttrs(AllTables().unit_relations, kSelf, k, m, Name, Obj);
}

ComPtr<host::IWriteAsOneRelationAttrs> DispatchWriteAsOneSpecifier(const Kernel&, const ComponentModel&,
                                                                   const std::string& Name,
                                                                   ComPtr<host::IWriteAsOneRelationAttrs>& Obj) {
  // No table is consulted: every name is a miss and Obj goes back unchanged.
  const std::string name = Name;  // the module has no write-as-one relations
  (void)name;
  return Obj;
}

ComPtr<host::IItemArrayAttrs> DispatchArrayAttrs(const Kernel& k, const ComponentModel& m, const std::string& Name,
                                                 ComPtr<host::IItemArrayAttrs>& Obj) {
  return DispatchAttrs(AllTables().arrays, kSelf, k, m, Name, Obj);
}

ComPtr<host::ICollectionAttrs> DispatchCollectionAttrs(const Kernel& k, const ComponentModel& m,
                                                       const std::string& Name,
                                                       ComPtr<host::ICollectionAttrs>& Obj) {
  return DispatchAttrs(AllTables().collections, kSelf, k, m, Name, Obj);
}

// A copy of the faults the tables recorded at construction; calling this builds the tables if no
// dispatch has yet.
std::vector<std::string> ProvidedNameFaults() { return AllTables().faults; }

// True only when the name is registered for that kind and some provider supplied its procedures;
// any kind not listed below gives false.
bool IsDescribed(std::int32_t kind, std::string_view name) {
  const auto& t = AllTables();
  const std::string_view n = name;
  switch (kind) {
    case host::kVariable: return t.variables.Find(n) != nullptr;
    case host::kCommand: return t.commands.Find(n) != nullptr;
    case host::kMenu: return t.menus.Find(n) != nullptr;
    case host::kEditDisplay: return t.edit_displays.Find(n) != nullptr;
    case host::kMethod: return t.methods.Find(n) != nullptr;
    case host::kRefreshRelation: return t.refresh_relations.Find(n) != nullptr;
    case host::kUnitRelation: return t.unit_relations.Find(n) != nullptr;
    case host::kItemArray: return t.arrays.Find(n) != nullptr;
    case host::kCollection: return t.collections.Find(n) != nullptr;
    default: return false;
  }
}

}  // namespace frame
