// Current outputs 1 and 2 as the host receives them through the loaded module:
// scale formats by the carried code, validity and classes by the dual-range
// mode, the access code and (output 2) the hardware, simulation entries by the
// current span, handling under write protection.
#include <algorithm>
#include <set>

#include "tests/process_outputs_fixture.h"
#include "variables/process/process.h"

namespace {

using qrvtest::kNoHandling;
using qrvtest::kReadOnly;
using qrvtest::kReadWrite;
using qrvtest::Seen;
using qrvtest::Values;

// Output 1's twelve variables in definition order. Index i here and in kOutput2 names the two
// outputs' counterparts, so "ioutfullscale1" and "ioutfullscale2" share index 2 and the
// index-aligned comparison further down depends on this order.
const std::vector<std::string> kOutput1 = {
    "iout1zeroscale", "iout1fullscale1", "ioutfullscale1", "iout1fullscale2", "iout1actfullscale", "iout1timeconst",
    "iout1currange",  "iout1failmode",   "iout1sim",       "iout1cal1mA",     "iout1cal24mA",      "iout1actcur"};
const std::vector<std::string> kOutput2 = {
    "iout2zeroscale", "iout2fullscale1", "ioutfullscale2", "iout2fullscale2", "iout2actfullscale", "iout2timeconst",
    "iout2currange",  "iout2failmode",   "iout2sim",       "iout2cal1mA",     "iout2cal24mA",      "iout2actcur"};
// The three scale values whose display and edit formats follow the carried variable code. The mode
// and range selectors between them are left out.
const std::vector<std::string> kScaleValues1 = {"iout1zeroscale", "iout1fullscale1", "iout1fullscale2"};
const std::vector<std::string> kScaleValues2 = {"iout2zeroscale", "iout2fullscale1", "iout2fullscale2"};

// The class flags each variable carries while valid (output 2: else 12 alone).
bool IsAdjustment(const std::string& name) { return name.ends_with("mA"); }

// Expected class flags of a valid variable, in the order set, since Seen::classes keeps that
// order. The two adjustments ("...mA") give {11, 4}, "iout2actcur" gives {9, 4} and every other
// name gives {4}.
Values ValidClasses(const std::string& name) {
  if (IsAdjustment(name)) return {11, 4};
  if (name.ends_with("actcur")) return {9, 4};
  return {4};
}

// EXPECT_EQ on vectors compares order too. The definitions must list output 1's twelve names, then
// output 2's twelve, and nothing more.
TEST(CurrentOutputDefinitions, TwelveVariablesPerOutput) {
  std::vector<std::string> names;
  for (const auto& def : process::CurrentOutputVariables()) names.emplace_back(def.name);
  std::vector<std::string> expected = kOutput1;
  expected.insert(expected.end(), kOutput2.begin(), kOutput2.end());
  EXPECT_EQ(names, expected);
}

class CurrentOutputs : public qrvtest::OutputVariables {};

TEST_F(CurrentOutputs, Output1ScaleFormatFollowsThePrimaryVariableEachTimeAfresh) {
  struct Case {
    std::int32_t code, dispformatflow;
    const char* format;
  };
  // Flow codes 2, 3, 4, 10 and 11 take the selector's format: 1 gives ".0f" up to 5 giving ".4f",
  // and 0 or 6 fall back to "%G". Codes 5 to 9 always give ".0f" and any other code gives ".1f".
  // For example, code 11 with selector 3 traces to ".2f".
  const std::vector<Case> cases = {
      {3, 2, ".1f"}, {2, 5, ".4f"}, {4, 1, ".0f"}, {11, 3, ".2f"}, {10, 4, ".3f"},  // volume flows
      {10, 0, "%G"}, {10, 6, "%G"},                                                // no format selected
      {5, 3, ".0f"}, {6, 0, ".0f"}, {7, 1, ".0f"}, {8, 2, ".0f"}, {9, 6, ".0f"},    // velocities, strengths
      {12, 3, ".1f"}, {15, 3, ".1f"}, {1, 3, ".1f"}, {0, 3, ".1f"}, {16, 3, ".1f"},
  };
  for (const auto& name : kScaleValues1)
    for (const auto& c : cases) {
      // Each failure names the scale value and the case, since one loop runs seventeen cases over
      // three variables.
      SCOPED_TRACE(name + " code " + std::to_string(c.code) + " format " + std::to_string(c.dispformatflow));
      Set("primary_variable_code", c.code);
      Set("dispformatflow", c.dispformatflow);
      Seen s = Look(name);
      EXPECT_EQ(s.display, c.format);
      EXPECT_EQ(s.edit, c.format);
      // Display and edit each test the code anew; the flow selector is read only on the flow path.
      const bool flow = std::set<std::int32_t>{2, 3, 4, 10, 11}.contains(c.code);
      // A flow code costs 10 reads of the primary code and any other code costs 20. For code 3 the
      // count is 10 and for code 6 it is 20, so the non-flow path reads the code twice as often.
      EXPECT_EQ(s.reads["primary_variable_code"], flow ? 10u : 20u);
      EXPECT_EQ(s.reads["dispformatflow"], flow ? 2u : 0u);
      // Output 1 never consults the secondary variable, whatever the code.
      EXPECT_EQ(s.reads["secondary_variable_code"], 0u);
    }
  // Nothing carries over between two requests.
  Set("primary_variable_code", 6);
  // Code 6 must give ".0f" and then code 13 ".1f". A format cached from an earlier request would
  // make the second lookup fail.
  EXPECT_EQ(Look("iout1zeroscale").display, ".0f");
  Set("primary_variable_code", 13);
  EXPECT_EQ(Look("iout1zeroscale").display, ".1f");
}

TEST_F(CurrentOutputs, Output1FullScalesFollowTheDualRangeModeAndAdjustmentsTheServiceCode) {
  struct Case {
    std::int32_t mode;
    bool full1, full2;
  };
  // Mode 1 validates full scale 1 only, 2 full scale 2 only and 3 both. Modes 0 and 4 validate
  // neither, so only exact matches count.
  for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}, Case{0, false, false},
                        Case{4, false, false}}) {
    SCOPED_TRACE("ioutfullscale1 " + std::to_string(c.mode));
    Set("ioutfullscale1", c.mode);
    for (const auto& [name, expected] : {std::pair{"iout1fullscale1", c.full1}, std::pair{"iout1fullscale2", c.full2}}) {
      Seen s = Look(name);
      EXPECT_EQ(s.valid, expected) << name;
      // The validity procedure, asked before the attributes, must answer the same as the validity
      // the attribute procedure leaves on the variable.
      EXPECT_EQ(s.validity_call, expected) << name;
      // Two reads even when the first comparison already decides, for instance mode 1 for full
      // scale 1.
      EXPECT_EQ(s.reads["ioutfullscale1"], 2u) << name;  // both comparisons always made
      // Output 1's classes stay {4} whether the variable turns out valid or not.
      EXPECT_EQ(s.classes, Values{4}) << name;             // output 1's classes are fixed
    }
  }
  struct Code {
    std::int32_t code;
    bool valid;
  };
  // Only the service code validates the adjustments. The customer code and 0 leave them invalid,
  // yet their classes stay {11, 4} in every case.
  const auto service = static_cast<std::int32_t>(protocol::ServiceCodeSetting());
  const auto customer = static_cast<std::int32_t>(protocol::CustomerCodeSetting());
  for (const Code& c : {Code{service, true}, Code{customer, false}, Code{0, false}})
    for (const char* name : {"iout1cal1mA", "iout1cal24mA"}) {
      Set("hartaccesscode", c.code);
      Seen s = Look(name);
      EXPECT_EQ(s.valid, c.valid) << name << " " << c.code;
      EXPECT_EQ(s.validity_call, c.valid) << name << " " << c.code;
      EXPECT_EQ(s.classes, (Values{11, 4})) << name;
    }
}

