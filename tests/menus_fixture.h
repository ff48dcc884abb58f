// A registered host for the menus and edit displays: current values set by
// name, array contents as the arrays subsystem would give them, and one
// computation seen as the host receives it: entries as "name [D R]", an entry
// whose reference was set to none as "<empty>", one never given a reference as
// "<none>", and the diagnostic lines it wrote.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/protocol/builders.h"

namespace qrvtest {

using Entries = std::vector<std::string>;
using Lines = std::vector<std::string>;

inline std::string Ddl(int line, int column, const char* reason = ": reference evaluates to Nothing") {
  char position[32];
  std::snprintf(position, sizeof position, ":%4d,%3d", line, column);
  return std::string(R"(C9\\B3\\0201\\57_2_1.ddl)") + position + reason;
}
inline constexpr const char* kWrongKind = ": reference must evaluate to variables, menus, edit displays, or methods ";

class MenuHost : public RegisteredHost {
 protected:
  void SetUp() override {
    RegisteredHost::SetUp();
    // Two clamp-on measuring points with the pulse output, no access code;
    // each test changes what it is about.
    for (const auto& [name, value] : std::map<std::string, std::int32_t>{
             {"transconf", 4}, {"hardware_revision", 0}, {"hartaccesscode", 0}, {"measurecd1", 1},
             {"measurecd2", 1}, {"ioutfullscale1", 1}, {"tot1assign", 2}, {"tot2assign", 2},
             {"primary_variable_code", 3}, {"secondary_variable_code", 1}, {"tertiary_variable_code", 20},
             {"fourth_variable_code", 1}})
      Set(name, value);
  }

  void Set(const std::string& name, std::int32_t value) { Host().SetValue(name, host::Variant::Long(value)); }
  void EnterServiceCode() { Set("hartaccesscode", static_cast<std::int32_t>(protocol::ServiceCodeSetting())); }
  void EnterCustomerCode() { Set("hartaccesscode", static_cast<std::int32_t>(protocol::CustomerCodeSetting())); }

  // The array designates `name` at each of the indexes.
  void SetPage(const std::string& array, const std::map<std::int32_t, std::string>& elements) {
    std::vector<Element> list;
    for (const auto& [index, name] : elements) list.push_back({index, name});
    SetElements(array, list);
  }

  static std::string Entry(const host::ComPtr<host::IItemReference>& ref, bool set) {
    if (!set) return "<none>";
    return ref ? ref->GetName() : "<empty>";
  }

  Entries Menu(const std::string& name) {
    auto menu = Host().ComputeMenuAttrs(*Model(), name);
    Entries out;
    auto list = menu->GetItems();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto item = list->GetAt(i);
      std::string e = Entry(item->GetReference(), item->IsReferenceSet());
      const bool d = item->GetQualifier(0), r = item->GetQualifier(1);
      if (d || r) e += d && r ? " [D R]" : d ? " [D]" : " [R]";
      out.push_back(e);
    }
    return out;
  }

  static Entries Items(const host::ComPtr<host::IEditDisplayItemList>& list) {
    Entries out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i)
      out.push_back(Entry(list->GetAt(i)->GetReference(), list->GetAt(i)->IsReferenceSet()));
    return out;
  }

  // The lines written while `compute` ran.
  template <class F>
  Lines LinesOf(F compute) {
    const auto before = Host().LogLines().size();
    compute();
    auto lines = Host().LogLines();
    return Lines(lines.begin() + static_cast<long>(before), lines.end());
  }
  Lines MenuLines(const std::string& name) {
    return LinesOf([&] { Host().ComputeMenuAttrs(*Model(), name); });
  }

  // The host calls of one menu computation.
  host::CallRecorder& RecordMenu(const std::string& name) {
    recorder_.Clear();
    host::ScopedRecording on(recorder_);
    Host().ComputeMenuAttrs(*Model(), name);
    return recorder_;
  }

  host::CallRecorder recorder_;
};

// The variables a computation read, in order, each run of one variable as
// "name" or "name xN".
inline Entries ReadRuns(const host::CallRecorder& rec) {
  Entries runs;
  std::string last;
  std::size_t n = 0;
  auto flush = [&] {
    if (n) runs.push_back(n == 1 ? last : last + " x" + std::to_string(n));
  };
  for (const auto& c : rec.Filter("IKernel", "GetVariable")) {
    const std::string name = c.args.substr(4, c.args.find(',') - 4);  // ref(<name>,0)
    if (name != last) {
      flush();
      last = name;
      n = 0;
    }
    ++n;
  }
  flush();
  return runs;
}

}  // namespace qrvtest
