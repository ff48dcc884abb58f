// The configuration-option methods: pre-edit actions that recompute option
// flags from the current configuration and send them with command 151, or
// have the host re-read one parameter by its matrix address, just before the
// user edits an item whose choices depend on it.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "methods/runtime.h"

namespace methods {

namespace {

using Codes = std::vector<std::int32_t>;

bool In(std::int32_t value, const Codes& set) { return std::find(set.begin(), set.end(), value) != set.end(); }

constexpr std::int16_t kWriteOptionValue = 151;
constexpr std::int16_t kReadByAddress = 164;
constexpr std::int16_t kWriteByAddress = 165;
constexpr std::int16_t kUnit0Transaction = 8;
constexpr std::string_view kAddressIndex = "variable_array_index_unit_0";

// Matrix addresses.
constexpr std::int32_t kSecondaryVariableCodeAddress = 0x0500;
constexpr std::int32_t kFoutmodeAddress = 0x0501;

// The frame of every body here: status array, standard preamble, retries where given.
BodyDef OptionBody(std::optional<std::int16_t> retries, Steps steps) {
  return {{kStatusArraySize}, Preamble::kStandard, retries, std::move(steps)};
}

// ---------------------------------------------------------------- assignment flags

// Whether any output, totalizer or relay is assigned to a quantity of one group.
struct AssignmentSets {
  std::string_view flag;
  Codes totalizer;  // tot1assign, tot2assign
  Codes dynamic;    // primary, tertiary and fourth variable codes
  Codes secondary_pulse_output;  // secondary variable code under hardware revisions 0, 1, 8
  Codes secondary_current_output;  // under revision 3
  Codes relay;      // rel1assign, rel2assign
};

Steps AssignmentFlag(AssignmentSets s) {
  return [s](Execution& x) {
    const std::int32_t revision = x.Int("hardware_revision");
    std::int32_t r = 0;
    if (In(x.Int("tot1assign"), s.totalizer)) r = 1;
    if (In(x.Int("tot2assign"), s.totalizer)) r = 1;
    if (In(x.Int("primary_variable_code"), s.dynamic)) r = 1;
    if (In(revision, {0, 1, 8})) {
      if (In(x.Int("secondary_variable_code"), s.secondary_pulse_output)) r = 1;
    } else if (revision == 3) {
      if (In(x.Int("secondary_variable_code"), s.secondary_current_output)) r = 1;
    } else {
      r = 0;  // drops what the totalizers and the primary variable found
    }
    if (In(x.Int("rel1assign"), s.relay)) r = 1;
    if (In(x.Int("rel2assign"), s.relay)) r = 1;
    if (In(x.Int("tertiary_variable_code"), s.dynamic)) r = 1;
    if (In(x.Int("fourth_variable_code"), s.dynamic)) r = 1;
    x.AssignInt(s.flag, r);
    x.Send(kWriteOptionValue);
  };
}

// ---------------------------------------------------------------- one- and two-variable flags

// The flag is 1 when any of the variables, all read in order, holds one of the codes.
Steps AnyOfFlag(std::string_view flag, std::vector<std::string_view> variables, Codes codes) {
  return [flag, variables, codes](Execution& x) {
    std::int32_t r = 0;
    for (auto variable : variables)
      if (In(x.Int(variable), codes)) r = 1;
    x.AssignInt(flag, r);
    x.Send(kWriteOptionValue);
  };
}

// ---------------------------------------------------------------- traverse flags

// A pipe up to T1 takes up to four traverses, up to T2 three, up to T3 two,
// any larger one. r is never set back, so each flag holds for every smaller
// diameter as well; a diameter that is no number fails every comparison.
Steps TraverseFlags(std::string_view diameter, std::array<std::string_view, 4> flags4to1) {
  return [diameter, flags4to1](Execution& x) {
    const std::int32_t unit = x.Int("unitlength_display");
    std::int32_t r = 0;
    float t1 = 0, t2 = 0, t3 = 0;
    if (unit == 1) {  // mm
      t1 = 650, t2 = 800, t3 = 1000;
    } else if (unit == 2) {  // inch: each quotient in double precision, then the nearest float
      t1 = static_cast<float>(650 / 25.4), t2 = static_cast<float>(800 / 25.4), t3 = static_cast<float>(1000 / 25.4);
    } else {
      return;  // no flag assigned, nothing sent
    }
    const double value = x.Float(diameter);
    constexpr double kLargest = std::numeric_limits<float>::max();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float d = std::isnan(value) || std::abs(value) <= kLargest ? static_cast<float>(value)
                    : value > 0                                      ? kInfinity
                                                                     : -kInfinity;
    const bool holds[4] = {d <= t1, t1 < d && d <= t2, t2 < d && d <= t3, d > t3};
    for (int i = 0; i < 4; ++i) {
      if (holds[i]) r = 1;
      x.AssignInt(flags4to1[i], r);
      x.Send(kWriteOptionValue);
    }
  };
}

// ---------------------------------------------------------------- re-read by matrix address

void ReadByAddress(Execution& x, std::int32_t address) {
  x.AssignLong(kAddressIndex, address);
  x.SendCommandTrans(kReadByAddress, kUnit0Transaction);
}

Steps Reread(std::int32_t address) {
  return [address](Execution& x) { ReadByAddress(x, address); };
}

// ---------------------------------------------------------------- the frequency-output mode flag

// Under the pulse/frequency output, `foutmode` is re-read by its address. With
// the secondary variable off, the instrument reports no mode, so the method
// assigns volume channel 1 for the time of the read and sets "off" back.
void FoutmodeFlag(Execution& x) {
  const std::int32_t revision = x.Int("hardware_revision");
  std::int32_t r = 0;
  if (In(revision, {0, 1, 8})) {
    if (x.Int("secondary_variable_code") == 1) {
      auto writeCode = [&x](std::int32_t code) {
        x.AssignLong("secondary_variable_code", code);
        x.AssignLong(kAddressIndex, kSecondaryVariableCodeAddress);
      };
      writeCode(3);
      // Should the user abort before the code is set back, it is set back
      // first, so the instrument does not keep the temporary assignment.
      x.BeforeAbortProcessing([&x, writeCode] {
        writeCode(1);
        x.Builtins().SendCommandTrans(kWriteByAddress, kUnit0Transaction);
      });
      x.SendCommandTrans(kWriteByAddress, kUnit0Transaction);
      ReadByAddress(x, kFoutmodeAddress);
      if (x.Int("foutmode") == 1) r = 1;
      writeCode(1);
      x.BeforeAbortProcessing(nullptr);
      x.SendCommandTrans(kWriteByAddress, kUnit0Transaction);
    } else {
      ReadByAddress(x, kFoutmodeAddress);
      if (x.Int("foutmode") == 1) r = 1;
    }
  }
  x.AssignLong("_foutmode", r);
  x.Send(kWriteOptionValue);
}

std::vector<MethodDef> Define() {
  constexpr int kPreEdit = 8;
  std::vector<MethodDef> m;
  m.push_back({"test_assigncalc", {}, {}, false, kPreEdit,
               OptionBody(3, AssignmentFlag({"_assigncalc", {2, 3, 4}, {2, 5}, {2, 5}, {2, 5}, {10, 13, 16}}))});
  m.push_back({"test_assignch1", {}, {}, false, kPreEdit,
               OptionBody(3, AssignmentFlag({"_assignch1", {5, 6, 7}, {3, 6, 8, 12, 14}, {3, 6, 8},
                                             {3, 6, 8, 12, 14}, {11, 14, 17}}))});
  m.push_back({"test_assignch2", {}, {}, false, kPreEdit,
               OptionBody(3, AssignmentFlag({"_assignch2", {8, 9, 10}, {4, 7, 9, 13, 15}, {4, 7, 9},
                                             {4, 7, 9, 13, 15}, {12, 15, 18}}))});
  m.push_back({"test_assign_net_or_totvolflow", {}, {}, false, kPreEdit,
               OptionBody(3, AssignmentFlag({"_assign_net_or_totvolflow", {11, 12, 13, 14}, {10, 11}, {10, 11},
                                             {10, 11}, {21, 22}}))});
  m.push_back({"test_foutmode", {}, {}, false, 6, OptionBody(std::nullopt, FoutmodeFlag)});
  m.push_back({"test_relassignfail12", {}, {}, false, kPreEdit,
               OptionBody(3, AnyOfFlag("_relassignfail12", {"rel1assign", "rel2assign"}, {4, 5}))});
  m.push_back({"test_dispassigntot1", {}, {}, false, kPreEdit,
               OptionBody(2, AnyOfFlag("_dispassigntot1", {"tertiary_variable_code", "fourth_variable_code"}, {20, 21}))});
  m.push_back({"test_dispassigntot2", {}, {}, false, kPreEdit,
               OptionBody(2, AnyOfFlag("_dispassigntot2", {"tertiary_variable_code", "fourth_variable_code"}, {22, 23}))});
  m.push_back({"test_pzreturnonch12", {}, {}, false, kPreEdit,
               OptionBody(3, AnyOfFlag("_pzreturnonch12", {"pzreturn"}, {3, 4}))});
  m.push_back({"test_diameter1", {}, {}, false, kPreEdit,
               OptionBody(4, TraverseFlags("drydiameter1",
                                           {"_4traversesch1", "_3traversesch1", "_2traversesch1", "_1traversesch1"}))});
  m.push_back({"test_diameter2", {}, {}, false, kPreEdit,
               OptionBody(4, TraverseFlags("drydiameter2",
                                           {"_4traversesch2", "_3traversesch2", "_2traversesch2", "_1traversesch2"}))});
  // The two sensor-position re-reads have no status array.
  m.push_back({"test_sensorposcheck1", {}, {}, false, kPreEdit, {{}, Preamble::kStandard, std::nullopt, Reread(0x0D09)}});
  m.push_back({"test_sensorposcheck2", {}, {}, false, kPreEdit, {{}, Preamble::kStandard, std::nullopt, Reread(0x1609)}});
  // 1 is the entry "Start".
  m.push_back({"set_pipoadj1", {}, {}, false, kPreEdit, OptionBody(std::nullopt, AnyOfFlag("_pipoadj1annul", {"pipoadjust1"}, {1}))});
  m.push_back({"set_pipoadj2", {}, {}, false, kPreEdit, OptionBody(std::nullopt, AnyOfFlag("_pipoadj2annul", {"pipoadjust2"}, {1}))});
  // Its status array goes unused.
  m.push_back({"test_ampswgeneration", {}, {}, false, kPreEdit, OptionBody(std::nullopt, Reread(0x1B0B))});
  return m;
}

}  // namespace

const std::vector<MethodDef>& ConfigurationOptionMethods() {
  static const std::vector<MethodDef> methods = Define();
  return methods;
}

}  // namespace methods
