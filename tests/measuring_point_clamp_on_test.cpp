// Clamp-on pipe, fluid and sensor data of both channels: the sensor position
// rule, the traverses offered, the service entries, the roughness and its
// handling, the liquid values and the length formats.
#include <gtest/gtest.h>

#include "tests/measuring_point_twins.h"

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;

// Each test starts without the service code and with transconf 4, no write protection, sensor type
// 1 on both channels, length unit 1 and amplswgeneration 2. A test changes these through Set, and
// later reads see the new values.
class MeasuringPointClampOn : public qrvtest::MeasuringPointTwins {
 protected:
  void SetUp() override {
    MeasuringPointTwins::SetUp();
    SetServiceCode(false);
    Set({{"transconf", 4}, {"write_protect", 0}, {"sensortyp1", 1}, {"sensortyp2", 1}, {"unitlength_display", 1},
         {"amplswgeneration", 2}});
  }
};

// Every expected list of names read begins with three reads of transconf, so each list is built by
// appending the rest to this one.
const Strings kTransconf3 = {"transconf", "transconf", "transconf"};

// a is taken by value, so the caller's list is left unchanged; b's names follow a's, in order.
Strings Concat(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(MeasuringPointClampOn, SensorPositionRuleDecidesStepByStep) {
  struct Case {
    std::int32_t transconf;
    std::int32_t check;
    std::int32_t unit;
    double diameter;
    std::int32_t mounting;
    Strings validity;  // the arguments given to SetValidity, in order
    std::size_t reads;  // after the three reads of `transconf`
  };
  // The first SetValidity call is always True, and the last one decides. valid is a single True,
  // which happens for traverse counts outside 1 to 4. now_valid adds a second True, and invalid
  // adds a False.
  const Strings valid = {"True"}, now_valid = {"True", "True"}, invalid = {"True", "False"};
  // For unit 2 the limit is 25.5906. 25.59058 is above 650 / 25.4 = 25.59055, but below that
  // rounded limit, so it is still below the limit.
  const std::vector<Case> cases = {
      // Below 650 mm the traverses decide; counts other than 1 to 4 leave it valid.
      {1, 1, 1, 649.9, 2, now_valid, 4},
      {1, 1, 1, 649.9, 4, now_valid, 4},
      {1, 1, 1, 649.9, 1, invalid, 4},
      {1, 1, 1, 649.9, 3, invalid, 4},
      {1, 1, 1, 649.9, 0, valid, 4},
      {1, 1, 1, 649.9, 5, valid, 4},
      // The limit itself is not below it.
      {1, 1, 1, 650.0, 2, invalid, 3},
      {3, 1, 1, 650.0, 0, invalid, 3},
      // Any other unit compares with 25.5906 inches, also one that is no inch.
      {4, 1, 2, 25.5905, 2, now_valid, 4},
      {4, 1, 2, 25.5906, 2, invalid, 3},
      {4, 1, 2, 25.59058, 2, now_valid, 4},  // above 650 / 25.4, below the rounded limit
      {4, 1, 0, 25.5905, 4, now_valid, 4},
      {4, 1, 3, 100.0, 4, invalid, 3},
      // No valid position check, or no clamp-on sensors on the channel: nothing more is read.
      {1, 0, 1, 100.0, 2, invalid, 1},
      {1, 2, 1, 100.0, 2, invalid, 1},
      {5, 1, 1, 100.0, 2, invalid, 1},
      {2, 1, 1, 100.0, 2, invalid, 1},
      {0, 1, 1, 100.0, 2, invalid, 1},
  };
  const Strings steps = {"sensorposcheck1", "unitlength_display", "drydiameter1", "sensormounting1"};
  for (const auto& c : cases) {
    Set({{"transconf", c.transconf}, {"sensorposcheck1", c.check}, {"unitlength_display", c.unit},
         {"drydiameter1", c.diameter}, {"sensormounting1", c.mounting}});
    // c.reads takes that many names from steps, after the three transconf reads. Four reaches
    // sensormounting1. Three stops at the diameter, since 650 or more decides without the
    // traverses. One stops at the check.
    const Strings reads = Concat(kTransconf3, Strings(steps.begin(), steps.begin() + c.reads));
    // Both positions of channel 1 follow the same rule, and each read and call is checked for each
    // position.
    for (const char* name : {"sensor1pos1", "sensor1pos2"}) {
      Strings calls;
      // A recorded call looks like IVariableAttrs.SetValidity(True). The substr keeps what lies
      // between the first '(' and the last character, which is the closing ')'.
      for (const auto& call : CallsOf(name, "IVariableAttrs.SetValidity"))
        calls.push_back(call.substr(call.find('(') + 1, call.size() - call.find('(') - 2));
      EXPECT_EQ(calls, c.validity) << name << " transconf " << c.transconf << " diameter " << c.diameter
                                   << " traverses " << c.mounting;
      EXPECT_EQ(NamesRead(name), reads) << name;
      EXPECT_EQ(Valid(name), c.validity.back() == "True") << name;
    }
  }
  // Channel 2 reads its own check, diameter and traverses, and knows configuration 2.
  Set({{"transconf", 2}, {"sensorposcheck2", 1}, {"drydiameter2", 10.0}, {"sensormounting2", 3},
       {"sensorposcheck1", 1}, {"drydiameter1", 10.0}, {"sensormounting1", 2}, {"unitlength_display", 1}});
  EXPECT_EQ(NamesRead("sensor2pos2"),
            Concat(kTransconf3, {"sensorposcheck2", "unitlength_display", "drydiameter2", "sensormounting2"}));
  // Channel 2 has 3 traverses, an odd count, so its position is invalid. With 4 it becomes valid,
  // while channel 1 stays invalid under transconf 2.
  EXPECT_FALSE(Valid("sensor2pos1"));
  Set({{"sensormounting2", 4}});
  EXPECT_TRUE(Valid("sensor2pos1"));
  EXPECT_FALSE(Valid("sensor1pos1"));
}

TEST_F(MeasuringPointClampOn, TraversesOfferedFollowTheFlagsAndTheSensorType) {
  // Every flag combination with sensor types that allow and forbid the even
  // counts; a count is offered when its flag is 1, an even one also needs a
  // type other than 7, 8, 9. A flag of 2 counts as not set.
  for (std::int32_t channel : {1, 2}) {
    const std::string ch = std::to_string(channel);
    // The low four bits of combination are the flags for counts 1 to 4. Values 16 to 31 repeat
    // them with 2 as the flag value, which offers nothing. For example, combination 5 (0101) with
    // type 8 offers {1, 3}, and combination 10 (1010) with type 8 offers nothing.
    for (std::int32_t combination = 0; combination < 16 * 2; ++combination) {
      const std::int32_t set_value = combination < 16 ? 1 : 2;
      for (std::int32_t sensor_type : {1, 7, 8, 9, 24}) {
        Ints offered;
        for (std::int32_t n = 1; n <= 4; ++n) {
          const bool flag = (combination >> (n - 1)) & 1;
          Set({{"_" + std::to_string(n) + "traversesch" + ch, flag ? set_value : 0}});
          const bool even_forbidden = n % 2 == 0 && sensor_type >= 7 && sensor_type <= 9;
          if (flag && set_value == 1 && !even_forbidden) offered.push_back(n);
        }
        Set({{"sensortyp" + ch, sensor_type}});
        auto v = Attrs("sensormounting" + ch);
        EXPECT_EQ(EntryValues(v), offered) << "channel " << ch << " flags " << combination << " type " << sensor_type;
        // The bound stays 10 whatever subset is offered.
        EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), 10);
      }
    }
    // The even counts each test the sensor type anew, before their flag; the
    // method that computes the flags runs before the edit.
    const std::string type = "sensortyp" + ch;
    // The list ends as the reads stood after the last combination. For each even count, the sensor
    // type is read three times before that count's flag.
    EXPECT_EQ(NamesRead("sensormounting" + ch),
              Concat(kTransconf3, {"write_protect", "test_diameter" + ch + "()", "_1traversesch" + ch, type, type,
                                   type, "_2traversesch" + ch, "_3traversesch" + ch, type, type, type,
                                   "_4traversesch" + ch}));
    // test_diameterN(), the method read just after write_protect, is also the edit's only pre-edit
    // action, of kind 4.
    auto actions = Attrs("sensormounting" + ch)->GetPreEditActions();
    ASSERT_TRUE(actions);
    ASSERT_EQ(actions->GetCount(), 1);
    EXPECT_EQ(actions->GetAt(0)->GetName(), "test_diameter" + ch);
    EXPECT_EQ(actions->GetAt(0)->GetKind(), 4);
  }
}

