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

// Uses the shared MenuHost fixture unchanged. Menu() shows qualifier 0 as D and qualifier 1 as R.
class DeviceMenus : public qrvtest::MenuHost {};

TEST_F(DeviceMenus, QualifiersAndKindsAsTheDeviceMarksThem) {
  EXPECT_EQ(Menu("selection_menu"), Entries{"transconf [D]"});
  EXPECT_EQ(Menu("flow_root_hart"),
            (Entries{"polling_address", "request_preambles [D]", "burst_mode_select [D]", "burst_command_number [D]"}));
  Entries status;
  for (int i = 0; i < 10; ++i) status.push_back("xmtr_specific_status_" + std::to_string(i) + " [D R]");
  EXPECT_EQ(Menu("flow_root_status"), status);
  // Menu() only renders names, so item kinds are checked through the host objects directly. Nine
  // variables are followed by a submenu reference of kind kMenu.
  auto device = Host().ComputeMenuAttrs(*Model(), "devicedata_menu")->GetItems();
  ASSERT_EQ(device->GetCount(), 10);
  for (std::int32_t i = 0; i < 9; ++i) EXPECT_EQ(device->GetAt(i)->GetReference()->GetKind(), host::kVariable);
  EXPECT_EQ(device->GetAt(9)->GetReference()->GetName(), "flow_root_device_revisions");
  EXPECT_EQ(device->GetAt(9)->GetReference()->GetKind(), host::kMenu);
  // Indexes 5 and 12 are the two read-only entries in the otherwise D-only current-output list;
  // the full list is in the table below.
  EXPECT_EQ(Menu("iout1_menu")[5], "iout1actfullscale [D R]");
  EXPECT_EQ(Menu("iout1_menu")[12], "iout1actcur [D R]");
}

// The twins differ where the device has them differ.
TEST_F(DeviceMenus, ChannelTwinsAreBuiltEachAsListed) {
  // The channel-1 twins carry qualifiers and the channel-2 twins with the _QZ suffix carry none.
  // The two sensor menus also differ in length: 8 entries against 9.
  EXPECT_EQ(Menu("processparach1_menu"), (Entries{"lowflow1 [D]", "polarity1 [D]", "direction1 [D]"}));
  EXPECT_EQ(Menu("processparach2_menu_QZ"), (Entries{"lowflow2", "polarity2", "direction2"}));
  EXPECT_EQ(Menu("signalch1_menu"), Entries{"signalgain1 [D R]"});
  EXPECT_EQ(Menu("signalch2_menu_QZ"), Entries{"signalgain2"});
  EXPECT_EQ(Menu("calibrdatach1_menu"), (Entries{"calf1 [D R]", "corrfactor1 [D]", "pipo1 [D]", "pipoadjust1 [D]"}));
  EXPECT_EQ(Menu("calibrdatach2_menu_QZ"), (Entries{"calf2", "corrfactor2", "pipo2", "pipoadjust2"}));
  auto wet1 = Menu("sensdatach1_menu_QZ_wetsensor");
  auto wet2 = Menu("sensdatach2_menu_QZ_sensor_wet");
  EXPECT_EQ(wet1.size(), 8u);
  // Only channel 2's wet-sensor menu has the deviation arc length; it sits at index 6, between the
  // arc length and the distance.
  EXPECT_EQ(std::count(wet1.begin(), wet1.end(), "wetsensordevarclength1"), 0);
  ASSERT_EQ(wet2.size(), 9u);
  EXPECT_EQ(wet2[5], "wetsensorarclength2");
  EXPECT_EQ(wet2[6], "wetsensordevarclength2");
  EXPECT_EQ(wet2[7], "wetdist2");
  auto wall1 = Menu("wallthickness1_menu");
  auto wall2 = Menu("wallthickness2_menu");
  // Replacing every '1' with '2' in channel 1's entries gives exactly channel 2's list, e.g.
  // "measurecd1 [D]" becomes "measurecd2 [D]". So the wall-thickness twins match entry for entry,
  // qualifiers included.
  for (auto& e : wall1) std::replace(e.begin(), e.end(), '1', '2');
  EXPECT_EQ(wall1, wall2);
  // In both output-2 variants only the leading variable-code entry is qualified. Any '[' in a
  // later entry would mean a qualifier suffix was appended.
  for (const char* output2 : {"output2_menu_QZ_pulse_frequency", "output2_menu_QZ_current_output"}) {
    auto items = Menu(output2);
    EXPECT_EQ(items[0], "secondary_variable_code [D]");
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i].find('['), std::string::npos) << items[i];
  }
}

