// The top of the menu tree: the group selection for every sensor
// configuration, hardware revision and access code, the reads its conditions
// make, and the paths of the two roots resolved, missing and of a wrong kind.
#include <gtest/gtest.h>

#include <string>

#include "tests/menus_fixture.h"

namespace {

using qrvtest::Ddl;
using qrvtest::Entries;
using qrvtest::kWrongKind;
using qrvtest::Lines;

class GroupSelection : public qrvtest::MenuHost {};

// The places that follow `transconf`, as one row per value: the channel-1
// places 11 to 15 and the channel-2 block. An entry marked '*' is listed only
// with the service code.
struct ConfigRow {
  std::int32_t transconf;
  Entries channel1;
  Entries channel2;
};

const ConfigRow kRows[] = {
    {0, {"transconfch1_menu_Insertion_CH1_QZ"}, {}},
    {1, {"transconfch1_menu_Clamp_On_CH1_QZ", "sensdatach1_menu_QZ_sensor", "processparach1_menu", "timemeasurech1_menu*"}, {}},
    {2, {"transconfch1_menu_Insertion_CH1_QZ"},
     {"transconfch2_menu_Clamp_On_CH2_QZ", "processparach2_menu_QZ", "signalch2_menu_QZ", "calibrdatach2_menu_QZ"}},
    {3, {"transconfch1_menu_Clamp_On_CH1_QZ", "sensdatach1_menu_QZ_sensor", "processparach1_menu", "timemeasurech1_menu*"},
     {"transconfch2_menu_Clamp_On_CH2_QZ", "sensdatach2_menu_QZ_sensor", "processparach2_menu_QZ",
      "timemeasurech2_menu_QZ*", "signalch2_menu_QZ", "calibrdatach2_menu_QZ"}},
    {4, {"transconfch1_menu_Clamp_On_CH1_QZ", "sensdatach1_menu_QZ_sensor", "processparach1_menu", "timemeasurech1_menu*"},
     {"transconfch2_menu_Clamp_On_CH2_QZ", "sensdatach2_menu_QZ_sensor", "processparach2_menu_QZ",
      "timemeasurech2_menu_QZ*", "signalch2_menu_QZ", "calibrdatach2_menu_QZ"}},
    {5, {"transconfch1_menu_Insertion_CH1_QZ", "sensdatach1_menu_QZ_wetsensor", "processparach1_menu", "timemeasurech1_menu*"}, {}},
    {6, {"transconfch1_menu_Insertion_CH1_QZ"},
     {"transconfch2_menu_Insertion_CH2_QZ", "processparach2_menu_QZ", "signalch2_menu_QZ", "calibrdatach2_menu_QZ"}},
    {7, {"transconfch1_menu_Insertion_CH1_QZ", "sensdatach1_menu_QZ_wetsensor", "processparach1_menu", "timemeasurech1_menu*"},
     {"transconfch2_menu_Insertion_CH2_QZ", "sensdatach2_menu_QZ_sensor_wet", "processparach2_menu_QZ",
      "timemeasurech2_menu_QZ*", "signalch2_menu_QZ", "calibrdatach2_menu_QZ"}},
    {8, {"transconfch1_menu_Insertion_CH1_QZ", "sensdatach1_menu_QZ_wetsensor", "processparach1_menu", "timemeasurech1_menu*"},
     {"transconfch2_menu_Insertion_CH2_QZ", "sensdatach2_menu_QZ_sensor_wet", "processparach2_menu_QZ",
      "timemeasurech2_menu_QZ*", "signalch2_menu_QZ", "calibrdatach2_menu_QZ"}},
    {9, {"transconfch1_menu_Insertion_CH1_QZ"}, {}},
};

void AppendListed(Entries& out, const Entries& row, bool service) {
  for (const auto& e : row) {
    if (!e.ends_with('*')) out.push_back(e);
    else if (service) out.push_back(e.substr(0, e.size() - 1));
  }
}

Entries Expected(const ConfigRow& row, std::int32_t hw, bool service) {
  Entries out;
  if (service) out.push_back("pvs_menu");
  for (const char* e : {"process_variables_menu", "tot_menu", "system_units_menu", "selection_menu", "iout1_menu"})
    out.push_back(e);
  out.push_back(hw == 0 || hw == 1 || hw == 8 ? "output2_menu_QZ_pulse_frequency" : "output2_menu_QZ_current_output");
  for (const char* e : {"relay_menu_QZ", "display_menu", "wallthickness1_menu"}) out.push_back(e);
  AppendListed(out, row.channel1, service);
  for (const char* e : {"signalch1_menu", "calibrdatach1_menu", "wallthickness2_menu"}) out.push_back(e);
  AppendListed(out, row.channel2, service);
  out.push_back("communication_menu");
  out.push_back("systempara_menu");
  return out;
}

TEST_F(GroupSelection, FollowsSensorConfigurationHardwareRevisionAndAccessCode) {
  for (const auto& row : kRows)
    for (std::int32_t hw : {0, 1, 2, 3, 8})
      for (bool service : {false, true}) {
        Set("transconf", row.transconf);
        Set("hardware_revision", hw);
        if (service) EnterServiceCode();
        else Set("hartaccesscode", 0);
        EXPECT_EQ(Menu("matrix_group_sel_menu"), Expected(row, hw, service))
            << "transconf " << row.transconf << ", hardware " << hw << (service ? ", service code" : "");
      }
}

TEST_F(GroupSelection, TheTwoListsTheDeviceIsKnownByAndNoLines) {
  Set("transconf", 3);
  Set("hardware_revision", 3);
  auto lines = LinesOf([&] { EXPECT_EQ(Menu("matrix_group_sel_menu").size(), 22u); });
  EXPECT_EQ(lines, Lines{});
  Set("transconf", 5);
  Set("hardware_revision", 1);
  EnterServiceCode();
  EXPECT_EQ(Menu("matrix_group_sel_menu").size(), 19u);
  // The customer code unlocks none of the service places.
  EnterCustomerCode();
  EXPECT_EQ(Menu("matrix_group_sel_menu").size(), 17u);
}

// Every operand is read, in the order written; an inner condition only when
// the outer one holds; the channel-2 block's conditions only inside it.
TEST_F(GroupSelection, ReadsEveryOperandAndNestedConditionsOnlyWhenTheOuterHolds) {
  struct Case {
    std::int32_t transconf;
    bool service;
    std::size_t transconf_reads, code_reads;
  };
  const Case cases[] = {
      {1, false, 3 + 3 + 3 + 6 + 6, 2},
      {1, true, 3 + 3 + 3 + 6 + 6 + 6, 2},
      {3, false, 3 + 3 + 3 + 6 + 6 + 3 + 3 + 3 + 3 + 4, 3},
      {3, true, 3 + 3 + 3 + 6 + 6 + 6 + 3 + 3 + 3 + 3 + 4, 3},
  };
  for (const auto& c : cases) {
    Set("transconf", c.transconf);
    if (c.service) EnterServiceCode();
    else Set("hartaccesscode", 0);
    auto& rec = RecordMenu("matrix_group_sel_menu");
    EXPECT_EQ(qrvtest::Reads(rec, "transconf"), c.transconf_reads) << c.transconf << " " << c.service;
    EXPECT_EQ(qrvtest::Reads(rec, "hartaccesscode"), c.code_reads) << c.transconf << " " << c.service;
    EXPECT_EQ(qrvtest::Reads(rec, "hardware_revision"), 3u);
  }
  // In the order the places stand: the access code of place 1, the revision
  // of place 7, places 11 to 14, place 15 (code first), the channel-2 block
  // with its timing place testing the configuration before the code.
  EXPECT_EQ(qrvtest::ReadRuns(RecordMenu("matrix_group_sel_menu")),
            (Entries{"hartaccesscode", "hardware_revision x3", "transconf x15", "hartaccesscode", "transconf x28",
                     "hartaccesscode"}));
}

TEST_F(GroupSelection, HotKeyListsTheStatusReadOnlyAndFiveValues) {
  EXPECT_EQ(Menu("hot_key"), (Entries{"flow_root_status [R]", "iout1zeroscale [D R]", "iout1fullscale1 [D R]",
                                      "iout1fullscale2 [D R]", "write_protect [D R]", "hartaccesscode [D R]"}));
}

// ---------------------------------------------------------------- the roots

class Roots : public qrvtest::MenuHost {
 protected:
  void SetUp() override {
    MenuHost::SetUp();
    SetPage("output2", {{0, "foutactfreq"}, {1, "foutactfreq"}, {8, "foutactfreq"}, {3, "iout2actcur"}});
    SetElements("dynamic_variables", {{1, "volumeflow1_stream", host::kCollection},
                                      {2, "calcspeed_stream", host::kCollection},
                                      {3, "tot1_stream", host::kCollection},
                                      {4, "off_stream", host::kCollection}});
    for (const auto& [stream, value] : std::map<std::string, std::string>{{"volumeflow1_stream", "volumeflow1"},
                                                                          {"calcspeed_stream", "calcspeed"},
                                                                          {"tot1_stream", "tot1"},
                                                                          {"off_stream", "off_value"}})
      SetMembers(stream, {{"DIGITAL_VALUE", value}});
  }