// The module never calls SetValidity for these eight variables. Validity is set to false first, so
// if the module had written true, the host would no longer report false.
TEST_F(CurrentOutputs, Output1AlwaysValidVariablesLeaveValidityToTheHost) {
  for (const char* name : {"iout1zeroscale", "ioutfullscale1", "iout1actfullscale", "iout1timeconst", "iout1currange",
                           "iout1failmode", "iout1sim", "iout1actcur"}) {
    Host().Variable(name)->SetValidity(false);
    auto calls = RecordedVarAttrs(name);
    // Counts the recorded SetValidity calls among the attribute calls; the count must be zero.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.member == "SetValidity"; }), 0) << name;
    EXPECT_FALSE(Host().ComputeVarValidity(*Model(), name)) << name;
  }
}

TEST_F(CurrentOutputs, Output1SimulationOffersTheCurrentsOfItsSpan) {
  struct Case {
    std::int32_t span;
    Values entries;
  };
  // Span 4 adds 8 and span 2 adds 9 to the common entries 1, 3, 4, 6 and 7. Spans 1, 3 and 0 keep
  // the common five alone. The bound stays 17 whatever the span.
  for (const Case& c : {Case{4, {1, 3, 4, 6, 7, 8}}, Case{2, {1, 3, 4, 6, 7, 9}}, Case{1, {1, 3, 4, 6, 7}},
                        Case{3, {1, 3, 4, 6, 7}}, Case{0, {1, 3, 4, 6, 7}}}) {
    Set("iout1currange", c.span);
    Seen s = Look("iout1sim");
    EXPECT_EQ(s.entries, c.entries) << c.span;
    EXPECT_EQ(s.bound, 17);
    // The span is read twice on every path, including spans that add no entry.
    EXPECT_EQ(s.reads["iout1currange"], 2u);
    // Exactly one post-edit action, recorded as name and kind joined by "/".
    EXPECT_EQ(s.post_edit, std::vector<std::string>{"loop_warning_message1/4"});
  }
  EXPECT_EQ(Descriptions("iout1sim").at(1), "off|049aus");
  EXPECT_EQ(Descriptions("iout1sim").at(3), " 2 mA");
  // The span variable itself offers only entries 2 and 4, with bound 4.
  EXPECT_EQ(Look("iout1currange").entries, (Values{2, 4}));
  EXPECT_EQ(Look("iout1currange").bound, 4);
}

