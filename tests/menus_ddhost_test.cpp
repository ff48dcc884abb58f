// What ddhost prints for the menus and edit displays on the simulated
// instrument, with the arrays and collections the module describes behind
// their paths: two insertion measuring points (`transconf` 8), and a hardware
// revision whose output 2 the device lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"

namespace {

using Json = nlohmann::json;
using Names = std::vector<std::string>;

// Runs the ddhost executable as a separate process and reads back its JSON; the fixture owns a
// qrvtest::TempRegistry for the whole of each test.
class MenusDdhost : public ::testing::Test {
 protected:
  // Quotes the executable's path in single quotes so a path with spaces stays one argument, and
  // sends stderr to /dev/null so only stdout is parsed. The exit code must be 0, and one JSON
  // value comes back for each shown name, in the order the names were given.
  std::vector<Json> Show(const std::string& args) {
    const std::string cmd = std::string("'") + QRV_DDHOST_FILE + "' --log " + args + " 2>/dev/null";
    const qrvtest::CommandOutcome o = qrvtest::RunCommand(cmd);
    EXPECT_EQ(o.exit_code, 0) << cmd;
    return qrvtest::JsonValues(o.out);
  }
  static Names Refs(const Json& items) {
    Names out;
    for (const auto& i : items) out.push_back(i.at("ref").is_null() ? "<none>" : i.at("ref").get<std::string>());
    return out;
  }

  // Kept as a member so it lasts from fixture construction to teardown, covering every Show call.
  qrvtest::TempRegistry store_;
};

// With transconf 8 both measuring points are insertion points, so the group list takes the
// insertion groups and channel 2's block. Each of the four shown items must carry an empty log.
TEST_F(MenusDdhost, TwoInsertionPointsShowTheirChannelTwoGroupsAndSensorData) {
  auto shown = Show("--set transconf=8 show matrix_group_sel_menu root_menu upload_variables sensdatach2_display");
  ASSERT_EQ(shown.size(), 4u);
  for (const auto& j : shown) EXPECT_EQ(j.at("log"), Json::array()) << j.at("name");

  const Names groups = Refs(shown[0].at("items"));
  // 22 groups are shown, fewer than the 28 places the model test counts for this menu, because
  // only the branches chosen by transconf 8 contribute entries.
  EXPECT_EQ(groups.size(), 22u);
  EXPECT_EQ(groups[9], "transconfch1_menu_Insertion_CH1_QZ");
  // Indexes 15 to 19 hold channel 2's block: its insertion group, the wet-sensor data, then the
  // process, signal and calibration groups.
  EXPECT_EQ(Names(groups.begin() + 15, groups.begin() + 20),
            (Names{"transconfch2_menu_Insertion_CH2_QZ", "sensdatach2_menu_QZ_sensor_wet", "processparach2_menu_QZ",
                   "signalch2_menu_QZ", "calibrdatach2_menu_QZ"}));

  const Json& root = shown[1];
  EXPECT_EQ(root.at("label"), "Online|fr|Exploitation|de|Online|kt|onnrainn");
  EXPECT_EQ(root.at("items").size(), 9u);
  EXPECT_EQ(root.at("items").at(8).at("ref"), "foutactfreq");
  EXPECT_EQ(root.at("items").at(8).at("qualifiers"), Json::array({0, 1}));
  // The four middle entries of the root menu, indexes 3 to 6, all report ref_kind 0.
  for (int k = 3; k < 7; ++k) EXPECT_EQ(root.at("items").at(k).at("ref_kind"), 0) << k;

  const Names upload = Refs(shown[2].at("items"));
  // No upload entry is left without a reference, and the list includes variables from both
  // channels.
  EXPECT_EQ(std::count(upload.begin(), upload.end(), "<none>"), 0);
  EXPECT_TRUE(std::find(upload.begin(), upload.end(), "bustag2number") != upload.end());
  EXPECT_TRUE(std::find(upload.begin(), upload.end(), "wetsensordevarclength2") != upload.end());

  const Json& display = shown[3];
  EXPECT_EQ(display.at("label"), "Sensor data CH2|049Sensordaten K2");
  EXPECT_EQ(display.at("pre_edit"), Json::array({"test_sensorposcheck2"}));
  // wetsensortyp2 appears twice because page_19_0 and page_19_1 both name it at configuration 8.
  EXPECT_EQ(Refs(display.at("edit_items")),
            (Names{"wetsensortyp2", "wetsensortyp2", "wetsensorcable2", "wetsensormounting2"}));
  EXPECT_EQ(Refs(display.at("display_items")),
            (Names{"wetsensordevdist2", "wetsensorarclength2", "wetsensordevarclength2", "wetdist2"}));
}

// With hardware revision 2 the ninth root entry keeps its qualifiers {0, 1}, but its reference is
// null, and the log records where the reference came to nothing.
TEST_F(MenusDdhost, AHardwareRevisionWithoutOutputTwoLeavesTheRootsNinthItemWithoutAReference) {
  auto shown = Show("--set hardware_revision=2 show offline_root_menu menu_Simulation");
  ASSERT_EQ(shown.size(), 2u);
  const Json& item = shown[0].at("items").at(8);
  EXPECT_TRUE(item.at("ref").is_null());
  EXPECT_EQ(item.at("qualifiers"), Json::array({0, 1}));
  // The raw string holds the doubled backslashes as literal characters, so the expected text has
  // two backslashes at each separator.
  EXPECT_EQ(shown[0].at("log"), Json::array({R"(C9\\B3\\0201\\57_2_1.ddl:10960, 24: reference evaluates to Nothing)"}));
  EXPECT_EQ(Refs(shown[1].at("items")), Names{"menu_Simulation_current_output_1"});
}

}  // namespace
