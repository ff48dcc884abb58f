// A unit variable: ENUMERATED of two bytes, labelled with its own name, whose
// entries are unit code words with their labels (unit_codes.h). One
// UnitVariableDef per variable; the builder makes the attribute and validity
// procedures from it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "frame/procedures.h"
#include "units/unit_codes.h"
#include "variables/protocol/definition.h"

namespace units {

using protocol::Condition;
using protocol::Reader;

// The entries a unit variable offers. Exactly one form applies:
// - fixed: `words` in order;
// - chosen by `selector`: the selector is read once and compared with 1, 2, ...
//   in turn; value n gives words[n-1] alone, any other value no entry;
// - `no_unit_when` set: one evaluation decides between 0xFA00 " " alone and `words`.
struct UnitList {
  std::vector<UnitWord> words;
  std::string_view selector = {};
  Condition no_unit_when = {};

  // Every word the variable can ever list, whatever the current values.
  std::vector<UnitWord> Possible() const;
  // The words of this request, reading what decides them.
  std::vector<UnitWord> Current(const Reader& r) const;
};

UnitList Fixed(std::vector<UnitWord> words);
UnitList ChosenBy(std::string_view selector, std::vector<UnitWord> by_value);
UnitList NoUnitWhen(Condition c, std::vector<UnitWord> otherwise);

// How a unit variable sets its handling.
enum class UnitHandling {
  untouched,                   // the host keeps what it holds
  read_only,                   // READ alone
  writable_unless_protected,   // READ, then WRITE unless `write_protect` differs from 0
};

struct UnitVariableDef {
  std::string_view name;
  // Without a condition: always this class, and the host's validity stands.
  // With one: validity True, then the condition; class DEVICE when it holds,
  // else LOCAL, from a second evaluation (fixed_class is then LOCAL, the
  // class of the output that is not there).
  std::int32_t fixed_class;
  Condition valid;
  UnitHandling handling;
  UnitList entries;
};

// The enumeration bound: the largest word the variable can ever list, also
// when this request lists fewer.
UnitWord BoundOf(const UnitVariableDef& def);

// The measurement unit variables and the output and relay unit variables.
const std::vector<UnitVariableDef>& MeasurementUnitVariables();
const std::vector<UnitVariableDef>& OutputUnitVariables();

// The shape the attribute procedure of a unit variable has before its entries:
// label, class, handling, type with the bound (entries are added after it).
protocol::VariableDef VariableShapeOf(const UnitVariableDef& def);

// Adds the procedures of every definition; the definitions must outlive the module's use.
void AddUnitVariables(frame::ProvidedProcedures& provided, const std::vector<UnitVariableDef>& defs);

}  // namespace units