TEST_F(CurrentOutputs, HandlingFollowsWriteProtectionAlsoWhileInvalid) {
  // Revision 0 leaves output 2 invalid, so this also checks that handling does not depend on
  // validity.
  Set("hardware_revision", 0);  // output 2 not fitted: its variables are invalid
  const std::set<std::string> read_only = {"iout1actfullscale", "iout1actcur", "iout2actfullscale", "iout2actcur"};
  // Only 0 makes the instrument writable; any nonzero value such as 1 or 250 protects it.
  for (std::int32_t protect : {0, 1, 250}) {
    Set("write_protect", protect);
    for (const auto* output : {&kOutput1, &kOutput2})
      for (const auto& name : *output) {
        SCOPED_TRACE(name + " write_protect " + std::to_string(protect));
        Seen s = Look(name);
        // The adjustments get no handling call at all and never read the protection setting.
        if (IsAdjustment(name)) {
          EXPECT_EQ(s.handling, kNoHandling);
          EXPECT_EQ(s.reads["write_protect"], 0u);
        } else if (read_only.contains(name)) {
          EXPECT_EQ(s.handling, kReadOnly);
        } else {
          EXPECT_EQ(s.handling, protect == 0 ? kReadWrite : kReadOnly);
          // Every writable variable decides its handling from exactly one read of the protection
          // setting.
          EXPECT_EQ(s.reads["write_protect"], 1u);
        }
      }
  }
}