// Every entry of the plain submenus the tests above do not spell out, in
// order, with its qualifiers.
TEST_F(DeviceMenus, EveryPlainSubmenuListsItsItemsInOrderWithTheirQualifiers) {
  // Expected entries for each plain submenu, in display order, written the way Menu() renders
  // them.
  const std::pair<const char*, Entries> menus[] = {
      {"devicedata_menu",
       {"private_label_distributor [D R]", "tag [D]", "bustag2number [D]", "descriptor [D]", "message [D]",
        "date [D]", "device_id [D R]", "write_protect [D R]", "final_assembly_number [D R]",
        "flow_root_device_revisions"}},
      {"flow_root_device_revisions",
       {"universal_revision [D]", "transmitter_revision [D]", "software_revision [D]"}},
      {"process_variables_menu",
       {"calcvolflow [D R]", "volumeflow1 [D R]", "volumeflow2 [D R]", "netvolflow [D R]", "totvolflow [D R]",
        "calcspeed [D R]", "speed1 [D R]", "speed2 [D R]"}},
      {"tot_menu",
       {"tot1 [D]", "tot1ovl [D]", "tot2 [D]", "tot2ovl [D]", "totrst [D]", "tot1assign [D]", "tot2assign [D]"}},
      {"system_units_menu",
       {"unitvolflow_display [D]", "unitvol_display [D]", "unitbbl [D]", "unitlength_display [D]",
        "unitcablelength_display [D]", "unitspeed_display [D]", "unittemp_display [D]", "unitvisc_display [D]"}},
      {"iout1_menu",
       {"primary_variable_code [D]", "iout1zeroscale [D]", "iout1fullscale1 [D]", "ioutfullscale1 [D]",
        "iout1fullscale2 [D]", "iout1actfullscale [D R]", "iout1timeconst [D]", "iout1currange [D]",
        "iout1failmode [D]", "iout1sim [D]", "iout1cal1mA [D]", "iout1cal24mA [D]", "iout1actcur [D R]"}},
      {"output2_menu_QZ_pulse_frequency",
       {"secondary_variable_code [D]", "foutmode", "foutpulsevalue", "foutpulsewidth", "foutfreq", "foutzeroscale",
        "foutfullscale", "fouttype", "foutfailmode", "foutsim", "foutactfreq"}},
      {"output2_menu_QZ_current_output",
       {"secondary_variable_code [D]", "iout2zeroscale", "iout2fullscale1", "ioutfullscale2", "iout2fullscale2",
        "iout2actfullscale", "iout2timeconst", "iout2currange", "iout2failmode", "iout2sim", "iout2cal1mA",
        "iout2cal24mA", "iout2actcur"}},
      {"relay_menu_QZ",
       {"rel1assign", "rel1on", "rel1off", "rel2assign", "rel2on", "rel2off"}},
      {"display_menu",
       {"tertiary_variable_code [D]", "fourth_variable_code [D]", "dispdamping [D]", "dispformatflow [D]",
        "dispformattot [D]", "dispcontrast [D]", "displanguage [D]", "disptst [D]"}},
      {"wallthickness1_menu",
       {"measurecd1 [D]", "pipematerialcd1 [D]", "speedlong1 [D]", "refthickvalue1 [D]", "dispspeedlong1 [D R]",
        "wallthick1 [D R]", "thicksensorcal1 [D]"}},
      {"transconfch1_menu_Clamp_On_CH1_QZ",
       {"drypipedata1", "drydiameter1", "drycirc1", "drythick1", "dryrough1", "dry1speed1", "dryfluid1", "drytemp1",
        "dry1speed2", "dryvisc1"}},
      {"transconfch1_menu_Insertion_CH1_QZ",
       {"wetdiameter1", "wetcirc1", "wetthick1", "wetrough1", "wetdisplacement1", "wetvisc1"}},
      {"sensdatach1_menu_QZ_sensor",
       {"sensortyp1", "sensorcable1", "sensormounting1", "sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"sensdatach1_menu_QZ_wetsensor",
       {"wetsensortyp1", "wetsensorcable1", "wetsensormounting1", "wetsensordist1", "wetsensordevdist1",
        "wetsensorarclength1", "wetdist1", "wetdevdist1"}},
      {"timemeasurech1_menu",
       {"flowdelta1 [D R]", "flow1runtime1 [D R]", "flow1runtime2 [D R]", "flowspeed1 [D R]", "minsvelocliq1 [D]",
        "maxsvelocliq1 [D]"}},
      {"wallthickness2_menu",
       {"measurecd2 [D]", "pipematerialcd2 [D]", "speedlong2 [D]", "refthickvalue2 [D]", "dispspeedlong2 [D R]",
        "wallthick2 [D R]", "thicksensorcal2 [D]"}},
      {"transconfch2_menu_Clamp_On_CH2_QZ",
       {"drypipedata2", "drydiameter2", "drycirc2", "drythick2", "dryrough2", "dry2speed1", "dryfluid2", "drytemp2",
        "dry2speed2", "dryvisc2"}},
      {"transconfch2_menu_Insertion_CH2_QZ",
       {"wetdiameter2", "wetcirc2", "wetthick2", "wetrough2", "wetdisplacement2", "wetvisc2"}},
      {"sensdatach2_menu_QZ_sensor",
       {"sensortyp2", "sensorcable2", "sensormounting2", "sensor2pos1", "sensor2pos2", "sensordist2", "wirelength2"}},
      {"sensdatach2_menu_QZ_sensor_wet",
       {"wetsensortyp2", "wetsensorcable2", "wetsensormounting2", "wetsensordist2", "wetsensordevdist2",
        "wetsensorarclength2", "wetsensordevarclength2", "wetdist2", "wetdevdist2"}},
      {"timemeasurech2_menu_QZ",
       {"flowdelta2", "flow2runtime1", "flow2runtime2", "flowspeed2", "minsvelocliq2", "maxsvelocliq2"}},
      {"communication_menu",
       {"comhwtyp [D R]"}},
      {"systempara_menu",
       {"hartaccesscode [D]", "privatecode [D]", "pzreturn [D]", "versionamp [D R]", "versioncom [D R]",
        "serialnumber [D]", "systemrst [D]"}},
  };
  // Streaming the menu name into the assertion tells a failure apart from the others in the loop.
  for (const auto& [name, entries] : menus) EXPECT_EQ(Menu(name), entries) << name;
}

// The plain submenus read nothing and resolve nothing, whatever the configuration.
TEST_F(DeviceMenus, PlainSubmenusReadNothingAndDoNotFollowTheConfiguration) {
  // Each pass resets transconf to 4 before recording, so every menu is recorded under the same
  // configuration whatever the previous pass left behind.
  for (const char* name : {"devicedata_menu", "transconfch1_menu_Clamp_On_CH1_QZ", "sensdatach2_menu_QZ_sensor",
                           "timemeasurech2_menu_QZ", "systempara_menu", "flow_root_device_revisions"}) {
    Set("transconf", 4);
    auto& rec = RecordMenu(name);
    // No IKernel call while computing the menu means the list is fixed and reads no variable and
    // resolves no path.
    EXPECT_EQ(rec.Count("IKernel"), 0u) << name;
    auto before = Menu(name);
    // After changing both configuration variables the entries must be identical to those computed
    // under transconf 4.
    Set("transconf", 5);
    Set("hardware_revision", 3);
    EXPECT_EQ(Menu(name), before) << name;
  }
}

// ---------------------------------------------------------------- host conventions

class HostConventionMenus : public qrvtest::MenuHost {};

TEST_F(HostConventionMenus, SimulationListsTheOutputsOfTheHardwareRevision) {
  // Revisions 0, 2 and 9 get current output 1 only. Revisions 1 and 8 add the pulse/frequency
  // output, and revision 3 adds current output 2.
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
    // A fresh recorded computation reads hardware_revision exactly three times for every revision,
    // whether one or two entries result.
    EXPECT_EQ(qrvtest::Reads(RecordMenu("menu_Simulation"), "hardware_revision"), 3u);
  }
  // The output submenus each list the fail mode and simulation variables of their output.
  EXPECT_EQ(Menu("menu_Simulation_current_output_2"), (Entries{"iout2failmode", "iout2sim"}));
  EXPECT_EQ(Menu("menu_Simulation_pulse_frequency_output"), (Entries{"foutfailmode", "foutsim"}));
}

