// A reference host that computes arrays and collections through the loaded
// module, as ddhost does, with readers for what a computation left in them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace qrvtest {

// One array element as Elements reads it. When SetReference was never called, ref stays empty and
// kind stays -1. When a reference was set but GetReference gave null, ref is "" and kind is -1.
// The defaulted == lets tests compare whole vectors.
struct ElementSeen {
  std::int32_t index;
  std::optional<std::string> ref;  // none: SetReference never called
  std::int32_t kind = -1;
  std::string description;
  std::string help;
  bool operator==(const ElementSeen&) const = default;
};

// Unlike ElementSeen, ref here is a plain string, so a member without a reference reads as "" with
// kind -1.
struct MemberSeen {
  std::string name;
  std::string ref;
  std::int32_t kind;
  std::string description;
  std::string help;
  bool operator==(const MemberSeen&) const = default;
};

class GroupsHost : public RegisteredHost {
 protected:
  void SetUp() override {
    RegisteredHost::SetUp();
    // The model is attached after registration, so the compute calls below reach the module.
    Host().AttachDataModel(Model());
  }
  void TearDown() override {
    // The model is detached before the base fixture's own teardown runs.
    Host().AttachDataModel({});
    RegisteredHost::TearDown();
  }

  void Set(const std::string& name, const host::Variant& value) { Host().SetValue(name, value); }
  void Set(const std::string& name, std::int32_t value) { Set(name, host::Variant::Long(value)); }

  // Computes the array's attributes afresh on every call, then copies each element in list order.
  std::vector<ElementSeen> Elements(const std::string& array) {
    auto obj = Host().ComputeArrayAttrs(*Model(), array);
    std::vector<ElementSeen> out;
    auto list = obj->GetElements();
    // The null check on list makes a missing element list yield an empty vector.
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
      auto e = list->GetAt(i);
      ElementSeen seen{e->GetIndex(), std::nullopt, -1, e->GetDescription(), e->GetHelp()};
      // Only elements whose reference was set get ref filled, which keeps "never set" apart from
      // "set to nothing".
      if (e->IsReferenceSet()) {
        auto ref = e->GetReference();
        seen.ref = ref ? ref->GetName() : "";
        seen.kind = ref ? ref->GetKind() : -1;
      }
      out.push_back(seen);
    }
    return out;
  }
  std::vector<std::int32_t> Indexes(const std::string& array) {
    std::vector<std::int32_t> out;
    for (const auto& e : Elements(array)) out.push_back(e.index);
    return out;
  }

  std::vector<MemberSeen> Members(const std::string& collection) {
    auto obj = Host().ComputeCollectionAttrs(*Model(), collection);
    std::vector<MemberSeen> out;
    auto list = obj->GetMembers();
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
      auto m = list->GetAt(i);
      auto ref = m->GetReference();
      out.push_back({m->GetName(), ref ? ref->GetName() : "", ref ? ref->GetKind() : -1, m->GetDescription(),
                     m->GetHelp()});
    }
    return out;
  }

  // What a user resolving array[index] through the kernel finds: the item's
  // name, or "" for nothing.
  std::string Resolve(const std::string& array, const host::Variant& index) {
    auto attrs = Host().Kernel()->GetItemArray(host::NewReference(array, host::kItemArray));
    auto found = Host().Kernel()->ResolveElement(attrs->GetItem()->AsItemArray(), index);
    // A null result from ResolveElement reads as "".
    return found ? found->GetReference()->GetName() : "";
  }

  // The diagnostic lines written while `f` runs.
  template <class F>
  std::vector<std::string> LinesDuring(F&& f) {
    // Only lines appended while f runs are returned. For example, 3 lines before and 5 after gives
    // the last 2.
    const auto before = Host().LogLines().size();
    f();
    const auto lines = Host().LogLines();
    return {lines.begin() + static_cast<long>(before), lines.end()};
  }
};

}  // namespace qrvtest