TEST_F(CurrentOutputs, TimeConstantAndAdjustmentKeepTheirBlocksAndLimitSubtypes) {
  // Keeps only the descriptor calls, as recorded strings, in call order.
  auto calls = qrvtest::Recorded(RecordedVarAttrs("iout1timeconst"));
  std::vector<std::string> type;
  for (const auto& c : calls)
    if (c.starts_with("ITypeDescriptor.") || c.starts_with("IVariableAttrs.SetTypeDescriptor")) type.push_back(c);
  // The descriptor is attached first and given the "%G" defaults, which "6.2f" then overwrites.
  // The minimum is a double (0.5) and the maximum an integer (100), so the variant kinds are part
  // of the check too.
  EXPECT_EQ(type, (std::vector<std::string>{
                      "IVariableAttrs.SetTypeDescriptor(<object>)", "ITypeDescriptor.SetType(0)",
                      "ITypeDescriptor.SetScalingFactor(Integer 1)", "ITypeDescriptor.SetDisplayFormat(\"%G\")",
                      "ITypeDescriptor.SetEditFormat(\"%G\")", "ITypeDescriptor.SetArithmeticOption(0)",
                      "ITypeDescriptor.SetDisplayFormat(\"6.2f\")", "ITypeDescriptor.SetEditFormat(\"6.2f\")",
                      "ITypeDescriptor.SetMinValue(0, Double 0.5)", "ITypeDescriptor.SetMaxValue(0, Integer 100)"}));
  // Each variable keeps its own block sequence, and output 2's adjustments and actual current
  // match output 1's.
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("iout1timeconst")), "LCDT");
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("iout1actcur")), "LHCDUT");
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("iout1cal1mA")), "LCT");
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("iout2cal24mA")), "LCT");
  EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs("iout2actcur")), "LHCDUT");
  // The adjustments are two-byte unsigned values from 0 to 4095, displayed with "4u".
  auto adjust = Host().ComputeVarAttrs(*Model(), "iout2cal1mA")->GetTypeDescriptor();
  EXPECT_EQ(adjust->GetType(), protocol::UNSIGNED_INTEGER);
  EXPECT_EQ(adjust->GetSize(), 2);
  EXPECT_EQ(adjust->GetDisplayFormat(), "4u");
  EXPECT_EQ(adjust->GetMinValue(0), host::Variant::Integer(0));
  EXPECT_EQ(adjust->GetMaxValue(0), host::Variant::Integer(4095));
  auto current = Host().ComputeVarAttrs(*Model(), "iout2actcur");
  EXPECT_EQ(current->GetLabel(), "AO2|049Sollwert Strom 2");
  EXPECT_EQ(current->GetHelp(), "actual value of current output 2|049aktueller Wert von Stromausgang 2");
  EXPECT_EQ(current->GetConstantUnit(), "mA");
  EXPECT_EQ(current->GetTypeDescriptor()->GetDisplayFormat(), ".2f");
  // The actual current displays with ".2f" but edits with "%G", so the two formats are checked
  // separately.
  EXPECT_EQ(current->GetTypeDescriptor()->GetEditFormat(), "%G");
}

// Output 2 is active only with hardware revision 3 and a secondary variable assigned.
TEST_F(CurrentOutputs, Output2ValidityAndClassesFollowTheHardwareAndTheSecondaryVariable) {
  // The service code makes the adjustments' own condition hold, so any invalidity left comes from
  // the output alone.
  EnterServiceCode();
  Set("ioutfullscale2", 3);  // every own condition holds: only the output decides
  struct Case {
    std::int32_t revision, secondary;
    bool active;
  };
  // Only revision 3 with a secondary code other than 1 activates output 2. Code 0 still counts as
  // assigned ({3, 0} is active), while revisions 0, 1, 2 and 8 fail with any code.
  for (const Case& c : {Case{3, 4, true}, Case{3, 1, false}, Case{3, 0, true}, Case{0, 4, false}, Case{1, 4, false},
                        Case{2, 4, false}, Case{8, 4, false}, Case{0, 1, false}, Case{8, 1, false}}) {
    Set("hardware_revision", c.revision);
    Set("secondary_variable_code", c.secondary);
    for (const auto& name : kOutput2) {
      SCOPED_TRACE(name + " revision " + std::to_string(c.revision) + " secondary " + std::to_string(c.secondary));
      Seen s = Look(name);
      EXPECT_EQ(s.valid, c.active);
      EXPECT_EQ(s.validity_call, c.active);
      // An inactive output 2 sets class 12 alone, whatever the variable's own classes would be.
      EXPECT_EQ(s.classes, c.active ? ValidClasses(name) : Values{12});
      // Validity and class each test the output anew.
      EXPECT_GE(s.reads["hardware_revision"], 2u);
      // Output 2 never consults the primary code.
      EXPECT_EQ(s.reads["primary_variable_code"], 0u);
    }
  }
}

