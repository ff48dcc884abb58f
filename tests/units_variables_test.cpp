// The eighteen unit variables as the host receives them through the loaded
// module: shape and bound, the entries of every list form with the values that
// decide them, validity and class of the output units, handling, and how often
// each procedure reads the variables it depends on.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"
#include "units/unit_codes.h"
#include "units/unit_variable.h"

namespace {

using host::ComPtr;
using host::Variant;
using Entries = std::vector<std::pair<std::int32_t, std::string>>;

// Flag indices as ClassesOf reports them; an output unit is expected to carry exactly one, DEVICE
// when its condition holds and LOCAL when it does not.
constexpr std::int32_t DEVICE = 8, LOCAL = 12;

// The volume-flow units with their labels, in the order every list offers them.
const Entries kVolumeFlow = {
    {0xF026, "cm3/min"}, {0xF027, "cm3/h"},  {0xF004, "dm3/s"},   {0xF001, "dm3/min"}, {0xF025, "dm3/h"},
    {0x1800, "l/s"},     {0x1100, "l/min"},  {0x8A00, "l/h"},     {0xF028, "hl/min"},  {0xF029, "hl/h"},
    {0x1C00, "m3/s"},    {0x8300, "m3/min"}, {0x1300, "m3/h"},    {0xF02A, "cc/min"},  {0xF02B, "cc/hr"},
    {0x1000, "gal/min"}, {0x8800, "gal/hr"}, {0xF02C, "gal/day"}, {0xF078, "gpm"},     {0xF079, "gph"},
    {0xF02D, "gpd"},     {0xF02E, "mgd"},    {0x8500, "bbl/min"}, {0x8600, "bbl/hr"},  {0x8700, "bbl/day"},
};

// Takes head by value and appends tail to that copy, so the shared constants below are built
// without changing kVolumeFlow.
Entries Join(Entries head, const Entries& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The single-entry list, labelled with one space, that a unit offers when nothing it depends on
// selects a unit.
const Entries kNoUnit = {{0xFA00, " "}};
// The no-unit entry, the two speeds, then the 25 volume flows: 28 entries, the count the relay
// loop at the end of the output-unit test expects for any function outside 1 to 9.
const Entries kScale = Join({{0xFA00, " "}, {0x1500, "m/s"}, {0x1400, "ft/s"}}, kVolumeFlow);
// Current output 1 puts the 25 flows first and ends on "us", 30 entries in all; kIout2 holds the
// same five extra entries in reverse order, placed before the flows.
const Entries kIout1 = Join(kVolumeFlow, {{0x1500, "m/s"}, {0x1400, "ft/s"}, {0xFA00, " "}, {0xF036, "ns"}, {0xF035, "us"}});
const Entries kIout2 = Join({{0xF035, "us"}, {0xF036, "ns"}, {0xFA00, " "}, {0x1500, "m/s"}, {0x1400, "ft/s"}}, kVolumeFlow);

// Helpers over the registered host; Set, Compute, Host and Model are inherited from
// qrvtest::RegisteredHost.
class UnitVariables : public qrvtest::RegisteredHost {
 protected:
  // Applies each pair through Set in the map's key order, which is alphabetical by name, not the
  // order written at the call site.
  void SetAll(const std::map<std::string, std::int32_t>& values) {
    for (const auto& [name, value] : values) Set(name, value);
  }
  // Reads the entry list the host already holds, inside a QuietHost scope, without computing, so
  // callers run Compute first; every entry must have empty help, and the order is kept so
  // comparisons check order as well as content.
  Entries EntriesOf(const std::string& name) {
    host::QuietHost quiet;
    Entries out;
    for (auto& e : Host().Variable(name)->GetTypeDescriptor()->GetEnumValues()) {
      EXPECT_EQ(e->GetHelp(), "") << name << " " << e->GetValue();
      out.emplace_back(e->GetValue(), e->GetDescription());
    }
    return out;
  }
  // Scans flag indices 0 to 12 and returns the set ones in ascending order, so an exact-vector
  // comparison also proves no other flag is set.
  std::vector<std::int32_t> ClassesOf(const std::string& name) {
    std::vector<std::int32_t> out;
    auto flags = Host().Variable(name)->GetClass();
    for (std::int32_t i = 0; i < 13; ++i)
      if (flags->GetFlag(i)) out.push_back(i);
    return out;
  }
  // Captures only the calls one Compute makes, since the recording is active only while the
  // ScopedRecording lives.
  host::CallRecorder Record(const std::string& name) {
    host::CallRecorder rec;
    host::ScopedRecording on(rec);
    Compute(name);
    return rec;
  }
};

// ---------------------------------------------------------------- shape

TEST_F(UnitVariables, ShapeBoundAndBlockOrderOfAllEighteen) {
  // One expectation per variable: its name, the largest entry value the descriptor must report,
  // and the block order string from qrvtest::BlockOrder.
  struct Row {
    const char* name;
    std::int32_t bound;
    const char* order;
  };
  const std::vector<Row> rows = {
      {"unitvolflow", 0xF079, "LCDT"},      {"unitvol", 0xF031, "LCDT"},       {"unitlength", 0x3100, "LCDT"},
      {"unitcablelength", 0x2D00, "LCDT"},  {"unitspeed", 0x1500, "LCDT"},     {"unittemp", 0x2300, "LCDT"},
      {"unitvisc", 0xF086, "LCDT"},         {"unitseconds", 0x3300, "LCDT"},   {"unitmicroseconds", 0xF035, "LCDT"},
      {"unitnanoseconds", 0xF036, "LCDT"},  {"unit_0", 0xFA00, "LCT"},         {"iout1scaleunits", 0xFA00, "LCDT"},
      {"iout2scaleunits", 0xFA00, "LCDT"},  {"foutpulsevalueunits", 0xF057, "LCDT"},
      {"frequnit", 0x2600, "LCDT"},         {"foutscaleunits", 0xFA00, "LCDT"}, {"rel1units", 0xFA00, "LCDT"},
      {"rel2units", 0xFA00, "LCDT"},
  };
  // The union of both definition lists; a name defined in both would collapse here and the size
  // check against the eighteen rows would fail.
  std::set<std::string> defined;
  for (const auto* list : {&units::MeasurementUnitVariables(), &units::OutputUnitVariables()})
    for (const auto& def : *list) defined.insert(std::string(def.name));
  EXPECT_EQ(defined.size(), rows.size());
  // Selectors that pick no unit, so the bound shows it does not follow this request's entries.
  SetAll({{"unitlength_display", 0}, {"unitcablelength_display", 0}, {"unitspeed_display", 0},
          {"unittemp_display", 0}, {"unitvisc_display", 0}, {"unitvol_display", 0}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(defined.contains(row.name));
    // Help is set before computing so the later check shows the procedure leaves the host's help
    // untouched.
    Host().Variable(row.name)->SetHelp("held");
    const auto rec = Record(row.name);
    EXPECT_EQ(qrvtest::BlockOrder(rec.Calls()), row.order);
    EXPECT_EQ(rec.Count("new", "TypeDescriptor"), 0u);  // the host's descriptor is used
    auto v = Host().Variable(row.name);
    EXPECT_EQ(v->GetLabel(), row.name);
    EXPECT_EQ(v->GetHelp(), "held");
    auto td = v->GetTypeDescriptor();
    // Every unit variable is an enumerated type of size 2, whatever its entries.
    EXPECT_EQ(td->GetType(), 4);
    EXPECT_EQ(td->GetSize(), 2);
    // The bound is fixed per variable: unitvolflow reports 0xF079, the largest word in
    // kVolumeFlow, even though the selectors set above offer no entry at all.
    EXPECT_EQ(td->GetMaxEnumValue(), row.bound);
  }
}

// Every word of the code table is offered by some unit variable, and each
// variable's bound is the largest word it can offer.
TEST_F(UnitVariables, CodeTableIsExactlyWhatTheVariablesCanOffer) {
  // Collects every word any definition can offer under any condition, checking each against
  // IsUnitWord, so that set equality with the code table proves the table has no unused word and
  // the variables no unknown one.
  std::set<units::UnitWord> offered;
  for (const auto* list : {&units::MeasurementUnitVariables(), &units::OutputUnitVariables()})
    for (const auto& def : *list) {
      for (auto w : def.entries.Possible()) {
        EXPECT_TRUE(units::IsUnitWord(w)) << def.name << " " << w;
        offered.insert(w);
      }
    }
  std::set<units::UnitWord> table;
  for (const auto& c : units::kUnitCodes) table.insert(c.word);
  EXPECT_EQ(offered, table);
  // 59 distinct words; a word absent from the table, such as 0x1200, makes LabelOf throw instead
  // of returning a label.
  EXPECT_EQ(table.size(), 59u);
  EXPECT_THROW(units::LabelOf(0x1200), host::AutomationError);
}

// ---------------------------------------------------------------- entries

TEST_F(UnitVariables, FixedListsWhateverTheSelectorsHold) {
  // Variables whose lists do not depend on the display selectors; the loop below checks each under
  // two different selector values.
  const std::vector<std::pair<std::string, Entries>> cases = {
      {"unitvolflow", kVolumeFlow},
      {"unitvol",
       {{0xF010, "cm3"}, {0xF00A, "dm3"}, {0x2900, "l"}, {0xF030, "hl"}, {0x2B00, "m3"}, {0xF031, "cc"},
        {0x2800, "gal"}, {0x2E00, "bbl"}}},
      {"unitseconds", {{0x3300, "s"}}},
      {"unitmicroseconds", {{0xF035, "us"}}},
      {"unitnanoseconds", {{0xF036, "ns"}}},
      {"unit_0", kNoUnit},
      {"iout1scaleunits", kIout1},
      {"frequnit", {{0x2600, "Hz"}}},
  };
  // Selector values 1 and 3 would give different entries to a selector-driven list, so getting the
  // same list both times proves these lists are fixed.
  for (std::int32_t selectors : {1, 3}) {
    SetAll({{"unitvolflow_display", selectors}, {"unitvol_display", selectors}, {"secondary_variable_code", 1}});
    for (const auto& [name, expected] : cases) {
      SCOPED_TRACE(name);
      // EntriesOf does not compute, so the procedure must run here first or the host's previous
      // list would be compared.
      Compute(name);
      EXPECT_EQ(EntriesOf(name), expected);
    }
  }
  // 25 flows plus five extra units make 30, and "us" ends the list, which sets it apart from
  // kIout2.
  EXPECT_EQ(kIout1.size(), 30u);
  EXPECT_EQ(kIout1.back().second, "us");
}

// Each selector maps its values 1, 2, 3 and so on to one entry; a value outside that range, such
// as 0, 3 for length or 9 for the pulse value, yields an empty list, not an error.
TEST_F(UnitVariables, SelectorChoosesTheOneEntryOrNone) {
  struct Case {
    const char* name;
    const char* selector;
    std::int32_t value;
    Entries expected;
  };
  const std::vector<Case> cases = {
      {"unitlength", "unitlength_display", 1, {{0x3100, "mm"}}},
      {"unitlength", "unitlength_display", 2, {{0x2F00, "inch"}}},
      {"unitlength", "unitlength_display", 0, {}},
      {"unitlength", "unitlength_display", 3, {}},
      {"unitcablelength", "unitcablelength_display", 1, {{0x2D00, "m"}}},
      {"unitcablelength", "unitcablelength_display", 2, {{0x2C00, "feet"}}},
      {"unitspeed", "unitspeed_display", 1, {{0x1500, "m/s"}}},
      {"unitspeed", "unitspeed_display", 2, {{0x1400, "ft/s"}}},
      {"unittemp", "unittemp_display", 1, {{0x2000, "°C"}}},
      {"unittemp", "unittemp_display", 2, {{0x2300, "K"}}},
      {"unittemp", "unittemp_display", 3, {{0x2100, "°F"}}},
      {"unittemp", "unittemp_display", 4, {{0x2200, "°R"}}},
      {"unittemp", "unittemp_display", 5, {}},
      {"unitvisc", "unitvisc_display", 1, {{0xF085, "mm2/s"}}},
      {"unitvisc", "unitvisc_display", 2, {{0x3800, "cSt"}}},
      {"unitvisc", "unitvisc_display", 3, {{0xF086, "St"}}},
      {"unitvisc", "unitvisc_display", 4, {}},
      {"foutpulsevalueunits", "unitvol_display", 1, {{0xF04D, "cm3/p"}}},
      {"foutpulsevalueunits", "unitvol_display", 2, {{0xF04E, "dm3/p"}}},
      {"foutpulsevalueunits", "unitvol_display", 3, {{0xF04F, "l/p"}}},
      {"foutpulsevalueunits", "unitvol_display", 4, {{0xF051, "hl/p"}}},
      {"foutpulsevalueunits", "unitvol_display", 5, {{0xF052, "m3/p"}}},
      {"foutpulsevalueunits", "unitvol_display", 6, {{0xF054, "cc/p"}}},
      {"foutpulsevalueunits", "unitvol_display", 7, {{0xF055, "gal/p"}}},
      {"foutpulsevalueunits", "unitvol_display", 8, {{0xF057, "bbl/p"}}},
      {"foutpulsevalueunits", "unitvol_display", 9, {}},
      {"foutpulsevalueunits", "unitvol_display", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.selector + "=" + std::to_string(c.value));
    // The selector is set before recording so only the procedure's own read is counted, and it
    // must be exactly one.
    Set(c.selector, c.value);
    const auto rec = Record(c.name);
    EXPECT_EQ(EntriesOf(c.name), c.expected);
    EXPECT_EQ(qrvtest::Reads(rec, c.selector), 1u);
    // The selector is read after the bound is handed over.
    const auto& calls = rec.Calls();
    // Both positions start at calls.size() as "not found" and the loop keeps the last occurrence
    // of each; if either call is missing the strict less-than check fails.
    std::size_t bound_at = calls.size(), read_at = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].member == "SetMaxEnumValue") bound_at = i;
      // Reads are matched by the recorder's argument format "ref(name,0)", the same form
      // qrvtest::Reads counts.
      if (calls[i].member == "GetVariable" && calls[i].args == "ref(" + std::string(c.selector) + ",0)") read_at = i;
    }
    EXPECT_LT(bound_at, read_at);
  }
}

