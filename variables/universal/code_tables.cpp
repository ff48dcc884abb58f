// The HART common code tables, each held once as a local enumerated variable
// whose entries are the whole table, and the variables that show codes from
// them. A showing variable copies its entry texts through the host from the
// table's entries of the same codes, afresh on every request, so a table's
// text is written here and nowhere else.
#include <cstdint>
#include <span>
#include <vector>

#include "variables/universal/universal.h"

namespace universal {

using namespace protocol;

namespace {

// ---------------------------------------------------------------- shared rows

// Row 253 also stands as code 6 of the physical signaling table.
constexpr Text kSpecialDescription = "Spcl" "|fr|Spécial" "|de|Sonder" "|kt|supesyaru";

// The rows that most tables end with, in this order.
const std::vector<EnumNode>& GenericRows() {
  // Built on the first call only, as a function-local static, so every later call hands back the
  // same four entries, and concurrent first calls wait for one initialization. Codes 250 to 252
  // carry their own text, while 253 takes kSpecialDescription, so its wording cannot drift from
  // code 6 of physical_signaling_codes. ThenGenericRows copies these entries and ThenGenericCodes
  // reads their codes from here. Adding, dropping or reordering a row here therefore changes both
  // the tables and the copied code lists at once.
  static const std::vector<EnumNode> rows = {
      Entry(250, "Not used" "|fr|Non utilisé" "|de|Nicht verwendet" "|kt|siyousinai"),
      Entry(251, "None" "|fr|Néant" "|de|Kein" "|kt|nasi"),
      Entry(252, "Unknown" "|fr|Inconnu" "|de|Unbekannt" "|kt|mikakuninn"),
      Entry(253, kSpecialDescription),
  };
  // The reference stays valid until the program ends, because the vector is static. Callers read
  // it and never get their own copy, and its const type keeps them from changing it. Nothing in
  // this file checks that a table's own rows avoid 250 to 253: a table that listed 251 itself
  // would simply end up holding that code twice.
  return rows;
}

// The own rows come in by value, so a braced list written in Tables, or a moved vector from the
// span overload, becomes this parameter without a further copy. The generic rows always land after
// the own rows, in the order 250, 251, 252, 253, whatever order the own rows have, since nothing
// here sorts. A braced list of Entry calls picks this overload, because a span of Row cannot be
// made from entries.
std::vector<EnumNode> ThenGenericRows(std::vector<EnumNode> rows) {
  // GenericRows() is called twice, once for each iterator, and both calls return the one static
  // vector, so begin and end bound the same range. The four entries are copied, leaving the static
  // ones as they were. For transfer_function_code the nine own rows, codes 0 to 5 and 231 to 233,
  // become thirteen entries, the last four being 250, 251, 252 and 253.
  rows.insert(rows.end(), GenericRows().begin(), GenericRows().end());
  // A by-value parameter is moved, not copied, when returned, so the grown vector passes to the
  // caller together with its storage.
  return rows;
}

// The rows of a long table as constant data, each made an entry only when
// the table is built: made as entries, a table's hundreds of rows would all
// stand at once in one stack frame of tens of kilobytes. In `rows`, Entry
// spells a row as it spells an entry elsewhere.
struct Row {
  // The table code this row turns into. It is stored and passed on exactly as written, with no
  // check of range or of repeats, and Entry receives it as its first argument.
  std::int32_t value;
  // Short text, its language sections written as adjacent literals that the compiler joins into
  // one, as in "min" "|de|min". It is handed to Entry unchanged, so no section is split or checked
  // here.
  Text description;
  // Longer text in the same sectioned form. A row that names none gets the default from
  // rows::Entry, as the unit at code 151 does, and that default is what its entry receives.
  Text help;
};
namespace rows {
// Inside namespace rows, an unqualified Entry finds this function before the outer Entry that
// builds table entries, so the arrays below read like the lists in Tables yet yield plain Row
// values. Being constexpr, with a Row made only of an integer and Text values, it lets each array
// be constant-initialized as static data. Calls with two arguments are allowed, with help taking
// the default.
constexpr Row Entry(std::int32_t value, Text description, Text help = "") { return {value, description, help}; }
}  // namespace rows

// Taken when the argument is a Row array such as rows::kUnits or rows::kCompanies, which converts
// to a span over the array without copying it. The body lies outside namespace rows, so Entry here
// is the outer one, turning each row into a table entry. The span only views the static arrays it
// is given here.
std::vector<EnumNode> ThenGenericRows(std::span<const Row> rows) {
  // Only this vector holds entries. The rows themselves stay in their static array, and each Entry
  // call handles one row at a time, whatever the table's length.
  std::vector<EnumNode> entries;
  // Room is reserved for the generic rows as well, so neither the push_backs nor the later insert
  // of those four rows reallocates. For the companies, 114 own rows (codes 1 to 113, then 201)
  // plus 4 reserves room for at least 118 entries.
  entries.reserve(rows.size() + GenericRows().size());
  // Rows keep their array order, which for the units is by kind of quantity rather than by code,
  // so 237 stands right after 14. Description and help are passed unchanged, with help being the
  // default where the row gave none.
  for (const Row& row : rows) entries.push_back(Entry(row.value, row.description, row.help));
  // Moving the vector into the vector overload keeps its reserved capacity, so the four generic
  // rows are appended in place and the result is moved back out.
  return ThenGenericRows(std::move(entries));
}

// The codes of the generic rows, for the variables that copy them.
std::vector<std::int32_t> ThenGenericCodes(std::vector<std::int32_t> codes) {
  // Reads only the codes, in the generic rows' order, from the shared static, which this call
  // builds if nothing has built it yet. ThenGenericCodes({0, 1}) gives 0, 1, 250, 251, 252, 253.
  // That is exactly the code set of write_protect_code and of burst_mode_control_code, since both
  // tables are their two own rows plus the generic rows.
  for (const auto& row : GenericRows()) codes.push_back(row.value);
  // The list came in by value, so it is moved out, not copied, on return.
  return codes;
}

// Both ends are included, stepping by one: CodesFromTo(1, 74) yields the 74 codes 1, 2, up to 74,
// in ascending order. With first greater than last the loop never runs and the result is empty;
// with first equal to last it holds that one code.
std::vector<std::int32_t> CodesFromTo(std::int32_t first, std::int32_t last) {
  // No reserve is made; push_back grows the vector as the loop fills it.
  std::vector<std::int32_t> codes;
  // c is tested against last before each push, so last itself is the final code pushed.
  for (std::int32_t c = first; c <= last; ++c) codes.push_back(c);
  // The vector is returned as a local, so it is moved or elided rather than copied.
  return codes;
}

// Every code table: type, size and bound, its entries, then class flag 12
// (local). Label, help and handling are the host's.
VariableDef CodeTable(Text name, std::int32_t bound, std::vector<EnumNode> entries) {
  // Designated initializers must name members in their declared order, and each member left out
  // keeps its default, which is how the label, help and handling stay unset for every table. The
  // type is always a one-byte ENUMERATED and takes the entries by move. In each table in this file
  // the bound equals its largest code: 253 where the generic rows close the table, 6 for
  // physical_signaling_codes, and 4 for flag_assignment and analog_output_numbers_code.
  return {.name = name,
          .order = "TC",
          .classes = {12},
          .type = {.code = ENUMERATED, .size = 1, .bound = bound, .entries = std::move(entries)}};
}

// ---------------------------------------------------------------- unit codes

// In order of the kind of quantity, as the host lists them to the user.
namespace rows {
// Every element comes from the constexpr rows::Entry, so the whole array is constant data and
// holds no entries until UnitRows converts it. Codes are neither ascending nor contiguous: 237 to
// 239 sit among the pressure rows, and codes 145 to 149 appear nowhere. Both are kept as they
// stand, since nothing here sorts or fills gaps. Some rows lack a French or Japanese section, or
// lack help altogether; the default then applies.
constexpr Row kUnits[] = {
      // temperature
      Entry(32, "degC" "|fr|°C" "|de|°C" "|kt|.b.degC.e.",
            "Degrees Celsius" "|fr|Degrés Celsius" "|de|Grad Celsius" "|kt|.b.Deg .e.serusiusu"),
      Entry(33, "degF" "|fr|°F" "|de|°F" "|kt|.b.degF.e.",
            "Degrees Fahrenheit" "|fr|Degrés Fahrenheit" "|de|Grad Fahrenheit" "|kt|.b.Deg .e.fwa-rennhaito"),
      Entry(34, "degR" "|fr|°R" "|de|°R" "|kt|.b.degR.e.",
            "Degrees Rankine" "|fr|Degrés Rankine" "|de|Grad Rankine" "|kt|.b.Deg .e.rannkinn"),
      Entry(35, "Kelvin" "|de|Kelvin" "|kt|.b.Kelvin.e.",
            "Degrees Kelvin" "|fr|Degrés Kelvin" "|de|Grad Kelvin" "|kt|.b.Deg .e.kerubinn"),
      // pressure
      Entry(1, "inH2O" "|fr|inH20" "|kt|.b.inH2O.e.",
            "Inches of Water at 68 Degrees Fahrenheit" "|fr|Pouces d'eau à 20°C (68°F)"
            "|de|Inch Wassersäule bei 20°C (68°F)" "|kt|innti suityuu .b.at 68 deg .e.fwa-rennhaito"),
      Entry(2, "inHg" "|fr|inHg" "|kt|.b.inHg.e.",
            "Inches of Mercury at 0 Degrees Celsius" "|fr|Pouces de mercure à 0°C"
            "|de|Inch Quecksilbersäule bei 0°C" "|kt|innti suiginntyuu .b.at 0 deg .e.serusiusu"),
      Entry(3, "ftH2O" "|kt|.b.ftH2O.e.",
            "Feet of Water at 68 Degrees Fahrenheit" "|fr|Pieds d'eau à 20°C (68°F)"
            "|de|Fuß Wassersäule bei 20°C (68°F)" "|kt|fwi-to suityuu .b.at 68 deg .e.fwa-rennhaito"),
      Entry(4, "mmH2O" "|kt|.b.mmH2O.e.",
            "Millimeters of Water at 68 Degrees Fahrenheit" "|fr|Millimètres d'eau à 20°C (68°F)"
            "|de|Millimeter Wassersäule bei 20°C (68°F)" "|kt|miri suityuu .b.at 68 deg .e.fwa-rennhaito"),
      Entry(5, "mmHg" "|kt|.b.mmHg.e.",
            "Millimeters of Mercury at 0 Degrees Celsius" "|fr|Millimètres de mercure à 0°C"
            "|de|Millimeter Quecksilbersäule bei 0°C" "|kt|miri suiginntyuu .b.at 0 deg .e.serusiusu"),
      Entry(6, "psi" "|kt|.b.psi.e.",
            "Pounds per Square Inch" "|fr|Livres par pouce carré" "|de|Pfund pro Quadratinch"
            "|kt|ponndo pa- sukuwhea innti"),
      Entry(7, "bar" "|kt|.b.bar.e.",
            "Bar" "|fr|Bar" "|de|Bar" "|kt|ba-ru"),
      Entry(8, "mbar" "|kt|.b.mbar.e.",
            "Millibar" "|fr|Millibar" "|de|Millibar" "|kt|miriba-ru"),
      Entry(9, "g/Sqcm" "|fr|g/cm2" "|de|g/cm2" "|kt|.b.g/cm2.e.",
            "Grams per Square Centimeter" "|fr|Grammes par centimètre carré" "|de|Gramm pro Quadratzentimeter"
            "|kt|guramu pa- sukuwhea sennti me-toru"),
      Entry(10, "kg/Sqcm" "|fr|kg/cm2" "|de|kg/cm2" "|kt|.b.kg/cm2.e.",
            "Kilograms per Square Centimeter" "|fr|Kilogrammes par centimètre carré"
            "|de|Kilogramm pro Quadratzentimeter" "|kt|kiroguramu pa- sukuwhea sennti me-toru"),
      Entry(11, "Pa" "|de|Pa" "|kt|.b.Pa.e.",
            "Pascals" "|fr|Pascals" "|de|Pascal" "|kt|pasukaru"),
      Entry(12, "kPa" "|fr|kPa" "|de|kPa" "|kt|.b.kPa.e.",
            "Kilopascals" "|fr|Kilopascals" "|de|Kilopascal" "|kt|kiropasukaru"),
      Entry(13, "torr" "|de|Torr" "|kt|.b.torr.e.",
            "Torr" "|fr|Torr" "|de|Torr" "|kt|to-ru"),
      Entry(14, "atm" "|de|atm" "|kt|.b.atm.e.",
            "Atmospheres" "|fr|Atmosphères" "|de|Atmosphären" "|kt|kiatu"),
      Entry(237, "MPa" "|kt|.b.MPa.e.",
            "Megapascals" "|fr|Mégapascals" "|de|Megapascal" "|kt|megapasukaru"),
      Entry(238, "inH2O @4DegC" "|fr|inH20 (4°C)" "|de|inH2O (4°C)" "|kt|.b.inH2O @4DegC.e.",
            "Inches of Water at 4 Degrees Celsius" "|fr|Pouces d'eau à 4°C" "|de|Inch Wassersäule bei 4°C"
            "|kt|innti suityuu .b.at 4 deg .e.serusiusu"),
      Entry(239, "mmH2O @4DegC" "|fr|mmH20 (4°C)" "|de|mmH2O (4°C)" "|kt|.b.mmH2O @4DegC.e.",
            "Millimeters of Water at 4 Degrees Celsius" "|fr|Millimètres d'eau à 4°C"
            "|de|Millimeter Wassersäule bei 4°C" "|kt|miri suityuu .b.at 4 deg .e.serusiusu"),
      // volume flow
      Entry(15, "Cuft/min" "|fr|ft3/min" "|de|ft3/min" "|kt|.b.ft3/min.e.",
            "Cubic Feet per Minute" "|fr|Pieds cubes par minute" "|de|Kubikfuß pro Minute"
            "|kt|kyu-biltuku fwi-to pa- miniltuto"),
      Entry(16, "gal/min" "|de|gal/min" "|kt|.b.gal/min.e.",
            "Gallons per Minute" "|fr|Gallons par minute" "|de|Gallonen pro Minute" "|kt|garonn pa- miniltuto"),
      Entry(17, "L/min" "|fr|l/min" "|de|l/min" "|kt|.b.L/min.e.",
            "Liters per Minute" "|fr|Litres par minute" "|de|Liter pro Minute" "|kt|riltutoru pa- miniltuto"),
      Entry(18, "Impgal/min" "|fr|gal imp/min" "|de|Imp.gal/min" "|kt|.b.Impgal/min.e.",
            "Imperial Gallons per Minute" "|fr|Gallons impériaux par minute" "|de|Imperial-Gallonen pro Minute"
            "|kt|innperiaru garonn pa- miniltuto"),
      Entry(19, "Cum/h" "|fr|m3/h" "|de|m3/h" "|kt|.b.m3/h.e.",
            "Cubic Meters per Hour" "|fr|Mètres cubes par heure" "|de|Kubikmeter pro Stunde"
            "|kt|kyu-biltuku me-ta- pa- awa-"),
      Entry(22, "gal/s" "|de|gal/s" "|kt|.b.gal/s.e.",
            "Gallons per Second" "|fr|Gallons par seconde" "|de|Gallonen pro Sekunde" "|kt|garonn pa- sekonndo"),
      Entry(23, "MMgal/d" "|fr|MMgal/Jour" "|de|Mgal/Tag" "|kt|.b.MMgal/d.e.",
            "Millions of Gallons per Day" "|fr|Millions de gallons par jour" "|de|Millionen Gallonen pro Tag"
            "|kt|hyakumann garonn pa- dei"),
      Entry(24, "L/s" "|fr|l/s" "|de|l/s" "|kt|.b.L/s.e.",
            "Liters per Second" "|fr|Litres par seconde" "|de|Liter pro Sekunde" "|kt|riltutoru pa- sekonndo"),
      Entry(25, "ML/d" "|fr|Ml/jour" "|de|Ml/Tag" "|kt|.b.ML/d.e.",
            "Millions of Liters per Day" "|fr|Millions de litres par jour" "|de|Millionen Liter pro Tag"
            "|kt|hyakumann riltutoru pa- dei"),
      Entry(26, "Cuft/s" "|fr|ft3/s" "|de|ft3/s" "|kt|.b.ft3/s.e.",
            "Cubic Feet per Second" "|fr|Pieds cubes par seconde" "|de|Kubikfuß pro Sekunde"
            "|kt|kyu-biltuku fwi-to pa- sekonndo"),
      Entry(27, "Cuft/d" "|fr|ft3/jour" "|de|ft3/Tag" "|kt|.b.ft3/d.e.",
            "Cubic Feet per Day" "|fr|Pieds cubes par jour" "|de|Kubikfuß pro Tag"
            "|kt|kyu-biltuku fwi-to pa- dei"),
      Entry(28, "Cum/s" "|fr|m3/s" "|de|m3/s" "|kt|.b.m3/s.e.",
            "Cubic Meters per Second" "|fr|Mètres cubes par seconde" "|de|Kubikmeter pro Sekunde"
            "|kt|kyu-biltuku me-ta- pa- sekonndo"),
      Entry(29, "Cum/d" "|fr|m3/jour" "|de|m3/Tag" "|kt|.b.m3/d.e.",
            "Cubic Meters per Day" "|fr|Mètres cubes par jour" "|de|Kubikmeter pro Tag"
            "|kt|kyu-biltuku me-ta- pa- dei"),
      Entry(30, "Impgal/h" "|fr|gal imp/h" "|de|Imp.gal/h" "|kt|.b.Impgal/h.e.",
            "Imperial Gallons per Hour" "|fr|Gallons impériaux par heure" "|de|Imperial-Gallonen pro Stunde"
            "|kt|innperiaru garonn pa- awa-"),
      Entry(31, "Impgal/d" "|fr|gal imp/jour" "|de|Imp.gal/Tag" "|kt|.b.Impgal/d.e.",
            "Imperial Gallons per Day" "|fr|Gallons impériaux par jour" "|de|Imperial-Gallonen pro Tag"
            "|kt|innperiaru garonn pa- dei"),
      Entry(121, "NmlCum/h" "|fr|m3n/h" "|de|Nm3/h" "|kt|.b.Nml m3/h.e.",
            "Normal cubic meters (at 273.15 degrees Kelvin, 101.325 kilopascals) per hour."
            "|fr|Mètres cubes normaux (273,15 °K, 101,325 kPa) par heure."
            "|de|Normkubikmeter (bei 273,15 Kelvin, 101,325 Kilopascal) pro Stunde."
            "|kt|no-maru kyu-biltuku me-ta- (.b.at 273.15 deg .e.kerubinn, 101.325 kiropasukaru) pa- awa-."),
      Entry(122, "NmlL/h" "|fr|ln/h" "|de|Nl/h" "|kt|.b.NmlL/h.e.",
            "Normal liters (at 273.15 degrees Kelvin, 101.325 kilopascals) per hour."
            "|fr|Litres normaux (273,15 °K, 101,325 kPa) par heure."
            "|de|Normliter (bei 273,15 Kelvin, 101,325 Kilopascal) pro Stunde."
            "|kt|no-maru riltutoru (.b.at 273.15 deg .e.kerubinn, 101.325 kiropasukaru) pa- awa-."),
      Entry(123, "StdCuft/min" "|fr|ft3std/min" "|de|Std.ft3/min" "|kt|.b.Std ft3/min.e.",
            "Standard cubic feet (at 60 degrees Fahrenheit, 14.696 psia) per minute."
            "|fr|Pieds cubes standard (60 °F, 14,696 psia) par minute."
            "|de|Standardkubikfuß (bei 60 °F, 14,696 psia) pro Minute."
            "|kt|sutannda-do kyu-biltuku fwi-to (.b.at 60 deg .e.fwa-rennhaito, .b.14.696 psia.e.) pa- "
            "miniltuto."),
      Entry(130, "Cuft/h" "|fr|ft3/h" "|de|ft3/h" "|kt|.b.ft3/h.e.",
            "Cubic Feet per Hour" "|fr|Pieds cubes par heure" "|de|Kubikfuß pro Stunde"
            "|kt|kyu-biltuku fwi-to pa- awa-"),
      Entry(131, "Cum/min" "|fr|m3/min" "|de|m3/min" "|kt|.b.m3/min.e.",
            "Cubic Meters per Minute" "|fr|Mètres cubes par minute" "|de|Kubikmeter pro Minute"
            "|kt|kyu-biltuku me-ta- pa- miniltuto"),
      Entry(132, "bbl/s" "|kt|.b.bbl/s.e.",
            "Barrels per Second" "|fr|Barils par seconde" "|de|Barrel pro Sekunde" "|kt|bareru pa- sekonndo"),
      Entry(133, "bbl/min" "|kt|.b.bbl/min.e.",
            "Barrels per Minute" "|fr|Barils par minute" "|de|Barrel pro Minute" "|kt|bareru pa- miniltuto"),
      Entry(134, "bbl/h" "|kt|.b.bbl/h.e.",
            "Barrels per Hour" "|fr|Barils par heure" "|de|Barrel pro Stunde" "|kt|bareru pa- awa-"),
      Entry(135, "bbl/d" "|fr|bbl/jour" "|de|bbl/Tag" "|kt|.b.bbl/d.e.",
            "Barrels per Day" "|fr|Barils par jour" "|de|Barrel pro Tag" "|kt|bareru pa- dei"),
      Entry(136, "gal/h" "|de|gal/h" "|kt|.b.gal/h.e.",
            "Gallons per Hour" "|fr|Gallons par heure" "|de|Gallonen pro Stunde" "|kt|garonn pa- awa-"),
      Entry(137, "Impgal/s" "|fr|gal imp/s" "|de|Imp.gal/s" "|kt|.b.Impgal/s.e.",
            "Imperial Gallons per Second" "|fr|Gallons impériaux par seconde" "|de|Imperial-Gallonen pro Sekunde"
            "|kt|innperiaru garonn pa- sekonndo"),
      Entry(138, "L/h" "|fr|l/h" "|de|l/h" "|kt|.b.L/h.e.",
            "Liters per Hour" "|fr|Litres par heure" "|de|Liter pro Stunde" "|kt|riltutoru pa- awa-"),
      Entry(235, "gal/d" "|fr|gal/jour" "|de|gal/Tag" "|kt|.b.gal/d.e.",
            "Gallons per Day" "|fr|Gallons par jour" "|de|Gallonen pro Tag" "|kt|garonn pa- dei"),
      // velocity
      Entry(20, "ft/s" "|de|ft/s" "|kt|.b.ft/s.e.",
            "Feet per Second" "|fr|Pieds par seconde" "|de|Fuß pro Sekunde" "|kt|fwi-to pa- sekonndo"),
      Entry(21, "m/s" "|de|m/s" "|kt|.b.m/s.e.",
            "Meters per Second" "|fr|Mètres par seconde" "|de|Meter pro Sekunde" "|kt|me-toru pa- sekonndo"),
      Entry(114, "in/s",
            "Inches per Second- Unit for speed." "|fr|Pouces par seconde" "|de|Inch pro Sekunde"),
      Entry(115, "in/min",
            "Inches per Minute- Unit for speed." "|fr|Pouces par minute" "|de|Inch pro Minute"),
      Entry(116, "ft/min",
            "Feet per Minute- Unit for speed." "|fr|Pieds par minute" "|de|Fuß pro Minute"),
      Entry(120, "m/h" "|de|m/h" "|kt|.b.m/h.e.",
            "Meters per Hour" "|fr|Mètres par heure" "|de|Meter pro Stunde" "|kt|me-toru pa- awa-"),
      // volume
      Entry(40, "gal" "|de|gal" "|kt|.b.gal.e.",
            "Gallons" "|fr|Gallons" "|de|Gallonen" "|kt|garonn"),
      Entry(41, "L" "|fr|l" "|de|l" "|kt|.b.L.e.",
            "Liters" "|fr|Litres" "|de|Liter" "|kt|riltutoru"),
      Entry(42, "Impgal" "|fr|gal imp" "|de|Imp.gal" "|kt|.b.Impgal.e.",
            "Imperial Gallons" "|fr|Gallons impériaux" "|de|Imperial-Gallonen" "|kt|innperiaru garonn"),
      Entry(43, "Cum" "|fr|m3" "|de|m3" "|kt|.b.m3.e.",
            "Cubic Meters" "|fr|Mètres cubes" "|de|Kubikmeter" "|kt|kyu-biltuku me-ta-"),
      Entry(46, "bbl" "|fr|baril" "|kt|.b.bbl.e.",
            "Barrels" "|fr|Barils" "|de|Barrel" "|kt|bareru"),
      Entry(110, "bush" "|fr|boisseau" "|kt|.b.bush.e.",
            "Bushels" "|fr|Boisseaux" "|de|Scheffel" "|kt|bultusyeru"),
      Entry(111, "Cuyd" "|fr|yd3" "|de|yd3" "|kt|.b.yd3.e.",
            "Cubic Yards" "|fr|Yards cubes" "|de|Kubikyard" "|kt|kyu-biltuku ya-do"),
      Entry(112, "Cuft" "|fr|ft3" "|de|ft3" "|kt|.b.ft3.e.",
            "Cubic Feet" "|fr|Pieds cubes" "|de|Kubikfuß" "|kt|kyu-biltuku fwi-to"),
      Entry(113, "Cuin" "|fr|in3" "|de|in3" "|kt|.b.in3.e.",
            "Cubic Inches" "|fr|Pouces cubes" "|de|Kubikinch" "|kt|kyu-biltuku innti"),
      Entry(124, "bbl(liq)" "|fr|baril liq" "|de|bbl(flüss.)" "|kt|.b.bbl(liq).e.",
            "Liquid barrels (31.5 US gallons)." "|fr|Barils liquides (31,5 gallons US)."
            "|de|Flüssigkeitsbarrel (31,5 US-Gallonen)." "|kt|rikiltudo bareru (.b.31.5 US .e.garonn)."),
      Entry(166, "NmlCum" "|fr|m3n" "|de|Nm3" "|kt|.b.Nml m3.e.",
            "Normal cubic meters (at 273.15 degrees Kelvin, 101.325 kilopascals)."
            "|fr|Mètres cubes normaux (273,15 °K, 101,325 kPa)."
            "|de|Normkubikmeter (bei 273,15 Kelvin, 101,325 Kilopascal)."
            "|kt|no-maru kyu-biltuku me-ta- (.b.at 273.15 deg .e.kerubinn, 101.325 kiropasukaru)."),
      Entry(167, "NmlL" "|fr|ln" "|de|Nl" "|kt|.b.NmlL.e.",
            "Normal liters (at 273.15 degrees Kelvin, 101.325 kilopascals)."
            "|fr|Litres normaux (273,15 °K, 101,325 kPa)."
            "|de|Normliter (bei 273,15 Kelvin, 101,325 Kilopascal)."
            "|kt|no-maru riltutoru (.b.at 273.15 deg .e.kerubinn, 101.325 kiropasukaru)."),
      Entry(168, "StdCuft" "|fr|ft3std" "|de|Std.ft3" "|kt|.b.Std ft3.e.",
            "Standard cubic feet (at 60 degrees Fahrenheit, 14.696 psia)."
            "|fr|Pieds cubes standard (60 °F, 14,696 psia)."
            "|de|Standardkubikfuß (bei 60 °F, 14,696 psia)."
            "|kt|sutannda-do kyu-biltuku fwi-to (.b.at 60 deg .e.fwa-rennhaito, .b.14.696 psia.e.)."),
      Entry(236, "hL" "|fr|hl" "|de|hl" "|kt|.b.hL.e.",
            "Hectoliters" "|fr|Hectolitres" "|de|Hektoliter" "|kt|hekutoriltutoru"),
      // length
      Entry(44, "ft" "|de|ft" "|kt|.b.ft.e.",
            "Feet" "|fr|Pieds" "|de|Fuß" "|kt|fwi-to"),
      Entry(45, "m" "|de|m" "|kt|.b.m.e.",
            "Meters" "|fr|Mètres" "|de|Meter" "|kt|me-toru"),
      Entry(47, "in" "|fr|p" "|de|Zoll" "|kt|.b.in.e.",
            "Inches" "|fr|Pouces" "|de|Zoll" "|kt|innti"),
      Entry(48, "cm" "|kt|.b.cm.e.",
            "Centimeters" "|fr|Centimètres" "|de|Zentimeter" "|kt|sennti me-toru"),
      Entry(49, "mm" "|kt|.b.mm.e.",
            "Millimeters" "|fr|Millimètres" "|de|Millimeter" "|kt|miri me-toru"),
      // time
      Entry(50, "min" "|de|min" "|kt|.b.min.e.",
            "Minutes" "|fr|Minutes" "|de|Minuten" "|kt|funn"),
      Entry(51, "s" "|kt|.b.s.e.",
            "Seconds" "|fr|Secondes" "|de|Sekunden" "|kt|byou"),
      Entry(52, "h" "|de|Std" "|kt|.b.h.e.",
            "Hours" "|fr|Heures" "|de|Stunden" "|kt|zikann"),
      Entry(53, "d" "|fr|jour" "|de|Tag" "|kt|.b.d.e.",
            "Days" "|fr|Jours" "|de|Tage" "|kt|niti"),
      // mass
      Entry(60, "g" "|de|g" "|kt|.b.g.e.",
            "Grams" "|fr|Grammes" "|de|Gramm" "|kt|guramu"),
      Entry(61, "kg" "|kt|.b.kg.e.",
            "Kilograms" "|fr|Kilogrammes" "|de|Kilogramm" "|kt|kiroguramu"),
      Entry(62, "MetTon" "|fr|t" "|de|t" "|kt|.b.MetTon.e.",
            "Metric Tons" "|fr|Tonnes métriques" "|de|Metrische Tonnen" "|kt|metoriltuku tonn"),
      Entry(63, "lb" "|de|lb" "|kt|.b.lb.e.",
            "Pounds" "|fr|Livres" "|de|Pfund" "|kt|ponndo"),
      Entry(64, "STon" "|fr|tonne courte" "|de|Short ton" "|kt|.b.STon.e.",
            "Short Tons (2000 Pounds)" "|fr|Tonnes courtes (2000 livres)" "|de|Short tons (2000 Pfund)"
            "|kt|syo-to tonn (.b.2000 .e.ponndo)"),
      Entry(65, "LTon" "|de|Long ton" "|kt|.b.LTon.e.",
            "Long Tons (2240 Pounds)" "|fr|Tonnes longues (2240 livres)" "|de|Long tons (2240 Pfund)"
            "|kt|ronngu tonn (.b.2240 .e.ponndo)"),
      Entry(125, "ounce" "|fr|once" "|de|Unze" "|kt|.b.ounce.e.",
            "Ounces (1/16 of a pound)." "|fr|Onces (1/16 de livre)." "|de|Unzen (1/16 Pfund)."),
      // mass flow
      Entry(70, "g/s" "|kt|.b.g/s.e.",
            "Grams per Second" "|fr|Grammes par seconde" "|de|Gramm pro Sekunde" "|kt|guramu pa- sekonndo"),
      Entry(71, "g/min" "|de|g/min" "|kt|.b.g/min.e.",
            "Grams per Minute" "|fr|Grammes par minute" "|de|Gramm pro Minute" "|kt|guramu pa- miniltuto"),
      Entry(72, "g/h" "|de|g/h" "|kt|.b.g/h.e.",
            "Grams per Hour" "|fr|Grammes par heure" "|de|Gramm pro Stunde" "|kt|guramu pa- awa-"),
      Entry(73, "kg/s" "|kt|.b.kg/s.e.",
            "Kilograms per Second" "|fr|Kilogrammes par seconde" "|de|Kilogramm pro Sekunde"
            "|kt|kiroguramu pa- sekonndo"),
      Entry(74, "kg/min" "|kt|.b.kg/min.e.",
            "Kilograms per Minute" "|fr|Kilogrammes par minute" "|de|Kilogramm pro Minute"
            "|kt|kiroguramu pa- miniltuto"),
      Entry(75, "kg/h" "|de|kg/h" "|kt|.b.kg/h.e.",
            "Kilograms per Hour" "|fr|Kilogrammes par heure" "|de|Kilogramm pro Stunde"
            "|kt|kiroguramu pa- awa-"),
      Entry(76, "kg/d" "|fr|kg/jour" "|de|kg/Tag" "|kt|.b.kg/d.e.",
            "Kilograms per Day" "|fr|Kilogrammes par jour" "|de|Kilogramm pro Tag" "|kt|kiroguramu pa- dei"),
      Entry(77, "MetTon/min" "|fr|t/min" "|de|t/min" "|kt|.b.MetTon/min.e.",
            "Metric Tons per Minute" "|fr|Tonnes métriques par minute" "|de|Metrische Tonnen pro Minute"
            "|kt|metoriltuku tonn pa- miniltuto"),
      Entry(78, "MetTon/h" "|fr|t/h" "|de|t/h" "|kt|.b.MetTon/h.e.",
            "Metric Tons per Hour" "|fr|Tonnes métriques par heure" "|de|Metrische Tonnen pro Stunde"
            "|kt|metoriltuku tonn pa- awa-"),
      Entry(79, "MetTon/d" "|fr|t/jour" "|de|t/Tag" "|kt|.b.MetTon/d.e.",
            "Metric Tons per Day" "|fr|Tonnes métriques par jour" "|de|Metrische Tonnen pro Tag"
            "|kt|metoriltuku tonn pa- dei"),
      Entry(80, "lb/s" "|de|lb/s" "|kt|.b.lb/s.e.",
            "Pounds per Second" "|fr|Livres par seconde" "|de|Pfund pro Sekunde" "|kt|ponndo pa- sekonndo"),
      Entry(81, "lb/min" "|de|lb/min" "|kt|.b.lb/min.e.",
            "Pounds per Minute" "|fr|Livres par minute" "|de|Pfund pro Minute" "|kt|ponndo pa- miniltuto"),
      Entry(82, "lb/h" "|de|lb/h" "|kt|.b.lb/h.e.",
            "Pounds per Hour" "|fr|Livres par heure" "|de|Pfund pro Stunde" "|kt|ponndo pa- awa-"),
      Entry(83, "lb/d" "|fr|lb/jour" "|de|lb/Tag" "|kt|.b.lb/d.e.",
            "Pounds per Day" "|fr|Livres par jour" "|de|Pfund pro Tag" "|kt|ponndo pa- dei"),
      Entry(84, "STon/min" "|fr|tonne courte/min" "|de|Short ton/min" "|kt|.b.STon/min.e.",
            "Short Tons per Minute" "|fr|Tonnes courtes par minute" "|de|Short tons pro Minute"
            "|kt|syo-to tonn pa- miniltuto"),
      Entry(85, "STon/h" "|fr|tonne courte/h" "|de|Short ton/h" "|kt|.b.STon/h.e.",
            "Short Tons per Hour" "|fr|Tonnes courtes par heure" "|de|Short tons pro Stunde"
            "|kt|syo-to tonn pa- awa-"),
      Entry(86, "STon/d" "|fr|tonne courte/jour" "|de|Short ton/Tag" "|kt|.b.STon/d.e.",
            "Short Tons per Day" "|fr|Tonnes courtes par jour" "|de|Short tons pro Tag" "|kt|syo-to tonn pa- dei"),
      Entry(87, "LTon/h" "|de|Long ton/h" "|kt|.b.LTon/h.e.",
            "Long Tons per Hour" "|fr|Tonnes longues par heure" "|de|Long tons pro Stunde"
            "|kt|ronngu tonn pa- awa-"),
      Entry(88, "LTon/d" "|fr|tonne longue/jour" "|de|Long ton/Tag" "|kt|.b.LTon/d.e.",
            "Long Tons per Day" "|fr|Tonnes longues par jour" "|de|Long tons pro Tag" "|kt|ronngu tonn pa- dei"),
      // density
      Entry(90, "SGU" "|kt|.b.SGU.e.",
            "Specific Gravity Units" "|fr|Unités de densité relative" "|de|Einheiten spezifisches Gewicht"
            "|kt|hizyuu tanni"),
      Entry(91, "g/Cucm" "|fr|g/cm3" "|de|g/cm3" "|kt|.b.g/cm3.e.",
            "Grams per Cubic Centimeter" "|fr|Grammes par centimètre cube" "|de|Gramm pro Kubikzentimeter"
            "|kt|guramu pa- kyu-biltuku sennti me-toru"),
      Entry(92, "kg/Cum" "|fr|kg/m3" "|de|kg/m3" "|kt|.b.kg/m3.e.",
            "Kilograms per Cubic Meter" "|fr|Kilogrammes par mètre cube" "|de|Kilogramm pro Kubikmeter"
            "|kt|kiroguramu pa- kyu-biltuku me-ta-"),
      Entry(93, "lb/gal" "|fr|lb/gal" "|de|lb/gal" "|kt|.b.lb/gal.e.",
            "Pounds per Gallon" "|fr|Livres par gallon" "|de|Pfund pro Gallone" "|kt|ponndo pa- garonn"),
      Entry(94, "lb/Cuft" "|fr|lb/ft3" "|de|lb/ft3" "|kt|.b.lb/ft3.e.",
            "Pounds per Cubic Foot" "|fr|Livres par pied cube" "|de|Pfund pro Kubikfuß"
            "|kt|ponndo pa- kyu-biltuku fwi-to"),
      Entry(95, "g/mL" "|fr|g/ml" "|de|g/ml" "|kt|.b.g/mL.e.",
            "Grams per Milliliter" "|fr|Grammes par millilitre" "|de|Gramm pro Milliliter"
            "|kt|guramu pa- miri riltutoru"),
      Entry(96, "kg/L" "|fr|kg/l" "|de|kg/l" "|kt|.b.kg/L.e.",
            "Kilograms per Liter" "|fr|Kilogrammes par litre" "|de|Kilogramm pro Liter"
            "|kt|kiroguramu pa- riltutoru"),
      Entry(97, "g/L" "|fr|g/l" "|de|g/l" "|kt|.b.g/L.e.",
            "Grams per Liter" "|fr|Grammes par litre" "|de|Gramm pro Liter" "|kt|guramu pa- riltutoru"),
      Entry(98, "lb/Cuin" "|fr|lb/in3" "|de|lb/in3" "|kt|.b.lb/in3.e.",
            "Pounds per Cubic Inch" "|fr|Livres par pouce cube" "|de|Pfund pro Kubikinch"
            "|kt|ponndo pa- kyu-biltuku innti"),
      Entry(99, "STon/Cuyd" "|fr|tonne courte/yd3" "|de|Short ton/yd3" "|kt|.b.STon/yd3.e.",
            "Short Tons per Cubic Yard" "|fr|Tonnes courtes par yard cube" "|de|Short tons pro Kubikyard"
            "|kt|syo-to tonn pa- kyu-biltuku ya-do"),
      Entry(100, "degTwad" "|fr|°Tw" "|kt|.b.degTwad.e.",
            "Degrees Twaddell" "|fr|Degrés Twaddell" "|de|Grad Twaddell" "|kt|.b.Deg .e.tuwadoru"),
      Entry(102, "degBaum hv" "|fr|°Baumé lourd" "|kt|.b.degBaum hv.e.",
            "Degrees Baume Heavy" "|fr|Degrés Baumé lourd" "|de|Grad Baumé schwer" "|kt|.b.Deg .e.bo-me hebi-"),
      Entry(103, "degBaum lt" "|fr|°Baumé léger" "|kt|.b.degBaum lt.e.",
            "Degrees Baume Light" "|fr|Degrés Baumé léger" "|de|Grad Baumé leicht" "|kt|.b.Deg .e.bo-me raito"),
      Entry(104, "degAPI" "|fr|°API" "|kt|.b.degAPI.e.",
            "Degrees API" "|fr|Degrés API" "|de|Grad API" "|kt|.b.Deg API.e."),
      // viscosity
      Entry(54, "cSt" "|kt|.b.cSt.e.",
            "Centistokes" "|fr|Centistokes" "|de|Centistokes" "|kt|sennti suto-kusu"),
      Entry(55, "cP" "|fr|cP" "|de|cP" "|kt|.b.cP.e.",
            "Centipoise" "|fr|Centipoises" "|de|Centipoise" "|kt|sennti poazu"),
      // electrical
      Entry(36, "mV" "|kt|.b.mV.e.",
            "Millivolts" "|fr|Millivolts" "|de|Millivolt" "|kt|miri boruto"),
      Entry(58, "V" "|fr|V" "|de|V" "|kt|.b.V.e.",
            "Volts" "|fr|Volts" "|de|Volt" "|kt|boruto"),
      Entry(39, "mA" "|kt|.b.mA.e.",
            "Milliamperes" "|fr|Milliampères" "|de|Milliampere" "|kt|miri annpea"),
      Entry(37, "ohm" "|de|Ohm" "|kt|.b.ohm.e.",
            "Ohms" "|fr|Ohms" "|de|Ohm" "|kt|o-mu"),
      Entry(163, "kO" "|kt|.b.kO.e.",
            "Kilo ohms" "|de|Kiloohm" "|kt|kiroo-mu"),
      // torque
      Entry(69, "Nm",
            "Newton Meter- Unit for torque." "|fr|Newton-mètre : unité de couple."
            "|de|Newtonmeter: Einheit für Drehmoment."),
      // energy
      Entry(89, "datherm" "|fr|décatherm" "|de|Dekatherm" "|kt|.b.datherm.e.",
            "Decatherms (10 therms)." "|fr|Décathermies (10 thermies)." "|de|Dekatherm (10 Therm)."
            "|kt|deka sa-mu (.b.10 therm.e.)."),
      Entry(126, "ft lbf" "|de|ft lbf" "|kt|.b.ft lbf.e.",
            "Foot pound force." "|fr|Pied-livre force." "|de|Fuß-Pfund-Kraft." "|kt|fwi-to ponndo fo-su."),
      Entry(128, "kWh" "|de|kWh" "|kt|.b.kWh.e.",
            "Kilowatt hours." "|fr|Kilowattheures." "|de|Kilowattstunden." "|kt|kirowaltuto awa-."),
      Entry(164, "MJ" "|de|MJ" "|kt|.b.MJ.e.",
            "Megajoules." "|fr|Mégajoules." "|de|Megajoule." "|kt|megazyu-ru."),
      Entry(165, "Btu" "|de|BTU" "|kt|.b.Btu.e.",
            "British thermal units." "|de|Britische Wärmeeinheiten." "|kt|igirisu netutanni."),
      Entry(162, "Mcal" "|de|Mcal" "|kt|.b.Mcal.e.",
            "Megacalories." "|fr|Mégacalories." "|de|Megakalorien." "|kt|megakarori-."),
      // power
      Entry(127, "kW" "|de|kW" "|kt|.b.kW.e.",
            "Kilowatts." "|fr|Kilowatts." "|de|Kilowatt." "|kt|kirowaltuto."),
      Entry(129, "hp" "|de|PS" "|kt|.b.hp.e.",
            "UK Horsepower (550 ft lbf/s)." "|fr|Cheval-vapeur britannique (550 ft lbf/s)."
            "|de|Britische Pferdestärke (550 ft lbf/s)." "|kt|igirisu bariki (.b.550 ft lbf/s.e.)."),
      Entry(140, "Mcal/h" "|de|Mcal/h" "|kt|.b.Mcal/h.e.",
            "Megacalories per hour." "|fr|Mégacalories par heure." "|de|Megakalorien pro Stunde."
            "|kt|megakarori- pa- awa-."),
      Entry(141, "MJ/h" "|de|MJ/h" "|kt|.b.MJ/h.e.",
            "Megajoules per hour." "|fr|Mégajoules par heure." "|de|Megajoule pro Stunde."
            "|kt|megazyu-ru pa- awa-."),
      Entry(142, "Btu/h" "|de|BTU/h" "|kt|.b.Btu/h.e.",
            "British thermal units per hour." "|fr|Unités thermiques britanniques par heure."
            "|de|Britische Wärmeeinheiten pro Stunde." "|kt|igirisu netutanni pa- awa-."),
      // angular velocity
      Entry(117, "deg/s" "|fr|°/s" "|de|°/s",
            "Degrees per Second- Unit for angular frequency." "|fr|Degrés par seconde : unité de fréquence angulaire."
            "|de|Grad pro Sekunde: Einheit für Winkelfrequenz."),
      Entry(118, "rev/s" "|fr|t/s" "|de|1/s",
            "Revolutions per Second- Unit for rotational speed." "|fr|Tours par seconde : unité de vitesse de rotation."
            "|de|Umdrehungen pro Sekunde: Einheit für Drehzahl."),
      Entry(119, "rpm" "|fr|t/min" "|de|1/min",
            "Revolutions per Minute- Unit for rotational speed." "|fr|Tours par minute : unité de vitesse de rotation."
            "|de|Umdrehungen pro Minute: Einheit für Drehzahl."),
      // other
      Entry(38, "Hz" "|kt|.b.Hz.e.",
            "Hertz" "|fr|Hertz" "|kt|herutu"),
      Entry(56, "uMho" "|fr|µS" "|de|uS" "|kt|.b.uMho.e.",
            "Micromhos" "|fr|Microsiemens" "|de|Mikrosiemens" "|kt|maikuro mo-"),
      Entry(57, "%" "|kt|%",
            "Percent" "|fr|Pourcent" "|de|Prozent" "|kt|pa-sennto"),
      Entry(59, "pH" "|kt|.b.pH.e.",
            "pH" "|fr|pH" "|de|pH" "|kt|.b.pH.e."),
      Entry(66, "mS/cm" "|kt|.b.mS/cm.e.",
            "Millisiemens per Centimeter" "|fr|Millisiemens par centimètre" "|de|Millisiemens pro Zentimeter"
            "|kt|miri zi-mennsu pa- sennti me-toru"),
      Entry(67, "uS/cm" "|kt|.b.uS/cm.e.",
            "Microsiemens per Centimeter" "|fr|Microsiemens par centimètre" "|de|Mikrosiemens pro Zentimeter"
            "|kt|maikuro zi-mennsu pa- sennti me-toru"),
      Entry(68, "N",
            "Newton- Unit of force."),
      Entry(101, "degBrix" "|fr|°Brix" "|kt|.b.degBrix.e.",
            "Degrees Brix" "|fr|Degrés Brix" "|de|Grad Brix" "|kt|.b.Deg .e.buriltukusu"),
      Entry(105, "% sol-wt" "|fr|% mat sèche en poids" "|de|% Festst.-Gewicht" "|kt|% .b.sol-wt.e.",
            "Percent Solids per Weight" "|fr|Pourcentage de matière sèche en poids"
            "|de|Prozent Feststoff nach Gewicht" "|kt|pa-sennto kokeibunn (zyuuryou)"),
      Entry(106, "% sol-vol" "|fr|% mat sèche en volume" "|de|% Festst.-Volumen" "|kt|% .b.sol-vol.e.",
            "Percent Solids per Volume" "|fr|Pourcentage de matière sèche en volume"
            "|de|Prozent Feststoff nach Volumen" "|kt|pa-sennto kokeibunn (taiseki)"),
      Entry(107, "degBall" "|fr|°Balling" "|kt|.b.degBall.e.",
            "Degrees Balling" "|fr|Degrés Balling" "|de|Grad Balling" "|kt|.b.Deg .e.barinngu"),
      Entry(108, "proof/vol" "|fr|proof/vol" "|kt|.b.proof/vol.e.",
            "Proof per Volume" "|fr|Titre alcoométrique en volume" "|de|Proof nach Volumen"
            "|kt|puru-hu (taiseki)"),
      Entry(109, "proof/mass" "|fr|proof/masse" "|kt|.b.proof/mass.e.",
            "Proof per Mass" "|fr|Titre alcoométrique en masse" "|de|Proof nach Masse" "|kt|puru-hu (situryou)"),
      Entry(139, "ppm" "|de|ppm" "|kt|.b.ppm.e.",
            "Parts per million." "|fr|Parties par million." "|de|Teile pro Million." "|kt|hyakumannbunnritu."),
      Entry(143, "deg",
            "Degree- Unit of angular measurement." "|fr|Degré : unité de mesure d'angle."
            "|de|Grad: Einheit für Winkelmessung."),
      Entry(144, "rad",
            "Radian- Unit of angular measurement."),
      Entry(150, "% Stm Qual" "|fr|% qualité vapeur" "|de|% Dampfqualität" "|kt|% .b.Stm Qual.e.",
            "Percent Steam Quality" "|fr|Pourcentage de titre de vapeur" "|de|Prozent Dampfqualität"
            "|kt|pa-sennto zyouki kannsudo"),
      Entry(151, "ft.in16" "|fr|pi.po16" "|kt|.b.ft.in16.e."),
      Entry(152, "Cuft/lb" "|fr|ft3/lb" "|de|ft3/lb" "|kt|.b.ft3/lb.e.",
            "Cubic Feet per Pound" "|fr|Pieds cubes par livre" "|de|Kubikfuß pro Pfund"
            "|kt|kyu-biltuku fwi-to pa- ponndo"),
      Entry(153, "pF" "|kt|.b.pF.e.",
            "Picofarads" "|fr|Picofarads" "|de|Pikofarad" "|kt|piko fwarado"),
      Entry(160, "% plato" "|fr|% Plato" "|de|% Plato" "|kt|% .b.plato.e.",
            "Percent Plato" "|fr|Pourcentage Plato" "|de|Prozent Plato" "|kt|pa-sennto purato-"),
};
}  // namespace rows

// Builds a fresh vector from the constant array plus the four generic rows on every call. It sits
// in an unnamed namespace, so only this file can call it, and only Tables does, once per build of
// the table list. Since CodeTableVariables builds that list once, the units are converted once per
// program run.
std::vector<EnumNode> UnitRows() { return ThenGenericRows(rows::kUnits); }

// ---------------------------------------------------------------- manufacturer codes

// Most firm names stand once more, as written, in the Japanese section.
#define FIRM(code, name) Entry(code, name "|kt|.b." name ".e.")

namespace rows {
// Each FIRM row pastes its name literal into the Japanese section by string-literal concatenation,
// so the name argument must be a literal. Rows written with plain Entry either have a Japanese
// text of their own or have no section besides the first. Codes run without a gap from 1 to 113,
// then jump to 201, so the array holds 114 rows. Like the units, it stays constant data until
// converted.
constexpr Row kCompanies[] = {
      FIRM(1, "Acromag"),
      FIRM(2, "Allen Bradley"),
      FIRM(3, "Ametek"),
      FIRM(4, "Analog Devices"),
      Entry(5, "Elsag Bailey"),
      Entry(6, "Beckman" "|kt|beltukumann"),
      FIRM(7, "Bell Microsensor"),
      FIRM(8, "Bourns"),
      FIRM(9, "Bristol Babcock"),
      Entry(10, "Brooks Instrument" "|kt|burultukusu innsuturumennto"),
      FIRM(11, "Chessell"),
      FIRM(12, "Combustion Engineering"),
      FIRM(13, "Daniel Industries"),
      FIRM(14, "Delta"),
      FIRM(15, "Dieterich Standard"),
      FIRM(16, "Dohrmann"),
      FIRM(17, "Endress & Hauser"),
      Entry(18, "Elsag Bailey"),
      Entry(19, "Fisher Controls" "|kt|fwiltusya- konntoro-rusu"),
      FIRM(20, "Foxboro"),
      Entry(21, "Fuji" "|kt|huzidennki"),
      Entry(22, "Elsag Bailey"),
      FIRM(23, "Honeywell"),
      FIRM(24, "ITT Barton"),
      FIRM(25, "Kay Ray/Sensall"),
      FIRM(26, "ABB Automation"),
      FIRM(27, "Leeds & Northrup"),
      FIRM(28, "Leslie"),
      Entry(29, "M-System Co." "|kt|.b.M-.e.sisutemu"),
      FIRM(30, "Measurex"),
      Entry(31, "Micro Motion" "|kt|maikuro mo-syonn"),
      FIRM(32, "Moore Industries"),
      FIRM(33, "Moore Products"),
      Entry(34, "Ohkura Electric" "|kt|ookuradennki"),
      FIRM(35, "Paine"),
      FIRM(36, "Rochester Instrument Systems"),
      FIRM(37, "Ronan"),
      Entry(38, "Rosemount" "|kt|ro-zumaunnto"),
      Entry(39, "Peek Measurement"),
      FIRM(40, "Schlumberger"),
      FIRM(41, "Sensall"),
      Entry(42, "Siemens" "|kt|si-mennsu"),
      FIRM(43, "Weed"),
      Entry(44, "Toshiba" "|kt|tousiba"),
      FIRM(45, "Transmation"),
      Entry(46, "Rosemount Analytic" "|kt|ro-zumaunnto anarithikaru"),
      FIRM(47, "Metso Automation"),
      FIRM(48, "Flowserve"),
      FIRM(49, "Varec"),
      FIRM(50, "Viatran"),
      FIRM(51, "Delta/Weed"),
      FIRM(52, "Westinghouse"),
      Entry(53, "Xomox" "|kt|zo-moltukusu"),
      Entry(54, "Yamatake" "|kt|yamatake hanewheru"),
      Entry(55, "Yokogawa" "|kt|yokogawadennki"),
      FIRM(56, "Nuovo Pignone"),
      FIRM(57, "Promac"),
      FIRM(58, "Exac Corporation"),
      FIRM(59, "Meggitt Mobrey"),
      FIRM(60, "Arcom Control System"),
      FIRM(61, "Princo"),
      FIRM(62, "Smar"),
      Entry(63, "Foxboro Eckardt"),
      FIRM(64, "Measurement Technology"),
      FIRM(65, "Applied System Technologies"),
      FIRM(66, "Samson"),
      FIRM(67, "Sparling Instruments"),
      FIRM(68, "Fireye"),
      FIRM(69, "Krohne"),
      FIRM(70, "Betz"),
      FIRM(71, "Druck"),
      FIRM(72, "SOR"),
      FIRM(73, "Elcon Instruments"),
      FIRM(74, "EMCO"),
      FIRM(75, "Termiflex Corporation"),
      FIRM(76, "VAF Instruments"),
      FIRM(77, "Westlock Controls"),
      FIRM(78, "Drexelbrook"),
      Entry(79, "Saab Tank Control"),
      FIRM(80, "K-TEK"),
      FIRM(81, "Flowdata"),
      FIRM(82, "Draeger"),
      FIRM(83, "Raytek"),
      FIRM(84, "Siemens Milltronics PI"),
      FIRM(85, "BTG"),
      FIRM(86, "Magnetrol"),
      Entry(87, "Metso Automation"),
      FIRM(88, "Milltronics"),
      FIRM(89, "HELIOS"),
      Entry(90, "Anderson Instrument Company"),
      Entry(91, "INOR"),
      Entry(92, "ROBERTSHAW"),
      Entry(93, "PEPPERL+FUCHS"),
      Entry(94, "ACCUTECH"),
      Entry(95, "Flow Measurement"),
      Entry(96, "KAMSTRUP"),
      Entry(97, "Knick"),
      Entry(98, "VEGA"),
      Entry(99, "MTS Systems Corp."),
      Entry(100, "Oval" "|kt|o-baru"),
      Entry(101, "Masoneilan-Dresser"),
      Entry(102, "BESTA"),
      Entry(103, "Ohmart"),
      Entry(104, "Harold Beck and Sons"),
      Entry(105, "rittmeyer instrumentation"),
      Entry(106, "Rossel Messtechnik"),
      Entry(107, "WIKA"),
      Entry(108, "Bopp & Reuther Heinrichs"),
      Entry(109, "PR Electronics"),
      Entry(110, "Jordan Controls"),
      Entry(111, "Valcom s.r.l."),
      Entry(112, "US ELECTRIC MOTORS"),
      Entry(113, "Apparatebau Hundsbach"),
      // Our own code.
      FIRM(201, "Vornexa"),
};
}  // namespace rows

// Works like UnitRows: the 114 company rows are converted, then 250 to 253 follow, giving 118
// entries for company_identification_code. private_label_distributor copies 80 of these codes by
// number, so a code dropped here would leave that list naming a code its table no longer has.
std::vector<EnumNode> CompanyRows() { return ThenGenericRows(rows::kCompanies); }

#undef FIRM

// ---------------------------------------------------------------- short tables

// The analog outputs differ only in their number, which stands in every section.
#define ANALOG_OUTPUT(n)                                                                        \
  Entry(n, "AO" #n "|fr|Sortie ana " #n "|de|Analogausgang " #n "|kt|.b.AO" #n ".e.",           \
        "Analog Output " #n "|fr|Sortie analogique " #n "|de|Analogausgang " #n "|kt|anarogusyuturyoku " #n)

// Four entries, codes 1 to 4, with each number written into every section of both texts.
// ANALOG_OUTPUT(3), for example, gives a description starting "AO3" and a help starting "Analog
// Output 3". The generic rows are not appended, and the table's bound of 4 in Tables matches its
// highest code.
std::vector<EnumNode> AnalogOutputRows() {
  // The macro turns its argument into text with #n, so each argument must be the integer literal
  // itself; a variable would put its name, not its value, into the texts.
  return {ANALOG_OUTPUT(1), ANALOG_OUTPUT(2), ANALOG_OUTPUT(3), ANALOG_OUTPUT(4)};
}

#undef ANALOG_OUTPUT

// In two parts (Joined).
std::vector<VariableDef> Tables() {
  // Ten code tables, each made by CodeTable and named by a string that Copies cites in
  // CopiedEntries, so renaming a table means changing that string too. Seven end with the generic
  // rows: units and companies through the span overload, and transfer function, alarm selection,
  // write protect, burst mode and operating mode through braced lists that select the vector
  // overload. physical_signaling_codes, flag_assignment and analog_output_numbers_code take their
  // entries as given. Entry here is the outer one, so these lists hold entries directly.
  return {
      // ------------------------------------------------------------ the tables
      CodeTable("units_code", 253, UnitRows()),
      CodeTable("transfer_function_code", 253,
                ThenGenericRows({
                    Entry(0, "Linear" "|fr|Linéaire" "|de|Linear" "|kt|rinia",
                          "Linear" "|fr|Linéaire" "|kt|rinia"),
                    Entry(1, "Sq root" "|fr|Racine carrée" "|de|Radiziert" "|kt|sukuwhea ru-to",
                          "Square root" "|fr|Racine carrée" "|de|Radiziert" "|kt|sukuwhea ru-to"),
                    Entry(2, "Sq root to 3rd powr" "|de|Rad:3. Potenz" "|kt|sukuwhearu-to 3zi kinnzi",
                          "Square Root to the Third Power" "|fr|Racine carrée à la puissance 3"
                          "|de|Radiziert zur dritten Potenz" "|kt|sukuwhea ru-to 3zi kinnzi"),
                    Entry(3, "Sq root to 5th powr" "|de|Rad:5. Potenz" "|kt|sukuwhearu-to 5zi kinnzi",
                          "Square Root to the Fifth Power" "|fr|Racine carrée à la puissance 5"
                          "|de|Radiziert zur fünften Potenz" "|kt|sukuwhea ru-to 5zi kinnzi"),
                    Entry(4, "Spcl curve" "|fr|Courbe spéc" "|de|Sonderkurve" "|kt|supesyaru ka-bu",
                          "Special curve" "|fr|Courbe spéciale" "|de|Sonderkurve" "|kt|supesyaru ka-bu"),
                    Entry(5, "Square" "|fr|Carré" "|de|Quadrat",
                          "Square"),
                    Entry(231, "Sq root+ spcl curve" "|fr|Rac carrée + cs" "|de|Radiz.+ Sonderkurve"
                          "|kt|sukuwhea ru-to + supesyaru ka-bu",
                          "Square Root Plus Special Curve" "|fr|Racine carrée plus courbe spéciale"
                          "|de|Radiziert plus Sonderkurve" "|kt|sukuwhea ru-to purasu supesyaru ka-bu"),
                    Entry(232, "Sq R to 3rd P+SCurv" "|fr|R carrée p 3 + cs" "|de|Rad:3.Pot.+Sonderk."
                          "|kt|3zi kinnzi + supesyaru ka-bu",
                          "Square Root to the Third Power Plus Special Curve"
                          "|fr|Racine carrée à la puissance 3 plus courbe spéciale"
                          "|de|Radiziert zur dritten Potenz plus Sonderkurve"
                          "|kt|sukuwhea ru-to 3zi kinnzi purasu supesyaru ka-bu"),
                    Entry(233, "Sq R to 5th P+SC" "|fr|R carrée p 5 + cs" "|de|Rad:5.Pot.+Sondk"
                          "|kt|5zi kinnzi + supesyaru ka-bu",
                          "Square Root to the Fifth Power Plus Special Curve"
                          "|fr|Racine carrée à la puissance 5 plus courbe spéciale"
                          "|de|Radiziert zur fünften Potenz plus Sonderkurve"
                          "|kt|sukuwhea ru-to 5zi kinnzi purasu supesyaru ka-bu"),
                })),
      CodeTable("alarm_selection_code", 253,
                ThenGenericRows({
                    Entry(0, "Hi" "|fr|Haut" "|de|Hoch",
                          "High" "|fr|Haut" "|de|Hoch" "|kt|hai"),
                    Entry(1, "Lo" "|fr|Bas" "|de|Tief",
                          "Low" "|fr|Bas" "|de|Tief" "|kt|ro-"),
                    Entry(239, "Hold last out valu" "|fr|Figer der val sortie" "|de|L.Wert Ausg.geh."
                          "|kt|saisinn ho-rudoti",
                          "Hold Last Output Value" "|fr|Conserver la dernière valeur de sortie"
                          "|de|Letzt.Wert Ausg.gehalt" "|kt|saigono syuturyokutiwo ho-rudo"),
                })),
      CodeTable("write_protect_code", 253,
                ThenGenericRows({
                    Entry(0, "No" "|fr|Non" "|de|Nein" "|kt|.b.No.e.",
                          "Not Write Protected" "|fr|Non protégé en écriture" "|de|Nicht schreibgesch."
                          "|kt|kakikomikinnsini naltuteimasenn"),
                    Entry(1, "Yes" "|fr|Oui" "|de|Ja" "|kt|.b.Yes.e.",
                          "Write Protected" "|fr|Protégé en écriture" "|de|Schreibgeschützt" "|kt|kakikomikinnsi desu"),
                })),
      CodeTable("company_identification_code", 253, CompanyRows()),
      CodeTable("burst_mode_control_code", 253,
                ThenGenericRows({
                    Entry(0, "Off" "|fr|Arrêt" "|de|Aus" "|kt|.b.Off.e."),
                    Entry(1, "On" "|fr|Marche" "|de|Ein" "|kt|.b.On.e."),
                })),
      CodeTable("physical_signaling_codes", 6,
                {
                    Entry(0, "Bell 202 current" "|fr|Courant Bell 202" "|de|Bell 202 Strom"
                          "|kt|.b.Bell 202 .e.dennryuu"),
                    Entry(1, "Bell 202 voltage" "|fr|Tension Bell 202" "|de|Bell 202 Spannung"
                          "|kt|.b.Bell 202 .e.dennatu"),
                    Entry(2, "RS-485" "|fr|RS 485" "|kt|.b.RS-485.e."),
                    Entry(3, "RS-232" "|fr|RS 232" "|de|RS-232" "|kt|.b.RS-232.e.",
                          "Standards designation." "|fr|Désignation standard." "|de|Standard Schnittstelle."
                          "|kt|hyouzyunn meisyou"),
                    Entry(6, kSpecialDescription),
                }),
      // Bit masks, shown as bits by device_flags.
      CodeTable("flag_assignment", 4,
                {
                    Entry(1, "Multisnsr dev" "|fr|App multicapteur" "|de|Mehrsensorengerät"
                          "|kt|marutisennsa- debaisu",
                          "Multi Sensor Field Device" "|fr|Instrument multicapteur" "|de|Mehrfachsensor Feldgerät"
                          "|kt|marutisennsa- fwi-rudodebaisu"),
                    Entry(2, "Command #39, EEPROM cntrl, required" "|fr|Cde 39, EEPROM req"
                          "|de|Befehl #39, EEPROM Steuerung benöt." "|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, "
                          "rikuesuto"),
                    Entry(4, "Protocol bridge dev" "|fr|Conv protocole" "|de|Ger.z.Protokollums."
                          "|kt|purotokoru buriltuzi debaisu"),
                }),
      CodeTable("operating_mode_code", 253,
                ThenGenericRows({
                    Entry(0, "Normal" "|fr|Normal" "|kt|no-maru"),
                })),
      CodeTable("analog_output_numbers_code", 4, AnalogOutputRows()),

  };
}

// Five variables that show codes from the tables above. Each names its source table by string and
// lists the codes it takes; the entry texts are not written here. Unlike the tables, each sets its
// own label, help, handling and class. Every listed code is present in the named table:
// physical_signaling_code takes 0, 1 and 2 of 0, 1, 2, 3 and 6; write_protect and
// burst_mode_select take all six codes of their tables; private_label_distributor takes 80 of 118.
std::vector<VariableDef> Copies() {
  // In this list, physical_signaling_code's bound of 2 is the highest code it copies, not its
  // table's bound of 6. device_flags is BIT_ENUMERATED, and its codes 1, 2 and 4 are single bits,
  // so within one byte a value of 5 sets the bits of codes 1 and 4, and 7 sets all three.
  // burst_mode_select is the only one of the five with WRITE handling; the other four are READ.
  return {
      // ------------------------------------------------------------ the copies
      {
          .name = "physical_signaling_code",
          .order = "HLDCT",
          .label = "Physicl signl code" "|fr|Code signal phys" "|de|Code phys.Sign." "|kt|fwizikaru sigunaru ko-do",
          .help = "Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer that "
                  "has been implemented in the hardware that is responsible for the HART Communication port."
                  "|fr|Code de signalisation physique- Le code de signalisation physique décrit le type de couche "
                  "physique mis en oeuvre pour le port de communication HART."
                  "|de|Code physikal.Signal- dieser Code beschreibt den Typ der im Gerät vorgesehenen phys. "
                  "Uebertragungsschicht f. HART Kommunikations- Anschluß."
                  "|kt|fwizikaru sigunaruko-do - fwizikaru sigunaru ko-doha .b.HART .e.komyunike-syonn "
                  "po-tono ha-dowheani taisite ataerareteiru fwizikaru reiya-no taipuwo hyouzisiteimasu.",
          .handling = READ,
          .classes = {8},
          // Only the three signalings the instrument can report.
          .type = {.code = ENUMERATED, .size = 1, .bound = 2,
                   .copied = CopiedEntries{"physical_signaling_codes", {0, 1, 2}}},
      },
      {
          .name = "device_flags",
          .order = "HLDCT",
          .label = "Dev flags" "|fr|Fanions instrument" "|de|Gerätekennzeichen" "|kt|debaisu sirusi",
          // This help has no Japanese section.
          .help = "Field Device Flags- Describes special features of the Field Device that affect the Data Link "
                  "Layer."
                  "|fr|Fanions d'instrument- Décrivent des particularités de l'instrument touchant à la couche "
                  "liaison de données."
                  "|de|Gerätekennzeichen- beschreibt spezielle Bauart des Feldgerätes, die die "
                  "Datenübertrag.schicht betrifft.",
          .handling = READ,
          .classes = {7},
          .type = {.code = BIT_ENUMERATED, .size = 1, .bound = 4,
                   .copied = CopiedEntries{"flag_assignment", {1, 2, 4}}},
      },
      {
          .name = "write_protect",
          .order = "HLDCT",
          .label = "Write protect" "|fr|Protect en écrit" "|de|Schreibgeschützt" "|kt|kakikomikinnsi",
          .help = "Write Protect Mode- Indicates whether variables can be written to the Field Device, or whether "
                  "commands that cause actions, to be performed in the Field Device, can or cannot occur. Depending "
                  "on the Field Device, this is a mode that is controllable by"
                  " the user, either via the Field Device hardware or the HART Protocol."
                  "|fr|Mode de protection en écriture- Indique si des variables ou des commandes peuvent être "
                  "transmises à l'instrument. Selon l'instrument, la protection en écriture peut être activée ou "
                  "désactivée par l'utilisateur au niveau de l'électronique de l'instrument"
                  " ou à l'aide du protocole HART."
                  "|de|Schreibschutz- bei aktiviertem Schreibschutz akzeptiert das Feldgerät keine Aenderung seiner "
                  "Konfiguration, bzw. beschränkt die Durchführung von Befehlen. Abhängig vom entsprechenden "
                  "Feldgerät kann der Schreibschutz vom Anwender kontrolliert werden,"
                  " entweder über das Gerät selbst bzw. HART Protokoll."
                  "|kt|kakikomikinnsi mo-do - fwi-rudodebaisuni kakikomiwo okonaltutabaai mataha "
                  "akusyonnkomanndowo okonaltutabaaini kanouka hukanouwo hyouzisimasu. koreha komyunike-ta mataha "
                  "debaisuha-dowheade kanntannni seltuteisurukotogadekimasu.",
          .handling = READ,
          .classes = {8},
          .type = {.code = ENUMERATED, .size = 1, .bound = 253,
                   .copied = CopiedEntries{"write_protect_code", ThenGenericCodes({0, 1})}},
      },
      {
          .name = "private_label_distributor",
          .order = "HLDCT",
          .label = "Distributor" "|fr|Distributeur" "|de|Vertreiber" "|kt|dhisutoribyu-ta-",
          .help = "Private Label Distributor- References the company that is responsible for the distribution of "
                  "this Field Device to customers."
                  "|fr|Distributeur- Référence de la société responsable de la distribution de l'instrument."
                  "|de|Vertreiberkennzeichen- kennzeichnet die Firma, die kundenseitig für das betreffende "
                  "Feldgerät zuständig ist."
                  "|kt|puraibe-to raberu dhisutoribyu-ta- - fwi-rudodebaisunitaisuru sekininnwo "
                  "akirakanisurutameno me-ka-meiwo yu-za-ni sirasemasu.",
          .handling = READ,
          .classes = {8},
          // Not every manufacturer code: 75 to 99 and 101 to 113 are left out.
          .type = {.code = ENUMERATED, .size = 1, .bound = 253,
                   .copied = CopiedEntries{"company_identification_code", [] {
                                             // The lambda is called on the spot by the trailing
                                             // parentheses, so the member receives a finished
                                             // list, built once while the initializer of Copies is
                                             // evaluated. It starts with the 74 codes 1 to 74.
                                             auto codes = CodesFromTo(1, 74);
                                             // 100 comes after 74, so the list stays ascending.
                                             codes.push_back(100);
                                             // 201 follows, making 76 codes before the generic
                                             // ones.
                                             codes.push_back(201);
                                             // Appends 250 to 253 for 80 codes in all, each of
                                             // them among the 118 codes of
                                             // company_identification_code. The list is moved in
                                             // and moved out rather than copied.
                                             return ThenGenericCodes(std::move(codes));
                                           }()}},
      },
      {
          .name = "burst_mode_select",
          .order = "HLCDT",
          .label = "Burst mode" "|fr|Mode rafale" "|de|Burst-Betriebsart" "|kt|ba-sutomo-do",
          .help = "Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled the "
                  "Field Device will generate HART messages on the Link without individual requests from the Host."
                  "|fr|Sélection de mode rafale- Sélection du mode rafale. Si le mode rafale est activé, "
                  "l'instrument transmettra sur la liaison des messages HART sans y être invité par l'hôte."
                  "|de|Burst-Betriebsart- aktiviert die Burst-Betriebsart. Bei aktivierter Burst-Betriebsart sendet "
                  "das Feldgerät HART Informationen aus, ohne Anforderung vom Abfragemedium."
                  "|kt|ba-sutomo-do senntaku - ba-sutomo-do kinouno senntakumo-dodesu. ba-sutowosenntakusitabaai "
                  "rinnkusaretahosutoga youkyuusinakutemo fwi-rudodebaisuha .b.HART.e.no meltuse-ziwo "
                  "sousinnsimasu.",
          .handling = WRITE,
          .classes = {7},
          .type = {.code = ENUMERATED, .size = 1, .bound = 253,
                   .copied = CopiedEntries{"burst_mode_control_code", ThenGenericCodes({0, 1})}},
      },
  };
}

}  // namespace

// A function-local static, so it is built on the first call only, with the C++ guarantee that
// concurrent first callers wait for that one initialization. Every call returns a reference to the
// same vector, valid until the program ends. Tables and Copies therefore run just once, and with
// them the conversion of the unit and company arrays into entries.
const std::vector<VariableDef>& CodeTableVariables() {
  // C++ leaves open whether Tables() or Copies() runs first. Neither depends on the other, and
  // GenericRows, which both reach, builds its static on whichever call comes first. The two lists
  // reach Joined in the order tables, then copies.
  static const std::vector<VariableDef> defs = Joined(Tables(), Copies());
  return defs;
}

}  // namespace universal
