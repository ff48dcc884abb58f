// The unit display selectors: which physical unit the instrument shows and
// keeps each kind of value in. All eight follow one shape and differ only in
// their label, bound and list of units.
#include <utility>

#include "variables/process/process.h"
#include "variables/process/rules.h"

namespace process {

using namespace protocol;

namespace {

struct UnitSelector {
  Text name;
  Text label;
  std::int32_t bound;  // not every value up to the bound has an entry
  std::vector<std::pair<std::int32_t, Text>> units;  // ascending, unconditional
};

// Label, class, handling, the update notice after an edit, then the units on
// the host's own descriptor.
VariableDef Selector(const UnitSelector& s) {
  std::vector<EnumNode> entries;
  for (const auto& [value, unit] : s.units) entries.push_back(Entry(value, unit));
  return VariableDef{
      .name = s.name,
      .order = "LCDAT",
      .label = s.label,
      .handling = ReadWriteUnless(WriteProtected),
      .classes = {LOCAL_DISPLAY},
      .type = {.code = ENUMERATED, .size = 1, .bound = s.bound, .entries = std::move(entries)},
      .post_edit = std::vector<ActionDef>{{"give_update_notice"}},
  };
}

const std::vector<UnitSelector>& Selectors() {
  static const std::vector<UnitSelector> selectors = {
      {"unitvolflow_display", "Volume flow unit|049Einht. Vol. Fluss", 25,
       {{3, "dm3/s"}, {4, "dm3/min"}, {5, "dm3/h"}, {6, "l/s"}, {7, "l/min"}, {8, "l/h"}, {9, "hl/min"},
        {10, "hl/h"}, {11, "m3/s"}, {12, "m3/min"}, {13, "m3/h"}, {16, "gal/min"}, {17, "gal/hr"},
        {18, "gal/day"}, {19, "gpm"}, {20, "gph"}, {21, "gpd"}, {22, "mgd"}, {23, "bbl/min"}, {24, "bbl/hr"},
        {25, "bbl/day"}}},
      {"unitvol_display", "Volume unit|049Einheit Volumen", 8,
       {{2, "dm3"}, {3, "l"}, {4, "hl"}, {5, "m3"}, {7, "gal"}, {8, "bbl"}}},
      {"unitbbl", "Gallons/Barrel|049Gallonen/Barrel", 6,
       {{1, "US: 31.0 gal/bbl"}, {2, "US: 31.5 gal/bbl"}, {3, "US: 42.0 gal/bbl"}, {4, "US: 55.0 gal/bbl"},
        {5, "Imp: 36.0 gal/bbl"}, {6, "Imp: 42.0 gal/bbl"}}},
      {"unitlength_display", "Length unit|049Einheit Laenge", 2, {{1, "mm"}, {2, "inch"}}},
      {"unitcablelength_display", "Cable length unit|049Einht. Kabellaenge", 2, {{1, "m"}, {2, "feet"}}},
      {"unitspeed_display", "Speed unit|049Einheit Geschw.", 2, {{1, "m/s"}, {2, "ft/s"}}},
      {"unittemp_display", "Temperature unit|049Einht. Temperatur", 4,
       {{1, "°C"}, {2, "K"}, {3, "°F"}, {4, "°R"}}},
      {"unitvisc_display", "Viscosity unit|049Einht. Viskositaet", 3, {{1, "mm2/s"}, {2, "cSt"}, {3, "St"}}},
  };
  return selectors;
}

}  // namespace

const std::vector<VariableDef>& UnitDisplayVariables() {
  static const std::vector<VariableDef> defs = [] {
    std::vector<VariableDef> out;
    for (const auto& s : Selectors()) out.push_back(Selector(s));
    return out;
  }();
  return defs;
}

}  // namespace process
