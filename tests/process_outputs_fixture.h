// A registered host for the output and relay variables: current values set by
// name, and one computation of a variable seen as the host receives it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/protocol/builders.h"

namespace qrvtest {

using Values = std::vector<std::int32_t>;

// What one attribute request gave the host.
struct Seen {
  bool valid = false;          // after the attribute procedure
  bool validity_call = false;  // what the validity procedure answered
  Values classes;              // class flags set, in the order set
  std::vector<std::string> handling;  // "READ", "WRITE" in the order set; empty: no handling call
  std::string display, edit;
  Values entries;
  std::int32_t bound = -1;
  std::map<std::string, std::size_t> reads;  // per variable, attribute procedure only
  std::size_t total_reads = 0;
  std::vector<std::string> post_edit;
};

class OutputVariables : public RegisteredHost {
 protected:
  void SetUp() override {
    RegisteredHost::SetUp();
    // A writable instrument with a pulse output carrying a volume flow; each
    // test changes what it is about.
    for (const auto& [name, value] : std::map<std::string, std::int32_t>{
             {"write_protect", 0}, {"hartaccesscode", 0}, {"hardware_revision", 0}, {"transconf", 4},
             {"primary_variable_code", 3}, {"secondary_variable_code", 3}, {"dispformatflow", 2},
             {"ioutfullscale1", 1}, {"ioutfullscale2", 1}, {"iout1currange", 4}, {"iout2currange", 4},
             {"foutmode", 2}, {"rel1assign", 1}, {"rel2assign", 1}})
      Set(name, value);
  }

  void Set(const std::string& name, std::int32_t value) { Host().SetValue(name, host::Variant::Long(value)); }
  void EnterServiceCode() { Set("hartaccesscode", static_cast<std::int32_t>(protocol::ServiceCodeSetting())); }

  Seen Look(const std::string& name) {
    Seen s;
    s.validity_call = Host().ComputeVarValidity(*Model(), name);
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      Host().ComputeVarAttrs(*Model(), name);
    }
    auto obj = Host().Variable(name);
    s.valid = obj->GetValidity();
    for (const auto& c : rec.Filter("IClassFlags", "SetFlag"))
      if (c.args.ends_with("True")) s.classes.push_back(std::stoi(c.args));
    for (const auto& c : rec.Filter("IVariableAttrs", "SetHandling"))
      if (c.args.ends_with("True")) s.handling.push_back(c.args.starts_with("0") ? "WRITE" : "READ");
    auto type = obj->GetTypeDescriptor();
    s.display = type->GetDisplayFormat().value_or("<unset>");
    s.edit = type->GetEditFormat().value_or("<unset>");
    for (auto& e : type->GetEnumValues()) s.entries.push_back(e->GetValue());
    s.bound = type->GetMaxEnumValue().value_or(-1);
    for (const auto& c : rec.Filter("IKernel", "GetVariable")) {
      ++s.reads[c.args.substr(4, c.args.find(',') - 4)];
      ++s.total_reads;
    }
    if (auto list = obj->GetPostEditActions())
      for (std::int32_t i = 0; i < list->GetCount(); ++i)
        s.post_edit.push_back(list->GetAt(i)->GetName() + "/" + std::to_string(list->GetAt(i)->GetKind()));
    return s;
  }

  std::map<std::int32_t, std::string> Descriptions(const std::string& name) {
    std::map<std::int32_t, std::string> out;
    for (auto& e : Host().ComputeVarAttrs(*Model(), name)->GetTypeDescriptor()->GetEnumValues()) {
      EXPECT_EQ(e->GetHelp(), "") << name << " entry " << e->GetValue();
      out[e->GetValue()] = e->GetDescription();
    }
    return out;
  }
};

inline const std::vector<std::string> kReadWrite = {"READ", "WRITE"};
inline const std::vector<std::string> kReadOnly = {"READ"};
inline const std::vector<std::string> kNoHandling = {};

}  // namespace qrvtest
