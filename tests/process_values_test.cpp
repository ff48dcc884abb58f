// The measured values as the host receives them through the loaded module:
// which exist in each sensor configuration, the generic flow's label, the
// display formats, and the fixed shape all ten share.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/process/process.h"

namespace {

using host::ComPtr;
using host::Variant;
using qrvtest::Reads;

// The generic flow plus the five flows that the configuration can switch on or off.
const std::vector<std::string> kFlows = {"volumeflow",  "calcvolflow", "volumeflow1",
                                         "volumeflow2", "netvolflow",  "totvolflow"};
// The three sound velocities, whose display format ignores the flow format.
const std::vector<std::string> kSoundVelocities = {"calcspeed", "speed1", "speed2"};
// The eight whose existence follows the configuration.
const std::vector<std::string> kConditional = {"calcvolflow", "volumeflow1", "volumeflow2", "netvolflow",
                                               "totvolflow",  "calcspeed",   "speed1",      "speed2"};

class ProcessValues : public qrvtest::RegisteredHost {};

TEST(ProcessValueDefinitions, DescribesTheTenMeasuredValuesInRegistrationOrder) {
  std::vector<std::string> names;
  for (const auto& def : process::ProcessValueVariables()) names.emplace_back(def.name);
  // off_value comes first, then the six flows and the three sound velocities.
  EXPECT_EQ(names, (std::vector<std::string>{"off_value", "volumeflow", "calcvolflow", "volumeflow1", "volumeflow2",
                                             "netvolflow", "totvolflow", "calcspeed", "speed1", "speed2"}));
}

// Every configuration value, the two never offered (2, 6) and two outside the
// list (0, 9): the validity procedure and the attribute procedure agree.
TEST_F(ProcessValues, ValidityFollowsTheSensorConfiguration) {
  // Configurations pair up: 1 and 5 give channel 1, 2 and 6 channel 2, 3 and 7 the calculated
  // values with both channels, and 4 and 8 both channels with net and total flow, while 0 and 9
  // give nothing.
  const std::map<std::int32_t, std::set<std::string>> valid = {
      {0, {}},
      {1, {"volumeflow1", "speed1"}},
      {2, {"volumeflow2", "speed2"}},
      {3, {"calcvolflow", "calcspeed", "volumeflow1", "speed1", "volumeflow2", "speed2"}},
      {4, {"volumeflow1", "speed1", "volumeflow2", "speed2", "netvolflow", "totvolflow"}},
      {5, {"volumeflow1", "speed1"}},
      {6, {"volumeflow2", "speed2"}},
      {7, {"calcvolflow", "calcspeed", "volumeflow1", "speed1", "volumeflow2", "speed2"}},
      {8, {"volumeflow1", "speed1", "volumeflow2", "speed2", "netvolflow", "totvolflow"}},
      {9, {}},
  };
  for (const auto& [transconf, expected] : valid) {
    Set("transconf", transconf);
    for (const auto& name : kConditional) {
      SCOPED_TRACE("transconf " + std::to_string(transconf) + ", " + name);
      const bool want = expected.contains(name);
      // Validity is preset to the opposite of the expected answer, so a leftover result cannot
      // pass for the procedure's own.
      Host().Variable(name)->SetValidity(!want);
      EXPECT_EQ(Host().ComputeVarValidity(*Model(), name), want);
      Host().Variable(name)->SetValidity(!want);
      EXPECT_EQ(Compute(name)->GetValidity(), want);
    }
  }
}

// The set test reads `transconf` once per member, in order, whatever the value;
// the validity procedure makes exactly its two settings.
TEST_F(ProcessValues, ValidityReadsTheConfigurationOncePerMember) {
  // Each count is the size of that member's configuration set in the table above: volumeflow1
  // exists under 1, 3, 4, 5, 7 and 8, so six reads, whether or not the value read matches early.
  const std::map<std::string, std::size_t> members = {{"calcvolflow", 2}, {"volumeflow1", 6}, {"volumeflow2", 6},
                                                      {"netvolflow", 2},  {"totvolflow", 2},  {"calcspeed", 2},
                                                      {"speed1", 6},      {"speed2", 6}};
  for (std::int32_t transconf : {1, 3, 8}) {
    Set("transconf", transconf);
    for (const auto& [name, n] : members) {
      SCOPED_TRACE(name);
      host::CallRecorder rec;
      {
        host::ScopedRecording on(rec);
        Host().ComputeVarValidity(*Model(), name);
      }
      EXPECT_EQ(Reads(rec, "transconf"), n);
      // All the reads are of transconf.
      EXPECT_EQ(rec.Count("IKernel", "GetVariable"), n);
      ASSERT_EQ(rec.Count("IVariableAttrs", "SetValidity"), 2u);
      // Validity is first set to True, then to the computed answer.
      EXPECT_EQ(rec.Filter("IVariableAttrs", "SetValidity")[0].args, "True");
    }
  }
}

// The host's own validity of the two that always exist stands.
TEST_F(ProcessValues, OffValueAndGenericFlowLeaveValidityToTheHost) {
  for (const char* name : {"off_value", "volumeflow"}) {
    for (bool held : {false, true}) {
      Host().Variable(name)->SetValidity(held);
      // transconf 0 would make every conditional value invalid, so holding it here shows the two
      // are not tied to it.
      Set("transconf", 0);
      auto calls = RecordedVarAttrs(name);
      EXPECT_EQ(Host().Variable(name)->GetValidity(), held) << name;
      EXPECT_EQ(Host().ComputeVarValidity(*Model(), name), held) << name;
      for (const auto& c : calls) EXPECT_NE(c.member, "SetValidity") << name;
    }
  }
}

TEST_F(ProcessValues, GenericFlowIsLabelledAfterTheMeasuringChannel) {
  const std::string calc = "Calc. volume flow|049Berech. Vol. Fluss";
  const std::string ch1 = "Volume flow CH1|049Volumenfluss K1";
  const std::string ch2 = "Volume flow CH2|049Volumenfluss K2";
  struct Case {
    std::int32_t transconf;
    std::string label;
    std::size_t reads;  // two for the calculated point, two more for channel 2
  };
  // 3 and 7 give the calculated label after two reads; 2 and 6 give channel 2; everything else, 0
  // and 9 included, falls back to channel 1 after four reads.
  const std::vector<Case> cases = {{0, ch1, 4}, {1, ch1, 4}, {2, ch2, 4}, {3, calc, 2}, {4, ch1, 4},
                                   {5, ch1, 4}, {6, ch2, 4}, {7, calc, 2}, {8, ch1, 4}, {9, ch1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE("transconf " + std::to_string(c.transconf));
    Set("transconf", c.transconf);
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      Compute("volumeflow");
    }
    EXPECT_EQ(Host().Variable("volumeflow")->GetLabel(), c.label);
    auto labels = rec.Filter("IVariableAttrs", "SetLabel");
    // Two SetLabel calls are expected: the clearing and the chosen label.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].args, "\"\"");  // cleared first on every request
    EXPECT_EQ(Reads(rec, "transconf"), c.reads);
  }
}

// The flows follow the display's flow format, read once each; the sound
// velocities are whole numbers whatever it holds; nothing is edited otherwise.
TEST_F(ProcessValues, FlowsTakeTheFlowFormatAndSoundVelocitiesNoDecimals) {
  // Selectors 1 to 5 give n - 1 decimals, so 3 gives ".2f"; -1, 0, 6 and 255 keep "%G".
  const std::map<std::int32_t, std::string> formats = {{-1, "%G"}, {0, "%G"},   {1, ".0f"}, {2, ".1f"}, {3, ".2f"},
                                                       {4, ".3f"}, {5, ".4f"}, {6, "%G"},  {255, "%G"}};
  // The configuration is held fixed so that only the format selector varies.
  Set("transconf", 4);
  for (const auto& [selector, format] : formats) {
    Set("dispformatflow", selector);
    for (const auto& name : kFlows) {
      SCOPED_TRACE(name + ", dispformatflow " + std::to_string(selector));
      host::CallRecorder rec;
      ComPtr<host::IVariableAttrs> obj;
      {
        host::ScopedRecording on(rec);
        obj = Compute(name);
      }
      EXPECT_EQ(obj->GetTypeDescriptor()->GetDisplayFormat(), format);
      EXPECT_EQ(obj->GetTypeDescriptor()->GetEditFormat(), "%G");
      EXPECT_EQ(Reads(rec, "dispformatflow"), 1u);
      // The default, then the choice, also when it is still "%G".
      EXPECT_EQ(rec.Count("ITypeDescriptor", "SetDisplayFormat"), 2u);
    }
    for (const auto& name : kSoundVelocities) {
      SCOPED_TRACE(name);
      host::CallRecorder rec;
      ComPtr<host::IVariableAttrs> obj;
      {
        host::ScopedRecording on(rec);
        obj = Compute(name);
      }
      // Sound velocities always get ".0f" and never read dispformatflow.
      EXPECT_EQ(obj->GetTypeDescriptor()->GetDisplayFormat(), ".0f");
      EXPECT_EQ(obj->GetTypeDescriptor()->GetEditFormat(), "%G");
      EXPECT_EQ(Reads(rec, "dispformatflow"), 0u);
    }
  }
}

// Label, class, handling and type in this order; read-only; the nine numbers
// on a fresh descriptor with no limits, the "Off" stand-in on the host's own.
TEST_F(ProcessValues, SharedShapeOfTheTenValues) {
  // volumeflow is left out because its label follows the configuration, which its own test checks.
  const std::map<std::string, std::string> labels = {
      {"off_value", "Off"},
      {"calcvolflow", "Calc. volume flow|049Berech. Vol. Fluss"},
      {"volumeflow1", "Volume flow CH1|049Volumenfluss K1"},
      {"volumeflow2", "Volume flow CH2|049Volumenfluss K2"},
      {"netvolflow", "Net Flow|049Netto-Durchfluss"},
      {"totvolflow", "Total Flow|049Durchfluss-Summe"},
      {"calcspeed", "Ave. sound veloc.|049Mittlere Schallg."},
      {"speed1", "Sound veloc. CH1|049Schallgeschw. K1"},
      {"speed2", "Sound veloc. CH2|049Schallgeschw. K2"},
  };
  Set("transconf", 4);
  std::vector<std::string> all = {"off_value"};
  all.insert(all.end(), kFlows.begin(), kFlows.end());
  all.insert(all.end(), kSoundVelocities.begin(), kSoundVelocities.end());
  for (const auto& name : all) {
    SCOPED_TRACE(name);
    const bool off = name == "off_value";
    auto before = Host().Variable(name)->GetTypeDescriptor();
    auto calls = RecordedVarAttrs(name);
    auto obj = Host().Variable(name);
    if (labels.contains(name)) {
      EXPECT_EQ(obj->GetLabel(), labels.at(name));
    }
    EXPECT_EQ(qrvtest::BlockOrder(calls), "LCDT");
    std::vector<std::string> flags, handling;
    for (const auto& c : calls) {
      if (c.iface == "IClassFlags" && c.args.ends_with("True")) flags.push_back(c.args);
      if (c.member == "SetHandling") handling.push_back(c.args);
      if (c.iface != "IVariableAttrs") continue;
      EXPECT_NE(c.member, "SetHelp");
      EXPECT_NE(c.member, "SetConstantUnit");
      EXPECT_FALSE(c.member.ends_with("Actions")) << c.member;
    }
    const std::vector<std::string> classes =
        off ? std::vector<std::string>{"12, True"} : std::vector<std::string>{"9, True", "2, True"};
    EXPECT_EQ(flags, classes);
    // Handling is cleared and only read is granted, never write.
    EXPECT_EQ(handling, (std::vector<std::string>{"0, False", "1, False", "1, True"}));
    auto td = obj->GetTypeDescriptor();
    // Only off_value keeps the host's descriptor; the nine numbers each get a fresh one.
    EXPECT_EQ(td.Get() == before.Get(), off);
    EXPECT_TRUE(td->GetMinValue(0).IsEmpty());
    EXPECT_TRUE(td->GetMaxValue(0).IsEmpty());
    if (off) {
      // off_value's descriptor has type 4, one byte and bound 1, with a single entry of value 1
      // whose description and help are empty.
      EXPECT_EQ(td->GetType(), 4);
      EXPECT_EQ(td->GetSize(), 1);
      EXPECT_EQ(td->GetMaxEnumValue(), 1);
      auto entries = td->GetEnumValues();
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0]->GetValue(), 1);
      EXPECT_EQ(entries[0]->GetDescription(), "");
      EXPECT_EQ(entries[0]->GetHelp(), "");
    } else {
      // The numbers are type 0 with no size, scaling factor 1 and arithmetic option 0.
      EXPECT_EQ(td->GetType(), 0);
      EXPECT_FALSE(td->GetSize());
      EXPECT_EQ(td->GetScalingFactor(), Variant::Integer(1));
      EXPECT_EQ(td->GetArithmeticOption(), 0);
    }
  }
}

// Nothing carries over: a changed configuration between two requests changes
// the answer of the next.
TEST_F(ProcessValues, EachRequestReadsTheConfigurationAfresh) {
  // Configuration 7 makes calcvolflow exist and labels the generic flow as calculated; switching
  // to 6 removes it and relabels the flow as channel 2.
  Set("transconf", 7);
  EXPECT_TRUE(Compute("calcvolflow")->GetValidity());
  EXPECT_EQ(Compute("volumeflow")->GetLabel(), "Calc. volume flow|049Berech. Vol. Fluss");
  Set("transconf", 6);
  EXPECT_FALSE(Compute("calcvolflow")->GetValidity());
  EXPECT_EQ(Compute("volumeflow")->GetLabel(), "Volume flow CH2|049Volumenfluss K2");
}

}  // namespace
