// Insertion pipe and sensor data of both channels, through the module's
// dispatch: validity over every configuration, the formats that follow the
// length unit, handling with write protection and the service code, the
// computed classes, the sensor-type entries and the channel-2 departures.
#include <set>

#include "tests/measuring_point_support.h"

namespace {

using host::Variant;

// Fixture for the insertion tests. Set, Valid, Attrs, Writable, Flags, FlagsSet, ReadNames,
// RecordedVarAttrs, EntriesOf, Host and Model all come from qrvtest::MeasuringPointHost.
class Insertion : public qrvtest::MeasuringPointHost {};

// The configurations in which a variable is valid, and whether it needs the service code too.
struct ValidityCase {
  // Variable name passed as it stands to Valid and Attrs, channel digit included.
  const char* name;
  // The transconf values for which the variable must be valid; any other value, including -1 and
  // 10, must make it invalid.
  std::set<std::int64_t> configurations;
  // When true, the variable is valid only if hartaccesscode also equals kServiceCode; rows with
  // two initializers leave it false.
  bool service_only = false;
};

// Channel 1's insertion variables are expected valid in configurations 5, 7 and 8. Channel 2's set
// differs only by 6 in place of 5, the same swap the twins test applies.
const std::set<std::int64_t> kInsertionCh1{5, 7, 8};
const std::set<std::int64_t> kInsertionCh2{6, 7, 8};
// Displacement and the two arc lengths of both channels are expected valid only in configuration
// 7, and never in 5 or 6.
const std::set<std::int64_t> kOnePoint{7};

// Both channels of all seventeen insertion pipe and sensor variables, 34 rows. The displacement
// limit test also walks this table as the full list of the family.
const ValidityCase kValidity[] = {
    {"wetdiameter1", kInsertionCh1},          {"wetdiameter2", kInsertionCh2},
    {"wetcirc1", kInsertionCh1},              {"wetcirc2", kInsertionCh2},
    {"wetthick1", kInsertionCh1},             {"wetthick2", kInsertionCh2},
    {"wetrough1", kInsertionCh1, true},       {"wetrough2", kInsertionCh2, true},
    {"wetangle1", kInsertionCh1},             {"wetangle2", kInsertionCh2},
    {"wetdisplacement1", kOnePoint, true},    {"wetdisplacement2", kOnePoint, true},
    {"wettrack1", kInsertionCh1},             {"wettrack2", kInsertionCh2},
    {"wetvisc1", kInsertionCh1},              {"wetvisc2", kInsertionCh2},
    {"wetsensortyp1", kInsertionCh1},         {"wetsensortyp2", kInsertionCh2},
    {"wetsensorcable1", kInsertionCh1},       {"wetsensorcable2", kInsertionCh2},
    {"wetsensormounting1", kInsertionCh1},    {"wetsensormounting2", kInsertionCh2},
    {"wetsensordist1", kInsertionCh1},        {"wetsensordist2", kInsertionCh2},
    {"wetsensordevdist1", kInsertionCh1},     {"wetsensordevdist2", kInsertionCh2},
    {"wetsensorarclength1", kOnePoint},       {"wetsensorarclength2", kOnePoint},
    {"wetsensordevarclength1", kOnePoint},    {"wetsensordevarclength2", kOnePoint},
    {"wetdist1", kInsertionCh1},              {"wetdist2", kInsertionCh2},
    {"wetdevdist1", kInsertionCh1},           {"wetdevdist2", kInsertionCh2},
};

// Every pairing of three codes with transconf from -1 to 10 is checked; -1 and 10 lie outside
// every set. For example, at transconf 7 wetrough1 is valid with kServiceCode but invalid with
// kCustomerCode or 0, while wetdiameter1 at 7 is valid with any code.
TEST_F(Insertion, ValidityFollowsTheConfigurationAndTheServiceCode) {
  for (std::int64_t code : {kServiceCode, kCustomerCode, std::int64_t{0}}) {
    Set("hartaccesscode", code);
    for (std::int64_t transconf = -1; transconf <= 10; ++transconf) {
      Set("transconf", transconf);
      for (const auto& c : kValidity) {
        const bool expected = c.configurations.contains(transconf) && (!c.service_only || code == kServiceCode);
        EXPECT_EQ(Valid(c.name), expected) << c.name << " transconf " << transconf << " code " << code;
        // The attribute request makes the same decision first.
        EXPECT_EQ(Attrs(c.name)->GetValidity(), expected) << c.name << " transconf " << transconf;
      }
    }
  }
}

// With transconf 5 the first comparison already succeeds, yet the expected reads show no short
// cut. The three-member sets read transconf three times, and wetdisplacement2 still reads
// hartaccesscode after its single comparison with 7 has failed.
TEST_F(Insertion, ConditionsReadEveryMemberAfreshInOrder) {
  Set("transconf", 5);  // the first member already decides
  Set("hartaccesscode", 0);
  struct Case {
    const char* name;
    std::vector<std::string> validity_reads;
  };
  // One read per member of a three-member configuration set.
  const std::vector<std::string> three(3, "transconf");
  const Case cases[] = {
      {"wetdiameter1", three},
      {"wetrough1", {"transconf", "transconf", "transconf", "hartaccesscode"}},
      {"wetdisplacement2", {"transconf", "hartaccesscode"}},
      {"wetsensorarclength1", {"transconf"}},
  };
  for (const auto& c : cases) {
    // A fresh recorder per case, so each expected list holds only that variable's reads.
    host::CallRecorder rec;
    {
      // Recording ends with this block, before ReadNames and the comparison run.
      host::ScopedRecording on(rec);
      Valid(c.name);
    }
    EXPECT_EQ(ReadNames(rec.Calls()), c.validity_reads) << c.name;
  }
  // Roughness: the class is fixed; WRITE needs the service code (read first)
  // and the protection code, which counts as it stands.
  EXPECT_EQ(ReadNames(RecordedVarAttrs("wetrough1")),
            (std::vector<std::string>{"transconf", "transconf", "transconf", "hartaccesscode", "hartaccesscode",
                                      "write_protect", "unitlength_display", "unitlength_display"}));
  // The computed class reads the set again.
  EXPECT_EQ(ReadNames(RecordedVarAttrs("wetangle2")),
            (std::vector<std::string>{"transconf", "transconf", "transconf", "transconf", "transconf", "transconf",
                                      "write_protect"}));
}

// The variables fall into three groups: writable whenever write_protect is 0, never writable, and
// wetrough1, which also needs the service code. wetrough2 is absent because its procedure makes no
// handling call, as the next test shows.
TEST_F(Insertion, HandlingFollowsWriteProtectionAndForRoughnessTheServiceCode) {
  const char* writable_unless_protected[] = {
      "wetdiameter1",      "wetcirc1",          "wetthick1",        "wetangle1",        "wetdisplacement1",
      "wettrack1",         "wetvisc1",          "wetsensortyp1",    "wetsensorcable1",  "wetsensordevdist1",
      "wetsensordevarclength1", "wetdevdist1",  "wetdiameter2",     "wetcirc2",         "wetthick2",
      "wetangle2",         "wetdisplacement2",  "wettrack2",        "wetvisc2",         "wetsensortyp2",
      "wetsensorcable2",   "wetsensordevdist2", "wetsensordevarclength2", "wetdevdist2"};
  const char* read_only[] = {"wetsensormounting1", "wetsensordist1", "wetsensorarclength1", "wetdist1",
                             "wetsensormounting2", "wetsensordist2", "wetsensorarclength2", "wetdist2"};
  // 250 checks that any nonzero protection value withholds write, not only 1.
  for (std::int64_t protect : {0, 1, 250}) {
    for (std::int64_t code : {kServiceCode, std::int64_t{0}}) {
      Set("write_protect", protect);
      Set("hartaccesscode", code);
      for (const char* name : writable_unless_protected) {
        auto v = Attrs(name);
        // Read access is granted in every case; only write varies.
        EXPECT_TRUE(v->GetHandling(1)) << name;
        EXPECT_EQ(Writable(v), protect == 0) << name << " protect " << protect;
      }
      for (const char* name : read_only) {
        auto v = Attrs(name);
        EXPECT_TRUE(v->GetHandling(1)) << name;
        EXPECT_FALSE(Writable(v)) << name;
      }
      auto rough = Attrs("wetrough1");
      EXPECT_TRUE(rough->GetHandling(1));
      // For example, protect 0 with code 0 leaves roughness read-only, while every variable of the
      // first group is writable.
      EXPECT_EQ(Writable(rough), protect == 0 && code == kServiceCode) << protect << " " << code;
    }
  }
}

TEST_F(Insertion, ChannelTwoRoughnessLeavesTheHostsHandlingAlone) {
  // The host's own object: its handling is preset below and read back after the computation.
  auto v = Host().Variable("wetrough2");
  for (bool read : {false, true}) {
    for (bool write : {false, true}) {
      // Index 1 is preset to the read flag and index 0 to the write flag, so all four combinations
      // are covered.
      v->SetHandling(1, read);
      v->SetHandling(0, write);
      Set("write_protect", write ? 1 : 0);  // nothing it could read changes it
      // The code and protection are varied against the presets, so any handling the procedure
      // computed would show as a change. Both presets are expected to survive.
      Set("hartaccesscode", read ? 0 : kServiceCode);
      auto calls = RecordedVarAttrs("wetrough2");
      // No SetHandling call may be made at all; a final state that merely matches would not be
      // enough.
      EXPECT_EQ(Count(calls, "IVariableAttrs", "SetHandling"), 0u);
      EXPECT_EQ(v->GetHandling(1), read);
      EXPECT_EQ(v->GetHandling(0), write);
    }
  }
}

// Length variables take their format from unitlength_display: 1 gives .1f, 2 gives .2f, and 0 or 3
// give %G. For example, with unit 2 wetsensordist1 displays with .2f but edits with %G, while
// wetangle1 shows .1f with any unit.
TEST_F(Insertion, FormatsFollowTheLengthUnitWhereTheyAreLengths) {
  struct Case {
    const char* name;
    // Whether the display or the edit format follows the length unit; when false and no fixed
    // format is given, that format is %G.
    bool display_length, edit_length;
    const char* fixed;  // display and edit, whatever the length unit
  };
  const Case cases[] = {
      {"wetdiameter", true, true, nullptr},       {"wetcirc", true, true, nullptr},
      {"wetthick", true, true, nullptr},          {"wetrough", true, true, nullptr},
      {"wettrack", true, true, nullptr},          {"wetsensordevdist", true, true, nullptr},
      {"wetsensordevarclength", true, true, nullptr}, {"wetdevdist", true, true, nullptr},
      {"wetsensordist", true, false, nullptr},    {"wetsensorarclength", true, false, nullptr},
      {"wetdist", true, false, nullptr},          {"wetangle", false, false, ".1f"},
      {"wetdisplacement", false, false, ".3f"},   {"wetvisc", false, false, ".3f"},
      {"wetsensorcable", false, false, ".1f"},
  };
  // Each unitlength_display value paired with the length format it should give.
  const std::pair<std::int64_t, const char*> units[] = {{1, ".1f"}, {2, ".2f"}, {0, "%G"}, {3, "%G"}};
  for (const auto& [unit, length] : units) {
    Set("unitlength_display", unit);
    for (const auto& c : cases) {
      for (const char* channel : {"1", "2"}) {
        const std::string name = std::string(c.name) + channel;
        auto t = Attrs(name)->GetTypeDescriptor();
        EXPECT_EQ(t->GetType(), 0) << name;
        EXPECT_EQ(t->GetDisplayFormat(), c.fixed ? c.fixed : c.display_length ? length : "%G") << name << unit;
        EXPECT_EQ(t->GetEditFormat(), c.fixed ? c.fixed : c.edit_length ? length : "%G") << name << unit;
      }
    }
  }
}

TEST_F(Insertion, DisplacementIsBoundedZeroToOne) {
  for (const char* name : {"wetdisplacement1", "wetdisplacement2"}) {
    auto t = Attrs(name)->GetTypeDescriptor();
    EXPECT_EQ(t->GetMinValue(0), Variant::Integer(0)) << name;
    EXPECT_EQ(t->GetMaxValue(0), Variant::Integer(1)) << name;
  }
  // No other variable of the family sets a limit.
  for (const auto& c : kValidity) {
    // The displacement rows were checked above; every other row of kValidity must leave both
    // limits empty.
    if (std::string(c.name).starts_with("wetdisplacement")) continue;
    auto t = Attrs(c.name)->GetTypeDescriptor();
    EXPECT_TRUE(t->GetMinValue(0).IsEmpty() && t->GetMaxValue(0).IsEmpty()) << c.name;
  }
}

// Angle and track set a single class flag: 8 when the configuration is in that channel's insertion
// set, 12 otherwise. For example, at transconf 5 wetangle1 gets 8 and wetangle2 gets 12, and at 7
// both get 8.
TEST_F(Insertion, AngleAndTrackComputeTheirClassFromTheConfiguration) {
  for (std::int64_t transconf = 0; transconf <= 9; ++transconf) {
    Set("transconf", transconf);
    for (const char* name : {"wetangle1", "wettrack1", "wetangle2", "wettrack2"}) {
      const bool channel1 = std::string(name).ends_with('1');
      const bool insertion = (channel1 ? kInsertionCh1 : kInsertionCh2).contains(transconf);
      EXPECT_EQ(Flags(Attrs(name)), std::vector<std::int32_t>{insertion ? 8 : 12}) << name << " " << transconf;
    }
  }
}

// Configuration 7 lies in both insertion sets and in kOnePoint, so every listed variable is valid
// while its label and classes are recorded.
TEST_F(Insertion, ClassesAndLabelsOfBothChannels) {
  struct Case {
    const char* name;
    const char* label;
    // Class flags in the order SetFlag was called; correction_device means 11 is set before 8.
    std::vector<std::string> flags;  // in the order set
  };
  const std::vector<std::string> device{"8"};
  // Only channel 2's roughness and displacement set 11 ahead of 8; their channel-1 twins set 8
  // alone.
  const std::vector<std::string> correction_device{"11", "8"};
  const Case cases[] = {
      {"wetdiameter1", "Pipe diameter|049Rohrdurchmesser", device},
      {"wetdiameter2", "Pipe diameter|049Rohrdurchmesser", device},
      {"wetcirc2", "Circumference|049Rohrumfang", device},
      {"wetthick2", "Wall thickness|049Wandstaerke", device},
      {"wetrough1", "Pipe roughness|049Wandrauigkeit", device},
      {"wetrough2", "Pipe roughness|049Wandrauigkeit", correction_device},
      {"wetdisplacement1", "Displacement|049Versetzung", device},
      {"wetdisplacement2", "Displacement|049Versetzung", correction_device},
      {"wettrack2", "Displacement|049Spurenversetzung", device},
      {"wetvisc2", "Viscosity|049Viskositaet", device},
      {"wetangle2", "Sensor angle|049Sensorwinkel", device},
      {"wetsensortyp2", "Sensor type|049Sensortyp", device},
      {"wetsensorcable2", "Cable length|049Kabellaenge", device},
      {"wetsensormounting2", "Traverses|049Traversen", device},
      {"wetsensordist2", "Sensor distance|049Sensorabstand", device},
      {"wetsensordevdist1", "Dev. sensor dist.|049Diff. Sensorabstand", device},
      {"wetsensordevdist2", "Dev. sensor dist.|049Abw. Sensorabstd.", device},
      {"wetsensorarclength2", "Arc length|049Bogenlaenge", device},
      {"wetsensordevarclength1", "Dev. Arc length|049Diff. Bogenlaenge", device},
      {"wetsensordevarclength2", "Dev. Arc length|049Abw. Bogenlaenge", device},
      {"wetdist1", "Path length|049Spurlaenge", device},
      {"wetdist2", "Path length|049Spurlaenge", device},
      {"wetdevdist1", "Dev. Path length|049Diff. Spurlaenge", device},
      {"wetdevdist2", "Dev. Path length|049Abw. Spurlaenge", device},
  };
  Set("transconf", 7);
  for (const auto& c : cases) {
    auto calls = RecordedVarAttrs(c.name);
    EXPECT_EQ(FlagsSet(calls), c.flags) << c.name;
    auto v = Host().Variable(c.name);
    EXPECT_EQ(v->GetLabel(), c.label) << c.name;
    // No variable of the family has a help text or a constant unit.
    EXPECT_FALSE(v->GetHelp().has_value()) << c.name;
    EXPECT_FALSE(v->GetConstantUnit().has_value()) << c.name;
  }
  // Label, class, handling, type; channel 2's path length sets its label
  // after the class, and its roughness makes no handling call.
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("wetdist1")), "LCDT");
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("wetdist2")), "CLDT");
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("wetrough1")), "LCDT");
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("wetrough2")), "LCT");
}