// ---------------------------------------------------------------- output units

TEST_F(UnitVariables, OutputUnitsFollowHardwareAssignmentAndMode) {
  // One variable's expected validity and entries under a case's settings.
  struct Expect {
    const char* name;
    bool valid;
    Entries entries;
  };
  // A named set of host values and the output units checked under it.
  struct Case {
    const char* what;
    std::map<std::string, std::int32_t> values;
    std::vector<Expect> expected;
  };
  // Under "current output 2 in use", revision 3 with secondary code 2 makes iout2scaleunits valid
  // with kIout2, while the pulse, frequency and scale units stay invalid but keep their lists.
  const std::vector<Case> cases = {
      {"current output 2 in use",
       {{"hardware_revision", 3}, {"secondary_variable_code", 2}, {"foutmode", 1}, {"unitvol_display", 5}},
       {{"iout2scaleunits", true, kIout2},
        {"foutpulsevalueunits", false, {{0xF052, "m3/p"}}},
        {"frequnit", false, {{0x2600, "Hz"}}},
        {"foutscaleunits", false, kScale}}},
      {"current output 2 switched off",
       {{"hardware_revision", 3}, {"secondary_variable_code", 1}},
       {{"iout2scaleunits", false, kNoUnit}, {"foutscaleunits", false, kNoUnit}}},
      {"pulse output, revision 8",
       {{"hardware_revision", 8}, {"secondary_variable_code", 2}, {"foutmode", 1}, {"unitvol_display", 5},
        {"rel1assign", 14}, {"rel2assign", 21}},
       {{"foutpulsevalueunits", true, {{0xF052, "m3/p"}}},
        {"frequnit", false, {{0x2600, "Hz"}}},
        {"iout2scaleunits", false, kIout2},
        {"rel1units", false, kScale},
        {"rel2units", false, kScale}}},
      {"frequency output, revision 0",
       {{"hardware_revision", 0}, {"secondary_variable_code", 2}, {"foutmode", 2}, {"unitvol_display", 3}},
       {{"frequnit", true, {{0x2600, "Hz"}}},
        {"foutscaleunits", true, kScale},
        {"foutpulsevalueunits", false, {{0xF04F, "l/p"}}}}},
      {"frequency output, revision 1",
       {{"hardware_revision", 1}, {"secondary_variable_code", 4}, {"foutmode", 2}},
       {{"frequnit", true, {{0x2600, "Hz"}}}, {"foutscaleunits", true, kScale}}},
      {"other hardware has no second output",
       {{"hardware_revision", 2}, {"secondary_variable_code", 2}, {"foutmode", 2}},
       {{"frequnit", false, {{0x2600, "Hz"}}}, {"foutscaleunits", false, kScale}, {"iout2scaleunits", false, kIout2}}},
      {"relays: dual range, and a volume flow",
       {{"hardware_revision", 1}, {"rel1assign", 6}, {"rel2assign", 14}},
       {{"rel1units", false, kNoUnit}, {"rel2units", true, kScale}}},
      {"relays: signal strength has no unit, yet no 'none' list",
       {{"hardware_revision", 1}, {"rel1assign", 19}, {"rel2assign", 9}},
       {{"rel1units", false, kScale}, {"rel2units", false, kNoUnit}}},
      {"relays: every function with a unit",
       {{"hardware_revision", 0}, {"rel1assign", 22}, {"rel2assign", 10}},
       {{"rel1units", true, kScale}, {"rel2units", true, kScale}}},
  };
  // SetAll only writes the names a case gives, so values from earlier cases remain; the "switched
  // off" case still runs with foutmode 1 and unitvol_display 5.
  for (const auto& c : cases) {
    SetAll(c.values);
    for (const auto& e : c.expected) {
      SCOPED_TRACE(std::string(c.what) + ": " + e.name);
      // Validity is preset to the opposite of the expected value so a procedure that leaves it
      // alone cannot pass by accident.
      Host().Variable(e.name)->SetValidity(!e.valid);
      EXPECT_EQ(Host().ComputeVarValidity(*Model(), e.name), e.valid);
      // Reset again because the validity request may have written it, so the check after Compute
      // sees only Compute's own result.
      Host().Variable(e.name)->SetValidity(!e.valid);
      Compute(e.name);
      EXPECT_EQ(Host().Variable(e.name)->GetValidity(), e.valid);
      EXPECT_EQ(ClassesOf(e.name), std::vector<std::int32_t>{e.valid ? DEVICE : LOCAL});
      EXPECT_EQ(EntriesOf(e.name), e.entries);
    }
  }
  // Relay units exist for each function with a unit, on every revision but 8.
  for (std::int32_t f = 0; f <= 24; ++f) {
    Set("rel1assign", f);
    Set("hardware_revision", 0);
    const bool with_unit = (f >= 10 && f <= 18) || f == 21 || f == 22;
    EXPECT_EQ(Host().ComputeVarValidity(*Model(), "rel1units"), with_unit) << f;
    Compute("rel1units");
    EXPECT_EQ(EntriesOf("rel1units").size(), f >= 1 && f <= 9 ? 1u : 28u) << f;
  }
}

