// The plain submenus of the device tree and the menus behind the host's
// conventions: fixed lists with their qualifiers, the simulation menu by
// hardware revision, the observe paths and the connection menu's members.
#include <gtest/gtest.h>

#include <string>

#include "tests/menus_fixture.h"

namespace {

using qrvtest::Ddl;
using qrvtest::Entries;
using qrvtest::Lines;

class DeviceMenus : public qrvtest::MenuHost {};

TEST_F(DeviceMenus, QualifiersAndKindsAsTheDeviceMarksThem) {
  EXPECT_EQ(Menu("selection_menu"), Entries{"transconf [D]"});
  EXPECT_EQ(Menu("flow_root_hart"),
            (Entries{"polling_address", "request_preambles [D]", "burst_mode_select [D]", "burst_command_number [D]"}));
  Entries status;
  for (int i = 0; i < 10; ++i) status.push_back("xmtr_specific_status_" + std::to_string(i) + " [D R]");
  EXPECT_EQ(Menu("flow_root_status"), status);
  auto device = Host().ComputeMenuAttrs(*Model(), "devicedata_menu")->GetItems();
  ASSERT_EQ(device->GetCount(), 10);
  for (std::int32_t i = 0; i < 9; ++i) EXPECT_EQ(device->GetAt(i)->GetReference()->GetKind(), host::kVariable);
  EXPECT_EQ(device->GetAt(9)->GetReference()->GetName(), "flow_root_device_revisions");
  EXPECT_EQ(device->GetAt(9)->GetReference()->GetKind(), host::kMenu);
  EXPECT_EQ(Menu("iout1_menu")[5], "iout1actfullscale [D R]");
  EXPECT_EQ(Menu("iout1_menu")[12], "iout1actcur [D R]");
}

// The twins differ where the device has them differ.
TEST_F(DeviceMenus, ChannelTwinsAreBuiltEachAsListed) {
  EXPECT_EQ(Menu("processparach1_menu"), (Entries{"lowflow1 [D]", "polarity1 [D]", "direction1 [D]"}));
  EXPECT_EQ(Menu("processparach2_menu_QZ"), (Entries{"lowflow2", "polarity2", "direction2"}));
  EXPECT_EQ(Menu("signalch1_menu"), Entries{"signalgain1 [D R]"});
  EXPECT_EQ(Menu("signalch2_menu_QZ"), Entries{"signalgain2"});
  EXPECT_EQ(Menu("calibrdatach1_menu"), (Entries{"calf1 [D R]", "corrfactor1 [D]", "pipo1 [D]", "pipoadjust1 [D]"}));
  EXPECT_EQ(Menu("calibrdatach2_menu_QZ"), (Entries{"calf2", "corrfactor2", "pipo2", "pipoadjust2"}));
  auto wet1 = Menu("sensdatach1_menu_QZ_wetsensor");
  auto wet2 = Menu("sensdatach2_menu_QZ_sensor_wet");
  EXPECT_EQ(wet1.size(), 8u);
  EXPECT_EQ(std::count(wet1.begin(), wet1.end(), "wetsensordevarclength1"), 0);
  ASSERT_EQ(wet2.size(), 9u);
  EXPECT_EQ(wet2[5], "wetsensorarclength2");
  EXPECT_EQ(wet2[6], "wetsensordevarclength2");
  EXPECT_EQ(wet2[7], "wetdist2");
  auto wall1 = Menu("wallthickness1_menu");
  auto wall2 = Menu("wallthickness2_menu");
  for (auto& e : wall1) std::replace(e.begin(), e.end(), '1', '2');
  EXPECT_EQ(wall1, wall2);
  for (const char* output2 : {"output2_menu_QZ_pulse_frequency", "output2_menu_QZ_current_output"}) {
    auto items = Menu(output2);
    EXPECT_EQ(items[0], "secondary_variable_code [D]");
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i].find('['), std::string::npos) << items[i];
  }
}

// The plain submenus read nothing and resolve nothing, whatever the configuration.
TEST_F(DeviceMenus, PlainSubmenusReadNothingAndDoNotFollowTheConfiguration) {
  for (const char* name : {"devicedata_menu", "transconfch1_menu_Clamp_On_CH1_QZ", "sensdatach2_menu_QZ_sensor",
                           "timemeasurech2_menu_QZ", "systempara_menu", "flow_root_device_revisions"}) {
    Set("transconf", 4);
    auto& rec = RecordMenu(name);
    EXPECT_EQ(rec.Count("IKernel"), 0u) << name;
    auto before = Menu(name);
    Set("transconf", 5);
    Set("hardware_revision", 3);
    EXPECT_EQ(Menu(name), before) << name;
  }
}

// ---------------------------------------------------------------- host conventions

class HostConventionMenus : public qrvtest::MenuHost {};

