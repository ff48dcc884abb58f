// What ddhost prints for the items of the units subsystem on the simulated
// instrument: the parameter a matrix-address command carries once its index
// variable holds an address, and the relations, a per-unit array and the
// connection data exactly.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"
#include "units/matrix_table.h"

namespace {

using Json = nlohmann::json;

class UnitsDdhost : public ::testing::Test {
 protected:
  // Runs ddhost with a registry store of the test's own; returns its standard output.
  std::string Ddhost(const std::string& args) {
    const std::string cmd = std::string("'") + QRV_DDHOST_FILE + "' " + args + " 2>/dev/null";
    const qrvtest::CommandOutcome o = qrvtest::RunCommand(cmd);
    EXPECT_EQ(o.exit_code, 0) << cmd;
    return o.out;
  }

  qrvtest::TempRegistry store_;
};

TEST_F(UnitsDdhost, ReadMemberCarriesTheAddressedParameter) {
  // The simulated instrument starts every index variable at its group's first
  // address; an address outside the group finds nothing and writes its line.
  struct Case {
    std::string set;
    std::string unitvol, unitvolflow;  // what transactions 17 and 18 carry
    std::size_t lines;
  };
  const Case cases[] = {
      {"", "tot1", "calcvolflow", 0},
      {"--set variable_array_index_unitvolflow=0x0001", "tot1", "volumeflow1", 0},
      {"--set variable_array_index_unitvol=0x0000", "", "calcvolflow", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    const Json j = Json::parse(Ddhost("--log " + c.set + " show read_member_of_variable_array"));
    const Json& reply = j.at("transactions").at(17).at("reply");
    EXPECT_EQ(j.at("transactions").at(17).at("number"), 18);
    EXPECT_EQ(reply.at(2).at("ref"), "variable_array_index_unitvolflow");
    EXPECT_EQ(reply.at(3).at("ref"), "unitvolflow");
    EXPECT_EQ(reply.at(4).at("ref"), c.unitvolflow);
    EXPECT_EQ(reply.at(4).at("ref_kind"), 0);
    EXPECT_EQ(j.at("transactions").at(16).at("reply").at(4).at("ref"), c.unitvol);
    EXPECT_EQ(j.at("transactions").at(0).at("reply").at(4).at("ref"), "foutpulsevalue");
    EXPECT_EQ(j.at("log").size(), c.lines);
  }
}

TEST_F(UnitsDdhost, ShowPrintsRelationsArrayAndConnectionData) {
  const auto all =
      qrvtest::JsonValues(Ddhost("show unitvolflow_unitrelation unitvolflowdisplay_refresh1 variable_array_unit_0 DTMData"));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], Json::parse(R"({"name": "unitvolflow_unitrelation", "kind": "unit_relation",
      "unit_variable": "unitvolflow",
      "dependents": ["calcvolflow", "volumeflow1", "volumeflow2", "netvolflow", "totvolflow", "lowflow1", "lowflow2"]})"));
  EXPECT_EQ(all[1], Json::parse(R"({"name": "unitvolflowdisplay_refresh1", "kind": "refresh_relation",
      "triggers": ["unitvolflow_display"],
      "refresh": ["unitvolflow", "iout1scaleunits", "iout1zeroscale", "iout1fullscale1", "iout1fullscale2",
                  "rel1units", "rel1on", "rel1off", "lowflow1"]})"));
  const Json& array = all[2];
  EXPECT_EQ(array.at("name"), "variable_array_unit_0");
  EXPECT_TRUE(array.at("help").is_null());
  Json expected = Json::array();
  for (const auto& r : units::GroupOfUnit("unit_0").elements)
    expected.push_back({{"index", r.address}, {"ref", r.variable}, {"ref_kind", 0}, {"description", ""}, {"help", ""}});
  EXPECT_EQ(array.at("elements"), expected);
  EXPECT_EQ(array.at("elements").size(), 94u);
  EXPECT_EQ(all[3], Json::parse(R"({"name": "DTMData", "kind": "collection", "label": null, "members": [
      {"member": "TAG", "ref": "tag", "ref_kind": 0, "description": "", "help": ""},
      {"member": "ADDRESSNr", "ref": "polling_address", "ref_kind": 0, "description": "", "help": ""}]})"));
}

}  // namespace
