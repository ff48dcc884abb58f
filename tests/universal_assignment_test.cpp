// The dynamic-variable codes, the burst option and the transfer function as
// the host receives them through the loaded module.
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/protocol/builders.h"
#include "variables/universal/universal.h"

namespace {

using host::ComPtr;
using host::Variant;
using qrvtest::Reads;

// The four dynamic-variable codes share the access-code handling tested below, so several tests
// loop over all of them.
const std::vector<std::string> kCodes = {"primary_variable_code", "secondary_variable_code", "tertiary_variable_code",
                                         "fourth_variable_code"};

using Values = std::vector<std::int32_t>;

// The groups of the sensor configurations, entries in the order added.
const Values kOneChannel = {14, 12, 8, 6, 3};
// Twelve entries; transconf 3 and 7 select this group, transconf 1 and 5 select kOneChannel, and 4
// and 8 select kTwoPoints.
const Values kOnePoint = {15, 14, 13, 12, 9, 8, 7, 6, 5, 4, 3, 2};
const Values kTwoPoints = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 4, 3};

// Concatenates the parts in the order given, so entry order in the expected lists is exact.
Values Join(std::initializer_list<Values> parts) {
  Values out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class UniversalAssignment : public qrvtest::RegisteredHost {
 protected:
  // The base SetUp must run first so the host exists before any value is set; every test starts
  // from these values and changes only those it is about.
  void SetUp() override {
    RegisteredHost::SetUp();
    // A writable, fully equipped configuration; each test changes what it is about.
    Set("write_protect", 0);
    // The service access code and write_protect 0 together make the codes writable, the one case
    // the handling test shows granting write.
    Set("hartaccesscode", static_cast<std::int32_t>(protocol::ServiceCodeSetting()));
    Set("transconf", 1);
    Set("hardware_revision", 0);
    Set("_foutmode", 0);
    // A totalizer assignment of 2 adds that totalizer's two entries to the display-line codes; 1
    // adds none.
    Set("tot1assign", 2);
    Set("tot2assign", 2);
    // Relay assignment 1 keeps the trailing "Off" entry on revision 3; a relay at 7 removes it.
    Set("rel1assign", 1);
    Set("rel2assign", 1);
  }



  // Computes the variable and returns its entry values in list order.
  Values EntryValues(const std::string& name) {
    Values out;
    for (auto& e : Compute(name)->GetTypeDescriptor()->GetEnumValues()) out.push_back(e->GetValue());
    return out;
  }

  // Computes and maps each value to its description; all entry help must be empty, and a value
  // missing from the map reads as an empty string through operator[].
  std::map<std::int32_t, std::string> Descriptions(const std::string& name) {
    std::map<std::int32_t, std::string> out;
    for (auto& e : Compute(name)->GetTypeDescriptor()->GetEnumValues()) {
      EXPECT_EQ(e->GetHelp(), "") << name << " entry " << e->GetValue();
      out[e->GetValue()] = e->GetDescription();
    }
    return out;
  }

  // Returns "<no list>" when nothing is attached, which sets an absent list apart from an attached
  // empty one; each action must be of kind kMethod.
  std::vector<std::string> PreEdit(const std::string& name) {
    std::vector<std::string> out;
    auto list = Host().Variable(name)->GetPreEditActions();
    if (!list) return {"<no list>"};
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      EXPECT_EQ(list->GetAt(i)->GetKind(), host::kMethod);
      out.push_back(list->GetAt(i)->GetName());
    }
    return out;
  }
};

// The bound is the constant that the structure of each entry list implies.
TEST(UniversalAssignmentDefinitions, BoundsFollowFromTheEntryLists) {
  // The six definitions and their bounds; comparing whole maps also proves there are exactly these
  // six names.
  const std::map<std::string, std::int32_t> expected = {{"primary_variable_code", 44},
                                                        {"secondary_variable_code", 83},
                                                        {"tertiary_variable_code", 88},
                                                        {"fourth_variable_code", 88},
                                                        {"burst_command_number", 3},
                                                        {"transfer_function", 253}};
  std::map<std::string, std::int32_t> found;
  for (const auto& def : universal::AssignmentVariables()) {
    found[std::string(def.name)] = def.type.bound;
    // Each declared bound must equal what protocol::BoundOf derives from the same entries, so a
    // changed entry list without a changed bound fails here.
    EXPECT_EQ(protocol::BoundOf(def.type.entries), def.type.bound) << def.name;
  }
  EXPECT_EQ(found, expected);
}

