// The sensor configuration selector as the host receives it: the
// configurations the option flags and the amplifier generation allow, the
// order of its reads, its handling and its action lists.
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/process/process.h"

namespace {

using host::ComPtr;
using host::Variant;

// These are the option flags read by the configuration entries.
const std::vector<std::string> kFlags = {"_assigncalc", "_assignch2", "_assign_net_or_totvolflow",
                                         "_relassignfail12", "_pzreturnonch12"};

class SensorConfiguration : public qrvtest::RegisteredHost {
 protected:
  // Every flag 0 but the ones given, then the amplifier generation.
  void Flags(const std::map<std::string, std::int32_t>& set, std::int32_t generation) {
    // All five flags are written each time, so no case inherits a flag from the one before.
    for (const auto& flag : kFlags) Set(flag, set.contains(flag) ? set.at(flag) : 0);
    Set("amplswgeneration", generation);
  }
  // Recomputes the attributes and lists the offered values in descriptor order, which is not
  // numeric: 8 comes before 7 and 5.
  std::vector<std::int32_t> EntryValues() {
    std::vector<std::int32_t> values;
    for (const auto& e : Host().ComputeVarAttrs(*Model(), "transconf")->GetTypeDescriptor()->GetEnumValues())
      values.push_back(e->GetValue());
    return values;
  }
  // The name starts four characters into each GetVariable argument string and ends at the first
  // comma.
  static std::vector<std::string> ReadNames(const std::vector<host::CallRecord>& calls) {
    std::vector<std::string> names;
    for (const auto& c : calls)
      if (c.iface == "IKernel" && c.member == "GetVariable") names.push_back(c.args.substr(4, c.args.find(',') - 4));
    return names;
  }
};

TEST_F(SensorConfiguration, OffersWhatTheFlagsAndTheAmplifierAllow) {
  struct Case {
    std::string what;
    std::map<std::string, std::int32_t> flags;
    std::int32_t generation;
    std::vector<std::int32_t> entries;
  };
  // Each row gives the flags (all others 0), the generation and the offered entries in order.
  // Generation 2 adds 8, 7 and 5 after 1, 3 and 4, and generations 0, 1 and 3 offer only the first
  // three. _assignch2 removes 1 and 5, and _assigncalc leaves only 3 and 7. Each of the other
  // three flags leaves only 4 and 8, so any of them together with _assigncalc leaves nothing.
  const std::vector<Case> cases = {
      {"no flag, generation 2", {}, 2, {1, 3, 4, 8, 7, 5}},
      {"no flag, generation 1", {}, 1, {1, 3, 4}},
      {"no flag, generation 0", {}, 0, {1, 3, 4}},
      {"no flag, generation 3", {}, 3, {1, 3, 4}},
      {"channel 2 in use", {{"_assignch2", 1}}, 2, {3, 4, 8, 7}},
      {"calculated point in use", {{"_assigncalc", 1}}, 2, {3, 7}},
      {"net or total in use", {{"_assign_net_or_totvolflow", 1}}, 2, {4, 8}},
      {"relay on channel failure", {{"_relassignfail12", 1}}, 2, {4, 8}},
      {"zero return on one channel", {{"_pzreturnonch12", 1}}, 2, {4, 8}},
      {"calculated point and net", {{"_assigncalc", 1}, {"_assign_net_or_totvolflow", 1}}, 2, {}},
      {"calculated point and relay", {{"_assigncalc", 1}, {"_relassignfail12", 1}}, 2, {}},
      {"calculated point and zero return", {{"_assigncalc", 1}, {"_pzreturnonch12", 1}}, 2, {}},
      {"calculated point, generation 1", {{"_assigncalc", 1}}, 1, {3}},
      {"every flag", {{"_assigncalc", 1}, {"_assignch2", 1}, {"_assign_net_or_totvolflow", 1},
                      {"_relassignfail12", 1}, {"_pzreturnonch12", 1}}, 2, {}},
      // Only 1 counts as set.
      {"flags holding 2", {{"_assigncalc", 2}, {"_assignch2", 2}, {"_assign_net_or_totvolflow", 2},
                           {"_relassignfail12", 2}, {"_pzreturnonch12", 2}}, 2, {1, 3, 4, 8, 7, 5}},
      {"flags holding 255", {{"_assigncalc", 255}, {"_pzreturnonch12", 255}}, 2, {1, 3, 4, 8, 7, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Flags(c.flags, c.generation);
    EXPECT_EQ(EntryValues(), c.entries);
    // The bound is the same whatever is offered.
    EXPECT_EQ(Host().Variable("transconf")->GetTypeDescriptor()->GetMaxEnumValue(), 28);
  }
}

TEST_F(SensorConfiguration, EntryTextsAsTheInstrumentShowsThem) {
  Flags({}, 2);
  std::vector<std::pair<std::int32_t, std::string>> entries;
  for (const auto& e : Host().ComputeVarAttrs(*Model(), "transconf")->GetTypeDescriptor()->GetEnumValues()) {
    // Every entry's help is empty, and the pairs must match in the descriptor's order.
    EXPECT_EQ(e->GetHelp(), "");
    entries.emplace_back(e->GetValue(), e->GetDescription());
  }
  EXPECT_EQ(entries, (std::vector<std::pair<std::int32_t, std::string>>{
                         {1, "Clamp On CH1|049Clamp On K1"},
                         {3, "Cl CH1&2 1Point|049Cl K1&2 1M.St."},
                         {4, "Cl CH1&2 2Points|049Cl K1&2 2M.St."},
                         {8, "Ins. CH1&2 2Points|049Ins. K1&2 2M.St."},
                         {7, "Ins. CH1&2 1Point|049Ins. K1&2 1M.St."},
                         {5, "Insertion CH1|049Insertion K1"},
                     }));
}

// Each entry reads all of its flags in its own order, whether or not an earlier
// one decides; the generation is read once, and the insertion entries' flags
// only under generation 2.
TEST_F(SensorConfiguration, ReadsInTheOrderOfItsConditions) {
  // write_protect comes first, then each clamp-on entry's flags in its own order, with the number
  // after each group naming the entry, then the generation once.
  const std::vector<std::string> clamp_on = {
      "write_protect",
      "_assigncalc", "_assignch2", "_assign_net_or_totvolflow", "_relassignfail12", "_pzreturnonch12",  // 1
      "_relassignfail12", "_pzreturnonch12", "_assign_net_or_totvolflow",                               // 3
      "_assigncalc",                                                                                    // 4
      "amplswgeneration"};
  // Under generation 2, the three insertion entries' flags follow the generation.
  std::vector<std::string> insertion = clamp_on;
  insertion.insert(insertion.end(), {
      "_assigncalc",                                                                                    // 8
      "_relassignfail12", "_pzreturnonch12", "_assign_net_or_totvolflow",                               // 7
      "_assigncalc", "_assignch2", "_assign_net_or_totvolflow", "_relassignfail12", "_pzreturnonch12",  // 5
  });
  struct Case {
    std::int32_t flag_value;
    std::int32_t generation;
    const std::vector<std::string>& reads;
  };
  // Flag value 1 would decide early in each entry, yet the reads stay the same. Generation 7, like
  // 1, leaves out the insertion reads.
  for (const Case& c : {Case{0, 2, insertion}, Case{1, 2, insertion}, Case{0, 1, clamp_on}, Case{1, 7, clamp_on}}) {
    SCOPED_TRACE("flags " + std::to_string(c.flag_value) + ", generation " + std::to_string(c.generation));
    Flags({{"_assigncalc", c.flag_value}, {"_assignch2", c.flag_value}, {"_assign_net_or_totvolflow", c.flag_value},
           {"_relassignfail12", c.flag_value}, {"_pzreturnonch12", c.flag_value}},
          c.generation);
    EXPECT_EQ(ReadNames(RecordedVarAttrs("transconf")), c.reads);
  }
}

TEST_F(SensorConfiguration, WritableOnlyWithoutWriteProtection) {
  Flags({}, 2);
  for (auto [write_protect, write] : std::vector<std::pair<std::int32_t, bool>>{{0, true}, {1, false}, {250, false}}) {
    SCOPED_TRACE("write_protect " + std::to_string(write_protect));
    Set("write_protect", write_protect);
    std::vector<std::string> handling;
    for (const auto& c : RecordedVarAttrs("transconf"))
      if (c.member == "SetHandling") handling.push_back(c.args);
    // Both indexes are cleared, then index 1 is set, and index 0 is set last only when
    // write_protect is 0. The value 250 checks that any nonzero value counts.
    std::vector<std::string> expected = {"0, False", "1, False", "1, True"};
    if (write) expected.push_back("0, True");
    EXPECT_EQ(handling, expected);
  }
}

// Label, class DEVICE, handling, the action lists, then the type on the host's
// own descriptor; the validity is left to the host.
TEST_F(SensorConfiguration, LabelClassActionsAndType) {
  Flags({}, 2);
  Set("write_protect", 0);
  auto obj = Host().Variable("transconf");
  // Validity is set false beforehand. The computation must never set it, so it is still false
  // afterwards.
  obj->SetValidity(false);
  // The descriptor is kept so that the type can be shown to land on the host's own descriptor
  // rather than a new one.
  auto before = obj->GetTypeDescriptor();
  auto calls = RecordedVarAttrs("transconf");
  EXPECT_EQ(obj->GetLabel(), "Sensor config.|049Sensorkonfig.");
  EXPECT_FALSE(obj->GetHelp());
  EXPECT_FALSE(obj->GetConstantUnit());
  EXPECT_FALSE(obj->GetValidity());
  EXPECT_FALSE(Host().ComputeVarValidity(*Model(), "transconf"));
  EXPECT_EQ(obj->GetTypeDescriptor().Get(), before.Get());
  // Type code 4 and size 1 are checked on that same descriptor.
  EXPECT_EQ(obj->GetTypeDescriptor()->GetType(), 4);
  EXPECT_EQ(obj->GetTypeDescriptor()->GetSize(), 1);

  std::vector<std::string> classes, order;
  for (const auto& c : calls) {
    // Only class flags switched on are kept, and exactly one, flag 8, must be set.
    if (c.iface == "IClassFlags" && c.args.ends_with("True")) classes.push_back(c.args);
    if (c.member == "SetValidity") ADD_FAILURE() << "validity set";
    if (c.member == "SetPreEditActions" || c.member == "SetPostEditActions" || c.member == "SetType")
      order.push_back(c.member);
  }
  EXPECT_EQ(classes, std::vector<std::string>{"8, True"});
  EXPECT_EQ(qrvtest::BlockOrder(calls), "LCDT");
  EXPECT_EQ(order, (std::vector<std::string>{"SetPreEditActions", "SetPostEditActions", "SetType"}));

  // Each action must be a method reference, and the names are collected in list order.
  auto names = [](const ComPtr<host::IItemReferenceList>& list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      EXPECT_EQ(list->GetAt(i)->GetKind(), host::kMethod);
      out.push_back(list->GetAt(i)->GetName());
    }
    return out;
  };
  // Seven pre-edit actions in this order, so reordering them in the definition fails here.
  EXPECT_EQ(names(obj->GetPreEditActions()),
            (std::vector<std::string>{"test_assigncalc", "test_assignch1", "test_assignch2", "test_relassignfail12",
                                      "test_pzreturnonch12", "test_assign_net_or_totvolflow",
                                      "test_ampswgeneration"}));
  EXPECT_EQ(names(obj->GetPostEditActions()), std::vector<std::string>{"give_update_notice"});
}

// The bound is the one the structure of the entries implies.
TEST(SensorConfigurationDefinition, BoundMatchesTheEntries) {
  const auto& defs = process::SensorConfigurationVariables();
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_EQ(defs[0].name, "transconf");
  // BoundOf derives the bound from the entries. Changing the entries without the stored bound, or
  // the reverse, fails here, and the host test above sees that bound as 28.
  EXPECT_EQ(protocol::BoundOf(defs[0].type.entries), defs[0].type.bound);
}

}  // namespace