TEST_F(MeasuringPointClampOn, ServiceSensorTypesNeedTheServiceCode) {
  for (const char* name : {"sensortyp1", "sensortyp2"}) {
    SetServiceCode(false);
    auto v = Attrs(name);
    // Without the code the list stops at 24 and leaves out 16. The bound stays 41 either way.
    EXPECT_EQ(EntryValues(v), (Ints{1, 2, 3, 4, 5, 6, 7, 8, 24})) << name;
    EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), 41);
    SetServiceCode(true);
    v = Attrs(name);
    EXPECT_EQ(EntryValues(v), (Ints{1, 2, 3, 4, 5, 6, 7, 8, 16, 24, 25})) << name;
    // The texts follow the value order 1 to 8, 16, 24, 25. So KV-X3 belongs to 24 and KV-X2 to 25.
    EXPECT_EQ(EntryTexts(v), (Strings{"KV-A1", "KV-A2", "KV-B1", "KV-B2", "KV-C1", "KV-C2", "KV-D1", "KV-E1", "KV-X1",
                                      "KV-X3", "KV-X2"}));
    EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), 41);
    // The access code is read twice, after write_protect.
    EXPECT_EQ(NamesRead(name), Concat(kTransconf3, {"write_protect", "hartaccesscode", "hartaccesscode"}));
  }
}