// On the pulse-output revisions the lists follow transconf and _foutmode only; transconf 4 with
// _foutmode 1 cuts nine entries to 11, 10, 4, 3, 1.
TEST_F(UniversalAssignment, SecondaryOnThePulseOutputRevisions) {
  struct Case {
    std::int32_t transconf, foutmode;
    Values entries;
  };
  const std::vector<Case> cases = {
      {4, 0, {11, 10, 9, 8, 7, 6, 4, 3, 1}}, {8, 0, {11, 10, 9, 8, 7, 6, 4, 3, 1}},
      {4, 1, {11, 10, 4, 3, 1}},             {8, 1, {11, 10, 4, 3, 1}},
      {3, 0, {9, 8, 7, 6, 5, 4, 3, 2, 1}},   {7, 0, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {3, 1, {4, 3, 2, 1}},                  {7, 1, {4, 3, 2, 1}},
      {1, 0, {8, 6, 3, 1}},                  {5, 0, {8, 6, 3, 1}},
      {1, 1, {3, 1}},                        {5, 1, {3, 1}},
      {1, 2, {8, 6, 3, 1}},  // only 1 means pulse mode
      {2, 0, {1}},                           {6, 1, {1}},
  };
  // Revisions 0, 1 and 8 must give identical results for every case.
  for (std::int32_t revision : {0, 1, 8})
    for (const auto& c : cases) {
      SCOPED_TRACE("revision " + std::to_string(revision) + ", transconf " + std::to_string(c.transconf) +
                   ", _foutmode " + std::to_string(c.foutmode));
      Set("hardware_revision", revision);
      Set("transconf", c.transconf);
      Set("_foutmode", c.foutmode);
      EXPECT_EQ(EntryValues("secondary_variable_code"), c.entries);
      // The bound stays 83 whatever subset is offered.
      EXPECT_EQ(Host().Variable("secondary_variable_code")->GetTypeDescriptor()->GetMaxEnumValue(), 83);
      // On these revisions the pre-edit list holds exactly the test_foutmode method.
      EXPECT_EQ(PreEdit("secondary_variable_code"), std::vector<std::string>{"test_foutmode"});
    }
}

// On revision 3 the group list is followed by 1 only when neither relay is assigned 7; revisions 2
// and 4 offer nothing.
TEST_F(UniversalAssignment, SecondaryOnOtherRevisions) {
  struct Case {
    std::int32_t revision, transconf, rel1, rel2;
    Values entries;
  };
  const std::vector<Case> cases = {
      {3, 4, 1, 1, Join({kTwoPoints, {1}})}, {3, 8, 1, 1, Join({kTwoPoints, {1}})},
      {3, 3, 1, 1, Join({kOnePoint, {1}})},  {3, 7, 1, 1, Join({kOnePoint, {1}})},
      {3, 1, 1, 1, Join({kOneChannel, {1}})}, {3, 5, 1, 1, Join({kOneChannel, {1}})},
      {3, 2, 1, 1, {1}},
      {3, 4, 7, 1, kTwoPoints},              {3, 1, 1, 7, kOneChannel},
      {3, 3, 7, 7, kOnePoint},               {3, 2, 7, 1, {}},
      {2, 4, 1, 1, {}},                      {2, 1, 7, 7, {}},
      {4, 3, 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("revision " + std::to_string(c.revision) + ", transconf " + std::to_string(c.transconf) +
                 ", relays " + std::to_string(c.rel1) + " " + std::to_string(c.rel2));
    Set("hardware_revision", c.revision);
    Set("transconf", c.transconf);
    Set("rel1assign", c.rel1);
    Set("rel2assign", c.rel2);
    Set("_foutmode", 1);  // the pulse-mode flag plays no part off the pulse-output revisions
    EXPECT_EQ(EntryValues("secondary_variable_code"), c.entries);
    EXPECT_EQ(Host().Variable("secondary_variable_code")->GetTypeDescriptor()->GetMaxEnumValue(), 83);
    EXPECT_EQ(PreEdit("secondary_variable_code"), std::vector<std::string>{});  // attached, empty
  }
}

// The pulse-output block names volumes; revision 3 the standard flows.
TEST_F(UniversalAssignment, SecondaryTexts) {
  // Revision 0 from SetUp with transconf 4 selects the pulse block's two-point group, whose texts
  // name volumes.
  Set("transconf", 4);
  auto pulse = Descriptions("secondary_variable_code");
  EXPECT_EQ(pulse[11], "Total Volume|049Volumen Summe");
  EXPECT_EQ(pulse[10], "Net Volume|049Netto Volumen");
  EXPECT_EQ(pulse[9], "Sig.strength CH2|049Signalstaerke K2");
  EXPECT_EQ(pulse[6], "Sound Veloc. CH1|049Schallgeschw. K1");
  EXPECT_EQ(pulse[4], "Volume CH2|049Volumen K2");
  EXPECT_EQ(pulse[3], "Volume CH1|049Volumen K1");
  EXPECT_EQ(pulse[1], "Off|049Aus");
  // transconf 3 switches to the one-point group, which has entries 2 and 5 that the two-point
  // pulse group lacks.
  Set("transconf", 3);
  auto pulse_one_point = Descriptions("secondary_variable_code");
  EXPECT_EQ(pulse_one_point[2], "Calc. Volume|049Berech.Vol.");
  EXPECT_EQ(pulse_one_point[5], "Ave. Sound Veloc.|049Mittlere Schallg.");

  // Revision 3 uses the flow texts instead; transconf stays 3 here.
  Set("hardware_revision", 3);
  auto flows = Descriptions("secondary_variable_code");
  EXPECT_EQ(flows[2], "Calc. Volume Flow|049Berech.Vol.Fluss");
  EXPECT_EQ(flows[3], "Volume Flow CH1|049Volumenfluss K1");
  EXPECT_EQ(flows[4], "Volume Flow CH2|049Volumenfluss K2");
  EXPECT_EQ(flows[15], "Act.transit time CH2|049Gem.Laufzeit K2");
  Set("transconf", 8);
  auto flows_two_points = Descriptions("secondary_variable_code");
  EXPECT_EQ(flows_two_points[10], "Net Flow|049Netto-Durchfluss");
  EXPECT_EQ(flows_two_points[11], "Total Flow|049Durchfluss-Summe");
  EXPECT_EQ(flows_two_points[4], "Volume Flow CH2|049Volumenfluss K2");
}

// transconf 2 and 0 select no group, leaving the primary code with no entries; the bound stays 44
// in every case.
TEST_F(UniversalAssignment, PrimaryFollowsTheSensorConfiguration) {
  const std::vector<std::pair<std::int32_t, Values>> cases = {
      {1, kOneChannel}, {5, kOneChannel}, {3, kOnePoint}, {7, kOnePoint},
      {4, kTwoPoints},  {8, kTwoPoints},  {2, {}},        {0, {}},
  };
  for (const auto& [transconf, entries] : cases) {
    Set("transconf", transconf);
    EXPECT_EQ(EntryValues("primary_variable_code"), entries) << "transconf " << transconf;
    EXPECT_EQ(Host().Variable("primary_variable_code")->GetTypeDescriptor()->GetMaxEnumValue(), 44);
  }
}

// Entry 4 has three s in the two-point group of the primary code only; entry 2
// reads "Fluss" in the output codes and "fluss" in the display-line codes.
TEST_F(UniversalAssignment, CodeTextVariants) {
  // One expected description for one entry under one transconf.
  struct Case {
    std::string name;
    std::int32_t transconf, value;
    std::string text;
  };
  // The extra s appears only for the primary code in the two-point group: transconf 3 gives the
  // ordinary spelling for the same entry 4.
  const std::vector<Case> cases = {
      {"primary_variable_code", 4, 4, "Volume Flow CH2|049Volumenflusss K2"},
      {"primary_variable_code", 8, 4, "Volume Flow CH2|049Volumenflusss K2"},
      {"primary_variable_code", 3, 4, "Volume Flow CH2|049Volumenfluss K2"},
      {"primary_variable_code", 3, 2, "Calc. Volume Flow|049Berech.Vol.Fluss"},
      {"tertiary_variable_code", 4, 4, "Volume Flow CH2|049Volumenfluss K2"},
      {"tertiary_variable_code", 3, 2, "Calc. Volume Flow|049Berech.Vol.fluss"},
      {"fourth_variable_code", 7, 2, "Calc. Volume Flow|049Berech.Vol.fluss"},
      {"fourth_variable_code", 1, 1, "Off|049Aus"},
      {"fourth_variable_code", 1, 14, "Act.transit time CH1|049Gem.Laufzeit K1"},
      {"tertiary_variable_code", 1, 20, "Totalizer 1|049Summe 1"},
      {"tertiary_variable_code", 1, 21, "Total.1 overflow|049Summe 1 Ueberlauf"},
      {"fourth_variable_code", 1, 22, "Totalizer 2|049Summe 2"},
      {"fourth_variable_code", 1, 23, "Total.2 overflow|049Summe 2 Ueberlauf"},
  };
  // A missing entry yields an empty string through operator[], so it fails as a text mismatch
  // rather than crashing.
  for (const auto& c : cases) {
    Set("transconf", c.transconf);
    EXPECT_EQ(Descriptions(c.name)[c.value], c.text) << c.name << " transconf " << c.transconf;
  }
}

// Each totalizer assigned 2 appends its two entries after the group; with transconf 1, tot1 1 and
// tot2 2 the tertiary list is 14, 12, 8, 6, 3, 23, 22.
TEST_F(UniversalAssignment, DisplayLinesOfferTheTotalizersThatAreOn) {
  struct Case {
    std::int32_t transconf, tot1, tot2;
    Values tertiary;
  };
  const std::vector<Case> cases = {
      {1, 2, 2, Join({kOneChannel, {21, 20, 23, 22}})},
      {1, 1, 2, Join({kOneChannel, {23, 22}})},
      {3, 2, 1, Join({kOnePoint, {21, 20}})},
      {4, 1, 1, kTwoPoints},
      {2, 2, 2, {21, 20, 23, 22}},
      {6, 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("transconf " + std::to_string(c.transconf) + ", totalizers " + std::to_string(c.tot1) + " " +
                 std::to_string(c.tot2));
    Set("transconf", c.transconf);
    Set("tot1assign", c.tot1);
    Set("tot2assign", c.tot2);
    EXPECT_EQ(EntryValues("tertiary_variable_code"), c.tertiary);
    // The fourth code offers the tertiary list with 1 placed first.
    EXPECT_EQ(EntryValues("fourth_variable_code"), Join({{1}, c.tertiary}));
    for (const char* name : {"tertiary_variable_code", "fourth_variable_code"})
      EXPECT_EQ(Host().Variable(name)->GetTypeDescriptor()->GetMaxEnumValue(), 88) << name;
  }
}

// Writable only with write protection off and the service code entered; both
// are read every time, and the handling is cleared first.
TEST_F(UniversalAssignment, CodesAreWritableOnlyUnprotectedWithTheServiceCode) {
  // Taken from the protocol builders so the cases stay right if either code value changes.
  const auto service = static_cast<std::int32_t>(protocol::ServiceCodeSetting());
  const auto customer = static_cast<std::int32_t>(protocol::CustomerCodeSetting());
  struct Case {
    std::string what;
    std::int32_t write_protect, access_code;
    bool write;
  };
  // Only the exact service code with protection off grants write; service plus one checks for
  // equality rather than a lower bound.
  const std::vector<Case> cases = {
      {"unprotected, service code", 0, service, true},
      {"protected, service code", 1, service, false},
      {"unprotected, no code", 0, 0, false},
      {"unprotected, customer code", 0, customer, false},
      {"unprotected, service code plus one", 0, service + 1, false},
      {"protected, no code", 1, 0, false},
  };
  for (const auto& name : kCodes)
    for (const auto& c : cases) {
      SCOPED_TRACE(name + ": " + c.what);
      Set("write_protect", c.write_protect);
      Set("hartaccesscode", c.access_code);
      // Only Compute is recorded, so the read counts are those of the procedure itself.
      host::CallRecorder rec;
      ComPtr<host::IVariableAttrs> obj;
      {
        host::ScopedRecording on(rec);
        obj = Compute(name);
      }
      EXPECT_TRUE(obj->GetHandling(1));
      EXPECT_EQ(obj->GetHandling(0), c.write);
      // Both are read once even when write_protect alone already denies write.
      EXPECT_EQ(Reads(rec, "write_protect"), 1u);
      EXPECT_EQ(Reads(rec, "hartaccesscode"), 1u);
      std::vector<std::string> handling;
      for (const auto& call : rec.Filter("IVariableAttrs", "SetHandling")) handling.push_back(call.args);
      // Write and read are cleared, read is set, then write is set only when both conditions hold.
      std::vector<std::string> expected = {"0, False", "1, False", "1, True"};
      if (c.write) expected.push_back("0, True");
      EXPECT_EQ(handling, expected);
    }
}

// Every comparison reads its variable anew, and both sides of every or and and are read.
TEST_F(UniversalAssignment, EveryOperandIsReadAfresh) {
  // Expected read counts per variable for one Compute under a given revision, transconf and relay
  // 1 assignment.
  struct Case {
    std::string name;
    std::int32_t revision, transconf, rel1;
    std::map<std::string, std::size_t> reads;
  };
  // For secondary, hardware_revision is read seven times: three in the pulse block, one for
  // revision 3 and three for the pre-edit list; on revision 2 no group test runs, so transconf is
  // not read.
  const std::vector<Case> cases = {
      // Three group tests of two comparisons each.
      {"primary_variable_code", 0, 1, 1, {{"transconf", 6}, {"hardware_revision", 0}}},
      {"tertiary_variable_code", 0, 1, 1, {{"transconf", 6}, {"tot1assign", 1}, {"tot2assign", 1}}},
      {"fourth_variable_code", 0, 2, 1, {{"transconf", 6}, {"tot1assign", 1}, {"tot2assign", 1}}},
      // Three revision reads for the pulse block, one for revision 3, three for the pre-edit list;
      // only the one group block that holds tests _foutmode.
      {"secondary_variable_code",
       0,
       4,
       1,
       {{"hardware_revision", 7}, {"transconf", 6}, {"_foutmode", 1}, {"rel1assign", 0}, {"rel2assign", 0}}},
      {"secondary_variable_code",
       8,
       2,
       1,
       {{"hardware_revision", 7}, {"transconf", 6}, {"_foutmode", 0}, {"rel1assign", 0}}},
      // Relay 2 is read even when relay 1 already decides.
      {"secondary_variable_code",
       3,
       1,
       7,
       {{"hardware_revision", 7}, {"transconf", 6}, {"_foutmode", 0}, {"rel1assign", 1}, {"rel2assign", 1}}},
      {"secondary_variable_code", 2, 1, 1, {{"hardware_revision", 7}, {"transconf", 0}, {"rel1assign", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " revision " + std::to_string(c.revision) + " transconf " + std::to_string(c.transconf));
    Set("hardware_revision", c.revision);
    Set("transconf", c.transconf);
    Set("rel1assign", c.rel1);
    // write_protect 1 already denies write, yet the access code must still be read once.
    Set("write_protect", 1);  // the access code is read all the same
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      Compute(c.name);
    }
    for (const auto& [variable, n] : c.reads) EXPECT_EQ(Reads(rec, variable), n) << variable;
    EXPECT_EQ(Reads(rec, "hartaccesscode"), 1u);
  }
}

// The blocks in the order each procedure runs them; A marks the pre-edit list,
// which the secondary code attaches after its handling.
TEST_F(UniversalAssignment, BlockOrderOfEachVariable) {
  // Each variable's procedure runs its blocks in a fixed order, and transfer_function's differs
  // from the others; A, the pre-edit list, comes last for the secondary code.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"primary_variable_code", "HLCTD"}, {"secondary_variable_code", "HLCTDA"}, {"tertiary_variable_code", "HLCTD"},
      {"fourth_variable_code", "HLCTD"},  {"burst_command_number", "HLCTD"},     {"transfer_function", "DLCHT"},
  };
  for (const auto& [name, order] : cases) EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs(name), true), order) << name;
}

// The operands are read in the order they stand: the entry blocks first, then
// the handling (write protection before the access code), then the revision
// for the pre-edit list.
TEST_F(UniversalAssignment, OperandsAreReadInTheirOrder) {
  struct Case {
    std::string name;
    std::int32_t revision, transconf;
    std::vector<std::string> reads;
  };
  // Three revision reads, matching the counts in the test above for the pulse block and the
  // pre-edit list.
  const std::vector<std::string> pulse_revision = {"hardware_revision", "hardware_revision", "hardware_revision"};
  // One group test compares transconf twice.
  const std::vector<std::string> group = {"transconf", "transconf"};
  // The handling reads write protection before the access code.
  const std::vector<std::string> handling = {"write_protect", "hartaccesscode"};
  // Concatenates read sequences in order, as Join does for entry values.
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // On revision 0 with transconf 4, _foutmode is read right after the first group test, before the
  // other two.
  const std::vector<Case> cases = {
      {"primary_variable_code", 0, 1, join({group, group, group, handling})},
      {"tertiary_variable_code", 0, 1, join({group, group, group, {"tot1assign", "tot2assign"}, handling})},
      {"fourth_variable_code", 0, 1, join({group, group, group, {"tot1assign", "tot2assign"}, handling})},
      {"secondary_variable_code", 0, 4,
       join({pulse_revision, group, {"_foutmode"}, group, group, {"hardware_revision"}, handling, pulse_revision})},
      {"secondary_variable_code", 3, 1,
       join({pulse_revision, {"hardware_revision"}, group, group, group, {"rel1assign", "rel2assign"}, handling,
             pulse_revision})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " revision " + std::to_string(c.revision) + " transconf " + std::to_string(c.transconf));
    Set("hardware_revision", c.revision);
    Set("transconf", c.transconf);
    std::vector<std::string> reads;
    // Only GetVariable calls are kept, in the order recorded, so the comparison checks sequence as
    // well as counts.
    for (const auto& call : RecordedVarAttrs(c.name))
      if (call.iface == "IKernel" && call.member == "GetVariable") reads.push_back(call.args);
    std::vector<std::string> expected;
    // Turns each expected name into the recorder's argument form "ref(name,0)".
    for (const auto& v : c.reads) expected.push_back("ref(" + v + ",0)");
    EXPECT_EQ(reads, expected);
  }
}

// Every entry the four codes offer, under every sensor configuration and both
// kinds of revision: the standard text of its value, except where a variant is named.
TEST_F(UniversalAssignment, EveryCodeTextUnderEveryConfiguration) {
  // The text each value has unless a variant below applies.
  const std::map<std::int32_t, std::string> standard = {
      {1, "Off|049Aus"},
      {2, "Calc. Volume Flow|049Berech.Vol.Fluss"},
      {3, "Volume Flow CH1|049Volumenfluss K1"},
      {4, "Volume Flow CH2|049Volumenfluss K2"},
      {5, "Ave. Sound Veloc.|049Mittlere Schallg."},
      {6, "Sound Veloc. CH1|049Schallgeschw. K1"},
      {7, "Sound Veloc. CH2|049Schallgeschw. K2"},
      {8, "Sig.strength CH1|049Signalstaerke K1"},
      {9, "Sig.strength CH2|049Signalstaerke K2"},
      {10, "Net Flow|049Netto-Durchfluss"},
      {11, "Total Flow|049Durchfluss-Summe"},
      {12, "Delta T CH1|049Delta T K1"},
      {13, "Delta T CH2|049Delta T K2"},
      {14, "Act.transit time CH1|049Gem.Laufzeit K1"},
      {15, "Act.transit time CH2|049Gem.Laufzeit K2"},
      {20, "Totalizer 1|049Summe 1"},
      {21, "Total.1 overflow|049Summe 1 Ueberlauf"},
      {22, "Totalizer 2|049Summe 2"},
      {23, "Total.2 overflow|049Summe 2 Ueberlauf"},
  };
  // Volume texts used only by the secondary code on revision 0; revision 3 keeps the standard flow
  // texts.
  const std::map<std::int32_t, std::string> volumes = {
      {2, "Calc. Volume|049Berech.Vol."}, {3, "Volume CH1|049Volumen K1"},           {4, "Volume CH2|049Volumen K2"},
      {10, "Net Volume|049Netto Volumen"}, {11, "Total Volume|049Volumen Summe"},
  };
  // Counts every entry compared, so the final check fails if the loops inspected only a few.
  std::size_t checked = 0;
  for (const auto& name : kCodes)
    for (std::int32_t revision : {0, 3})
      for (std::int32_t transconf : {1, 3, 4, 5, 7, 8}) {
        SCOPED_TRACE(name + " revision " + std::to_string(revision) + " transconf " + std::to_string(transconf));
        Set("hardware_revision", revision);
        Set("transconf", transconf);
        for (const auto& [value, text] : Descriptions(name)) {
          // A value with no standard text must match "<no text>", so any entry outside the table
          // fails.
          std::string expected = standard.count(value) ? standard.at(value) : "<no text>";
          const bool two_points = transconf == 4 || transconf == 8;
          if (name == "primary_variable_code" && value == 4 && two_points)
            expected = "Volume Flow CH2|049Volumenflusss K2";
          if ((name == "tertiary_variable_code" || name == "fourth_variable_code") && value == 2)
            expected = "Calc. Volume Flow|049Berech.Vol.fluss";
          // For example, the secondary code on revision 0 offers 10 as "Net Volume|049Netto
          // Volumen" instead of "Net Flow".
          if (name == "secondary_variable_code" && revision == 0 && volumes.count(value)) expected = volumes.at(value);
          EXPECT_EQ(text, expected) << "entry " << value;
          ++checked;
        }
      }
  EXPECT_GT(checked, 300u);
}

// Each help text in full, compared after computing.
TEST_F(UniversalAssignment, HelpsInFull) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"primary_variable_code",
       "Primary Index into Dynamic Variables Array- An index location, that indicates which Field Device dynamic "
       "variable has been mapped into the Primary Variable dynamic variable."
       "|fr|Index primaire de groupe de variables dynamiques- Index indiquant à quelle variable dynamique "
       "d'instrument correspond la variable dynamique primaire."
       "|de|Erster Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche dynamische "
       "Variable eines Feldgerätes eingetragen wurde als erste dynamische Variable."},
      {"secondary_variable_code",
       "Secondary Index into Dynamic Variables Array- An index location, that indicates which Field Device dynamic "
       "variable has been mapped into the Secondary Variable dynamic variable."
       "|fr|Index secondaire de groupe de variables dynamiques- Index indiquant à quelle variable dynamique "
       "d'instrument correspond la variable dynamique secondaire."
       "|de|Zweiter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche dynamische "
       "Variable eines Feldgerätes eingetragen wurde als zweite dynamische Variable."},
      {"tertiary_variable_code",
       "Tertiary Index into Dynamic Variables Array- An index location, that indicates which Field Device dynamic "
       "variable has been mapped into the Tertiary Variable dynamic variable."
       "|fr|Index tertiaire de groupe de variables dynamiques- Index indiquant à quelle variable dynamique "
       "d'instrument correspond la variable dynamique tertiaire."
       "|de|Dritter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche dynamische "
       "Variable eines Feldgerätes eingetragen wurde als dritte dynamische Variable."},
      {"fourth_variable_code",
       "Fourth Index into Dynamic Variables Array- An index location, that indicates which Field Device dynamic "
       "variable has been mapped into the Fourth Variable dynamic variable."
       "|fr|Index quatrième de groupe de variables dynamiques- Index indiquant à quelle variable dynamique "
       "d'instrument correspond la variable dynamique quatrième."
       "|de|Vierter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche dynamische "
       "Variable eines Feldgerätes eingetragen wurde als vierte dynamische Variable."},
      {"burst_command_number",
       "Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is enabled."
       "|fr|Option de mode rafale- Choix de la ou des variables dont la valeur sera transmise en mode rafale si "
       "celui-ci est activé."
       "|de|Burst-Option- Auswahl der Variable(n), die bei aktivierter Burst-Betriebsart ausgesendet werden."
       "|kt|ba-suto opusyonn - ba-sutomo-doga .b.On.e.ninaltuteirutokini ba-sutosyuturyokuno opusyonnwo "
       "senntakudekimasu."},
      {"transfer_function",
       "Transfer Function- Defines the transformation function that will be applied from the Field Device Variable "
       "to the Analog Output, and Percent Range. The Transfer Function does not affect the Digital Value "
       "representation."
       "|fr|Fonction de transfert- Relation entre la variable d'instrument et la sortie analogique ou le pourcentage "
       "de l'échelle. La fonction de transfert est sans effet sur la représentation numérique."
       "|de|Uebertragungsfunktion- bestimmt die Umrechnungsfunktion im Feldgerät zum analogen Ausgang und "
       "Prozentwert der Meßspanne. Die Uebertragungsfunktion beeinflußt den digitalen Wert nicht."
       "|kt|dennsou taipu - fwi-rudodebaisuno anarogusyuturyokuto pa-senntorennzino dennsou taipuwo teigisimasu. "
       "koreha dezitaruti hyouziniha eikyousimasenn."},
  };
  for (const auto& [name, help] : cases) EXPECT_EQ(Compute(name)->GetHelp(), help) << name;
}