TEST_F(HostConventionMenus, FixedListsInTheirOrder) {
  EXPECT_EQ(Menu("UPLOAD_MENU_DTM"), (Entries{"tag", "descriptor", "message", "date"}));
  EXPECT_EQ(Menu("menu_Header"), (Entries{"device_type", "software_revision", "tag", "volumeflow1", "iout1actcur",
                                          "write_protect", "header_status"}));
  EXPECT_EQ(Menu("menu_Lock"), (Entries{"hartaccesscode", "privatecode", "write_protect"}));
  EXPECT_EQ(Menu("menu_Reset"), Entries{"systemrst"});
  // The first diagnosis item is checked through the host objects because Menu() cannot show that
  // it is a method (kMethod).
  auto diagnosis = Host().ComputeMenuAttrs(*Model(), "menu_Diagnosis")->GetItems();
  ASSERT_EQ(diagnosis->GetCount(), 12);
  EXPECT_EQ(diagnosis->GetAt(0)->GetReference()->GetName(), "__QRV__ResetCCFMethod");
  EXPECT_EQ(diagnosis->GetAt(0)->GetReference()->GetKind(), host::kMethod);
  EXPECT_EQ(diagnosis->GetAt(1)->GetReference()->GetName(), "device_status");
  EXPECT_EQ(diagnosis->GetAt(11)->GetReference()->GetName(), "xmtr_specific_status_9");
  // The expected rendering is the reset method, device_status, then the ten transmitter status
  // variables, 12 entries in all.
  Entries statuses{"__QRV__ResetCCFMethod", "device_status"};
  for (int i = 0; i < 10; ++i) statuses.push_back("xmtr_specific_status_" + std::to_string(i));
  EXPECT_EQ(Menu("menu_Diagnosis"), statuses);
  EXPECT_EQ(Menu("menu_Simulation_current_output_1"), (Entries{"iout1failmode", "iout1sim"}));
}

