// The option flags: local one-byte variables holding 0 or 1 that decide which
// choices other items offer. The configuration-option methods compute most of
// them just before an edit and exchange them with the instrument; the status
// bits' methods set the three error flags. Two forms, one rule each; a flag
// is labelled with its own name but for one.
#include <array>

#include "methods/methods.h"
#include "variables/process/rules.h"

namespace methods {

namespace {

using namespace protocol;

enum class Form { Integer, Enumerated };

struct FlagRow {
  Text name;
  Form form;
  Text label = {};  // empty: the flag's own name
};

// In registration order.
constexpr std::array<FlagRow, 22> kFlags{{
    {"_assigncalc", Form::Enumerated},
    {"_assignch1", Form::Enumerated},
    {"_assignch2", Form::Enumerated},
    {"_assign_net_or_totvolflow", Form::Enumerated, "_assign_net_or_tot_volflow"},
    {"_foutmode", Form::Integer},
    {"_relassignfail12", Form::Enumerated},
    {"_dispassigntot1", Form::Integer},
    {"_dispassigntot2", Form::Integer},
    {"_pzreturnonch12", Form::Enumerated},
    {"_pipoadj1annul", Form::Enumerated},
    {"_pipoadj2annul", Form::Enumerated},
    {"_4traversesch1", Form::Integer},
    {"_3traversesch1", Form::Integer},
    {"_2traversesch1", Form::Integer},
    {"_1traversesch1", Form::Integer},
    {"_4traversesch2", Form::Integer},
    {"_3traversesch2", Form::Integer},
    {"_2traversesch2", Form::Integer},
    {"_1traversesch2", Form::Integer},
    {"_common_err", Form::Integer},
    {"_parameter_err", Form::Integer},
    {"_totalizer_err", Form::Integer},
}};

// Integer: a fresh descriptor with the arithmetic defaults. Enumerated: the
// host's own descriptor, with the entries "0" and "1".
TypeDef TypeOf(Form form) {
  if (form == Form::Integer) return {.code = INTEGER, .size = 1};
  return {.code = ENUMERATED, .size = 1, .bound = 1, .entries = {Entry(0, "0"), Entry(1, "1")}};
}

// Label, class LOCAL, type; handling and validity stay as the host holds them.
VariableDef Flag(const FlagRow& row) {
  return {
      .name = row.name,
      .order = "LCT",
      .label = row.label.empty() ? row.name : row.label,
      .classes = {process::LOCAL},
      .type = TypeOf(row.form),
  };
}

}  // namespace

const std::vector<VariableDef>& OptionFlagVariables() {
  static const std::vector<VariableDef> defs = [] {
    std::vector<VariableDef> out;
    for (const FlagRow& row : kFlags) out.push_back(Flag(row));
    return out;
  }();
  return defs;
}

}  // namespace methods
