// The totalizers as the host receives them: when a sum and its overflow exist,
// who may correct them, the overflow's unit and limits, the reset choices and
// the volumes each configuration offers for summing.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/process/process.h"

namespace {

using host::ComPtr;
using host::Variant;
using qrvtest::Reads;

// The service code each test starts with: SetUp writes it into QRV_SERVICE_CODE, and the cases
// count on entering exactly this number as `hartaccesscode`, while kService + 1, 84 or 0 behave
// like no code.
constexpr std::int32_t kService = 4321;

// The variables of one totalizer.
struct Names {
  // `flag` is the display-line variable read when the assignment's entries are built, and `method`
  // is the name of the pre-edit method the assignment is expected to carry.
  std::string total, overflow, assign, flag, method;
};
// Exactly two rows: the assignment test pairs each totalizer with the other through index 1 - i,
// which only works for two.
const std::vector<Names> kTotalizers = {
    {"tot1", "tot1ovl", "tot1assign", "_dispassigntot1", "test_dispassigntot1"},
    {"tot2", "tot2ovl", "tot2assign", "_dispassigntot2", "test_dispassigntot2"},
};

class Totalizers : public qrvtest::RegisteredHost {
 protected:
  void SetUp() override {
    RegisteredHost::SetUp();
    // The third argument 1 overwrites any value already in the environment, so every test starts
    // from kService; one test replaces it again after SetUp.
    setenv("QRV_SERVICE_CODE", std::to_string(kService).c_str(), 1);
  }
  void TearDown() override {
    // Removed after each test, so tests that run later do not find a service code left in the
    // environment.
    unsetenv("QRV_SERVICE_CODE");
    RegisteredHost::TearDown();
  }
  std::vector<std::int32_t> EntryValues(const std::string& name) {
    std::vector<std::int32_t> values;
    // Computes the variable's attributes afresh and keeps the entry values in the order the
    // descriptor lists them, so the comparisons check order as well as content.
    for (const auto& e : Compute(name)->GetTypeDescriptor()->GetEnumValues()) values.push_back(e->GetValue());
    return values;
  }
  static std::vector<std::string> ReadNames(const host::CallRecorder& rec) {
    std::vector<std::string> names;
    // Recorded read arguments have the form "ref(name,0)", so skipping the four characters of
    // "ref(" and stopping before the comma yields the name; for "ref(tot1,0)" the comma sits at
    // index 8, giving substr(4, 4) = "tot1".
    for (const auto& c : rec.Filter("IKernel", "GetVariable")) names.push_back(c.args.substr(4, c.args.find(',') - 4));
    return names;
  }
};

// Checks the registration order of the seven definitions and, for each enumerated one, that its
// declared bound equals what protocol::BoundOf derives from its entries, so the two cannot drift
// apart.
TEST(TotalizerDefinitions, SevenVariablesWithBoundsTheirEntriesImply) {
  std::vector<std::string> names;
  for (const auto& def : process::TotalizerVariables()) {
    names.emplace_back(def.name);
    if (def.type.code == protocol::ENUMERATED) {
      EXPECT_EQ(protocol::BoundOf(def.type.entries), def.type.bound) << def.name;
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"tot1", "tot1ovl", "tot2", "tot2ovl", "totrst", "tot1assign",
                                             "tot2assign"}));
}

