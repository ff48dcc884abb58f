/*
 * Turns unit variable definitions into host variable procedures. VariableShapeOf maps a definition
 * to a protocol shape: validity and class come from its condition or its fixed class, the type is
 * two-byte enumerated and bounded by the largest word the variable could offer, and read/write
 * handling is set. AddUnitVariables registers, for each definition, an attributes procedure that
 * computes the shape's attributes and then appends one enum entry for each word UnitList::Current
 * offers at that moment. It adds a validity procedure only where the definition has a condition.
 */
#include "units/unit_variable.h"

#include <algorithm>
#include <memory>
#include <string>

#include "variables/process/rules.h"
#include "variables/protocol/builders.h"

namespace units {

using host::ComPtr;

namespace {

constexpr const char* kSource = "QRVTMB_HC9B30201.Units";

// One entry on the descriptor the host holds, fetched anew for the call.
void AddEntry(ComPtr<host::IVariableAttrs>& obj, std::string_view name, UnitWord word) {
  // The entry is completed, with its label from LabelOf, before the descriptor is fetched; an
  // unknown word throws there and adds nothing.
  auto entry = host::Create<host::IEnumValue>(host::HostClass::EnumValue);
  entry->SetValue(word);
  entry->SetDescription(std::string(LabelOf(word)));
  entry->SetHelp("");
  auto descriptor = obj->GetTypeDescriptor();
  if (!descriptor)
    throw host::AutomationError(host::E_POINTER, kSource, "the type descriptor of '" + std::string(name) + "' is missing");
  descriptor->AddEnumValue(word, entry);
}

}  // namespace

std::vector<UnitWord> UnitList::Possible() const {
  std::vector<UnitWord> out = words;
  if (no_unit_when) out.push_back(kNoUnit);
  return out;
}

std::vector<UnitWord> UnitList::Current(const Reader& r) const {
  // A selector wins over no_unit_when. Its value 1 picks words[0], so unitlength_display 2 offers
  // only 0x2F00, and a value outside 1..size offers no entry.
  if (!selector.empty()) {
    const host::Variant value = r.Value(selector);
    for (std::size_t i = 0; i < words.size(); ++i)
      if (host::Compare(value, static_cast<std::int64_t>(i + 1)) == 0) return {words[i]};
    return {};
  }
  if (no_unit_when && no_unit_when(r)) return {kNoUnit};
  return words;
}

UnitList Fixed(std::vector<UnitWord> words) { return UnitList{.words = std::move(words)}; }

UnitList ChosenBy(std::string_view selector, std::vector<UnitWord> by_value) {
  return UnitList{.words = std::move(by_value), .selector = selector};
}

UnitList NoUnitWhen(Condition c, std::vector<UnitWord> otherwise) {
  return UnitList{.words = std::move(otherwise), .no_unit_when = std::move(c)};
}

UnitWord BoundOf(const UnitVariableDef& def) {
  const auto possible = def.entries.Possible();
  // A list with no words gives bound 0. kNoUnit, 0xFA00, is the table's largest word, so every
  // list that can offer no unit has bound 0xFA00; the temperature list's bound is 0x2300.
  return possible.empty() ? UnitWord{0} : *std::max_element(possible.begin(), possible.end());
}

protocol::VariableDef VariableShapeOf(const UnitVariableDef& def) {
  protocol::VariableDef shape{
      .name = def.name,
      .order = def.handling == UnitHandling::untouched ? "LCT" : "LCDT",
      .validity = {.when = def.valid},
      .label = def.name,
      .classes = {def.valid ? process::ClassIf(process::DEVICE, def.valid) : protocol::ClassIndex(def.fixed_class)},
      .type = {.code = protocol::ENUMERATED, .size = 2, .bound = BoundOf(def)},
  };
  switch (def.handling) {
    case UnitHandling::untouched: break;
    case UnitHandling::read_only: shape.handling = protocol::READ; break;
    case UnitHandling::writable_unless_protected: shape.handling = protocol::ReadWriteUnless(process::WriteProtected); break;
  }
  return shape;
}

void AddUnitVariables(frame::ProvidedProcedures& provided, const std::vector<UnitVariableDef>& defs) {
  for (const UnitVariableDef& def : defs) {
    auto shape = std::make_shared<const protocol::VariableDef>(VariableShapeOf(def));
    frame::VariableProcedures procs;
    // The entries come last, after the type block, from their own reads.
    procs.attrs = [&def, shape](const frame::Kernel& k, const frame::ComponentModel& m,
                                ComPtr<host::IVariableAttrs>& obj) {
      protocol::ComputeAttributes(*shape, k, m, obj);
      for (UnitWord word : def.entries.Current(Reader(k))) AddEntry(obj, def.name, word);
      return obj;
    };
    if (def.valid)
      procs.validity = [shape](const frame::Kernel& k, const frame::ComponentModel& m,
                               ComPtr<host::IVariableAttrs>& obj) { return protocol::ComputeValidity(*shape, k, m, obj); };
    provided.variables.push_back({def.name, std::move(procs)});
  }
}

}  // namespace units