  struct Root {
    std::string name;
    int first_line;  // of the first dynamic value; output 2 five lines on
  };
  const std::vector<Root> roots_ = {{"root_menu", 10972}, {"offline_root_menu", 10955}};
};

Entries RootEntries(const std::string& v1, const std::string& v2, const std::string& v3, const std::string& v4,
                    const std::string& output2) {
  return {"matrix_group_sel_menu", "devicedata_menu", "flow_root_hart", v1 + " [D R]", v2 + " [D R]", v3 + " [D R]",
          v4 + " [D R]", "iout1actcur [D R]", output2 + " [D R]"};
}

TEST_F(Roots, ShowTheFourDynamicValuesAndTheSecondOutputOfTheHardware) {
  for (const auto& root : roots_) {
    for (auto [hw, output2] : {std::pair{0, "foutactfreq"}, {1, "foutactfreq"}, {8, "foutactfreq"}, {3, "iout2actcur"}}) {
      Set("hardware_revision", hw);
      auto lines = LinesOf([&] {
        EXPECT_EQ(Menu(root.name), RootEntries("volumeflow1", "calcspeed", "tot1", "off_value", output2)) << root.name;
      });
      EXPECT_EQ(lines, Lines{}) << root.name << " " << hw;
    }
  }
}

TEST_F(Roots, AFailedPathWritesItsLinesAndTheEntryStaysInItsPlace) {
  // Element 2 missing (twice), element 3's member missing (once), element 4's
  // member an array and element 1's a collection (kind lines), a hardware
  // revision without an element of output2 (once, and no reference at all).
  SetElements("dynamic_variables", {{1, "volumeflow1_stream", host::kCollection},
                                    {3, "tot1_stream", host::kCollection},
                                    {4, "off_stream", host::kCollection}});
  SetMembers("volumeflow1_stream", {{"DIGITAL_VALUE", "volumeflow1_stream", host::kCollection}});
  SetMembers("tot1_stream", {{"DIGITAL_UNITS", "unitvol"}});
  SetMembers("off_stream", {{"DIGITAL_VALUE", "output2", host::kItemArray}});
  Set("hardware_revision", 2);
  for (const auto& root : roots_) {
    const int l = root.first_line;
    auto lines = LinesOf([&] {
      EXPECT_EQ(Menu(root.name), RootEntries("<empty>", "<empty>", "<empty>", "<empty>", "<none>")) << root.name;
    });
    EXPECT_EQ(lines, (Lines{Ddl(l, 40, kWrongKind), Ddl(l + 1, 40), Ddl(l + 1, 40), Ddl(l + 2, 40),
                            Ddl(l + 3, 41, kWrongKind), Ddl(l + 5, 24)}))
        << root.name;
  }
}

TEST_F(Roots, AMethodMenuOrEditDisplayAtTheEndOfAPathIsAccepted) {
  SetMembers("volumeflow1_stream", {{"DIGITAL_VALUE", "give_update_notice", host::kMethod}});
  SetMembers("calcspeed_stream", {{"DIGITAL_VALUE", "hot_key", host::kMenu}});
  SetMembers("tot1_stream", {{"DIGITAL_VALUE", "sensdatach1_display", host::kEditDisplay}});
  auto lines = LinesOf([&] {
    EXPECT_EQ(Menu("root_menu"),
              RootEntries("give_update_notice", "hot_key", "sensdatach1_display", "off_value", "foutactfreq"));
  });
  EXPECT_EQ(lines, Lines{});
}

// Each path looks its array up afresh, the array before the index is read.
TEST_F(Roots, EveryPathLooksItsArrayUpAnew) {
  Set("hardware_revision", 3);
  auto& rec = RecordMenu("offline_root_menu");
  EXPECT_EQ(rec.Count("IKernel", "GetItemArray"), 5u);
  EXPECT_EQ(rec.Count("IKernel", "ResolveMember"), 4u);
  EXPECT_EQ(qrvtest::Reads(rec, "hardware_revision"), 1u);
  const auto calls = qrvtest::Recorded(rec);
  auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  EXPECT_LT(at("IKernel.GetItemArray(ref(output2,8))"), at("IKernel.GetVariable(ref(hardware_revision,0))"));
}

}  // namespace

