// The relays as the host receives them through the loaded module: the
// functions offered per sensor configuration and hardware, the reads of one
// function request, the switch points' validity, class and formats by the
// function, the placeholder, and handling under write protection.
#include "tests/process_outputs_fixture.h"
#include "variables/process/process.h"

namespace {

using qrvtest::kNoHandling;
using qrvtest::kReadOnly;
using qrvtest::kReadWrite;
using qrvtest::Seen;
using qrvtest::Values;

// The list must match in full and in order, with the placeholder last.
TEST(RelayDefinitions, SevenVariables) {
  std::vector<std::string> names;
  for (const auto& def : process::RelayVariables()) names.emplace_back(def.name);
  EXPECT_EQ(names, (std::vector<std::string>{"rel1assign", "rel1on", "rel1off", "rel2assign", "rel2on", "rel2off",
                                             "relempty"}));
}

// The relay tests use the shared output fixture unchanged.
class Relays : public qrvtest::OutputVariables {};

TEST_F(Relays, FunctionsFollowTheSensorConfigurationAndTheSecondCurrentOutput) {
  struct Case {
    std::int32_t transconf, revision, secondary;
    Values functions;
  };
  // Each row gives the sensor configuration, the revision and the secondary code, then the
  // functions offered in order. Functions 1, 2, 3 and 6 appear in every row. Function 7 is added
  // only on revision 3, and not with code 1, as row {5, 3, 1} shows. Configurations 1/5, 3/7, 4/8
  // and 2/6 each give their own list, while 0 and 9 give the base four alone.
  const std::vector<Case> cases = {
      {1, 0, 3, {1, 2, 3, 6, 11, 14, 17, 19}},
      {5, 0, 3, {1, 2, 3, 6, 11, 14, 17, 19}},
      {1, 3, 3, {1, 2, 3, 6, 7, 11, 14, 17, 19}},
      {5, 3, 1, {1, 2, 3, 6, 11, 14, 17, 19}},
      {3, 0, 3, {1, 2, 3, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {7, 1, 3, {1, 2, 3, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {4, 0, 3, {1, 2, 3, 4, 5, 6, 11, 12, 14, 15, 17, 18, 19, 20, 21, 22}},
      {8, 8, 3, {1, 2, 3, 4, 5, 6, 11, 12, 14, 15, 17, 18, 19, 20, 21, 22}},
      {4, 3, 4, {1, 2, 3, 4, 5, 6, 7, 11, 12, 14, 15, 17, 18, 19, 20, 21, 22}},
      {2, 0, 3, {1, 2, 3, 6, 15, 18, 20}},
      {6, 0, 3, {1, 2, 3, 6, 15, 18, 20}},
      {0, 0, 3, {1, 2, 3, 6}},
      {0, 3, 2, {1, 2, 3, 6, 7}},
      {9, 2, 3, {1, 2, 3, 6}},
  };
  for (const char* name : {"rel1assign", "rel2assign"})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " transconf " + std::to_string(c.transconf) + " revision " +
                   std::to_string(c.revision) + " secondary " + std::to_string(c.secondary));
      Set("transconf", c.transconf);
      Set("hardware_revision", c.revision);
      Set("secondary_variable_code", c.secondary);
      Seen s = Look(name);
      EXPECT_EQ(s.entries, c.functions);
      // The bound is 199 whatever is offered.
      EXPECT_EQ(s.bound, 199);
      // Revision 8 makes both function variables invalid, and their class stays 8 even then.
      EXPECT_EQ(s.valid, c.revision != 8);
      EXPECT_EQ(s.validity_call, c.revision != 8);
      EXPECT_EQ(s.classes, Values{8});
    }
}

TEST_F(Relays, OneFunctionRequestReadsEveryOperandOfEveryEntry) {
  for (const char* name : {"rel1assign", "rel2assign"}) {
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      // Only this one attribute computation runs inside the recording scope, so the counts below
      // belong to a single request.
      Host().ComputeVarAttrs(*Model(), name);
    }
    EXPECT_EQ(rec.Count("IKernel", "GetVariable"), 60u) << name;  // 58 for the entries, validity and handling
    // Fifty-six of the sixty reads go to transconf, and the four counts add up to 56 + 2 + 1 + 1 =
    // 60.
    EXPECT_EQ(qrvtest::Reads(rec, "transconf"), 56u) << name;
    EXPECT_EQ(qrvtest::Reads(rec, "hardware_revision"), 2u) << name;
    EXPECT_EQ(qrvtest::Reads(rec, "secondary_variable_code"), 1u) << name;
    EXPECT_EQ(qrvtest::Reads(rec, "write_protect"), 1u) << name;
  }
}

TEST_F(Relays, TheTwoFunctionListsDifferInThreeGermanTextsOnly) {
  Set("transconf", 3);
  Set("hardware_revision", 3);
  Set("secondary_variable_code", 3);
  auto one = Descriptions("rel1assign");
  auto two = Descriptions("rel2assign");
  // Both lists must hold the same values before their texts are compared value by value.
  ASSERT_EQ(one.size(), two.size());
  // Only values 6, 7 and 13 differ, and in their German half only.
  const std::map<std::int32_t, std::pair<std::string, std::string>> differing = {
      {6, {"Dual range mode 1|049Entwertumschalt. 1", "Dual range mode 1|049Endwertumschalt. 1"}},
      {7, {"Dual range mode 2|049Entwertumschalt. 2", "Dual range mode 2|049Endwertumschalt. 2"}},
      {13, {"Calc.Vol.Flow|049Berech.Vol.fluss", "Calc.Vol.Flow|049Berechn.Vol.fluss"}},
  };
  for (const auto& [value, text] : one) {
    if (auto d = differing.find(value); d != differing.end()) {
      EXPECT_EQ(text, d->second.first) << value;
      EXPECT_EQ(two.at(value), d->second.second) << value;
    } else {
      // at throws if relay 2 lacks a value that relay 1 offers, which fails the test.
      EXPECT_EQ(two.at(value), text) << value;
    }
  }
  // Configuration 4 brings value 21 into the list, which configuration 3 does not offer.
  Set("transconf", 4);
  EXPECT_EQ(Descriptions("rel2assign").at(21), "Net Flow|049Netto-Durchfluss");
  EXPECT_EQ(Host().ComputeVarAttrs(*Model(), "rel2assign")->GetLabel(), "Relay 2 function|049Funktion Relais 2");
  EXPECT_EQ(Host().ComputeVarAttrs(*Model(), "rel2on")->GetLabel(), "Relay 2 on-value|049Einschaltpt. Rel 2");
  EXPECT_EQ(Host().ComputeVarAttrs(*Model(), "rel2off")->GetLabel(), "Relay 2 off-value|049Ausschaltpt. Rel 2");
}

TEST_F(Relays, SwitchPointsFollowTheirRelaysFunction) {
  struct Case {
    std::int32_t function, revision, dispformatflow;
    bool on, off;
    const char* format;
  };
  // Each row gives the relay function, the revision and the flow selector, then the expected
  // validity of the on-point and off-point and their shared format. Functions 10, 11 and 12 make
  // only the on-point valid. Functions 13, 14, 16, 18, 20, 21 and 22 make both valid, and 0, 1, 7,
  // 8, 9 and 23 neither, with %G. Function 14 follows the selector: 3 gives .2f, while 0 and 6
  // give %G. Functions 16, 18 and 20 give .0f even with selector 0 or 6.
  const std::vector<Case> cases = {
      {10, 0, 3, true, false, ".2f"}, {11, 0, 1, true, false, ".0f"}, {12, 1, 0, true, false, "%G"},
      {14, 0, 3, true, true, ".2f"},  {14, 0, 0, true, true, "%G"},   {14, 0, 6, true, true, "%G"},
      {13, 3, 5, true, true, ".4f"},  {21, 0, 2, true, true, ".1f"},  {22, 0, 4, true, true, ".3f"},
      {16, 0, 3, true, true, ".0f"},  {20, 1, 0, true, true, ".0f"},  {18, 0, 6, true, true, ".0f"},
      {1, 0, 3, false, false, "%G"},  {7, 0, 3, false, false, "%G"},  {8, 0, 3, false, false, "%G"},
      {9, 0, 3, false, false, "%G"},  {23, 0, 3, false, false, "%G"}, {0, 0, 3, false, false, "%G"},
      // No relays: every switch point invalid; the format still follows the function.
      {14, 8, 3, false, false, ".2f"}, {17, 8, 3, false, false, ".0f"},
  };
  for (const std::string relay : {"1", "2"})
    for (const auto& c : cases) {
      SCOPED_TRACE("relay " + relay + " function " + std::to_string(c.function) + " revision " +
                   std::to_string(c.revision));
      const std::string other = relay == "1" ? "2" : "1";
      Set("rel" + relay + "assign", c.function);
      Set("rel" + other + "assign", 14);  // the other relay's function does not count
      Set("hardware_revision", c.revision);
      Set("dispformatflow", c.dispformatflow);
      // Each switch point is paired with its expected validity from the row.
      for (const auto& [name, valid] : {std::pair{"rel" + relay + "on", c.on}, std::pair{"rel" + relay + "off", c.off}}) {
        Seen s = Look(name);
        EXPECT_EQ(s.valid, valid) << name;
        EXPECT_EQ(s.validity_call, valid) << name;
        EXPECT_EQ(s.classes, valid ? Values{8} : Values{12}) << name;
        EXPECT_EQ(s.display, c.format) << name;
        EXPECT_EQ(s.edit, c.format) << name;
        // The other relay's function is never read, so each pair of points depends on its own
        // relay alone.
        EXPECT_EQ(s.reads["rel" + other + "assign"], 0u) << name;
      }
    }
}

TEST_F(Relays, SwitchPointReadsFollowTheTestedSets) {
  // Validity and class test every function of the set and the hardware; each
  // format tests the flow functions, then the selector or the whole-number ones.
  Set("rel1assign", 14);
  Seen on = Look("rel1on");
  // Worked for function 14 on the on-point: 2 × 13 set tests plus 2 × 8 flow tests makes 42 reads.
  // Since 14 is a flow function, each format then reads the selector once.
  EXPECT_EQ(on.reads["rel1assign"], 2 * 13 + 2 * 8u);
  EXPECT_EQ(on.reads["hardware_revision"], 2u);
  EXPECT_EQ(on.reads["dispformatflow"], 2u);
  Set("rel1assign", 17);
  Seen off = Look("rel1off");
  // Function 17 is no flow function, so each format goes on to five whole-number tests instead of
  // the selector. That makes 20 + 26 = 46 reads, and none of dispformatflow.
  EXPECT_EQ(off.reads["rel1assign"], 2 * 10 + 2 * (8 + 5u));
  EXPECT_EQ(off.reads["dispformatflow"], 0u);
}

TEST_F(Relays, PlaceholderStandsOnlyForTheMissingRelays) {
  for (std::int32_t revision : {0, 1, 2, 3, 4, 8}) {
    Set("hardware_revision", revision);
    Seen s = Look("relempty");
    // The placeholder is valid on every revision tested except 8. It has class 12 and no handling,
    // and makes a single read per computation.
    EXPECT_EQ(s.valid, revision != 8) << revision;
    EXPECT_EQ(s.validity_call, revision != 8) << revision;
    EXPECT_EQ(s.classes, Values{12});
    EXPECT_EQ(s.handling, kNoHandling);
    EXPECT_EQ(s.total_reads, 1u);
    EXPECT_EQ(s.display + " " + s.edit, "%G %G");
  }
  EXPECT_EQ(Host().ComputeVarAttrs(*Model(), "relempty")->GetLabel(), "relempty");
}

TEST_F(Relays, HandlingFollowsWriteProtectionAlsoWhileInvalid) {
  for (std::int32_t revision : {0, 8})
    for (std::int32_t protect : {0, 1, 251}) {
      Set("hardware_revision", revision);
      Set("write_protect", protect);
      for (const char* name : {"rel1assign", "rel1on", "rel1off", "rel2assign", "rel2on", "rel2off"})
        EXPECT_EQ(Look(name).handling, protect == 0 ? kReadWrite : kReadOnly) << name << " " << protect;
    }
}

}  // namespace
