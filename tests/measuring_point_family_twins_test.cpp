// Channel 2 of the insertion, time-measurement and calibration families
// against channel 1: under the channel rule (channel names and option flags
// and methods renamed, "CH1"/"K1" in labels naming channel 2, configuration 1
// read as 2 and 5 as 6) every procedure makes its twin's calls, except exactly
// the listed departures.
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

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

// The channel-2 attribute procedures that do not follow the rule.
const std::set<std::string> kDepartures = {
    "wetrough2",               // correction before device, no handling call
    "wetdisplacement2",        // correction before device
    "wetsensordevdist2",       // "Abw. Sensorabstd."
    "wetsensordevarclength2",  // "Abw. Bogenlaenge"
    "wetdevdist2",             // "Abw. Spurlaenge"
    "wetdist2",                // label after the class
    "flowspeed2",              // no channel mark
    "signalgain2",             // not dynamic
};

std::string FirstOneToTwo(std::string name) {
  if (auto at = name.find('1'); at != std::string::npos) name[at] = '2';
  return name;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A channel-1 call as its channel-2 twin makes it: the names it gives a new
// reference and the references it passes take the channel-2 form, and so do
// the channel marks of its label.
std::string AsChannel2(const host::CallRecord& c) {
  if (c.iface == "IItemReference" && c.member == "SetNameAndKind") {
    const auto end = c.args.rfind('"');
    return c.iface + "." + c.member + "(\"" + FirstOneToTwo(c.args.substr(1, end - 1)) + c.args.substr(end) + ")";
  }
  if (c.iface == "IVariableAttrs" && c.member == "SetLabel")
    return c.iface + "." + c.member + "(" + ReplaceAll(ReplaceAll(c.args, "CH1", "CH2"), "K1", "K2") + ")";
  std::string call = c.ToString();
  for (auto at = call.find("ref("); at != std::string::npos; at = call.find("ref(", at + 4)) {
    const auto end = call.find(',', at);
    call.replace(at + 4, end - at - 4, FirstOneToTwo(call.substr(at + 4, end - at - 4)));
  }
  return call;
}

// The configuration a channel-2 procedure reads where channel 1 reads `transconf`.
std::int64_t Mirrored(std::int64_t transconf) {
  switch (transconf) {
    case 1: return 2;
    case 2: return 1;
    case 5: return 6;
    case 6: return 5;
    default: return transconf;
  }
}

TEST_F(FamilyTwins, ChannelTwoFollowsChannelOneExceptTheListedDepartures) {
  std::set<std::string> attribute_departures, validity_departures;
  for (std::int64_t transconf = 0; transconf <= 9; ++transconf) {
    for (std::int64_t code : {kServiceCode, std::int64_t{0}}) {
      for (std::int64_t protect : {0, 1}) {
        Set("hartaccesscode", code);
        Set("write_protect", protect);
        Set("unitlength_display", transconf % 3);
        // The channel's own values, the same in both channels.
        for (const char* channel : {"1", "2"}) {
          Set(std::string("measurecd") + channel, 1 + transconf % 2);
          Set(std::string("_pipoadj") + channel + "annul", (transconf / 2) % 2);
        }
        for (const char* one : kChannel1) {
          const std::string two = FirstOneToTwo(one);
          auto record = [&](const std::string& name, std::int64_t config, bool validity) {
            Set("transconf", config);
            host::CallRecorder rec;
            {
              host::ScopedRecording on(rec);
              if (validity)
                Host().ComputeVarValidity(*Model(), name);
              else
                Host().ComputeVarAttrs(*Model(), name);
            }
            return rec.Calls();
          };
          for (bool validity : {false, true}) {
            std::vector<std::string> expected;
            for (const auto& c : record(one, transconf, validity)) expected.push_back(AsChannel2(c));
            const auto actual = qrvtest::Recorded(record(two, Mirrored(transconf), validity));
            ASSERT_FALSE(actual.empty()) << two;
            if (actual != expected) (validity ? validity_departures : attribute_departures).insert(two);
          }
        }
      }
    }
  }
  EXPECT_EQ(attribute_departures, kDepartures);
  EXPECT_TRUE(validity_departures.empty()) << *validity_departures.begin();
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
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::map<std::string, nlohmann::json> dumped;
  for (std::size_t at = 0, end; at < out.size(); at = end + 1) {
    end = out.find('\n', at);
    auto item = nlohmann::json::parse(out.substr(at, end - at));
    dumped[item.at("name").get<std::string>()] = item;
  }
  for (const char* one : kChannel1) {
    for (const std::string& name : {std::string(one), FirstOneToTwo(one)}) {
      ASSERT_TRUE(dumped.contains(name)) << name;
      EXPECT_TRUE(dumped[name].at("label").is_string()) << name;
      EXPECT_FALSE(dumped[name].at("class").empty()) << name;
    }
  }
}

}  // namespace