TEST_F(CurrentOutputs, Output2OwnConditionsComeOnTopOfTheActiveOutput) {
  Set("hardware_revision", 3);
  Set("secondary_variable_code", 4);
  // Mode 1 validates output 2's full scale 1 only.
  Set("ioutfullscale2", 1);
  // Mode 2 would make output 1's full scale 2 valid; output 2 must not follow it.
  Set("ioutfullscale1", 2);  // output 1's mode does not count for output 2
  std::map<std::string, bool> valid;
  for (const auto& name : kOutput2) {
    Seen s = Look(name);
    valid[name] = s.valid;
    EXPECT_EQ(s.classes, s.valid ? ValidClasses(name) : Values{12}) << name;
    EXPECT_EQ(s.reads["ioutfullscale1"], 0u) << name;
  }
  // With output 2 active, mode 1 and no access code, only full scale 2 and the two adjustments are
  // invalid.
  for (const auto& [name, v] : valid)
    EXPECT_EQ(v, name != "iout2fullscale2" && name != "iout2cal1mA" && name != "iout2cal24mA") << name;

  struct Case {
    std::int32_t mode;
    bool full1, full2;
  };
  for (const Case& c : {Case{2, false, true}, Case{3, true, true}, Case{0, false, false}}) {
    Set("ioutfullscale2", c.mode);
    EXPECT_EQ(Look("iout2fullscale1").valid, c.full1) << c.mode;
    EXPECT_EQ(Look("iout2fullscale2").valid, c.full2) << c.mode;
  }
  // Entering the service code is what turns the adjustments valid while the output stays active.
  EnterServiceCode();
  EXPECT_TRUE(Look("iout2cal1mA").valid);
  EXPECT_EQ(Look("iout2cal24mA").classes, (Values{11, 4}));
  // Secondary code 1 deactivates the output, which overrides both the service code and mode 3.
  Set("secondary_variable_code", 1);
  Set("ioutfullscale2", 3);
  EXPECT_FALSE(Look("iout2cal1mA").valid);
  EXPECT_FALSE(Look("iout2fullscale1").valid);
  EXPECT_FALSE(Look("iout2fullscale2").valid);
}

TEST_F(CurrentOutputs, Output2ScaleFormatFollowsTheSecondaryVariableOnRevision3Only) {
  struct Case {
    std::int32_t revision, code, dispformatflow;
    const char* format;
  };
  // On revision 3 the secondary code picks the format by output 1's rules. For example, {3, 3, 4}
  // traces to ".3f", and {3, 4, 6} to "%G" because selector 6 selects none.
  const std::vector<Case> cases = {
      {3, 3, 4, ".3f"}, {3, 2, 1, ".0f"}, {3, 11, 5, ".4f"}, {3, 10, 0, "%G"}, {3, 4, 6, "%G"},
      {3, 7, 4, ".0f"}, {3, 5, 0, ".0f"}, {3, 9, 2, ".0f"}, {3, 13, 4, ".1f"}, {3, 1, 4, ".1f"},
      // Any other revision: the flow test fails, so no flow format and no ".0f".
      {0, 3, 4, ".1f"}, {1, 7, 4, ".1f"}, {8, 10, 2, ".1f"}, {2, 9, 2, ".1f"},
  };
  for (const auto& name : kScaleValues2)
    for (const auto& c : cases) {
      SCOPED_TRACE(name + " revision " + std::to_string(c.revision) + " code " + std::to_string(c.code));
      Set("hardware_revision", c.revision);
      Set("secondary_variable_code", c.code);
      Set("dispformatflow", c.dispformatflow);
      Seen s = Look(name);
      EXPECT_EQ(s.display, c.format);
      EXPECT_EQ(s.edit, c.format);
      // The flow path needs revision 3 as well as a flow code.
      const bool flow = c.revision == 3 && std::set<std::int32_t>{2, 3, 4, 10, 11}.contains(c.code);
      EXPECT_EQ(s.reads["dispformatflow"], flow ? 2u : 0u);
    }
  // One format: six reads on the flow path, six and seven more on the other.
  Set("hardware_revision", 3);
  Set("secondary_variable_code", 3);
  // Validity and class each read the output's two conditions, so four reads.
  const std::size_t validity = 2 * 2;  // validity and class, two reads each
  // Code 3 gives 4 + 1 + 2 × 7 = 19 reads and code 6 gives 4 + 1 + 2 × 13 = 31. Display and edit
  // each make six reads, then one selector read on the flow path or seven more otherwise.
  EXPECT_EQ(Look("iout2zeroscale").total_reads, validity + 1 + 2 * (6 + 1));
  Set("secondary_variable_code", 6);
  EXPECT_EQ(Look("iout2zeroscale").total_reads, validity + 1 + 2 * (6 + 7));
}