// The measurement units and current output 1's unit have no validity: the host's stands.
TEST_F(UnitVariables, UnconditionalUnitsLeaveValidityAsHeld) {
  // Twelve variables whose procedures set no validity; both held values must survive a validity
  // request and a Compute.
  for (const char* name : {"unitvolflow", "unitvol", "unitlength", "unitcablelength", "unitspeed", "unittemp",
                           "unitvisc", "unitseconds", "unitmicroseconds", "unitnanoseconds", "unit_0",
                           "iout1scaleunits"}) {
    SCOPED_TRACE(name);
    for (bool held : {false, true}) {
      Host().Variable(name)->SetValidity(held);
      // One recorder spans both calls, so a SetValidity from either would be counted.
      host::CallRecorder rec;
      {
        host::ScopedRecording on(rec);
        EXPECT_EQ(Host().ComputeVarValidity(*Model(), name), held);
        Compute(name);
      }
      EXPECT_EQ(rec.Count("IVariableAttrs", "SetValidity"), 0u);
      EXPECT_EQ(Host().Variable(name)->GetValidity(), held);
      // Exactly one class flag each, whichever validity is held; the checks below show which flag
      // for a sample.
      EXPECT_EQ(ClassesOf(name).size(), 1u);
    }
  }
  EXPECT_EQ(ClassesOf("unitvolflow"), std::vector<std::int32_t>{DEVICE});
  EXPECT_EQ(ClassesOf("unitmicroseconds"), std::vector<std::int32_t>{DEVICE});
  EXPECT_EQ(ClassesOf("unit_0"), std::vector<std::int32_t>{DEVICE});
  EXPECT_EQ(ClassesOf("iout1scaleunits"), std::vector<std::int32_t>{DEVICE});
  EXPECT_EQ(ClassesOf("unitnanoseconds"), std::vector<std::int32_t>{LOCAL});
  EXPECT_EQ(ClassesOf("unitlength"), std::vector<std::int32_t>{LOCAL});
}