// Each variable's label, the one class flag expected among indices 0 to 12, and a size-1
// enumerated type.
TEST_F(UniversalAssignment, LabelsAndClasses) {
  const std::vector<std::tuple<std::string, std::string, std::int32_t>> cases = {
      {"primary_variable_code", "Assign output|049Zuordng. Ausgang", 7},
      {"secondary_variable_code", "Assign output|049Zuordng. Ausgang", 7},
      {"tertiary_variable_code", "Assign line 1|049Zuordng. Zeile 1", 7},
      {"fourth_variable_code", "Assign line 2|049Zuordng. Zeile 2", 7},
      {"burst_command_number", "Burst option|fr|Option rafale|de|Burst-Option|kt|ba-suto opusyonn", 7},
      {"transfer_function", "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu", 4},
  };
  for (const auto& [name, label, flag] : cases) {
    SCOPED_TRACE(name);
    auto obj = Compute(name);
    EXPECT_EQ(obj->GetLabel(), label);
    auto flags = obj->GetClass();
    for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(flags->GetFlag(i), i == flag) << i;
    EXPECT_EQ(obj->GetTypeDescriptor()->GetType(), 4);
    EXPECT_EQ(obj->GetTypeDescriptor()->GetSize(), 1);
    // Validity stays as the host holds it.
    for (bool held : {false, true}) {
      obj->SetValidity(held);
      EXPECT_EQ(Host().ComputeVarValidity(*Model(), name), held);
    }
  }
  // GetHelp yields an optional value; value_or gives an empty string when there is none, which
  // would fail the prefix check.
  const std::string help = Compute("fourth_variable_code")->GetHelp().value_or("");
  EXPECT_TRUE(help.starts_with("Fourth Index into Dynamic Variables Array- "));
  EXPECT_NE(help.find("variable dynamique quatrième.|de|Vierter Index"), std::string::npos);
  // Unlike the burst option and the transfer function, the fourth code's help has no |kt| section.
  EXPECT_EQ(help.find("|kt|"), std::string::npos);
}

