// The process-value streams: one collection per device variable, bundling what
// HART's dynamic-variable view reads of it. Every stream has the same four
// members with the same texts; only the unit and the value variable differ,
// and the analog value and percent of range are the same two variables for all.
#include <array>

#include "groups/groups.h"
#include "variables/universal/universal.h"

namespace groups {

namespace {

// One table row per stream: the collection's name, which is also its label, and the two variables
// that differ from stream to stream.
struct StreamRow {
  Text name;
  // Several streams share one unit variable; for example, all five volume-flow streams use
  // "unitvolflow".
  Text unit;   // "DIGITAL_UNITS"
  // Distinct in every row; for example, tot1_stream reads "tot1".
  Text value;  // "DIGITAL_VALUE"
};

// In registration order.
constexpr std::array<StreamRow, 19> kStreams{{
    {"off_stream", "unit_0", "off_value"},
    {"calcvolflow_stream", "unitvolflow", "calcvolflow"},
    {"volumeflow1_stream", "unitvolflow", "volumeflow1"},
    {"volumeflow2_stream", "unitvolflow", "volumeflow2"},
    {"netvolflow_stream", "unitvolflow", "netvolflow"},
    {"totvolflow_stream", "unitvolflow", "totvolflow"},
    {"calcspeed_stream", "unitspeed", "calcspeed"},
    {"speed1_stream", "unitspeed", "speed1"},
    {"speed2_stream", "unitspeed", "speed2"},
    {"signalgain1_stream", "unit_0", "signalgain1"},
    {"signalgain2_stream", "unit_0", "signalgain2"},
    {"flowdelta1_stream", "unitnanoseconds", "flowdelta1"},
    {"flowdelta2_stream", "unitnanoseconds", "flowdelta2"},
    {"flow1runtime1_stream", "unitmicroseconds", "flow1runtime1"},
    {"flow2runtime1_stream", "unitmicroseconds", "flow2runtime1"},
    {"tot1_stream", "unitvol", "tot1"},
    {"tot1ovl_stream", "unit_0", "tot1ovl"},
    {"tot2_stream", "unitvol", "tot2"},
    {"tot2ovl_stream", "unit_0", "tot2ovl"},
}};

// Every stream's ANALOG_VALUE member designates this one variable, whatever its DIGITAL_VALUE is.
constexpr Text kAnalogValue = "iout1actcur";
// Likewise, every stream's PERCENT_RANGE member designates this single variable.
constexpr Text kPercentRange = "flow_percent_range";

// Description of the DIGITAL_UNITS member. DIGITAL_VALUE gets an empty description instead.
constexpr Text kUnitDescription = "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni";
// One help text shared by every stream's DIGITAL_UNITS member.
constexpr Text kUnitHelp =
    "Field Device Variable Unit- Engineering unit to be displayed with the Digital Value representation, Minimum "
    "Span, Upper Range Value, Lower Range Value, Lower Sensor Limit, and Upper Sensor Limit.|fr|Unité de variable "
    "d'instrument- Unité physique à afficher avec la représentation numérique, l'étendue de mesure réglée minimum, "
    "la valeur haute d'échelle, la valeur basse d'échelle, le maxi de gamme et le mini de gamme.|de|Einheit "
    "Variable Feldgerät- Physikal.Einheit angezeigt mit dem digitalen Wert für min.Meßspanne, Meßende, Meßanfang, "
    "untere Meßbereichsgrenze und obere Meßbereichsgrenze.|kt|fwi-rudodebaisu bariaburu tanni - tanniha "
    "dezitaruti, saisyousupann, .b.Upper .e.rennziti, .b.Lower .e.rennziti, .b.Lower .e.sennsa-rimiltuto, .b.Upper "
    ".e.sennsa-rimiltutono hyouzini siyousaremasu.";
// Help for DIGITAL_VALUE, the only member whose description Stream leaves empty.
constexpr Text kValueHelp =
    "Field Device Variable Value- Digital value that changes magnitude with respect to time with no user "
    "intervention.|fr|Valeur de variable d'instrument- Valeur numérique qui varie dans le temps sans l'intervention "
    "de l'utilisateur.|de|Wert Variable Feldgerät- digitaler Wert, der sich ohne Zutun des Anwenders zeitweise "
    "verändert.|kt|fwi-rudodebaisu bariaburu - dezitarutiha zikannni ookikukannkeisi yu-za-no kannsyouniha "
    "eikyousaremasenn.";
// Description of the ANALOG_VALUE member, the same in all 19 streams.
constexpr Text kAnalogDescription = "AO|fr|AO|de|Analogausgang|kt|.b.AO.e.";
// Help of the ANALOG_VALUE member.
constexpr Text kAnalogHelp =
    "Analog Output Value- Value that tracks the Digital Value representation, under normal operating modes.|fr|"
    "Valeur de sortie analogique- Valeur qui suit la représentation numérique dans les modes de fonctionnement "
    "normaux.|de|Wert Analogausgang- Wert der direkt der digitalen Variable folgt, unter normalen "
    "Betriebsbedingungen.|kt|.b.AO (.e.anarogusyuturyokuti) - no-maru opere-thinngu mo-dodeno dezitarutide "
    "hyouzisimasu.";
// PERCENT_RANGE has its own description here, but its help comes from
// universal::kPercentOfRangeHelp.
constexpr Text kPercentDescription = "% rnge|fr|% éch|de|% Meßspanne|kt|% rennzi";

// The one shape of a stream: labelled with its own name, the four members in this order.
CollectionDef Stream(const StreamRow& row) {
  // Name and label are both row.name, so a stream's label always equals its name (tot1_stream is
  // labelled tot1_stream). Each member's fields follow MemberDef's order: name, variable,
  // description, help.
  return {row.name,
          row.name,
          {
              {"DIGITAL_UNITS", row.unit, kUnitDescription, kUnitHelp},
              {"DIGITAL_VALUE", row.value, "", kValueHelp},
              {"ANALOG_VALUE", kAnalogValue, kAnalogDescription, kAnalogHelp},
              {"PERCENT_RANGE", kPercentRange, kPercentDescription, universal::kPercentOfRangeHelp},
          }};
}

}  // namespace

// Builds the 19 collections on the first call and returns that same vector afterwards, in kStreams
// order.
const std::vector<CollectionDef>& Streams() {
  // A function-local static filled by an immediately invoked lambda; the language runs this
  // initialisation once, even when first calls arrive concurrently.
  static const std::vector<CollectionDef> defs = [] {
    std::vector<CollectionDef> out;
    // Appending in table order keeps index i of the result equal to row i of kStreams; index 0 is
    // off_stream.
    for (const StreamRow& row : kStreams) out.push_back(Stream(row));
    return out;
  }();
  // The reference points into static storage that lasts to program exit and is never changed after
  // it is built.
  return defs;
}

}  // namespace groups