// The overflow exists beyond plus or minus ten million (strictly), or for
// service, and only while the totalizer is assigned. Both procedures agree.
TEST_F(Totalizers, OverflowValidityAtTheTenMillionBoundaries) {
  // One row per check: the sum held, the access code entered, the assignment, and whether the
  // overflow should exist.
  struct Case {
    double total;
    std::int32_t code, assign;
    bool valid;
  };
  // Ten million itself gives no overflow, one more does, and the same holds on the negative side;
  // the service code makes a zero sum valid but kService + 1 does not; assignment 1 removes the
  // overflow even at 2.0E7 or with the service code, while assignment 2 with both conditions keeps
  // it.
  const std::vector<Case> cases = {
      {1.0E7, 0, 5, false},         {1.0E7 + 1, 0, 5, true},     {-1.0E7 - 1, 0, 5, true},
      {-1.0E7, 0, 5, false},        {0, 0, 5, false},            {0, kService, 5, true},
      {0, kService + 1, 5, false},  {2.0E7, 0, 1, false},        {-2.0E7, kService, 1, false},
      {1.0E7 + 1, kService, 2, true},
  };
  for (const auto& t : kTotalizers)
    for (const auto& c : cases) {
      SCOPED_TRACE(t.overflow + ": total " + std::to_string(c.total) + ", code " + std::to_string(c.code) +
                   ", assign " + std::to_string(c.assign));
      // The sum is written as a Double variant, matching the floating-point type the sums are
      // given.
      Host().SetValue(t.total, Variant::Double(c.total));
      Set("hartaccesscode", c.code);
      Set(t.assign, c.assign);
      host::CallRecorder rec;
      bool validity;
      {
        // Recording starts only after the three settings, so the reads checked below are those of
        // the validity procedure alone.
        host::ScopedRecording on(rec);
        validity = Host().ComputeVarValidity(*Model(), t.overflow);
      }
      EXPECT_EQ(validity, c.valid);
      // The procedure reads the sum twice, then the code, then the assignment, in this fixed order
      // in every case, including those where the assignment alone forces the answer.
      EXPECT_EQ(ReadNames(rec), (std::vector<std::string>{t.total, t.total, "hartaccesscode", t.assign}));
      // The attribute procedure, run separately, must reach the same answer as the validity
      // procedure.
      EXPECT_EQ(Compute(t.overflow)->GetValidity(), c.valid);
    }
}