TEST_F(MeasuringPointClampOn, RoughnessNeedsTheServiceCodeAndChannelTwoKeepsTheHostsHandling) {
  struct Case {
    bool code;
    std::int32_t protect;
    bool valid;
    bool write;
  };
  // Validity depends only on the code. Write access needs the code and a protection of exactly 0;
  // 1 and 250 both remove it.
  for (const Case& c : {Case{true, 0, true, true}, Case{true, 1, true, false}, Case{true, 250, true, false},
                        Case{false, 0, false, false}, Case{false, 1, false, false}}) {
    SetServiceCode(c.code);
    Set({{"write_protect", c.protect}});
    EXPECT_EQ(Valid("dryrough1"), c.valid);
    EXPECT_EQ(Valid("dryrough2"), c.valid);
    auto v = Attrs("dryrough1");
    EXPECT_TRUE(v->GetHandling(1));
    EXPECT_EQ(v->GetHandling(0), c.write) << c.code << " " << c.protect;
    // Channel 2 never calls SetHandling, so it keeps the handling the host gives it.
    EXPECT_TRUE(CallsOf("dryrough2", "IVariableAttrs.SetHandling").empty());
  }
  // The code is compared before the protection is read.
  EXPECT_EQ(NamesRead("dryrough1"), Concat(kTransconf3, {"hartaccesscode", "hartaccesscode", "write_protect",
                                                         "unitlength_display", "unitlength_display"}));
  // Channel 2's roughness is a correction value first, then a device parameter.
  Strings set;
  // Only the flags set to True count, in the order they were set: 11 first, then 8.
  for (const auto& call : CallsOf("dryrough2", "IClassFlags.SetFlag"))
    if (call.ends_with("True)")) set.push_back(call);
  EXPECT_EQ(set, (Strings{"IClassFlags.SetFlag(11, True)", "IClassFlags.SetFlag(8, True)"}));
  // Channel 1's roughness ends with class flag 8 alone.
  EXPECT_EQ(ClassFlags(Attrs("dryrough1")), (Ints{8}));
}