TEST_F(CurrentOutputs, Output2SpansAndSimulationCurrents) {
  Set("hardware_revision", 3);
  // The span texts are compared as stored, character for character.
  EXPECT_EQ(Descriptions("iout2currange"), (std::map<std::int32_t, std::string>{
                                               {1, "0-20 mA (25 mA"}, {2, "4-20 mA (25 mA)"}, {3, "0-20 mA"}, {4, "4-20 mA"}}));
  EXPECT_EQ(Look("iout2currange").bound, 4);
  struct Case {
    std::int32_t span;
    Values entries;
  };
  // Spans 1 and 3 take 1, 2, 5 and 7, while spans 2 and 4 take 1, 3, 4, 6 and 7. The lower-current
  // spans 1 and 2 add 9, the others add 8. Spans outside 1 to 4 leave entry 1 alone, and the bound
  // is 34 in every case.
  for (const Case& c : {Case{1, {1, 2, 5, 7, 9}}, Case{2, {1, 3, 4, 6, 7, 9}}, Case{3, {1, 2, 5, 7, 8}},
                        Case{4, {1, 3, 4, 6, 7, 8}}, Case{0, {1}}, Case{5, {1}}}) {
    Set("iout2currange", c.span);
    // Output 1's span is set after output 2's each time, so a read of the wrong span would show up
    // in the entries or the counts.
    Set("iout1currange", 4);  // output 1's span does not count for output 2
    Seen s = Look("iout2sim");
    EXPECT_EQ(s.entries, c.entries) << c.span;
    EXPECT_EQ(s.bound, 34);
    EXPECT_EQ(s.reads["iout2currange"], 4u);
    EXPECT_EQ(s.reads["iout1currange"], 0u);
    EXPECT_EQ(s.post_edit, std::vector<std::string>{"loop_warning_message2/4"});
  }
  // Span 1 includes entries 2 and 9, so their texts can be checked.
  Set("iout2currange", 1);
  auto texts = Descriptions("iout2sim");
  EXPECT_EQ(texts.at(1), "Off|049Aus");
  EXPECT_EQ(texts.at(2), " 0 mA");
  EXPECT_EQ(texts.at(9), "25 mA");
}

TEST_F(CurrentOutputs, Output2KeepsOutput1sTextsAndTypesElsewhere) {
  Set("hardware_revision", 3);
  // Relies on the index alignment of kOutput1 and kOutput2.
  for (std::size_t i = 0; i < kOutput1.size(); ++i) {
    auto one = Host().ComputeVarAttrs(*Model(), kOutput1[i]);
    auto two = Host().ComputeVarAttrs(*Model(), kOutput2[i]);
    // The actual currents carry their own output number in the label, so only they are left out of
    // the label check.
    if (kOutput1[i] != "iout1actcur") {
      EXPECT_EQ(one->GetLabel(), two->GetLabel()) << kOutput2[i];
    }
    // Types and sizes agree for all twelve pairs, the actual currents included.
    EXPECT_EQ(one->GetTypeDescriptor()->GetType(), two->GetTypeDescriptor()->GetType()) << kOutput2[i];
    EXPECT_EQ(one->GetTypeDescriptor()->GetSize(), two->GetTypeDescriptor()->GetSize()) << kOutput2[i];
  }
  EXPECT_EQ(Descriptions("ioutfullscale2"), Descriptions("ioutfullscale1"));
  EXPECT_EQ(Descriptions("iout2failmode"), Descriptions("iout1failmode"));
  EXPECT_EQ(Descriptions("iout2actfullscale"), Descriptions("iout1actfullscale"));
}

}  // namespace