TEST_F(UniversalAssignment, BurstCommandNumberIsWriteOnly) {
  // Write protection on would deny the other codes write, but the burst option is still writable.
  Set("write_protect", 1);  // no condition applies
  auto obj = Compute("burst_command_number");
  EXPECT_TRUE(obj->GetHandling(0));
  EXPECT_FALSE(obj->GetHandling(1));
  auto td = obj->GetTypeDescriptor();
  EXPECT_EQ(td->GetMaxEnumValue(), 3);
  std::vector<std::tuple<std::int32_t, std::string, std::string>> entries;
  // Value, description and help of each entry in list order; unlike the other lists here, these
  // entries carry help.
  for (auto& e : td->GetEnumValues()) entries.push_back({e->GetValue(), e->GetDescription(), e->GetHelp()});
  const std::vector<std::tuple<std::int32_t, std::string, std::string>> expected = {
      {1, "PV|fr|Variable principale|de|Hauptvariable|kt|.b.PV.e.",
       "Primary Variable|fr|Variable primaire|de|Hauptvariable|kt|itizihennsuu"},
      {2, "% range/current|fr|% échelle & courant|de|% Meßspanne/Strom|kt|% rennzi/dennryuu",
       "Percent of Range of the Primary Variable and Analog Output 1 Current|fr|Pourcentage d'étendue de mesure de "
       "la variable primaire et courant de la sortie analogique 1.|de|Prozent der Meßspanne der Hauptvariablen und "
       "Strom Analogausgang 1|kt|itizihennsuuno rennzino pa-senntooyobi anarogusyuturyoku 1 dennryuu"},
      {3, "Process vars/crnt|fr|Var proc/courant|de|Proz.variab/Strom|kt|purosesu bariaburu/dennryuu",
       "All Dynamic Process Variables and Analog Output 1 Current|fr|Toutes les variables de procédé dynamiques et "
       "courant de la sortie analogique 1.|de|Alle dynamischen Prozeßvariablen und Strom Analogausg. 1|kt|subeteno "
       "dainamiltuku purosesu bariaburuoyobi anarogusyuturyoku 1 dennryuu."},
  };
  EXPECT_EQ(entries, expected);
}