// Entry value 7 appears only when hartaccesscode equals kServiceCode. The customer code and 0 both
// get the two-entry list, and the bound stays 22 in every case.
TEST_F(Insertion, SensorTypeOffersTheServiceTypeWithTheServiceCodeOnly) {
  using EntryList = std::vector<std::pair<std::int32_t, std::string>>;
  const EntryList everyone{{1, "RD-A1"}, {15, "RD-X3"}};
  const EntryList service{{1, "RD-A1"}, {7, "RD-X1"}, {15, "RD-X3"}};
  for (std::int64_t code : {kServiceCode, kCustomerCode, std::int64_t{0}}) {
    Set("hartaccesscode", code);
    for (const char* name : {"wetsensortyp1", "wetsensortyp2"}) {
      // The descriptor is fetched before computing, so the test can check that the procedure edits
      // the host's descriptor object instead of installing a new one.
      auto before = Host().Variable(name)->GetTypeDescriptor();
      auto v = Attrs(name);
      auto t = v->GetTypeDescriptor();
      EXPECT_EQ(t.Get(), before.Get()) << name << ": keeps the host's descriptor";
      EXPECT_EQ(t->GetType(), 4);
      EXPECT_EQ(t->GetSize(), 1);
      // The bound does not shrink with the list and is higher than 15, the largest value offered
      // here.
      EXPECT_EQ(t->GetMaxEnumValue(), 22);
      EXPECT_EQ(EntriesOf(v), code == kServiceCode ? service : everyone) << name << " code " << code;
    }
  }
  // Mounting offers the single entry 1 with the text 1, and its bound is 1.
  for (const char* name : {"wetsensormounting1", "wetsensormounting2"}) {
    auto v = Attrs(name);
    EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), 1);
    EXPECT_EQ(EntriesOf(v), (EntryList{{1, "1"}})) << name;
  }
}

}  // namespace
