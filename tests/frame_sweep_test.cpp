// Every registered item of every kind computed once through the reference
// host, on the simulated instrument ddhost starts from, as `ddhost dump` does:
// no request may end in a host error.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tools/ddhost/simulated_instrument.h"

namespace {

class Sweep : public qrvtest::RegisteredHost {};

TEST_F(Sweep, EveryRegisteredItemComputesWithoutAHostError) {
  Host().AttachDataModel(Model());
  for (const auto& [name, value] : ddhost::SimulatedInstrument())
    if (Host().Find(name, host::kVariable)) Host().SetValue(name, value);

  std::map<std::int32_t, int> kinds;
  std::vector<std::string> failed;
  auto registry = Host().Registry();
  for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
    auto ref = registry->GetAt(i)->GetReference();
    const std::string name = ref->GetName();
    ++kinds[ref->GetKind()];
    try {
      Host().ComputeItem(*Model(), name, ref->GetKind());
    } catch (const host::AutomationError& e) {
      failed.push_back(name + ": " + e.what());
    }
  }
  EXPECT_EQ(kinds, (std::map<std::int32_t, int>{{host::kVariable, 329}, {host::kCommand, 29}, {host::kMenu, 51},
                                                 {host::kEditDisplay, 2}, {host::kMethod, 34},
                                                 {host::kRefreshRelation, 50}, {host::kUnitRelation, 19},
                                                 {host::kItemArray, 101}, {host::kCollection, 20}}));
  EXPECT_EQ(failed, std::vector<std::string>{});
}

}  // namespace
