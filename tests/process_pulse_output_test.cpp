// The pulse/frequency output as the host receives it through the loaded
// module: validity and classes by the hardware, the secondary variable and the
// operation mode; the pulse and active-signal entries; the scale formats; the
// placeholder; handling under write protection.
#include <set>

#include "tests/process_outputs_fixture.h"
#include "variables/process/process.h"

namespace {

using qrvtest::kNoHandling;
using qrvtest::kReadOnly;
using qrvtest::kReadWrite;
using qrvtest::Seen;
using qrvtest::Values;

// The pulse pair is valid only on a valid output in mode 1. In the validity table, every such row
// makes them valid, and every other row leaves them invalid.
const std::vector<std::string> kPulse = {"foutpulsevalue", "foutpulsewidth"};
// The frequency trio is valid only on a valid output in mode 2, by the same table.
const std::vector<std::string> kFrequency = {"foutfreq", "foutzeroscale", "foutfullscale"};
// These variables follow the output alone, whatever the mode. Rows with mode 0 or 3 still leave
// them valid while both mode groups go invalid.
const std::vector<std::string> kOutput = {"foutmode", "fouttype", "foutfailmode", "foutsim", "foutactfreq"};

// The whole list is compared in order, with the placeholder last, so adding, dropping or moving a
// definition fails here.
TEST(PulseOutputDefinitions, TenVariablesAndThePlaceholder) {
  std::vector<std::string> names;
  for (const auto& def : process::PulseOutputVariables()) names.emplace_back(def.name);
  EXPECT_EQ(names, (std::vector<std::string>{"foutmode", "foutpulsevalue", "foutpulsewidth", "foutfreq",
                                             "foutzeroscale", "foutfullscale", "fouttype", "foutfailmode", "foutsim",
                                             "foutactfreq", "foutempty"}));
}

// Adds one helper to the shared output fixture. It checks a variable's validity, as both the
// attribute computation and the separate validity procedure report it, together with its class
// list.
class PulseOutput : public qrvtest::OutputVariables {
 protected:
  // Validity (from both procedures) and the class that follows it.
  void ExpectValid(const std::string& name, bool valid) {
    SCOPED_TRACE(name);
    Seen s = Look(name);
    EXPECT_EQ(s.valid, valid);
    // validity_call is the answer of the separate validity procedure, and it must agree with the
    // attribute computation.
    EXPECT_EQ(s.validity_call, valid);
    // foutactfreq carries 9 ahead of 5 when valid, while every checked name falls back to 12 alone
    // when invalid.
    if (name == "foutactfreq")
      EXPECT_EQ(s.classes, valid ? (Values{9, 5}) : Values{12});
    else
      EXPECT_EQ(s.classes, valid ? Values{5} : Values{12});
  }
};

TEST_F(PulseOutput, ValidityAndClassFollowHardwareSecondaryVariableAndMode) {
  struct Case {
    std::int32_t revision, secondary, mode;
    bool output, pulse, frequency, placeholder;
  };
  // Each row gives the revision, the secondary code and the mode, then the expected validity of
  // the output group, the pulse pair, the frequency trio and the placeholder. For example, {0, 3,
  // 1} makes the output and the pulse pair valid, and {0, 1, 1} turns everything invalid through
  // code 1 alone. Revisions 2, 3 and 4 make only the placeholder valid, even with codes that pass
  // on revision 0.
  const std::vector<Case> cases = {
      {0, 3, 1, true, true, false, false},    {0, 3, 2, true, false, true, false},
      {1, 6, 2, true, false, true, false},    {8, 10, 1, true, true, false, false},
      {8, 12, 2, true, false, true, false},   {0, 3, 0, true, false, false, false},
      {1, 3, 3, true, false, false, false},   {0, 1, 1, false, false, false, false},
      {8, 1, 2, false, false, false, false},  {3, 3, 1, false, false, false, true},
      {3, 3, 2, false, false, false, true},   {2, 4, 2, false, false, false, true},
      {4, 4, 1, false, false, false, true},   {3, 1, 2, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("revision " + std::to_string(c.revision) + " secondary " + std::to_string(c.secondary) + " mode " +
                 std::to_string(c.mode));
    // All three inputs are set anew for each row, so no row inherits a value from the one before.
    Set("hardware_revision", c.revision);
    Set("secondary_variable_code", c.secondary);
    Set("foutmode", c.mode);
    for (const auto& name : kOutput) ExpectValid(name, c.output);
    for (const auto& name : kPulse) ExpectValid(name, c.pulse);
    for (const auto& name : kFrequency) ExpectValid(name, c.frequency);
    Seen empty = Look("foutempty");
    EXPECT_EQ(empty.valid, c.placeholder);
    EXPECT_EQ(empty.validity_call, c.placeholder);
    // The placeholder's class stays 12 whether or not it is valid.
    EXPECT_EQ(empty.classes, Values{12});
  }
}

TEST_F(PulseOutput, ConditionsReadEveryOperand) {
  // Revision 0 decides "fitted" at the first comparison; the others are read all the same.
  Set("hardware_revision", 0);
  // Code 1 makes the output invalid, yet the counts below show every operand still read.
  Set("secondary_variable_code", 1);
  Seen s = Look("foutpulsevalue");
  EXPECT_EQ(s.reads["hardware_revision"], 6u);  // validity and class, three each
  // The secondary code and the mode are read twice each, against six reads for the revision.
  EXPECT_EQ(s.reads["secondary_variable_code"], 2u);
  EXPECT_EQ(s.reads["foutmode"], 2u);
  Seen empty = Look("foutempty");
  // The placeholder reads only the revision, three times, and touches no other operand.
  EXPECT_EQ(empty.reads["hardware_revision"], 3u);
  EXPECT_EQ(empty.total_reads, 3u);
}

TEST_F(PulseOutput, ModeOffersPulsesOnlyForVolumeQuantitiesOnAFittedOutput) {
  struct Case {
    std::int32_t revision, secondary;
    Values entries;
  };
  // Entry 1 (pulses) appears only for codes 2, 3, 4, 10 and 11 on revisions 0, 1 and 8. Codes 6,
  // 9, 1 and 12, or revisions 2 and 3, leave frequency entry 2 alone.
  const std::vector<Case> cases = {
      {0, 3, {1, 2}}, {1, 2, {1, 2}}, {8, 4, {1, 2}}, {0, 10, {1, 2}}, {1, 11, {1, 2}},
      {1, 6, {2}},    {0, 9, {2}},    {0, 1, {2}},    {0, 12, {2}},
      {3, 3, {2}},    {2, 10, {2}},
  };
  for (const auto& c : cases) {
    Set("hardware_revision", c.revision);
    Set("secondary_variable_code", c.secondary);
    Seen s = Look("foutmode");
    EXPECT_EQ(s.entries, c.entries) << c.revision << "/" << c.secondary;
    // The bound stays 3 whatever entries are offered.
    EXPECT_EQ(s.bound, 3);
    EXPECT_EQ(s.post_edit, std::vector<std::string>{"send_foutmode_to_device/4"});
  }
  // The expected map holds only value 2, so a description text given to entry 1 would fail this
  // check.
  EXPECT_EQ(Descriptions("foutmode"), (std::map<std::int32_t, std::string>{{2, "Frequency|049Frequenz"}}));
}

TEST_F(PulseOutput, SignalTypesAreActiveOnlyOutsideRevision8) {
  for (std::int32_t revision : {0, 1, 2, 3, 8}) {
    Set("hardware_revision", revision);
    Seen s = Look("fouttype");
    // Revision 8 drops types 3 and 4 while the bound stays 4.
    EXPECT_EQ(s.entries, revision == 8 ? (Values{1, 2}) : (Values{1, 2, 3, 4})) << revision;
    EXPECT_EQ(s.bound, 4);
    EXPECT_TRUE(s.post_edit.empty());
  }
  // No revision is set here, so foutsim is computed with the revision the loop left behind, 8.
  EXPECT_TRUE(Look("foutsim").post_edit.empty());
  EXPECT_EQ(Look("foutsim").entries, (Values{1, 2, 3, 4, 5, 6}));
}

TEST_F(PulseOutput, ScaleFormatFollowsTheSecondaryVariableOnAFittedOutput) {
  struct Case {
    std::int32_t revision, code, dispformatflow;
    const char* format;
  };
  // Each row gives the revision, the secondary code and the flow format selector, then the format
  // that display and edit must both take. With revision 0 and code 3 the selector decides: 3 gives
  // .2f, while 0 and 6 fall back to %G. Codes 6, 5 and 9 give .0f. Code 12, code 1 and revisions 2
  // and 3 give .1f whatever the selector holds.
  const std::vector<Case> cases = {
      {0, 3, 3, ".2f"}, {0, 3, 0, "%G"},  {0, 3, 6, "%G"},  {8, 11, 5, ".4f"}, {1, 2, 1, ".0f"},
      {1, 6, 3, ".0f"}, {8, 5, 3, ".0f"}, {0, 9, 3, ".0f"}, {1, 12, 3, ".1f"}, {0, 1, 3, ".1f"},
      {3, 3, 3, ".1f"}, {3, 6, 3, ".1f"}, {2, 10, 3, ".1f"},
  };
  for (const char* name : {"foutzeroscale", "foutfullscale"})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " revision " + std::to_string(c.revision) + " code " + std::to_string(c.code));
      Set("hardware_revision", c.revision);
      Set("secondary_variable_code", c.code);
      Set("dispformatflow", c.dispformatflow);
      // Mode 2 is the mode in which the scales can be valid. Rows with revision 2 or 3 or code 1
      // still check the format of an invalid scale.
      Set("foutmode", 2);
      Seen s = Look(name);
      EXPECT_EQ(s.display, c.format);
      EXPECT_EQ(s.edit, c.format);
      // flow is true where the selector decides: a revision other than 2 or 3 and one of the codes
      // 2, 3, 4, 10 or 11. Only then is dispformatflow read, once per format.
      const bool flow = c.revision != 3 && c.revision != 2 && std::set<std::int32_t>{2, 3, 4, 10, 11}.contains(c.code);
      EXPECT_EQ(s.reads["dispformatflow"], flow ? 2u : 0u);
      // Validity and class read the hardware three times each; each format eight or eleven more reads.
      const std::size_t format_reads = flow ? 8 + 1 : 8 + 11;
      // Worked for revision 0 and code 3: flow holds, so format_reads is 9 and the total is 10 + 1
      // + 18 = 29. With code 6 it is 10 + 1 + 38 = 49.
      EXPECT_EQ(s.total_reads, 2 * 5 + 1 + 2 * format_reads);
    }
}