TEST_F(Totalizers, SumsExistWhileAssignedAndResetWhileEitherIs) {
  struct Case {
    std::int32_t assign1, assign2;
    bool reset_valid;
    std::vector<std::int32_t> reset_entries;
  };
  // Reset entries: 0 always, 1 when totalizer 1 is assigned, 2 when totalizer 2 is, 3 when both
  // are; so {1, 8} gives {0, 2}, and {1, 1} leaves only 0 with the reset itself invalid.
  // Assignment 0 counts as assigned, as {0, 14} shows.
  const std::vector<Case> cases = {
      {1, 1, false, {0}}, {1, 8, true, {0, 2}}, {5, 1, true, {0, 1}}, {5, 8, true, {0, 1, 2, 3}},
      {0, 14, true, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("assignments " + std::to_string(c.assign1) + " " + std::to_string(c.assign2));
    Set("tot1assign", c.assign1);
    Set("tot2assign", c.assign2);
    // With the service code entered and both sums at zero, whether an overflow exists depends on
    // its assignment alone.
    Set("hartaccesscode", kService);
    Host().SetValue("tot1", Variant::Double(0));
    Host().SetValue("tot2", Variant::Double(0));
    EXPECT_EQ(Host().ComputeVarValidity(*Model(), "tot1"), c.assign1 != 1);
    EXPECT_EQ(Host().ComputeVarValidity(*Model(), "tot2"), c.assign2 != 1);
    // Service code or not, an unassigned totalizer has no overflow.
    EXPECT_EQ(Host().ComputeVarValidity(*Model(), "tot1ovl"), c.assign1 != 1);
    EXPECT_EQ(Host().ComputeVarValidity(*Model(), "tot2ovl"), c.assign2 != 1);
    EXPECT_EQ(Host().ComputeVarValidity(*Model(), "totrst"), c.reset_valid);
    EXPECT_EQ(EntryValues("totrst"), c.reset_entries);
    // The host's bound stays 6 whatever subset of entries is offered.
    EXPECT_EQ(Host().Variable("totrst")->GetTypeDescriptor()->GetMaxEnumValue(), 6);
  }
  // The texts of the reset choices, with both totalizers assigned.
  std::map<std::int32_t, std::string> texts;
  // The loop left its last case, {0, 14}, in place, so both totalizers are assigned and all four
  // choices are present.
  for (const auto& e : Compute("totrst")->GetTypeDescriptor()->GetEnumValues()) {
    EXPECT_EQ(e->GetHelp(), "");
    texts[e->GetValue()] = e->GetDescription();
  }
  EXPECT_EQ(texts, (std::map<std::int32_t, std::string>{{0, "Cancel|049Abbrechen"},
                                                        {1, "Totalizer 1|049Summe 1"},
                                                        {2, "Totalizer 2|049Summe 2"},
                                                        {3, "Total. 1&2|049Summen 1&2"}}));
}

// Sums and overflows need write protection off and the service code entered,
// read in that order; reset and assignments only write protection off.
TEST_F(Totalizers, HandlingUnderWriteProtectionAndServiceCode) {
  // `service_write` is the write permission expected for sums and overflows, `device_write` the
  // one expected for the reset and the assignments.
  struct Case {
    std::int32_t write_protect, code;
    bool service_write, device_write;
  };
  // Write protection 0 with kService allows both kinds; protection 1 or 251 allows neither;
  // protection off with code 0 or 84 allows only the reset and the assignments.
  const std::vector<Case> cases = {
      {0, kService, true, true}, {1, kService, false, false}, {0, 0, false, true},
      {0, 84, false, true},      {251, 0, false, false},
  };
  const std::vector<std::string> service = {"tot1", "tot1ovl", "tot2", "tot2ovl"};
  const std::vector<std::string> device = {"totrst", "tot1assign", "tot2assign"};
  // Both totalizers are assigned, so the sums and overflows exist throughout.
  Set("tot1assign", 5);
  Set("tot2assign", 8);
  for (const auto& c : cases)
    for (const auto& name : service) {
      SCOPED_TRACE(name + ": write_protect " + std::to_string(c.write_protect) + ", code " + std::to_string(c.code));
      Set("write_protect", c.write_protect);
      Set("hartaccesscode", c.code);
      auto calls = RecordedVarAttrs(name);
      std::vector<std::string> handling, reads;
      bool in_handling = false;
      for (const auto& call : calls) {
        if (call.member == "SetHandling") {
          handling.push_back(call.args);
          // in_handling turns on at the first SetHandling and off at the third, so only the reads
          // made between them are collected.
          in_handling = handling.size() < 3;  // the reads stand between clearing and setting
        } else if (in_handling && call.member == "GetVariable") {
          reads.push_back(call.args);
        }
      }
      // Handling index 0 is write and 1 is read: both are cleared, read is granted, and write is
      // added only when allowed.
      std::vector<std::string> expected = {"0, False", "1, False", "1, True"};
      if (c.service_write) expected.push_back("0, True");
      EXPECT_EQ(handling, expected);
      // Both variables are read even when write protection alone already withholds write.
      EXPECT_EQ(reads, (std::vector<std::string>{"ref(write_protect,0)", "ref(hartaccesscode,0)"}));
    }
  for (const auto& c : cases)
    for (const auto& name : device) {
      SCOPED_TRACE(name + ": write_protect " + std::to_string(c.write_protect) + ", code " + std::to_string(c.code));
      Set("write_protect", c.write_protect);
      Set("hartaccesscode", c.code);
      host::CallRecorder rec;
      ComPtr<host::IVariableAttrs> obj;
      {
        host::ScopedRecording on(rec);
        obj = Compute(name);
      }
      // Read is always granted; write follows write protection alone, as the single read of
      // `write_protect` and the absence of any read of the code show.
      EXPECT_TRUE(obj->GetHandling(1));
      EXPECT_EQ(obj->GetHandling(0), c.device_write);
      EXPECT_EQ(Reads(rec, "write_protect"), 1u);
      EXPECT_EQ(Reads(rec, "hartaccesscode"), 0u);
    }
}

TEST_F(Totalizers, OverflowUnitFollowsTheVolumeDisplayUnit) {
  // Selectors 1 to 8 map to a unit with the "e7 " prefix; 0, 9 and -1 leave none.
  const std::map<std::int32_t, std::string> units = {
      {0, ""},          {1, "e7 cm3"}, {2, "e7 dm3"}, {3, "e7 l"},   {4, "e7 hl"}, {5, "e7 m3"},
      {6, "e7 cc"},     {7, "e7 gal"}, {8, "e7 bbl"}, {9, ""},       {-1, ""},
  };
  for (const auto& t : kTotalizers)
    for (const auto& [selector, unit] : units) {
      SCOPED_TRACE(t.overflow + ", unitvol_display " + std::to_string(selector));
      Set("unitvol_display", selector);
      host::CallRecorder rec;
      {
        host::ScopedRecording on(rec);
        Compute(t.overflow);
      }
      std::vector<std::string> settings;
      for (const auto& c : rec.Filter("IVariableAttrs", "SetConstantUnit")) settings.push_back(c.args);
      std::vector<std::string> expected = {"\"\""};  // cleared on every request
      // A unit is set only after the clearing, so an unknown selector leaves the cleared empty
      // unit as the result.
      if (!unit.empty()) expected.push_back("\"" + unit + "\"");
      EXPECT_EQ(settings, expected);
      EXPECT_EQ(Reads(rec, "unitvol_display"), 1u);
      EXPECT_EQ(Host().Variable(t.overflow)->GetConstantUnit(), unit);
    }
}

// The overflow: validity, label, class, handling, unit, then a fresh 2-byte
// integer with its own display format and limits of the Integer subtype.
TEST_F(Totalizers, OverflowIsATwoByteCountOnAFreshDescriptor) {
  // For each overflow the recorded sequence opens with validity, then the blocks follow as label,
  // class, handling, unit and type.
  for (const auto& t : kTotalizers) {
    SCOPED_TRACE(t.overflow);
    auto before = Host().Variable(t.overflow)->GetTypeDescriptor();
    auto calls = RecordedVarAttrs(t.overflow);
    EXPECT_EQ(calls.front().member, "SetValidity");
    EXPECT_EQ(qrvtest::BlockOrder(calls), "LCDUT");
    auto td = Host().Variable(t.overflow)->GetTypeDescriptor();
    // A different pointer shows the descriptor is replaced on every request rather than edited in
    // place.
    EXPECT_NE(td.Get(), before.Get());
    EXPECT_EQ(td->GetType(), 2);
    EXPECT_EQ(td->GetSize(), 2);
    EXPECT_EQ(td->GetDisplayFormat(), "5d");
    EXPECT_EQ(td->GetEditFormat(), "%G");
    // The limits of plus or minus 10000 are read at index 0.
    EXPECT_EQ(td->GetMinValue(0), Variant::Integer(-10000));
    EXPECT_EQ(td->GetMaxValue(0), Variant::Integer(10000));
  }
}

TEST_F(Totalizers, SumsTakeTheTotalFormat) {
  // Selectors 1 to 5 give width 12 with n - 1 decimals, so 3 gives "12.2f"; 0, 6 and -3 fall back
  // to "%G".
  const std::map<std::int32_t, std::string> formats = {{0, "%G"},     {1, "12.0f"}, {2, "12.1f"}, {3, "12.2f"},
                                                       {4, "12.3f"},  {5, "12.4f"}, {6, "%G"},    {-3, "%G"}};
  for (const auto& t : kTotalizers)
    for (const auto& [selector, format] : formats) {
      SCOPED_TRACE(t.total + ", dispformattot " + std::to_string(selector));
      Set("dispformattot", selector);
      auto before = Host().Variable(t.total)->GetTypeDescriptor();
      auto obj = Compute(t.total);
      // Each request builds a new floating-point descriptor of type 0 with no minimum.
      EXPECT_NE(obj->GetTypeDescriptor().Get(), before.Get());
      EXPECT_EQ(obj->GetTypeDescriptor()->GetType(), 0);
      EXPECT_EQ(obj->GetTypeDescriptor()->GetDisplayFormat(), format);
      EXPECT_EQ(obj->GetTypeDescriptor()->GetEditFormat(), "%G");
      EXPECT_TRUE(obj->GetTypeDescriptor()->GetMinValue(0).IsEmpty());
    }
}

// "Off" unless a display line shows the totalizer, then the volumes of the
// configuration; the other totalizer's flag does not matter.
TEST_F(Totalizers, AssignmentOffersTheVolumesOfTheConfiguration) {
  // Case holds the sensor configuration, this totalizer's display flag and the entries expected.
  struct Case {
    std::int32_t transconf, flag;
    std::vector<std::int32_t> entries;
  };
  // Flag 1 withholds "Off" (value 1) while 0 and 2 keep it. Configurations 1 and 5 offer 5 to 7, 2
  // and 6 offer 8 to 10, 3 and 7 offer 2 to 10, 4 and 8 offer 5 to 14, and 0 or 9 offer no
  // volumes, so {0, 1} yields an empty list.
  const std::vector<Case> cases = {
      {1, 0, {1, 5, 6, 7}},
      {5, 1, {5, 6, 7}},
      {3, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {3, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {7, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {4, 0, {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {8, 1, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {2, 0, {1, 8, 9, 10}},
      {6, 1, {8, 9, 10}},
      {0, 0, {1}},
      {0, 1, {}},
      {9, 0, {1}},
  };
  for (std::size_t i = 0; i < kTotalizers.size(); ++i) {
    const auto& t = kTotalizers[i];
    const auto& other = kTotalizers[1 - i];
    for (const auto& c : cases) {
      SCOPED_TRACE(t.assign + ": transconf " + std::to_string(c.transconf) + ", flag " + std::to_string(c.flag));
      Set("transconf", c.transconf);
      Set(t.flag, c.flag);
      // The other totalizer's flag is always set to the opposite value, so any influence it had
      // would show in the entries.
      Set(other.flag, c.flag == 1 ? 0 : 1);
      host::CallRecorder rec;
      {
        host::ScopedRecording on(rec);
        EXPECT_EQ(EntryValues(t.assign), c.entries);
      }
      // The host's bound stays 42 whatever is offered.
      EXPECT_EQ(Host().Variable(t.assign)->GetTypeDescriptor()->GetMaxEnumValue(), 42);
      // The flag once, then each of the four blocks reads `transconf` twice.
      const std::vector<std::string> reads = ReadNames(rec);
      // write_protect is read before the flag.
      std::vector<std::string> expected = {"write_protect", t.flag};
      expected.insert(expected.end(), 8, "transconf");
      EXPECT_EQ(reads, expected);
    }
  }
}

TEST_F(Totalizers, AssignmentTextsAndPreEditTest) {
  // Configuration 4 offers 1 and 5 to 14; merging in configuration 3 adds 2 to 4, so the map ends
  // up with all fourteen texts.
  Set("transconf", 4);
  // Flag 0 keeps "Off" in the list.
  Set("_dispassigntot1", 0);
  std::map<std::int32_t, std::string> texts;
  for (const auto& e : Compute("tot1assign")->GetTypeDescriptor()->GetEnumValues()) {
    EXPECT_EQ(e->GetHelp(), "");
    texts[e->GetValue()] = e->GetDescription();
  }
  Set("transconf", 3);
  for (const auto& e : Compute("tot1assign")->GetTypeDescriptor()->GetEnumValues()) texts[e->GetValue()] = e->GetDescription();
  EXPECT_EQ(texts, (std::map<std::int32_t, std::string>{
                       {1, "Off|049Aus"},
                       {2, "Calc. Volume|049Berechn. Volumen"},
                       {3, "Calc. Volume(+)|049Berechn. Volumen(+)"},
                       {4, "Calc. Volume(-)|049Berechn. Volumen(-)"},
                       {5, "Volume CH1|049Volumen K1"},
                       {6, "Volume(+) CH1|049Volumen(+) K1"},
                       {7, "Volume(-) CH1|049Volumen(-) K1"},
                       {8, "Volume CH2|049Volumen K2"},
                       {9, "Volume(+) CH2|049Volumen(+) K2"},
                       {10, "Volume(-) CH2|049Volumen(-) K2"},
                       {11, "Calc. Net.Volume|049Berech. Nettovolumen"},
                       {12, "Calc. Total.Volume|049Berech. Totalvol."},
                       {13, "Calc.Total.Vol.(+)|049Berech.Tot.Vol.(+)"},
                       {14, "Calc.Total.Vol.(-)|049Berech.Tot.Vol.(-)"},
                   }));
  for (const auto& t : kTotalizers) {
    // Each assignment must carry exactly one pre-edit method, the one named in its row, and no
    // post-edit actions.
    auto obj = Compute(t.assign);
    auto list = obj->GetPreEditActions();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetAt(0)->GetName(), t.method);
    EXPECT_EQ(list->GetAt(0)->GetKind(), host::kMethod);
    EXPECT_FALSE(obj->GetPostEditActions());
  }
}

TEST_F(Totalizers, LabelsClassesAndTypes) {
  struct Case {
    std::string name, label;
    std::string flag;
    std::int32_t type;
  };
  // Sums and overflows set class flag 1, while the reset and assignments set flag 8; the types are
  // 0 for sums, 2 for overflows and 4 for the three with entries.
  const std::vector<Case> cases = {
      {"tot1", "Totalizer 1|049Summe 1", "1, True", 0},
      {"tot1ovl", "Total.1 overflow|049Summe 1 Ueberlauf", "1, True", 2},
      {"tot2", "Totalizer 2|049Summe 2", "1, True", 0},
      {"tot2ovl", "Total.2 overflow|049Summe 2 Ueberlauf", "1, True", 2},
      {"totrst", "Reset totalizer|049Reset Summe", "8, True", 4},
      {"tot1assign", "Assign total.1|049Zuordng. Summe 1", "8, True", 4},
      {"tot2assign", "Assign total.2|049Zuordng. Summe 2", "8, True", 4},
  };
  // tot2 is unassigned here, yet its label, class and type are still checked.
  Set("tot1assign", 5);
  Set("tot2assign", 1);
  Set("transconf", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto before = Host().Variable(c.name)->GetTypeDescriptor();
    auto calls = RecordedVarAttrs(c.name);
    auto obj = Host().Variable(c.name);
    EXPECT_EQ(obj->GetLabel(), c.label);
    EXPECT_FALSE(obj->GetHelp());
    std::vector<std::string> flags;
    for (const auto& call : calls)
      if (call.iface == "IClassFlags" && call.args.ends_with("True")) flags.push_back(call.args);
    EXPECT_EQ(flags, std::vector<std::string>{c.flag});
    EXPECT_EQ(obj->GetTypeDescriptor()->GetType(), c.type);
    if (c.type == 4) {
      // Unlike sums and overflows, these keep the host's own descriptor, one byte in size.
      EXPECT_EQ(obj->GetTypeDescriptor().Get(), before.Get());  // the host's own
      EXPECT_EQ(obj->GetTypeDescriptor()->GetSize(), 1);
    }
  }
  // The assignments exist always: the host's own validity stands.
  for (const char* name : {"tot1assign", "tot2assign"}) {
    // The host marks the assignment invalid; the procedure must neither set validity nor report it
    // as valid.
    Host().Variable(name)->SetValidity(false);
    for (const auto& call : RecordedVarAttrs(name)) EXPECT_NE(call.member, "SetValidity") << name;
    EXPECT_FALSE(Host().ComputeVarValidity(*Model(), name)) << name;
  }
}

// A malformed service-code setting fails the request that needs it.
TEST_F(Totalizers, MalformedServiceCodeFailsTheRequest) {
  // Replaces the code SetUp put in place; TearDown still removes it.
  setenv("QRV_SERVICE_CODE", "12345", 1);
  Set("tot1assign", 5);
  // Sums and overflows need the service code and fail with AutomationError; the reset reads only
  // write protection and succeeds.
  EXPECT_THROW(Compute("tot1"), host::AutomationError);
  EXPECT_THROW(Host().ComputeVarValidity(*Model(), "tot1ovl"), host::AutomationError);
  EXPECT_NO_THROW(Compute("totrst"));
}

}  // namespace
