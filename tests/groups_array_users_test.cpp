// Who looks arrays up: every registered item computed with the recorder on,
// the names each request hands to IKernel.GetItemArray collected by the item
// whose request it was. Several arrays are kept for the host alone (nothing
// in the module resolves them) and the page arrays split into the fifty the
// upload list and the channel-2 sensor display resolve and twenty-two that
// nothing resolves; a path slipped into the wrong item, or an array dropped
// from its user, shows here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "groups/groups.h"
#include "tests/test_support.h"

namespace {

using Names = std::set<std::string>;

class ArrayUsers : public qrvtest::RegisteredHost {
 protected:
  // Array name -> the items whose requests looked it up, over every item.
  std::map<std::string, Names> LookUps() {
    Host().AttachDataModel(Model());
    std::map<std::string, Names> users;
    auto registry = Host().Registry();
    // A configuration of each kind: the conditions of the users change, what they look up must not.
    const std::pair<std::int32_t, std::int32_t> configurations[] = {{4, 0}, {1, 3}, {8, 8}};
    for (const auto& [transconf, revision] : configurations) {
      Host().SetValue("transconf", host::Variant::Long(transconf));
      Host().SetValue("hardware_revision", host::Variant::Long(revision));
      for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
        auto ref = registry->GetAt(i)->GetReference();
        const std::string name = ref->GetName();
        host::CallRecorder rec;
        {
          host::ScopedRecording on(rec);
          Host().ComputeItem(*Model(), name, ref->GetKind());
        }
        for (const auto& call : rec.Filter("IKernel", "GetItemArray")) users[ArrayOf(call.args)].insert(name);
      }
    }
    Host().AttachDataModel({});
    return users;
  }

  // "ref(page_6_0,8)" -> "page_6_0".
  static std::string ArrayOf(const std::string& arg) {
    const auto open = arg.find('(') + 1;
    return arg.substr(open, arg.find(',') - open);
  }
};

TEST_F(ArrayUsers, ArraysKeptForTheHostAndThePageArraysUsers) {
  const auto users = LookUps();
  auto user_of = [&](const std::string& array) { return users.contains(array) ? users.at(array) : Names{}; };

  // Looked up by no request but their own index variable's, or by none.
  const std::map<std::string, Names> kept = {
      {"variable_array", {"variable_array_index"}},
      {"unit_array", {}},
      {"iout1fullscale_select", {}},
      {"loop_warning_variables", {}},
      {"transmitter_variable_pv", {}},
      {"transmitter_variable_sv", {}},
      {"transmitter_variable_tv", {}},
      {"transmitter_variable_qv", {}},
      {"output2", {"root_menu", "offline_root_menu"}},
  };
  for (const auto& [array, expected] : kept) EXPECT_EQ(user_of(array), expected) << array;

  const Names upload_only = {"upload_variables"};
  const Names both = {"upload_variables", "sensdatach2_display"};
  const std::map<std::string, Names> page_users = {
      {"page_6_0", upload_only}, {"page_6_3", upload_only},
      {"page_9_0", upload_only}, {"page_9_1", upload_only}, {"page_9_2", upload_only}, {"page_9_3", upload_only},
      {"page_9_4", upload_only}, {"page_9_5", upload_only}, {"page_9_6", upload_only}, {"page_9_7", upload_only},
      {"page_9_8", upload_only}, {"page_9_9", upload_only},
      {"page_10_0", upload_only}, {"page_10_2", upload_only}, {"page_10_3", upload_only}, {"page_10_4", upload_only},
      {"page_10_5", upload_only}, {"page_10_6", upload_only}, {"page_10_7", upload_only}, {"page_10_8", upload_only},
      {"page_10_9", upload_only},
      {"page_17_0", upload_only}, {"page_17_1", upload_only}, {"page_17_2", upload_only}, {"page_17_3", upload_only},
      {"page_17_4", upload_only}, {"page_17_5", upload_only}, {"page_17_6", upload_only}, {"page_17_7", upload_only},
      {"page_17_8", upload_only}, {"page_17_9", upload_only},
      {"page_19_0", both}, {"page_19_1", {"sensdatach2_display"}}, {"page_19_2", both}, {"page_19_3", both},
      {"page_19_4", upload_only}, {"page_19_5", both}, {"page_19_6", both}, {"page_19_7", both},
      {"page_19_8", both}, {"page_19_9", upload_only},
      {"page_20_0", upload_only}, {"page_20_2", upload_only}, {"page_20_3", upload_only}, {"page_20_9", upload_only},
      {"page_21_4", upload_only}, {"page_21_5", upload_only},
      {"page_23_1", upload_only}, {"page_23_2", upload_only}, {"page_23_4", upload_only},
  };
  ASSERT_EQ(page_users.size(), 50u);
  std::size_t unused = 0;
  for (const auto& def : groups::PageArrays()) {
    const std::string name(def.name);
    const auto it = page_users.find(name);
    EXPECT_EQ(user_of(name), it == page_users.end() ? Names{} : it->second) << name;
    unused += it == page_users.end();
  }
  EXPECT_EQ(unused, 22u);
}

}  // namespace
