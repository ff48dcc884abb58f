/*
 * Looks unit code words up in kUnitCodes by binary search, which the table's ascending order
 * allows. LabelOf raises an error naming the word in hex for a word the table lacks.
 */
#include "units/unit_codes.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/reference_host/hartcomps.h"

namespace units {

namespace {
const UnitCode* Find(UnitWord word) {
  auto it = std::lower_bound(kUnitCodes.begin(), kUnitCodes.end(), word,
                             [](const UnitCode& c, UnitWord w) { return c.word < w; });
  return it != kUnitCodes.end() && it->word == word ? &*it : nullptr;
}
}  // namespace

bool IsUnitWord(UnitWord word) { return Find(word) != nullptr; }

std::string_view LabelOf(UnitWord word) {
  if (const UnitCode* code = Find(word)) return code->label;
  char text[8];
  // Eight bytes fit "0x", four hex digits and the terminator: 0x0001 prints as "0x0001".
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
  throw host::AutomationError(host::E_INVALIDARG, "QRVTMB_HC9B30201.Units",
                              std::string("no label for the unit code word ") + text);
}

}  // namespace units