// ---------------------------------------------------------------- handling

TEST_F(UnitVariables, WriteFollowsWriteProtectionReadAlwaysSet) {
  // All sixteen unit variables other than unit_0 and iout1scaleunits, each gated by write_protect.
  const std::vector<const char*> writable = {
      "unitvolflow", "unitvol", "unitlength", "unitcablelength", "unitspeed", "unittemp", "unitvisc", "unitseconds",
      "unitmicroseconds", "unitnanoseconds", "iout2scaleunits", "foutpulsevalueunits", "frequnit", "foutscaleunits",
      "rel1units", "rel2units"};
  // Only protection 0 grants write; 1 and the larger values 250 and 253 all deny it alike.
  for (std::int32_t protection : {0, 1, 250, 253}) {
    Set("write_protect", protection);
    for (const char* name : writable) {
      SCOPED_TRACE(std::string(name) + " write_protect " + std::to_string(protection));
      const auto rec = Record(name);
      std::vector<std::string> handling;
      for (const auto& call : rec.Filter("IVariableAttrs", "SetHandling")) handling.push_back(call.args);
      // Write and read are cleared, read is set, and write is set last only when unprotected; each
      // argument gives the handling index, 0 for write and 1 for read, and the value.
      std::vector<std::string> expected = {"0, False", "1, False", "1, True"};
      if (protection == 0) expected.push_back("0, True");
      EXPECT_EQ(handling, expected);
      EXPECT_EQ(qrvtest::Reads(rec, "write_protect"), 1u);
    }
    // Current output 1's unit is read-only and never asks.
    const auto rec = Record("iout1scaleunits");
    EXPECT_EQ(qrvtest::Reads(rec, "write_protect"), 0u);
    EXPECT_TRUE(Host().Variable("iout1scaleunits")->GetHandling(1));
    EXPECT_FALSE(Host().Variable("iout1scaleunits")->GetHandling(0));
  }
}