namespace {

// The host calls of a menu in the order the menu model makes them: label, a
// new list, then per entry a new item and reference, the reference set, the
// qualifiers switched on (0 before 1), the list fetched anew and the entry appended.
TEST_F(GroupSelection, HostCallsInTheOrderOfTheMenuModel) {
  auto& rec = RecordMenu("hot_key");
  const auto calls = qrvtest::Recorded(rec);
  ASSERT_GE(calls.size(), 21u);
  EXPECT_EQ(Entries(calls.begin(), calls.begin() + 21),
            (Entries{
                R"(IMenuAttrs.SetLabel("Hot key|fr|Touche rapide|de|Blitztaste|kt|holtutoki-"))",
                "new.MenuItemList()",
                "IMenuAttrs.SetItems(<object>)",
                "new.MenuItem()",
                "new.ItemReference()",
                R"(IItemReference.SetNameAndKind("flow_root_status", 2))",
                "IMenuItem.SetReference(ref(flow_root_status,2))",
                "IMenuItem.SetQualifier(1, True)",
                "IMenuAttrs.GetItems()",
                "IMenuItemList.Add(<object>, 0, 0)",
                "new.MenuItem()",
                "new.ItemReference()",
                R"(IItemReference.SetNameAndKind("iout1zeroscale", 0))",
                "IMenuItem.SetReference(ref(iout1zeroscale,0))",
                "IMenuItem.SetQualifier(0, True)",
                "IMenuItem.SetQualifier(1, True)",
                "IMenuAttrs.GetItems()",
                "IMenuItemList.Add(<object>, 0, 0)",
                "new.MenuItem()",
                "new.ItemReference()",
                R"(IItemReference.SetNameAndKind("iout1fullscale1", 0))",
            }));
}

}  // namespace