TEST_F(PulseOutput, FixedFormatsLimitsAndBlocks) {
  // Only format calls and limits on index 0 are kept, in recorded order, so the default %G pair
  // must come before the variable's own 5.2f pair.
  auto calls = qrvtest::Recorded(RecordedVarAttrs("foutpulsewidth"));
  std::vector<std::string> limits;
  for (const auto& c : calls)
    if (c.find("Format(") != std::string::npos || c.find("Value(0") != std::string::npos) limits.push_back(c);
  EXPECT_EQ(limits, (std::vector<std::string>{"ITypeDescriptor.SetDisplayFormat(\"%G\")",
                                              "ITypeDescriptor.SetEditFormat(\"%G\")",
                                              "ITypeDescriptor.SetDisplayFormat(\"5.2f\")",
                                              "ITypeDescriptor.SetEditFormat(\"5.2f\")",
                                              "ITypeDescriptor.SetMinValue(0, Double 0.050000000000000003)",
                                              "ITypeDescriptor.SetMaxValue(0, Integer 2)"}));
  // ComputeVarAttrs returns the computed object, so its descriptor is read directly here rather
  // than through recorded calls.
  auto freq = Host().ComputeVarAttrs(*Model(), "foutfreq")->GetTypeDescriptor();
  EXPECT_EQ(freq->GetType(), protocol::UNSIGNED_INTEGER);
  EXPECT_EQ(freq->GetSize(), 2);
  EXPECT_EQ(freq->GetEditFormat(), "5u");
  EXPECT_EQ(freq->GetMinValue(0), host::Variant::Integer(2));
  EXPECT_EQ(freq->GetMaxValue(0), host::Variant::Integer(10000));
  Seen value = Look("foutpulsevalue");
  EXPECT_EQ(value.display + " " + value.edit, ".4f .4f");

  // The string fixes the order in which foutactfreq's attribute blocks are recorded, so reordering
  // them in the definition fails here.
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("foutactfreq")), "LHCDUT");
  auto actual = Host().ComputeVarAttrs(*Model(), "foutactfreq");
  EXPECT_EQ(actual->GetConstantUnit(), "Hz");
  EXPECT_EQ(actual->GetHelp(), "actual value of frequency output|049aktueller Wert des Frequenzausgangs");
  EXPECT_EQ(actual->GetTypeDescriptor()->GetDisplayFormat(), ".2f");
  // Display and edit formats differ for this variable: .2f shown, %G for editing.
  EXPECT_EQ(actual->GetTypeDescriptor()->GetEditFormat(), "%G");

  // The placeholder keeps its own name as label and an unsigned integer type of size 1.
  auto empty = Host().ComputeVarAttrs(*Model(), "foutempty");
  EXPECT_EQ(empty->GetLabel(), "foutempty");
  EXPECT_EQ(empty->GetTypeDescriptor()->GetType(), protocol::UNSIGNED_INTEGER);
  EXPECT_EQ(empty->GetTypeDescriptor()->GetSize(), 1);
}

TEST_F(PulseOutput, HandlingFollowsWriteProtectionAlsoWhileInvalid) {
  for (std::int32_t revision : {0, 3})
    for (std::int32_t protect : {0, 1, 253}) {
      // Revision 3 makes the output invalid, and handling must still follow write_protect.
      Set("hardware_revision", revision);
      Set("write_protect", protect);
      for (const char* name : {"foutmode", "foutpulsevalue", "foutpulsewidth", "foutfreq", "foutzeroscale",
                               "foutfullscale", "fouttype", "foutfailmode", "foutsim"})
        EXPECT_EQ(Look(name).handling, protect == 0 ? kReadWrite : kReadOnly) << name << " " << protect;
      // foutactfreq stays read-only and the placeholder has no handling, even with protection off.
      EXPECT_EQ(Look("foutactfreq").handling, kReadOnly);
      EXPECT_EQ(Look("foutempty").handling, kNoHandling);
    }
}

}  // namespace