TEST_F(UnitVariables, UnitZeroLeavesHandlingAsHeld) {
  // All four combinations of held handling must come through Compute unchanged, since the
  // procedure sets no handling and reads no variable.
  for (bool write : {false, true})
    for (bool read : {false, true}) {
      auto v = Host().Variable("unit_0");
      v->SetHandling(0, write);
      v->SetHandling(1, read);
      const auto rec = Record("unit_0");
      EXPECT_EQ(rec.Count("IVariableAttrs", "SetHandling"), 0u);
      EXPECT_EQ(rec.Count("IKernel", "GetVariable"), 0u);
      EXPECT_EQ(v->GetHandling(0), write);
      EXPECT_EQ(v->GetHandling(1), read);
      EXPECT_EQ(EntriesOf("unit_0"), kNoUnit);
    }
}

// ---------------------------------------------------------------- reads

// The selector and write_protect are read once; an output unit's condition is
// evaluated twice (validity, class), every operand each time, and what decides
// its list once more (a relay's function once per value it is compared with).
TEST_F(UnitVariables, EveryOperandIsReadAfreshAndCounted) {
  // Expected reads per operand over one Compute, plus the reads a lone validity request makes; a
  // listed count of 0 asserts that variable is not read.
  struct Case {
    const char* name;
    std::map<std::string, std::size_t> reads;
    std::size_t validity_reads;  // of the validity request alone
  };
  // For rel1units, the condition compares the function with eleven values and is evaluated twice,
  // 22 reads, and the list compares it with 9 more, giving 2 * 11 + 9 = 31; a lone validity
  // request reads it 11 times plus the revision once, 12.
  const std::vector<Case> cases = {
      {"unitvolflow", {{"write_protect", 1}, {"unitvolflow_display", 0}}, 0},
      {"unittemp", {{"write_protect", 1}, {"unittemp_display", 1}}, 0},
      {"unit_0", {}, 0},
      {"iout1scaleunits", {{"write_protect", 0}}, 0},
      {"iout2scaleunits", {{"hardware_revision", 2}, {"secondary_variable_code", 3}, {"write_protect", 1}}, 2},
      {"foutpulsevalueunits",
       {{"hardware_revision", 6}, {"secondary_variable_code", 2}, {"foutmode", 2}, {"unitvol_display", 1},
        {"write_protect", 1}},
       5},
      {"frequnit",
       {{"hardware_revision", 6}, {"secondary_variable_code", 2}, {"foutmode", 2}, {"write_protect", 1}},
       5},
      {"foutscaleunits",
       {{"hardware_revision", 6}, {"secondary_variable_code", 3}, {"foutmode", 2}, {"write_protect", 1}},
       5},
      {"rel1units",
       {{"rel1assign", 2 * 11 + 9}, {"hardware_revision", 2}, {"rel2assign", 0}, {"write_protect", 1}},
       12},
      {"rel2units",
       {{"rel2assign", 2 * 11 + 9}, {"hardware_revision", 2}, {"rel1assign", 0}, {"write_protect", 1}},
       12},
  };
  // Values under which an early operand already decides: the others are read all the same.
  SetAll({{"hardware_revision", 0}, {"secondary_variable_code", 1}, {"foutmode", 3}, {"rel1assign", 1},
          {"rel2assign", 10}, {"write_protect", 0}, {"unittemp_display", 1}, {"unitvol_display", 1}});
  // Each case is recorded on its own, and the total GetVariable count must equal the listed sum,
  // so no unlisted variable is read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rec = Record(c.name);
    std::size_t total = 0;
    for (const auto& [variable, n] : c.reads) {
      EXPECT_EQ(qrvtest::Reads(rec, variable), n) << variable;
      total += n;
    }
    EXPECT_EQ(rec.Count("IKernel", "GetVariable"), total);
    host::CallRecorder validity;
    {
      host::ScopedRecording on(validity);
      // The validity request is recorded apart from Compute, so its count shows one evaluation of
      // the condition with every operand read.
      Host().ComputeVarValidity(*Model(), c.name);
    }
    EXPECT_EQ(validity.Count("IKernel", "GetVariable"), c.validity_reads);
  }
}

}  // namespace