// The procedure reads no variable, grants read but not write, and offers three entries with a
// bound of 253.
TEST_F(UniversalAssignment, TransferFunctionIsReadOnly) {
  host::CallRecorder rec;
  ComPtr<host::IVariableAttrs> obj;
  {
    host::ScopedRecording on(rec);
    obj = Compute("transfer_function");
  }
  EXPECT_EQ(rec.Count("IKernel", "GetVariable"), 0u);
  EXPECT_TRUE(obj->GetHandling(1));
  EXPECT_FALSE(obj->GetHandling(0));
  auto td = obj->GetTypeDescriptor();
  EXPECT_EQ(td->GetMaxEnumValue(), 253);
  std::vector<std::pair<std::int32_t, std::string>> entries;
  // Each entry's help must be empty while the descriptions carry four language sections.
  for (auto& e : td->GetEnumValues()) {
    entries.push_back({e->GetValue(), e->GetDescription()});
    EXPECT_EQ(e->GetHelp(), "");
  }
  EXPECT_EQ(entries, (std::vector<std::pair<std::int32_t, std::string>>{
                         {0, "Linear|fr|Linéaire|de|Linear|kt|rinia"},
                         {1, "Sq root|fr|Racine carrée|de|Radiziert|kt|sukuwhea ru-to"},
                         {253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru"}}));
}

}  // namespace
