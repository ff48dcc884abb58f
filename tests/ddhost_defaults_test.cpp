// ddhost's simulated instrument on its defaults: the host and the instrument
// start from the same values, so that a method run on them sends no variable
// without a value and a configuration-option method changes nothing but the
// index variables it assigns.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/methods_support.h"
#include "tools/ddhost/json_view.h"

namespace {

using host::Variant;

// The same number whatever its subtype; otherwise equal as variants.
bool Same(const Variant& a, const Variant& b) {
  if (a.IsNumeric() && b.IsNumeric() && !a.IsEmpty() && !b.IsEmpty()) return a.ToDouble() == b.ToDouble();
  return a == b;
}

class DdhostDefaults : public qrvtest::MethodHost {
 protected:
  std::vector<std::string> Registered(std::int32_t kind) {
    std::vector<std::string> names;
    auto registry = Host().Registry();
    for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
      auto ref = registry->GetAt(i)->GetReference();
      if (ref->GetKind() == kind) names.push_back(ref->GetName());
    }
    return names;
  }
  std::vector<std::int64_t> TransconfEntries() {
    std::vector<std::int64_t> values;
    for (auto& e : Host().ComputeVarAttrs(*Model(), "transconf")->GetTypeDescriptor()->GetEnumValues())
      values.push_back(e->GetValue());
    return values;
  }
};

TEST_F(DdhostDefaults, EveryVariableACommandCarriesHasTheInstrumentsValue) {
  for (const auto& command : Registered(host::kCommand)) {
    const auto j = ddhost::CommandJson(command, *Host().ComputeCmdAttrs(*Model(), command));
    for (const auto& t : j["transactions"])
      for (const char* side : {"request", "reply"})
        for (const auto& item : t[side]) {
          if (!item.contains("ref") || !item["ref"].is_string() || item["ref_kind"] != host::kVariable) continue;
          const std::string name = item["ref"];
          if (name.empty()) continue;
          SCOPED_TRACE(command + " " + side + " " + name);
          const Variant value = Host().GetValue(name);
          EXPECT_FALSE(value.IsEmpty());
          if (instrument_.Keeps(name)) {
            EXPECT_TRUE(Same(value, instrument_.Get(name))) << instrument_.Get(name).Describe();
          }
        }
  }
  // Whatever the instrument keeps that the module describes, the host holds too.
  for (const auto& [name, value] : instrument_.Values()) {
    if (!Host().Find(name, host::kVariable)) continue;
    EXPECT_TRUE(!value.IsEmpty() && Same(Host().GetValue(name), value)) << name;
  }
}

TEST_F(DdhostDefaults, NoMethodSendsAVariableWithoutAValue) {
  for (const auto& method : Registered(host::kMethod)) {
    SCOPED_TRACE(method);
    const auto j = ddhost::RunMethodJson(Host(), *Model(), instrument_, method, {});
    for (const auto& e : j["exchanges"])
      for (const auto& item : e["request"])
        if (item.contains("ref")) {
          EXPECT_FALSE(item["value"].is_null()) << e["command"] << " " << item["ref"];
        }
  }
}

// The defaults hold the option flags as the configuration-option methods
// compute them, and the host the instrument's values: a run changes no
// variable but the index variables it assigns, in the host or the instrument.
TEST_F(DdhostDefaults, ConfigurationOptionMethodsChangeOnlyTheIndexVariables) {
  const std::vector<std::string> methods = {
      "test_assigncalc",    "test_assignch1",      "test_assignch2",      "test_assign_net_or_totvolflow",
      "test_foutmode",      "test_relassignfail12", "test_dispassigntot1", "test_dispassigntot2",
      "test_pzreturnonch12", "test_diameter1",     "test_diameter2",      "test_sensorposcheck1",
      "test_sensorposcheck2", "set_pipoadj1",      "set_pipoadj2",        "test_ampswgeneration"};
  for (const auto& method : methods) {
    SCOPED_TRACE(method);
    const auto j = ddhost::RunMethodJson(Host(), *Model(), instrument_, method, {});
    EXPECT_FALSE(j["exchanges"].empty());
    for (const auto& [name, value] : j["changed"].items())
      EXPECT_EQ(name.rfind("variable_array_index_", 0), 0u) << name << " = " << value;
    EXPECT_TRUE(j["device_changed"].empty()) << j["device_changed"];
  }
}

// What `show transconf` offers is what the user is offered after the pre-edit methods.
TEST_F(DdhostDefaults, TheSensorConfigurationOffersTheSameEntriesBeforeAndAfterItsPreEditMethods) {
  const auto before = TransconfEntries();
  EXPECT_EQ(before, (std::vector<std::int64_t>{3, 4, 8, 7}));
  auto actions = Host().ComputeVarAttrs(*Model(), "transconf")->GetPreEditActions();
  ASSERT_TRUE(actions);
  for (std::int32_t i = 0; i < actions->GetCount(); ++i)
    ddhost::RunMethodJson(Host(), *Model(), instrument_, actions->GetAt(i)->GetName(), {});
  EXPECT_EQ(TransconfEntries(), before);
}

}  // namespace