TEST_F(HostConventionMenus, SimulationListsTheOutputsOfTheHardwareRevision) {
  const std::pair<std::int32_t, Entries> cases[] = {
      {0, {"menu_Simulation_current_output_1"}},
      {1, {"menu_Simulation_current_output_1", "menu_Simulation_pulse_frequency_output"}},
      {2, {"menu_Simulation_current_output_1"}},
      {3, {"menu_Simulation_current_output_1", "menu_Simulation_current_output_2"}},
      {8, {"menu_Simulation_current_output_1", "menu_Simulation_pulse_frequency_output"}},
      {9, {"menu_Simulation_current_output_1"}},
  };
  for (const auto& [hw, entries] : cases) {
    Set("hardware_revision", hw);
    EXPECT_EQ(Menu("menu_Simulation"), entries) << hw;
    EXPECT_EQ(qrvtest::Reads(RecordMenu("menu_Simulation"), "hardware_revision"), 3u);
  }
  EXPECT_EQ(Menu("menu_Simulation_current_output_2"), (Entries{"iout2failmode", "iout2sim"}));
  EXPECT_EQ(Menu("menu_Simulation_pulse_frequency_output"), (Entries{"foutfailmode", "foutsim"}));
}

TEST_F(HostConventionMenus, FixedListsInTheirOrder) {
  EXPECT_EQ(Menu("UPLOAD_MENU_DTM"), (Entries{"tag", "descriptor", "message", "date"}));
  EXPECT_EQ(Menu("menu_Header"), (Entries{"device_type", "software_revision", "tag", "volumeflow1", "iout1actcur",
                                          "write_protect", "header_status"}));
  EXPECT_EQ(Menu("menu_Lock"), (Entries{"hartaccesscode", "privatecode", "write_protect"}));
  EXPECT_EQ(Menu("menu_Reset"), Entries{"systemrst"});
  auto diagnosis = Host().ComputeMenuAttrs(*Model(), "menu_Diagnosis")->GetItems();
  ASSERT_EQ(diagnosis->GetCount(), 12);
  EXPECT_EQ(diagnosis->GetAt(0)->GetReference()->GetName(), "__QRV__ResetCCFMethod");
  EXPECT_EQ(diagnosis->GetAt(0)->GetReference()->GetKind(), host::kMethod);
  EXPECT_EQ(diagnosis->GetAt(1)->GetReference()->GetName(), "device_status");
  EXPECT_EQ(diagnosis->GetAt(11)->GetReference()->GetName(), "xmtr_specific_status_9");
}

// The two observe menus share their items; their lines name different sources.
TEST_F(HostConventionMenus, ObserveMenusWriteTheLinesOfTheirOwnSource) {
  const std::string sdk = R"(C9\\B3\\0201\\57_2_1.SDK)";
  SetElements("dynamic_variables", {{1, "volumeflow1_stream", host::kCollection},
                                    {3, "tot1_stream", host::kCollection},
                                    {4, "speed1_stream", host::kCollection}});
  SetMembers("volumeflow1_stream", {{"DIGITAL_VALUE", "volumeflow1"}});
  SetMembers("tot1_stream", {{"ANALOG_VALUE", "iout1actcur"}});
  SetMembers("speed1_stream", {{"DIGITAL_VALUE", "speed1"}});
  const Entries entries{"volumeflow1 [D R]", "<empty> [D R]", "<empty> [D R]", "speed1 [D R]", "iout1actcur [D R]"};
  auto trend = LinesOf([&] { EXPECT_EQ(Menu("menuObserveTrend"), entries); });
  EXPECT_EQ(trend, (Lines{Ddl(14070, 40), Ddl(14070, 40), Ddl(14071, 40)}));
  auto observe = LinesOf([&] { EXPECT_EQ(Menu("menu_Observe"), entries); });
  EXPECT_EQ(observe, (Lines{sdk + ":  50, 32: reference evaluates to Nothing", sdk + ":  50, 32: reference evaluates to Nothing",
                            sdk + ":  51, 32: reference evaluates to Nothing"}));
  EXPECT_EQ(Host().ComputeMenuAttrs(*Model(), "menuObserveTrend")->GetLabel(), std::optional<std::string>(""));
}

TEST_F(HostConventionMenus, ConnectionMenuTakesTheMembersOfTheConnectionData) {
  SetMembers("DTMData", {{"TAG", "tag"}, {"ADDRESSNr", "polling_address"}});
  auto lines = LinesOf([&] {
    EXPECT_EQ(Menu("__QRV__connection_menu"), (Entries{"tag", "polling_address [R]", "__QRV__DynAvailTime",
                                                       "__QRV__StaticAvailTime", "__QRV__RefreshOnConnect"}));
  });
  EXPECT_EQ(lines, Lines{});
}

// Should the connection data ever lack a member, the request fails with a
// clear error; no line is written and nothing is appended for it.
TEST_F(HostConventionMenus, AMissingConnectionMemberFailsTheRequestWithoutALine) {
  for (const auto& [members, appended] :
       {std::pair{std::vector<Member>{{"ADDRESSNr", "polling_address"}}, 0}, {std::vector<Member>{{"TAG", "tag"}}, 1}}) {
    SetMembers("DTMData", members);
    auto lines = LinesOf([&] {
      try {
        Host().ComputeMenuAttrs(*Model(), "__QRV__connection_menu");
        ADD_FAILURE() << "no error";
      } catch (const host::AutomationError& e) {
        EXPECT_NE(std::string(e.what()).find("member"), std::string::npos) << e.what();
      }
    });
    EXPECT_EQ(lines, Lines{});
    auto menu = Host().Find("__QRV__connection_menu", host::kMenu).As<host::IMenuAttrs>();
    EXPECT_EQ(menu->GetItems()->GetCount(), appended);
  }
}

}  // namespace
