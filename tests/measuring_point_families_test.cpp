// The insertion, time-measurement and calibration families of both channels:
// what each holds, and every one of their variables described in a dump. (The
// twin comparison of channel 2 with channel 1 covers every family at once.)

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/command_support.h"
#include "tests/measuring_point_support.h"
#include "variables/measuring_point/measuring_point.h"

namespace {

using host::Variant;

class FamilyTwins : public qrvtest::MeasuringPointHost {};

const char* const kChannel1[] = {
    // Insertion pipe data
    "wetdiameter1", "wetcirc1", "wetthick1", "wetrough1", "wetangle1", "wetdisplacement1", "wettrack1", "wetvisc1",
    // Insertion sensor data
    "wetsensortyp1", "wetsensorcable1", "wetsensormounting1", "wetsensordist1", "wetsensordevdist1",
    "wetsensorarclength1", "wetsensordevarclength1", "wetdist1", "wetdevdist1",
    // Time measurement and signal diagnostics
    "flowdelta1", "flow1runtime1", "flow1runtime2", "flowspeed1", "minsvelocliq1", "maxsvelocliq1", "signalgain1",
    // Calibration
    "calf1", "corrfactor1", "pipo1", "pipoadjust1",
};

std::string FirstOneToTwo(std::string name) {
  if (auto at = name.find('1'); at != std::string::npos) name[at] = '2';
  return name;
}

// Eight insertion pipe, nine insertion sensor, seven time-measurement and four
// calibration variables per channel; every enumeration's bound is the one its
// entry list implies (the largest value, conditional entries counted).
TEST(FamilyCounts, FamiliesHoldTheirVariablesAndBoundsMatchTheirEntries) {
  struct Family {
    const std::vector<protocol::VariableDef>& defs;
    std::size_t per_channel;
  };
  const Family families[] = {{measuring_point::InsertionPipeVariables(), 8},
                             {measuring_point::InsertionSensorVariables(), 9},
                             {measuring_point::TimeMeasurementVariables(), 7},
                             {measuring_point::CalibrationVariables(), 4}};
  std::set<std::string> names;
  for (const auto& f : families) {
    EXPECT_EQ(f.defs.size(), 2 * f.per_channel);
    for (const auto& def : f.defs) {
      names.insert(std::string(def.name));
      if (def.type.code == protocol::ENUMERATED) {
        EXPECT_EQ(protocol::BoundOf(def.type.entries), def.type.bound) << def.name;
      }
    }
  }
  std::set<std::string> expected;
  for (const char* one : kChannel1) expected.insert({one, FirstOneToTwo(one)});
  EXPECT_EQ(names, expected);
  EXPECT_EQ(names.size(), 56u);
}

// ddhost computes every item on its simulated instrument; each variable of the
// families is described there, in a configuration that uses both channels.
TEST_F(FamilyTwins, EveryVariableOfTheFamiliesIsDescribedInADump) {
  const std::string command = std::string("'") + QRV_DDHOST_FILE + "' --set transconf=8 --set hartaccesscode=" +
                              std::to_string(kServiceCode) + " dump 2>/dev/null";
  const qrvtest::CommandOutcome run = qrvtest::RunCommand(command);
  ASSERT_EQ(run.exit_code, 0);
  std::map<std::string, nlohmann::json> dumped;
  for (auto& item : qrvtest::JsonValues(run.out)) dumped[item.at("name").get<std::string>()] = item;
  for (const char* one : kChannel1) {
    for (const std::string& name : {std::string(one), FirstOneToTwo(one)}) {
      ASSERT_TRUE(dumped.contains(name)) << name;
      EXPECT_TRUE(dumped[name].at("label").is_string()) << name;
      EXPECT_FALSE(dumped[name].at("class").empty()) << name;
    }
  }
}

}  // namespace