TEST_F(MeasuringPointClampOn, LiquidValuesFollowTheirOwnChannelsSensorType) {
  const Strings liquid1 = {"dryfluid1", "drytemp1", "dry1speed2", "dryvisc1"};
  const Strings liquid2 = {"dryfluid2", "drytemp2", "dry2speed2", "dryvisc2"};
  const Strings pipe = {"drypipedata1", "drydiameter1", "drycirc1", "drythick1", "dry1speed1",
                        "drypipedata2", "drydiameter2", "drycirc2", "drythick2", "dry2speed1"};
  struct Case {
    std::int32_t type1;
    std::int32_t type2;
    bool liquid1_valid;
    bool liquid2_valid;
  };
  // Types 7, 8 and 9 make the liquid values of their own channel invalid, while types 24 and 25
  // keep them valid. The pipe values stay valid for every pair of types.
  for (const Case& c : {Case{1, 1, true, true}, Case{7, 1, false, true}, Case{1, 8, true, false},
                        Case{9, 9, false, false}, Case{24, 25, true, true}}) {
    Set({{"transconf", 3}, {"sensortyp1", c.type1}, {"sensortyp2", c.type2}});
    for (const auto& n : liquid1) EXPECT_EQ(Valid(n), c.liquid1_valid) << n << " type " << c.type1;
    for (const auto& n : liquid2) EXPECT_EQ(Valid(n), c.liquid2_valid) << n << " type " << c.type2;
    for (const auto& n : pipe) EXPECT_TRUE(Valid(n)) << n;
  }
  // dryvisc2 reads its own channel's type three times before write_protect, and never reads
  // sensortyp1.
  EXPECT_EQ(NamesRead("dryvisc2"),
            Concat(kTransconf3, {"sensortyp2", "sensortyp2", "sensortyp2", "write_protect"}));
}

TEST_F(MeasuringPointClampOn, LengthsFollowTheLengthUnitOtherFormatsAreFixed) {
  struct Format {
    std::string name;
    std::string display;  // "L": the length format
    std::string edit;
  };
  // The wire lengths show in the length format but always edit as "%G". sensordist1 edits as "%G"
  // while sensordist2 keeps ".2f".
  const std::vector<Format> formats = {
      {"drydiameter1", "L", "L"}, {"drycirc1", "L", "L"},       {"drythick1", "L", "L"},
      {"dryrough1", "L", "L"},    {"drydiameter2", "L", "L"},   {"drycirc2", "L", "L"},
      {"drythick2", "L", "L"},    {"dryrough2", "L", "L"},      {"wirelength1", "L", "%G"},
      {"wirelength2", "L", "%G"}, {"dry1speed1", ".0f", ".0f"}, {"dry2speed2", ".0f", ".0f"},
      {"drytemp1", ".1f", ".1f"}, {"dryvisc2", ".3f", ".3f"},   {"sensorcable1", ".1f", ".1f"},
      {"sensorcable2", ".1f", ".1f"}, {"sensor1pos2", "3d", "3d"}, {"sensor2pos2", "3d", "3d"},
      {"sensordist1", ".2f", "%G"}, {"sensordist2", ".2f", ".2f"},
  };
  // Unit 1 gives ".1f" and unit 2 gives ".2f". Units 0 and 3 fall back to "%G".
  for (auto [unit, length] : std::vector<std::pair<std::int32_t, std::string>>{
           {1, ".1f"}, {2, ".2f"}, {0, "%G"}, {3, "%G"}}) {
    Set({{"unitlength_display", unit}});
    for (const auto& f : formats) {
      auto t = Attrs(f.name)->GetTypeDescriptor();
      EXPECT_EQ(t->GetDisplayFormat(), f.display == "L" ? length : f.display) << f.name << " unit " << unit;
      EXPECT_EQ(t->GetEditFormat(), f.edit == "L" ? length : f.edit) << f.name << " unit " << unit;
    }
  }
  // Each chosen format has its own read, and is set also when it stays "%G".
  EXPECT_EQ(CallsOf("drycirc1", "ITypeDescriptor.SetEditFormat"),
            (Strings{"ITypeDescriptor.SetEditFormat(\"%G\")", "ITypeDescriptor.SetEditFormat(\"%G\")"}));
  Set({{"transconf", 1}, {"sensormounting1", 1}});
  // With transconf 1 and one traverse, the wire length reads sensormounting1 twice, then the
  // generation, then the unit.
  EXPECT_EQ(NamesRead("wirelength1"), Concat(kTransconf3, {"sensormounting1", "sensormounting1",
                                                           "amplswgeneration", "unitlength_display"}));
}