// The two observe menus share their items; their lines name different sources.
TEST_F(HostConventionMenus, ObserveMenusWriteTheLinesOfTheirOwnSource) {
  // The SDK lines use the same position format as Ddl(): Ddl(50, 32) would format ":  50, 32"
  // through "%4d,%3d".
  const std::string sdk = R"(C9\\B3\\0201\\57_2_1.SDK)";
  // dynamic_variables has elements only at indexes 1, 3 and 4, and tot1_stream has only an
  // ANALOG_VALUE member. Two of the five entries therefore end up with a reference set to none and
  // are shown as "<empty>", qualifiers kept.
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
  // The trend label is set to an empty string, not left absent.
  EXPECT_EQ(Host().ComputeMenuAttrs(*Model(), "menuObserveTrend")->GetLabel(), std::optional<std::string>(""));
}

TEST_F(HostConventionMenus, ConnectionMenuTakesTheMembersOfTheConnectionData) {
  // The first two connection entries come from the DTMData members TAG and ADDRESSNr. The
  // remaining three are fixed __QRV__ names.
  SetMembers("DTMData", {{"TAG", "tag"}, {"ADDRESSNr", "polling_address"}});
  auto lines = LinesOf([&] {
    EXPECT_EQ(Menu("__QRV__connection_menu"), (Entries{"tag", "polling_address [R]", "__QRV__DynAvailTime",
                                                       "__QRV__StaticAvailTime", "__QRV__RefreshOnConnect"}));
  });
  // A complete member set writes no diagnostic line.
  EXPECT_EQ(lines, Lines{});
}

// Should the connection data ever lack a member, the request fails with a
// clear error; no line is written and nothing is appended for it.
TEST_F(HostConventionMenus, AMissingConnectionMemberFailsTheRequestWithoutALine) {
  // Each case removes one member. Without TAG nothing is appended, and without ADDRESSNr the tag
  // entry is already in the list when the request fails. So entries are appended in order and the
  // computation stops at the first missing member.
  for (const auto& [members, appended] :
       {std::pair{std::vector<Member>{{"ADDRESSNr", "polling_address"}}, 0}, {std::vector<Member>{{"TAG", "tag"}}, 1}}) {
    SetMembers("DTMData", members);
    auto lines = LinesOf([&] {
      try {
        Host().ComputeMenuAttrs(*Model(), "__QRV__connection_menu");
        ADD_FAILURE() << "no error";
      } catch (const host::AutomationError& e) {
        // The error text must mention "member"; printing e.what() shows the actual message if it
        // does not.
        EXPECT_NE(std::string(e.what()).find("member"), std::string::npos) << e.what();
      }
    });
    EXPECT_EQ(lines, Lines{});
    // The menu object is looked up again after the failure to count what the aborted computation
    // left in it.
    auto menu = Host().Find("__QRV__connection_menu", host::kMenu).As<host::IMenuAttrs>();
    EXPECT_EQ(menu->GetItems()->GetCount(), appended);
  }
}

}  // namespace