TEST_F(MeasuringPointClampOn, WireLengthNeedsOddTraversesAndTheSecondGeneration) {
  struct Case {
    std::int32_t mounting;
    std::int32_t generation;
    bool valid;
  };
  // Only odd counts (1 or 3) with generation 2 are valid. Counts 2 and 4 fail, and so do
  // generation 1 with count 1 and generation 3 with count 3.
  for (const Case& c : {Case{1, 2, true}, Case{3, 2, true}, Case{2, 2, false}, Case{4, 2, false}, Case{1, 1, false},
                        Case{3, 3, false}}) {
    Set({{"transconf", 4}, {"sensormounting1", c.mounting}, {"sensormounting2", c.mounting},
         {"amplswgeneration", c.generation}});
    EXPECT_EQ(Valid("wirelength1"), c.valid) << c.mounting << " " << c.generation;
    EXPECT_EQ(Valid("wirelength2"), c.valid) << c.mounting << " " << c.generation;
  }
}

TEST_F(MeasuringPointClampOn, WriteProtectionLeavesEveryVariableReadOnly) {
  const Strings editable = {"drypipedata1", "drydiameter1", "drycirc1", "drythick1", "dry1speed1", "dryfluid1",
                            "drytemp1", "dry1speed2", "dryvisc1", "sensortyp1", "sensorcable1", "sensormounting1",
                            "drypipedata2", "dryvisc2", "sensortyp2", "sensorcable2", "sensormounting2"};
  const Strings read_only = {"sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1",
                             "sensor2pos1", "sensor2pos2", "sensordist2", "wirelength2"};
  // Any nonzero protection, 1 or 253, takes write access from the editable variables but keeps
  // read access. The positions, distances and wire lengths never get write access. Every one of
  // them has class flag 8 alone.
  for (std::int32_t protect : {0, 1, 253}) {
    Set({{"write_protect", protect}});
    for (const auto& n : editable) {
      auto v = Attrs(n);
      EXPECT_TRUE(v->GetHandling(1)) << n;
      EXPECT_EQ(v->GetHandling(0), protect == 0) << n << " " << protect;
      EXPECT_EQ(ClassFlags(v), (Ints{8})) << n;
    }
    for (const auto& n : read_only) {
      auto v = Attrs(n);
      EXPECT_TRUE(v->GetHandling(1) && !v->GetHandling(0)) << n;
      EXPECT_EQ(ClassFlags(v), (Ints{8})) << n;
    }
  }
}

TEST_F(MeasuringPointClampOn, ListsKeepTheirGapsAndBounds) {
  struct Case {
    const char* name;
    std::int32_t bound;
    Ints values;
  };
  const Ints materials = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The liquid list leaves out 6 and 14 to 17 but keeps the bound 19. The material list has no
  // gaps.
  const Ints liquids = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 18, 19};
  const Ints letters = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (const Case& c : {Case{"drypipedata1", 16, materials}, Case{"drypipedata2", 16, materials},
                        Case{"dryfluid1", 19, liquids}, Case{"dryfluid2", 19, liquids},
                        Case{"sensor1pos1", 10, letters}, Case{"sensor2pos1", 10, letters}}) {
    auto v = Attrs(c.name);
    EXPECT_EQ(EntryValues(v), c.values) << c.name;
    EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), c.bound) << c.name;
  }
  // The ten letters skip J, so value 10 shows as K.
  EXPECT_EQ(EntryTexts(Attrs("sensor2pos1")), (Strings{"A", "B", "C", "D", "E", "F", "G", "H", "I", "K"}));
  // Index 12 is the thirteenth entry, value 13.
  EXPECT_EQ(EntryTexts(Attrs("drypipedata2"))[12], "Glass Flint|049Flintglas");
}

}  // namespace
