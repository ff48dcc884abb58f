// The HART common code tables and the variables that copy their entry texts,
// as the host receives them through the loaded module.
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/command_support.h"
#include "tests/test_support.h"
#include "variables/protocol/builders.h"
#include "variables/universal/universal.h"

namespace {

using host::CallRecord;
using host::ComPtr;

// Builds the codes from first to last inclusive, in ascending order, so Range(70, 88) gives the 19
// mass-flow codes and Range(1, 113) gives 113 manufacturer codes; if first is greater than last
// the result is empty.
std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> out;
  for (std::int32_t c = first; c <= last; ++c) out.push_back(c);
  return out;
}

// Concatenates the parts in the order given and keeps any duplicates, so the order written here is
// the order the tests expect the host to offer. The tests compare whole vectors element by
// element, so reordering a part changes what they demand.
std::vector<std::int32_t> Join(std::initializer_list<std::vector<std::int32_t>> parts) {
  std::vector<std::int32_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The four generic codes that close every table ending with the generic rows. They are appended
// last, so each such table's largest code and bound is 253.
const std::vector<std::int32_t> kGeneric = {250, 251, 252, 253};

// The unit codes in the order the host offers them, by kind of quantity.
const std::vector<std::int32_t> kUnitOrder = Join({
    {32, 33, 34, 35},                                                                      // temperature
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 237, 238, 239},                        // pressure
    {15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 121, 122, 123, 130, 131,  // volume flow
     132, 133, 134, 135, 136, 137, 138, 235},
    {20, 21, 114, 115, 116, 120},                                                          // velocity
    {40, 41, 42, 43, 46, 110, 111, 112, 113, 124, 166, 167, 168, 236},                     // volume
    {44, 45, 47, 48, 49},                                                                  // length
    {50, 51, 52, 53},                                                                      // time
    {60, 61, 62, 63, 64, 65, 125},                                                         // mass
    Range(70, 88),                                                                         // mass flow
    {90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 102, 103, 104},                          // density
    {54, 55},                                                                              // viscosity
    {36, 58, 39, 37, 163},                                                                 // electrical
    {69},                                                                                  // torque
    {89, 126, 128, 164, 165, 162},                                                         // energy
    {127, 129, 140, 141, 142},                                                             // power
    {117, 118, 119},                                                                       // angular velocity
    {38, 56, 57, 59, 66, 67, 68, 101, 105, 106, 107, 108, 109, 139, 143, 144, 150, 151,    // other
     152, 153, 160},
    kGeneric,
});

// One enum entry as the host holds it: the code and the full description and help texts with all
// their language sections. The defaulted == compares all three fields, so a test can check a whole
// row in one comparison.
struct EntryText {
  std::int32_t value;
  std::string description, help;
  bool operator==(const EntryText&) const = default;
};

// Reads only the enum-value list of the variable's type descriptor, in host order, and never
// computes the variable. A bit-enum variable therefore yields an empty list here. The QuietHost is
// declared before the loop, so it lives across every read until the function returns.
std::vector<EntryText> EntriesOf(const ComPtr<host::IVariableAttrs>& v) {
  std::vector<EntryText> out;
  host::QuietHost quiet;
  for (auto& e : v->GetTypeDescriptor()->GetEnumValues()) out.push_back({e->GetValue(), e->GetDescription(), e->GetHelp()});
  return out;
}

// Keeps the entries' order, so the result can be compared directly with an ordered code list such
// as kUnitOrder.
std::vector<std::int32_t> ValuesOf(const std::vector<EntryText>& entries) {
  std::vector<std::int32_t> out;
  for (const auto& e : entries) out.push_back(e.value);
  return out;
}

// The sections a text carries, by marker, in order ("fr", "de", "kt").
std::string SectionsOf(std::string_view text) {
  // Tries each of the three four-character markers at every byte position and appends the
  // two-letter name of each match, space-separated, in text order. For example
  // "degC|fr|°C|de|°C|kt|..." gives "fr de kt", and a text with no marker gives "". The bound i +
  // 4 <= size stops substr from reading past the end. A marker written twice would be listed
  // twice.
  std::string out;
  for (std::size_t i = 0; i + 4 <= text.size(); ++i)
    for (std::string_view m : {"|fr|", "|de|", "|kt|"})
      if (text.substr(i, 4) == m) out += (out.empty() ? "" : " ") + std::string(m.substr(1, 2));
  return out;
}

// Returns the text up to the first '|'. If there is no '|', find gives npos and substr clamps it,
// so the whole text is returned. For example "Spcl|fr|..." gives "Spcl" and "%|kt|%" gives "%".
std::string English(std::string_view text) { return std::string(text.substr(0, text.find('|'))); }

// Returns what follows the first occurrence of the marker, up to the next '|' or the end of the
// text. Because the "kt" section comes last, it runs to the end, so "...|kt|.b.Nml m3/h.e." gives
// ".b.Nml m3/h.e.". A missing marker and an empty section both give "", so callers that must tell
// them apart check for the marker themselves.
std::string Section(std::string_view text, std::string_view marker) {
  auto at = text.find(marker);
  if (at == std::string_view::npos) return "";
  auto rest = text.substr(at + marker.size());
  return std::string(rest.substr(0, rest.find('|')));
}

// Searches the definition list linearly by name and throws when no name matches, so a misspelled
// name fails the test instead of returning nothing.
const protocol::VariableDef& Def(std::string_view name) {
  for (const auto& def : universal::CodeTableVariables())
    if (def.name == name) return def;
  throw std::runtime_error("no definition of " + std::string(name));
}

// Fixture helpers that read the host's current entries without computing anything. Each test must
// compute the variable first, directly or through a recorder.
class UniversalCodeTables : public qrvtest::RegisteredHost {
 protected:
  std::vector<EntryText> Entries(const std::string& name) { return EntriesOf(Host().Variable(name)); }
  // Keys the entries by code for lookups such as units.at(121). emplace keeps the first entry when
  // a code repeats, so a duplicate would be hidden here; the duplicate checks use ValuesOf
  // instead.
  std::map<std::int32_t, EntryText> EntryMap(const std::string& name) {
    std::map<std::int32_t, EntryText> out;
    for (auto& e : Entries(name)) out.emplace(e.value, e);
    return out;
  }
};

// ---------------------------------------------------------------- the ten tables

TEST_F(UniversalCodeTables, EveryTableHasItsCodesItsBoundAndClassTwelveAlone) {
  // One table: its codes in the exact order expected from the host, and the maximum enum value it
  // must declare.
  struct Case {
    const char* name;
    std::vector<std::int32_t> codes;
    std::int32_t bound;
  };
  // Seven tables end with the generic rows, so their bound is 253. The three without them use
  // their own largest code: 6, 4 and 4.
  const std::vector<Case> cases = {
      {"units_code", kUnitOrder, 253},
      {"company_identification_code", Join({Range(1, 113), {201}, kGeneric}), 253},
      {"transfer_function_code", Join({Range(0, 5), {231, 232, 233}, kGeneric}), 253},
      {"alarm_selection_code", Join({{0, 1, 239}, kGeneric}), 253},
      {"write_protect_code", Join({{0, 1}, kGeneric}), 253},
      {"burst_mode_control_code", Join({{0, 1}, kGeneric}), 253},
      {"physical_signaling_codes", {0, 1, 2, 3, 6}, 6},
      {"flag_assignment", {1, 2, 4}, 4},
      {"operating_mode_code", Join({{0}, kGeneric}), 253},
      {"analog_output_numbers_code", {1, 2, 3, 4}, 4},
  };
  // Collected so that, after the loop, each table name can be checked against the module's own
  // definition list.
  std::set<std::string> table_names;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    table_names.insert(c.name);
    // The variable is fetched and preset before the recorded computation, so the later checks show
    // what the computation changed and what it left alone.
    auto v = Host().Variable(c.name);
    // What the host holds beforehand, so a block the tables must not have shows.
    v->SetLabel("held label");
    v->SetHelp("held help");
    // Handling preset to write false and read true. The checks at the end of the loop expect
    // exactly these values back, which shows the tables never write a handling block.
    v->SetHandling(0, false);
    v->SetHandling(1, true);
    // All 13 class flags are set beforehand. Only flag 12 may remain set afterwards, which shows
    // the class is rewritten to exactly that one flag rather than added to.
    for (std::int32_t i = 0; i < 13; ++i) v->GetClass()->SetFlag(i, true);

    // The recorded calls of this request. The Entries read next, and the second request further
    // on, are compared against the result of this one.
    const auto calls = RecordedVarAttrs(c.name);
    const auto first = Entries(c.name);
    // Compared as ordered vectors, so both the set of codes and the order the host offers them
    // must match.
    EXPECT_EQ(ValuesOf(first), c.codes);
    // Type 4 with size 1 is the one-byte enum form. The copy tests below use type 5 for the
    // bit-enum form.
    EXPECT_EQ(v->GetTypeDescriptor()->GetType(), 4);
    EXPECT_EQ(v->GetTypeDescriptor()->GetSize(), 1);
    EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), c.bound);
    // Checks the case table itself: the bound written in the case must be its largest code, e.g. 6
    // for physical_signaling_codes.
    EXPECT_EQ(c.bound, *std::max_element(c.codes.begin(), c.codes.end()));
    // The module's stored bound must agree with the bound computed from its own entry list, so a
    // definition cannot carry a stale bound.
    EXPECT_EQ(Def(c.name).type.bound, protocol::BoundOf(Def(c.name).type.entries));
    // Exactly flag 12 is set. Every other index, preset to true above, must now read false.
    for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(v->GetClass()->GetFlag(i), i == 12) << i;
    // Label, help and handling keep the preset values, so none of the ten tables writes those
    // blocks.
    EXPECT_EQ(v->GetLabel(), "held label");
    EXPECT_EQ(v->GetHelp(), "held help");
    EXPECT_FALSE(v->GetHandling(0));
    EXPECT_TRUE(v->GetHandling(1));

    // Type, size and bound before the first entry; the class after the last.
    std::vector<std::string> head;
    // Only descriptor calls and object creations are kept. The first four must be type, size and
    // bound, then the creation of the first entry, in that order.
    for (const auto& call : calls)
      if (call.iface == "ITypeDescriptor" || call.iface == "new") head.push_back(call.ToString());
    // Asserted before indexing, so a short recording stops this case instead of reading out of
    // range.
    ASSERT_GE(head.size(), 4u);
    EXPECT_EQ(head[0], "ITypeDescriptor.SetType(4)");
    EXPECT_EQ(head[1], "ITypeDescriptor.SetSize(1)");
    EXPECT_EQ(head[2], "ITypeDescriptor.SetMaxEnumValue(" + std::to_string(c.bound) + ")");
    EXPECT_EQ(head[3], "new.EnumValue()");
    // The class flag must be the very last call, after every entry has been added.
    EXPECT_EQ(calls.back().ToString(), "IClassFlags.SetFlag(12, True)");

    // A second request offers the same entries again.
    Compute(c.name);
    // Computing again must give the same list as the first request, not the old entries with new
    // ones appended.
    EXPECT_EQ(Entries(c.name), first);
  }
  // The ten tables and the five copies are the whole list.
  std::set<std::string> defined;
  // Fifteen definitions in all: the ten tables checked here and the five copies below. Each table
  // name must appear among them.
  for (const auto& def : universal::CodeTableVariables()) defined.insert(std::string(def.name));
  EXPECT_EQ(universal::CodeTableVariables().size(), 15u);
  for (const auto& name : table_names) EXPECT_TRUE(defined.count(name)) << name;
}

// 165 entries: 161 unit codes followed by the 4 generic ones.
TEST_F(UniversalCodeTables, UnitsCodeOffers165CodesInOrderOfQuantity) {
  Compute("units_code");
  const auto entries = Entries("units_code");
  ASSERT_EQ(entries.size(), 165u);
  // The list starts with the first temperature unit, code 32, not with the lowest code.
  EXPECT_EQ(entries.front(), (EntryText{32, "degC|fr|°C|de|°C|kt|.b.degC.e.",
                                        "Degrees Celsius|fr|Degrés Celsius|de|Grad Celsius|kt|.b.Deg .e.serusiusu"}));
  EXPECT_EQ(entries.back(), (EntryText{253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru", ""}));
  // Exactly these codes, each once; none for 0, 145 to 149, 154 to 159, 161,
  // 169 to 234 or 240 to 249.
  auto sorted = ValuesOf(entries);
  // After sorting, the codes must equal these ranges: 144 + 4 + 1 + 7 + 5 + 4 = 165. Since the
  // count is also 165, each code appears exactly once.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, Join({Range(1, 144), Range(150, 153), {160}, Range(162, 168), Range(235, 239), kGeneric}));
  // The pressure codes above 236 stand among the pressures, before the first volume flow.
  const auto values = ValuesOf(entries);
  // find returns the position in host order, so code 239 must come before code 15, the first
  // volume-flow unit.
  EXPECT_LT(std::find(values.begin(), values.end(), 239), std::find(values.begin(), values.end(), 15));
}

// Which language sections each unit's description and help carry. The rows not
// listed carry all three.
TEST_F(UniversalCodeTables, UnitSectionsFollowTheirLists) {
  // Keys are SectionsOf results; "" means the English alone, with no language sections. A code not
  // listed in a map is expected to carry "fr de kt".
  const std::map<std::string, std::vector<std::int32_t>> description_sections = {
      {"fr kt", {1, 2, 46, 100, 101, 102, 103, 104, 107, 108, 109, 110, 151}},
      {"de kt", {11, 13, 14, 16, 20, 21, 22, 35, 37, 40, 44, 45, 50, 52, 60, 63, 65, 71, 72, 75, 80, 81, 82, 87,
                 120, 126, 127, 128, 129, 136, 139, 140, 141, 142, 162, 164, 165}},
      {"kt", {3, 4, 5, 6, 7, 8, 36, 38, 39, 48, 49, 51, 54, 57, 59, 61, 66, 67, 70, 73, 74, 90, 132, 133, 134, 153,
              163, 237}},
      {"fr de", {117, 118, 119}},
      {"", {68, 69, 114, 115, 116, 143, 144}},
  };
  const std::map<std::string, std::vector<std::int32_t>> help_sections = {
      {"fr de", {69, 114, 115, 116, 117, 118, 119, 125, 143}},
      {"de kt", {163, 165}},
      {"fr kt", {38}},
      {"", {68, 144, 151, 250, 251, 252, 253}},
  };
  // Returns the key of the first list that contains the code, in the map's key order. Any code in
  // no list falls back to all three sections.
  auto expected = [](const std::map<std::string, std::vector<std::int32_t>>& lists, std::int32_t code) {
    for (const auto& [sections, codes] : lists)
      if (std::count(codes.begin(), codes.end(), code)) return sections;
    return std::string("fr de kt");
  };
  Compute("units_code");
  for (const auto& e : Entries("units_code")) {
    SCOPED_TRACE(e.value);
    // The failure message prints the whole text, so a missing or extra section can be seen in it.
    EXPECT_EQ(SectionsOf(e.description), expected(description_sections, e.value)) << e.description;
    EXPECT_EQ(SectionsOf(e.help), expected(help_sections, e.value)) << e.help;
    // Every unit must have a non-empty English description before its first marker.
    EXPECT_FALSE(English(e.description).empty());
  }
  // The loop above only visits codes the host has. This check catches a listed code that does not
  // exist, which would otherwise pass silently.
  const auto units = EntryMap("units_code");
  for (const auto& lists : {description_sections, help_sections})
    for (const auto& [sections, codes] : lists)
      for (auto code : codes) EXPECT_TRUE(units.count(code)) << "listed code " << code << " has no entry";
  // An empty help has neither sections nor English. Code 151 is the only unit with an empty help
  // outside the generic rows.
  EXPECT_EQ(units.at(151).help, "");
  // These two helps are English alone, in the "name- Unit of ..." form, with no language section.
  EXPECT_EQ(units.at(68).help, "Newton- Unit of force.");
  EXPECT_EQ(units.at(144).help, "Radian- Unit of angular measurement.");
}

// The Japanese section of a unit's description repeats the English between the
// markers, except where it writes a power after the length unit or keeps a
// leading percent sign outside the markers.
TEST_F(UniversalCodeTables, UnitJapaneseDescriptionsFollowTheirRule) {
  // The 24 units whose English description contains "Sq" or "Cu". Their "kt" sections write a
  // power digit instead.
  const std::set<std::int32_t> powers = {9,  10, 15,  19,  26,  27,  28,  29,  43,  91,  92,  94,
                                         98, 99, 111, 112, 113, 121, 123, 130, 131, 152, 166, 168};
  Compute("units_code");
  // Built from the data itself and compared with powers at the end, so the hand list and the rows
  // must agree in both directions.
  std::set<std::int32_t> with_sq_or_cu;
  for (const auto& e : Entries("units_code")) {
    SCOPED_TRACE(e.value);
    const std::string en = English(e.description);
    const bool has_kt = e.description.find("|kt|") != std::string::npos;
    const std::string kt = Section(e.description, "|kt|");
    if (en.find("Sq") != std::string::npos || en.find("Cu") != std::string::npos) with_sq_or_cu.insert(e.value);
    // Rows without a "kt" section are skipped, and so are the generic rows, whose wording is
    // checked row by row in ShortTablesRowByRow.
    if (!has_kt || e.value >= 250) continue;
    // A power row must be wholly bracketed, contain no "Sq" or "Cu", and contain a 2 or a 3. For
    // example code 121, "NmlCum/h", has ".b.Nml m3/h.e.".
    if (powers.count(e.value)) {
      EXPECT_TRUE(kt.starts_with(".b.") && kt.ends_with(".e.")) << kt;
      EXPECT_EQ(kt.find("Sq"), std::string::npos) << kt;
      EXPECT_EQ(kt.find("Cu"), std::string::npos) << kt;
      EXPECT_NE(kt.find_first_of("23"), std::string::npos) << kt;
    } else if (en == "%") {
      EXPECT_EQ(kt, "%");
    } else if (en.starts_with("% ")) {
      EXPECT_EQ(kt, "% .b." + en.substr(2) + ".e.");
    } else {
      EXPECT_EQ(kt, ".b." + en + ".e.");
    }
  }
  EXPECT_EQ(with_sq_or_cu, powers);
  const auto units = EntryMap("units_code");
  EXPECT_EQ(units.at(121).description, "NmlCum/h|fr|m3n/h|de|Nm3/h|kt|.b.Nml m3/h.e.");
  // Only the tail from "|kt|" on is compared here, leaving the other sections of code 123
  // unchecked.
  EXPECT_EQ(units.at(123).description.substr(units.at(123).description.find("|kt|")), "|kt|.b.Std ft3/min.e.");
  EXPECT_EQ(units.at(105).description, "% sol-wt|fr|% mat sèche en poids|de|% Festst.-Gewicht|kt|% .b.sol-wt.e.");
  EXPECT_EQ(units.at(57).description, "%|kt|%");
}

// The English of a unit's help: a name in most rows, a sentence in some, and a
// name with what it measures in others.
TEST_F(UniversalCodeTables, UnitHelpForms) {
  // Codes whose English help is a full sentence without a "name- " prefix.
  const std::set<std::int32_t> sentences = {89, 121, 122, 123, 124, 125, 126, 127, 128, 129,
                                            139, 140, 141, 142, 162, 164, 165, 166, 167, 168};
  // Codes whose help is a name followed by "- Unit ..." and what that unit measures.
  const std::set<std::int32_t> measures = {68, 69, 114, 115, 116, 117, 118, 119, 143, 144};
  Compute("units_code");
  for (const auto& e : Entries("units_code")) {
    // Empty helps (codes 151 and 250 to 253) have no English to classify.
    if (e.help.empty()) continue;
    SCOPED_TRACE(e.value);
    const std::string en = English(e.help);
    if (measures.count(e.value)) {
      EXPECT_NE(en.find("- Unit "), std::string::npos) << en;
      EXPECT_TRUE(en.ends_with(".")) << en;
    } else if (sentences.count(e.value)) {
      EXPECT_EQ(en.find("- "), std::string::npos) << en;
      EXPECT_TRUE(en.ends_with(".")) << en;
    } else {
      // Every remaining help is a bare name, so a final period would mark a row in the wrong
      // group.
      EXPECT_FALSE(en.ends_with(".")) << en;
    }
  }
  const auto units = EntryMap("units_code");
  // A sentence-form help in full. Its four sections are joined without spaces around the markers.
  EXPECT_EQ(units.at(121).help,
            "Normal cubic meters (at 273.15 degrees Kelvin, 101.325 kilopascals) per hour."
            "|fr|Mètres cubes normaux (273,15 °K, 101,325 kPa) par heure."
            "|de|Normkubikmeter (bei 273,15 Kelvin, 101,325 Kilopascal) pro Stunde."
            "|kt|no-maru kyu-biltuku me-ta- (.b.at 273.15 deg .e.kerubinn, 101.325 kiropasukaru) pa- awa-.");
  EXPECT_EQ(units.at(117).help,
            "Degrees per Second- Unit for angular frequency.|fr|Degrés par seconde : unité de fréquence angulaire."
            "|de|Grad pro Sekunde: Einheit für Winkelfrequenz.");
}

// Every Japanese section of the tables is in Latin letters, with its runs kept
// as written closed before the next opens.
TEST_F(UniversalCodeTables, JapaneseSectionsAreLatinWithBalancedRuns) {
  // Reads the module's definitions directly, not the host, so the labels and helps of all fifteen
  // variables are covered along with the entry texts.
  for (const auto& def : universal::CodeTableVariables()) {
    std::vector<std::string> texts;
    if (def.label) texts.emplace_back(*def.label);
    if (def.help) texts.emplace_back(*def.help);
    for (const auto& e : def.type.entries) {
      texts.emplace_back(e.description);
      texts.emplace_back(e.help);
    }
    for (const auto& text : texts) {
      SCOPED_TRACE(std::string(def.name) + ": " + text);
      // A text without a "kt" section gives "", which passes every check below.
      const std::string kt = Section(text, "|kt|");
      // Every byte of the section must be below 0x80, which means ASCII only.
      EXPECT_TRUE(std::all_of(kt.begin(), kt.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
      // A ".b." must come when open is 0 and raises it to 1; a ".e." must bring it back to 0. Runs
      // therefore cannot nest, and no close can come without an open. The scan advances one byte
      // at a time, so two markers that share a dot, as in ".b.e.", count as an open followed by a
      // close.
      int open = 0;
      for (std::size_t i = 0; i + 3 <= kt.size(); ++i) {
        if (kt.compare(i, 3, ".b.") == 0) {
          EXPECT_EQ(open++, 0);
        } else if (kt.compare(i, 3, ".e.") == 0) {
          EXPECT_EQ(--open, 0);
        }
      }
      // The section must not end with a run left open.
      EXPECT_EQ(open, 0);
      // No "||" anywhere in the whole text, so no section between two markers is empty.
      EXPECT_EQ(text.find("||"), std::string::npos);
    }
  }
}

TEST_F(UniversalCodeTables, ManufacturerNamesAndTheirJapaneseSections) {
  // Codes whose description is the English name alone, with no "kt" section.
  const std::set<std::int32_t> name_alone = {5, 18, 22, 39, 63, 79, 87, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99,
                                             101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113};
  // Codes whose "kt" section is its own wording rather than the bracketed name. Only its exact
  // text is compared.
  const std::map<std::int32_t, std::string> in_japanese = {
      {6, "beltukumann"}, {10, "burultukusu innsuturumennto"}, {19, "fwiltusya- konntoro-rusu"},
      {21, "huzidennki"}, {29, ".b.M-.e.sisutemu"}, {31, "maikuro mo-syonn"}, {34, "ookuradennki"},
      {38, "ro-zumaunnto"}, {42, "si-mennsu"}, {44, "tousiba"}, {46, "ro-zumaunnto anarithikaru"},
      {53, "zo-moltukusu"}, {54, "yamatake hanewheru"}, {55, "yokogawadennki"}, {100, "o-baru"}};
  Compute("company_identification_code");
  const auto firms = EntryMap("company_identification_code");
  // Every code from 1 to 113 must exist, so at throws if one is missing. For any other code, a
  // name N must read "N|kt|.b.N.e.".
  for (std::int32_t code = 1; code <= 113; ++code) {
    SCOPED_TRACE(code);
    const auto& e = firms.at(code);
    const std::string name = English(e.description);
    EXPECT_FALSE(name.empty());
    // No manufacturer row carries a help text.
    EXPECT_EQ(e.help, "");
    if (name_alone.count(code))
      EXPECT_EQ(e.description, name);
    else if (in_japanese.count(code))
      EXPECT_EQ(e.description, name + "|kt|" + in_japanese.at(code));
    else
      EXPECT_EQ(e.description, name + "|kt|.b." + name + ".e.");
  }
  // Three different codes share one description. Descriptions may repeat, though codes may not.
  for (std::int32_t code : {5, 18, 22}) EXPECT_EQ(firms.at(code).description, "Elsag Bailey");
  EXPECT_EQ(firms.at(1).description, "Acromag|kt|.b.Acromag.e.");
  // Code 201 lies outside 1 to 113 but follows the same bracketed form.
  EXPECT_EQ(firms.at(201).description, "Vornexa|kt|.b.Vornexa.e.");
}

// Every row of the eight short tables, in the order added, as stored; the
// tables that end with the generic rows end with exactly those four.
TEST_F(UniversalCodeTables, ShortTablesRowByRow) {
  // The four generic rows as every table that ends with them stores them, each with an empty help.
  const std::vector<EntryText> generic = {
      {250, "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai", ""},
      {251, "None|fr|Néant|de|Kein|kt|nasi", ""},
      {252, "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn", ""},
      {253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru", ""},
  };
  // then_generic marks tables whose listed rows must be followed by exactly the four generic rows
  // and nothing else.
  struct Table {
    const char* name;
    std::vector<EntryText> rows;
    bool then_generic;
  };
  const std::vector<Table> tables = {
      {"transfer_function_code",
       {
        {0,
          "Linear|fr|Linéaire|de|Linear|kt|rinia",
          "Linear|fr|Linéaire|kt|rinia"},
        {1,
          "Sq root|fr|Racine carrée|de|Radiziert|kt|sukuwhea ru-to",
          "Square root|fr|Racine carrée|de|Radiziert|kt|sukuwhea ru-to"},
        {2,
          "Sq root to 3rd powr|de|Rad:3. Potenz|kt|sukuwhearu-to 3zi kinnzi",
          "Square Root to the Third Power|fr|Racine carrée à la puissance 3|de|Radiziert zur dritten"
          " Potenz|kt|sukuwhea ru-to 3zi kinnzi"},
        {3,
          "Sq root to 5th powr|de|Rad:5. Potenz|kt|sukuwhearu-to 5zi kinnzi",
          "Square Root to the Fifth Power|fr|Racine carrée à la puissance 5|de|Radiziert zur fünften"
          " Potenz|kt|sukuwhea ru-to 5zi kinnzi"},
        {4,
          "Spcl curve|fr|Courbe spéc|de|Sonderkurve|kt|supesyaru ka-bu",
          "Special curve|fr|Courbe spéciale|de|Sonderkurve|kt|supesyaru ka-bu"},
        {5,
          "Square|fr|Carré|de|Quadrat",
          "Square"},
        {231,
          "Sq root+ spcl curve|fr|Rac carrée + cs|de|Radiz.+ Sonderkurve|kt|sukuwhea ru-to + supesyaru"
          " ka-bu",
          "Square Root Plus Special Curve|fr|Racine carrée plus courbe spéciale|de|Radiziert plus"
          " Sonderkurve|kt|sukuwhea ru-to purasu supesyaru ka-bu"},
        {232,
          "Sq R to 3rd P+SCurv|fr|R carrée p 3 + cs|de|Rad:3.Pot.+Sonderk.|kt|3zi kinnzi + supesyaru ka-bu",
          "Square Root to the Third Power Plus Special Curve|fr|Racine carrée à la puissance 3 plus"
          " courbe spéciale|de|Radiziert zur dritten Potenz plus Sonderkurve|kt|sukuwhea ru-to 3zi kinnzi"
          " purasu supesyaru ka-bu"},
        {233,
          "Sq R to 5th P+SC|fr|R carrée p 5 + cs|de|Rad:5.Pot.+Sondk|kt|5zi kinnzi + supesyaru ka-bu",
          "Square Root to the Fifth Power Plus Special Curve|fr|Racine carrée à la puissance 5 plus"
          " courbe spéciale|de|Radiziert zur fünften Potenz plus Sonderkurve|kt|sukuwhea ru-to 5zi kinnzi"
          " purasu supesyaru ka-bu"},
       },
       true},
      {"alarm_selection_code",
       {
        {0,
          "Hi|fr|Haut|de|Hoch",
          "High|fr|Haut|de|Hoch|kt|hai"},
        {1,
          "Lo|fr|Bas|de|Tief",
          "Low|fr|Bas|de|Tief|kt|ro-"},
        {239,
          "Hold last out valu|fr|Figer der val sortie|de|L.Wert Ausg.geh.|kt|saisinn ho-rudoti",
          "Hold Last Output Value|fr|Conserver la dernière valeur de sortie|de|Letzt.Wert"
          " Ausg.gehalt|kt|saigono syuturyokutiwo ho-rudo"},
       },
       true},
      {"write_protect_code",
       {
        {0,
          "No|fr|Non|de|Nein|kt|.b.No.e.",
          "Not Write Protected|fr|Non protégé en écriture|de|Nicht schreibgesch.|kt|kakikomikinnsini"
          " naltuteimasenn"},
        {1,
          "Yes|fr|Oui|de|Ja|kt|.b.Yes.e.",
          "Write Protected|fr|Protégé en écriture|de|Schreibgeschützt|kt|kakikomikinnsi desu"},
       },
       true},
      {"burst_mode_control_code",
       {
        {0,
          "Off|fr|Arrêt|de|Aus|kt|.b.Off.e.",
          ""},
        {1,
          "On|fr|Marche|de|Ein|kt|.b.On.e.",
          ""},
       },
       true},
      {"physical_signaling_codes",
       {
        {0,
          "Bell 202 current|fr|Courant Bell 202|de|Bell 202 Strom|kt|.b.Bell 202 .e.dennryuu",
          ""},
        {1,
          "Bell 202 voltage|fr|Tension Bell 202|de|Bell 202 Spannung|kt|.b.Bell 202 .e.dennatu",
          ""},
        {2,
          "RS-485|fr|RS 485|kt|.b.RS-485.e.",
          ""},
        {3,
          "RS-232|fr|RS 232|de|RS-232|kt|.b.RS-232.e.",
          "Standards designation.|fr|Désignation standard.|de|Standard Schnittstelle.|kt|hyouzyunn meisyou"},
        {6,
          "Spcl|fr|Spécial|de|Sonder|kt|supesyaru",
          ""},
       },
       false},
      {"flag_assignment",
       {
        {1,
          "Multisnsr dev|fr|App multicapteur|de|Mehrsensorengerät|kt|marutisennsa- debaisu",
          "Multi Sensor Field Device|fr|Instrument multicapteur|de|Mehrfachsensor"
          " Feldgerät|kt|marutisennsa- fwi-rudodebaisu"},
        {2,
          "Command #39, EEPROM cntrl, required|fr|Cde 39, EEPROM req|de|Befehl #39, EEPROM Steuerung"
          " benöt.|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto",
          ""},
        {4,
          "Protocol bridge dev|fr|Conv protocole|de|Ger.z.Protokollums.|kt|purotokoru buriltuzi debaisu",
          ""},
       },
       false},
      {"operating_mode_code",
       {
        {0,
          "Normal|fr|Normal|kt|no-maru",
          ""},
       },
       true},
      {"analog_output_numbers_code",
       {
        {1,
          "AO1|fr|Sortie ana 1|de|Analogausgang 1|kt|.b.AO1.e.",
          "Analog Output 1|fr|Sortie analogique 1|de|Analogausgang 1|kt|anarogusyuturyoku 1"},
        {2,
          "AO2|fr|Sortie ana 2|de|Analogausgang 2|kt|.b.AO2.e.",
          "Analog Output 2|fr|Sortie analogique 2|de|Analogausgang 2|kt|anarogusyuturyoku 2"},
        {3,
          "AO3|fr|Sortie ana 3|de|Analogausgang 3|kt|.b.AO3.e.",
          "Analog Output 3|fr|Sortie analogique 3|de|Analogausgang 3|kt|anarogusyuturyoku 3"},
        {4,
          "AO4|fr|Sortie ana 4|de|Analogausgang 4|kt|.b.AO4.e.",
          "Analog Output 4|fr|Sortie analogique 4|de|Analogausgang 4|kt|anarogusyuturyoku 4"},
       },
       false},
  };
  // Each table is computed before it is read, because Entries only reads what the host holds.
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    Compute(t.name);
    auto expected = t.rows;
    // The expected list is the table's own rows followed by the generic rows, so the generic rows
    // must come last and in order 250 to 253.
    if (t.then_generic) expected.insert(expected.end(), generic.begin(), generic.end());
    const auto entries = Entries(t.name);
    // The sizes are asserted first so the indexing below stays in range. The fields are then
    // compared one by one so a failure names the code.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].value, expected[i].value);
      EXPECT_EQ(entries[i].description, expected[i].description) << expected[i].value;
      EXPECT_EQ(entries[i].help, expected[i].help) << expected[i].value;
    }
  }
}

// The English section of every unit's description, in the order added.
TEST_F(UniversalCodeTables, UnitDescriptionsInEnglish) {
  // Pairs in the host's order: the position of each pair is checked, not only its text.
  const std::vector<std::pair<std::int32_t, std::string>> english = {
      {32, "degC"}, {33, "degF"}, {34, "degR"}, {35, "Kelvin"}, {1, "inH2O"}, {2, "inHg"}, {3, "ftH2O"},
      {4, "mmH2O"}, {5, "mmHg"}, {6, "psi"}, {7, "bar"}, {8, "mbar"}, {9, "g/Sqcm"}, {10, "kg/Sqcm"},
      {11, "Pa"}, {12, "kPa"}, {13, "torr"}, {14, "atm"}, {237, "MPa"}, {238, "inH2O @4DegC"},
      {239, "mmH2O @4DegC"}, {15, "Cuft/min"}, {16, "gal/min"}, {17, "L/min"}, {18, "Impgal/min"},
      {19, "Cum/h"}, {22, "gal/s"}, {23, "MMgal/d"}, {24, "L/s"}, {25, "ML/d"}, {26, "Cuft/s"}, {27, "Cuft/d"},
      {28, "Cum/s"}, {29, "Cum/d"}, {30, "Impgal/h"}, {31, "Impgal/d"}, {121, "NmlCum/h"}, {122, "NmlL/h"},
      {123, "StdCuft/min"}, {130, "Cuft/h"}, {131, "Cum/min"}, {132, "bbl/s"}, {133, "bbl/min"}, {134, "bbl/h"},
      {135, "bbl/d"}, {136, "gal/h"}, {137, "Impgal/s"}, {138, "L/h"}, {235, "gal/d"}, {20, "ft/s"},
      {21, "m/s"}, {114, "in/s"}, {115, "in/min"}, {116, "ft/min"}, {120, "m/h"}, {40, "gal"}, {41, "L"},
      {42, "Impgal"}, {43, "Cum"}, {46, "bbl"}, {110, "bush"}, {111, "Cuyd"}, {112, "Cuft"}, {113, "Cuin"},
      {124, "bbl(liq)"}, {166, "NmlCum"}, {167, "NmlL"}, {168, "StdCuft"}, {236, "hL"}, {44, "ft"}, {45, "m"},
      {47, "in"}, {48, "cm"}, {49, "mm"}, {50, "min"}, {51, "s"}, {52, "h"}, {53, "d"}, {60, "g"}, {61, "kg"},
      {62, "MetTon"}, {63, "lb"}, {64, "STon"}, {65, "LTon"}, {125, "ounce"}, {70, "g/s"}, {71, "g/min"},
      {72, "g/h"}, {73, "kg/s"}, {74, "kg/min"}, {75, "kg/h"}, {76, "kg/d"}, {77, "MetTon/min"},
      {78, "MetTon/h"}, {79, "MetTon/d"}, {80, "lb/s"}, {81, "lb/min"}, {82, "lb/h"}, {83, "lb/d"},
      {84, "STon/min"}, {85, "STon/h"}, {86, "STon/d"}, {87, "LTon/h"}, {88, "LTon/d"}, {90, "SGU"},
      {91, "g/Cucm"}, {92, "kg/Cum"}, {93, "lb/gal"}, {94, "lb/Cuft"}, {95, "g/mL"}, {96, "kg/L"}, {97, "g/L"},
      {98, "lb/Cuin"}, {99, "STon/Cuyd"}, {100, "degTwad"}, {102, "degBaum hv"}, {103, "degBaum lt"},
      {104, "degAPI"}, {54, "cSt"}, {55, "cP"}, {36, "mV"}, {58, "V"}, {39, "mA"}, {37, "ohm"}, {163, "kO"},
      {69, "Nm"}, {89, "datherm"}, {126, "ft lbf"}, {128, "kWh"}, {164, "MJ"}, {165, "Btu"}, {162, "Mcal"},
      {127, "kW"}, {129, "hp"}, {140, "Mcal/h"}, {141, "MJ/h"}, {142, "Btu/h"}, {117, "deg/s"}, {118, "rev/s"},
      {119, "rpm"}, {38, "Hz"}, {56, "uMho"}, {57, "%"}, {59, "pH"}, {66, "mS/cm"}, {67, "uS/cm"}, {68, "N"},
      {101, "degBrix"}, {105, "% sol-wt"}, {106, "% sol-vol"}, {107, "degBall"}, {108, "proof/vol"},
      {109, "proof/mass"}, {139, "ppm"}, {143, "deg"}, {144, "rad"}, {150, "% Stm Qual"}, {151, "ft.in16"},
      {152, "Cuft/lb"}, {153, "pF"}, {160, "% plato"},
  };
  // 161 units, which is 165 entries minus the 4 generic codes. The generic codes sit after index
  // 160 and are not checked here.
  ASSERT_EQ(english.size(), 161u);
  Compute("units_code");
  const auto entries = Entries("units_code");
  ASSERT_EQ(entries.size(), english.size() + 4);
  for (std::size_t i = 0; i < english.size(); ++i) {
    SCOPED_TRACE(english[i].first);
    // The entry at each position must have the expected code, which checks the order as well.
    EXPECT_EQ(entries[i].value, english[i].first);
    EXPECT_EQ(English(entries[i].description), english[i].second) << entries[i].description;
  }
}

// The firm names of the manufacturer codes 1 to 113, as the common table has them.
TEST_F(UniversalCodeTables, ManufacturerNamesOfTheCommonTable) {
  // The name at index code - 1 belongs to that code; some names occur at more than one index.
  const std::vector<std::string> names = {
      "Acromag", "Allen Bradley", "Ametek", "Analog Devices", "Elsag Bailey", "Beckman", "Bell Microsensor",
      "Bourns", "Bristol Babcock", "Brooks Instrument", "Chessell", "Combustion Engineering",
      "Daniel Industries", "Delta", "Dieterich Standard", "Dohrmann", "Endress & Hauser", "Elsag Bailey",
      "Fisher Controls", "Foxboro", "Fuji", "Elsag Bailey", "Honeywell", "ITT Barton", "Kay Ray/Sensall",
      "ABB Automation", "Leeds & Northrup", "Leslie", "M-System Co.", "Measurex", "Micro Motion",
      "Moore Industries", "Moore Products", "Ohkura Electric", "Paine", "Rochester Instrument Systems", "Ronan",
      "Rosemount", "Peek Measurement", "Schlumberger", "Sensall", "Siemens", "Weed", "Toshiba", "Transmation",
      "Rosemount Analytic", "Metso Automation", "Flowserve", "Varec", "Viatran", "Delta/Weed", "Westinghouse",
      "Xomox", "Yamatake", "Yokogawa", "Nuovo Pignone", "Promac", "Exac Corporation", "Meggitt Mobrey",
      "Arcom Control System", "Princo", "Smar", "Foxboro Eckardt", "Measurement Technology",
      "Applied System Technologies", "Samson", "Sparling Instruments", "Fireye", "Krohne", "Betz", "Druck",
      "SOR", "Elcon Instruments", "EMCO", "Termiflex Corporation", "VAF Instruments", "Westlock Controls",
      "Drexelbrook", "Saab Tank Control", "K-TEK", "Flowdata", "Draeger", "Raytek", "Siemens Milltronics PI",
      "BTG", "Magnetrol", "Metso Automation", "Milltronics", "HELIOS", "Anderson Instrument Company", "INOR",
      "ROBERTSHAW", "PEPPERL+FUCHS", "ACCUTECH", "Flow Measurement", "KAMSTRUP", "Knick", "VEGA",
      "MTS Systems Corp.", "Oval", "Masoneilan-Dresser", "BESTA", "Ohmart", "Harold Beck and Sons",
      "rittmeyer instrumentation", "Rossel Messtechnik", "WIKA", "Bopp & Reuther Heinrichs", "PR Electronics",
      "Jordan Controls", "Valcom s.r.l.", "US ELECTRIC MOTORS", "Apparatebau Hundsbach",
  };
  // Asserted so that names[code - 1] stays in range for codes 1 to 113.
  ASSERT_EQ(names.size(), 113u);
  Compute("company_identification_code");
  const auto firms = EntryMap("company_identification_code");
  for (std::int32_t code = 1; code <= 113; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(English(firms.at(code).description), names[code - 1]) << firms.at(code).description;
  }
}

// Rows whose form differs from their neighbours', and the rows shared by tables.
TEST_F(UniversalCodeTables, RowsOfTheShortTables) {
  // An empty optional leaves that field unchecked, so a case can target only a description or only
  // a help.
  struct Case {
    const char* table;
    std::int32_t code;
    std::optional<std::string> description, help;
  };
  const std::vector<Case> cases = {
      {"operating_mode_code", 0, "Normal|fr|Normal|kt|no-maru", ""},
      {"alarm_selection_code", 0, "Hi|fr|Haut|de|Hoch", "High|fr|Haut|de|Hoch|kt|hai"},
      {"alarm_selection_code", 1, "Lo|fr|Bas|de|Tief", "Low|fr|Bas|de|Tief|kt|ro-"},
      {"transfer_function_code", 0, "Linear|fr|Linéaire|de|Linear|kt|rinia", "Linear|fr|Linéaire|kt|rinia"},
      {"transfer_function_code", 2, "Sq root to 3rd powr|de|Rad:3. Potenz|kt|sukuwhearu-to 3zi kinnzi", std::nullopt},
      {"transfer_function_code", 5, "Square|fr|Carré|de|Quadrat", "Square"},
      {"write_protect_code", 0, "No|fr|Non|de|Nein|kt|.b.No.e.",
       "Not Write Protected|fr|Non protégé en écriture|de|Nicht schreibgesch.|kt|kakikomikinnsini naltuteimasenn"},
      {"burst_mode_control_code", 1, "On|fr|Marche|de|Ein|kt|.b.On.e.", ""},
      {"physical_signaling_codes", 2, "RS-485|fr|RS 485|kt|.b.RS-485.e.", ""},
      {"physical_signaling_codes", 3, std::nullopt,
       "Standards designation.|fr|Désignation standard.|de|Standard Schnittstelle.|kt|hyouzyunn meisyou"},
      {"physical_signaling_codes", 6, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru", ""},
      {"flag_assignment", 2,
       "Command #39, EEPROM cntrl, required|fr|Cde 39, EEPROM req|de|Befehl #39, EEPROM Steuerung benöt."
       "|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto",
       ""},
      {"analog_output_numbers_code", 1, "AO1|fr|Sortie ana 1|de|Analogausgang 1|kt|.b.AO1.e.",
       "Analog Output 1|fr|Sortie analogique 1|de|Analogausgang 1|kt|anarogusyuturyoku 1"},
      {"analog_output_numbers_code", 4, "AO4|fr|Sortie ana 4|de|Analogausgang 4|kt|.b.AO4.e.",
       "Analog Output 4|fr|Sortie analogique 4|de|Analogausgang 4|kt|anarogusyuturyoku 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.code));
    Compute(c.table);
    // at throws if the table lacks the code, which fails the case.
    const auto e = EntryMap(c.table).at(c.code);
    if (c.description) {
      EXPECT_EQ(e.description, *c.description);
    }
    if (c.help) {
      EXPECT_EQ(e.help, *c.help);
    }
  }
  // The generic rows read the same in every table that ends with them.
  const std::vector<EntryText> generic = {
      {250, "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai", ""},
      {251, "None|fr|Néant|de|Kein|kt|nasi", ""},
      {252, "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn", ""},
      {253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru", ""},
  };
  // The seven tables that end with the generic rows. The other three end with their own last code.
  for (const char* table : {"units_code", "company_identification_code", "transfer_function_code",
                            "alarm_selection_code", "write_protect_code", "burst_mode_control_code",
                            "operating_mode_code"}) {
    Compute(table);
    const auto entries = Entries(table);
    // Guarantees that end() - 4 is a valid position.
    ASSERT_GE(entries.size(), 4u);
    // The last four rows, compared whole, must equal the generic rows exactly, in order.
    EXPECT_EQ(std::vector<EntryText>(entries.end() - 4, entries.end()), generic) << table;
  }
}

// ---------------------------------------------------------------- the five copies

struct Copy {
  // One copy variable: the table it takes its texts from, the values it must hold in order, how
  // many source lookups it makes (one per value), the type code (4 for enum, 5 for bit-enum), its
  // bound, the single class flag it keeps, its read and write handling, and the block order string
  // compared with qrvtest::BlockOrder.
  const char* name;
  const char* source;
  std::vector<std::int32_t> values;
  std::size_t lookups;
  std::int32_t type;
  std::int32_t bound;
  std::int32_t class_flag;
  bool read, write;
  const char* order;
};

const std::vector<Copy>& Copies() {
  // Built once on first use and shared by every test that calls Copies.
  static const std::vector<Copy> copies = {
      {"physical_signaling_code", "physical_signaling_codes", {0, 1, 2}, 3, 4, 2, 8, true, false, "HLDCT"},
      {"device_flags", "flag_assignment", {1, 2, 4}, 3, 5, 4, 7, true, false, "HLDCT"},
      {"write_protect", "write_protect_code", Join({{0, 1}, kGeneric}), 6, 4, 253, 8, true, false, "HLDCT"},
      {"private_label_distributor", "company_identification_code", Join({Range(1, 74), {100, 201}, kGeneric}), 80, 4,
       253, 8, true, false, "HLDCT"},
      {"burst_mode_select", "burst_mode_control_code", Join({{0, 1}, kGeneric}), 6, 4, 253, 7, false, true, "HLCDT"},
  };
  return copies;
}

TEST_F(UniversalCodeTables, CopiesTakeTheSourcesTextsOncePerEntry) {
  for (const auto& c : Copies()) {
    SCOPED_TRACE(c.name);
    // The source is computed first so the copy finds its entries;
    // CopyComputedFirstNeedsTheAttachedDataModel shows the copy failing otherwise.
    Compute(c.source);
    const auto source = EntryMap(c.source);
    auto v = Host().Variable(c.name);
    // Handling is preset to the opposite of the expected values, so the checks below show that the
    // copy writes both.
    v->SetHandling(0, !c.write);
    v->SetHandling(1, !c.read);
    for (std::int32_t i = 0; i < 13; ++i) v->GetClass()->SetFlag(i, true);

    const auto calls = RecordedVarAttrs(c.name);

    // One lookup of the source per entry, each through a new reference.
    std::size_t lookups = 0;
    // Every GetVariable call must ask for a reference to the source with 0 as its second argument,
    // one per copied value.
    for (const auto& call : calls)
      if (call.iface == "IKernel" && call.member == "GetVariable") {
        ++lookups;
        EXPECT_EQ(call.args, "ref(" + std::string(c.source) + ",0)");
      }
    EXPECT_EQ(lookups, c.lookups);
    EXPECT_EQ(c.values.size(), c.lookups);

    // Exactly the values of the list, with the source's description and no help.
    auto t = v->GetTypeDescriptor();
    std::vector<std::int32_t> values;
    std::vector<std::pair<std::string, std::string>> texts;
    // A type 5 copy keeps its values in the bit-enum list and must leave the enum list empty.
    if (c.type == 5) {
      for (auto& b : t->GetBitEnumValues()) {
        values.push_back(b->GetValue());
        texts.emplace_back(b->GetDescription(), b->GetHelp());
        // Each bit entry must have no action, class or status classes.
        EXPECT_FALSE(b->GetActions());
        EXPECT_FALSE(b->GetClass());
        EXPECT_FALSE(b->GetStatusClasses());
      }
      EXPECT_TRUE(t->GetEnumValues().empty());
      EXPECT_EQ(t->GetMaxBitValue(), c.bound);
    } else {
      for (auto& e : t->GetEnumValues()) {
        values.push_back(e->GetValue());
        texts.emplace_back(e->GetDescription(), e->GetHelp());
      }
      EXPECT_EQ(t->GetMaxEnumValue(), c.bound);
    }
    EXPECT_EQ(values, c.values);
    ASSERT_EQ(texts.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Each copied value must exist in the source. The copy takes the source's description and
      // leaves the help empty.
      ASSERT_TRUE(source.count(values[i])) << values[i];
      EXPECT_EQ(texts[i].first, source.at(values[i]).description) << values[i];
      EXPECT_EQ(texts[i].second, "") << values[i];
    }
    EXPECT_EQ(t->GetType(), c.type);
    EXPECT_EQ(t->GetSize(), 1);

    // The bound is the largest copied value, in the definition as on the host.
    const auto& def = Def(c.name);
    // The definition must say it copies, and its bound must be the largest of its copied values,
    // e.g. 4 for device_flags.
    ASSERT_TRUE(def.type.copied);
    EXPECT_EQ(def.type.bound, *std::max_element(def.type.copied->values.begin(), def.type.copied->values.end()));
    EXPECT_EQ(c.bound, *std::max_element(c.values.begin(), c.values.end()));

    EXPECT_EQ(v->GetHandling(1), c.read);
    EXPECT_EQ(v->GetHandling(0), c.write);
    for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(v->GetClass()->GetFlag(i), i == c.class_flag) << i;

    // burst_mode_select expects a different letter order from the other four copies.
    EXPECT_EQ(qrvtest::BlockOrder(calls), c.order);
    // Unlike the ten tables, each copy gets a label and a help.
    EXPECT_TRUE(v->GetLabel().has_value());
    EXPECT_TRUE(v->GetHelp().has_value());
  }
}

// The labels and helps of the five copies, as stored.
TEST_F(UniversalCodeTables, CopiesLabelsAndHelps) {
  struct Case {
    const char* name;
    const char* label;
    const char* help;
  };
  const std::vector<Case> cases = {
      {"physical_signaling_code",
       "Physicl signl code|fr|Code signal phys|de|Code phys.Sign.|kt|fwizikaru sigunaru ko-do",
       "Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer that"
       " has been implemented in the hardware that is responsible for the HART Communication port."
       "|fr|Code de signalisation physique- Le code de signalisation physique décrit le type de couche"
       " physique mis en oeuvre pour le port de communication HART."
       "|de|Code physikal.Signal- dieser Code beschreibt den Typ der im Gerät vorgesehenen phys."
       " Uebertragungsschicht f. HART Kommunikations- Anschluß."
       "|kt|fwizikaru sigunaruko-do - fwizikaru sigunaru ko-doha .b.HART .e.komyunike-syonn po-tono"
       " ha-dowheani taisite ataerareteiru fwizikaru reiya-no taipuwo hyouzisiteimasu."},
      {"device_flags",
       "Dev flags|fr|Fanions instrument|de|Gerätekennzeichen|kt|debaisu sirusi",
       "Field Device Flags- Describes special features of the Field Device that affect the Data Link"
       " Layer."
       "|fr|Fanions d'instrument- Décrivent des particularités de l'instrument touchant à la couche"
       " liaison de données."
       "|de|Gerätekennzeichen- beschreibt spezielle Bauart des Feldgerätes, die die"
       " Datenübertrag.schicht betrifft."},
      {"write_protect",
       "Write protect|fr|Protect en écrit|de|Schreibgeschützt|kt|kakikomikinnsi",
       "Write Protect Mode- Indicates whether variables can be written to the Field Device, or whether"
       " commands that cause actions, to be performed in the Field Device, can or cannot occur."
       " Depending on the Field Device, this is a mode that is controllable by"
       " the user, either via the Field Device hardware or the HART Protocol."
       "|fr|Mode de protection en écriture- Indique si des variables ou des commandes peuvent être"
       " transmises à l'instrument. Selon l'instrument, la protection en écriture peut être activée ou"
       " désactivée par l'utilisateur au niveau de l'électronique de l'instrument"
       " ou à l'aide du protocole HART."
       "|de|Schreibschutz- bei aktiviertem Schreibschutz akzeptiert das Feldgerät keine Aenderung"
       " seiner Konfiguration, bzw. beschränkt die Durchführung von Befehlen. Abhängig vom"
       " entsprechenden Feldgerät kann der Schreibschutz vom Anwender kontrolliert werden,"
       " entweder über das Gerät selbst bzw. HART Protokoll."
       "|kt|kakikomikinnsi mo-do - fwi-rudodebaisuni kakikomiwo okonaltutabaai mataha"
       " akusyonnkomanndowo okonaltutabaaini kanouka hukanouwo hyouzisimasu. koreha komyunike-ta"
       " mataha debaisuha-dowheade kanntannni seltuteisurukotogadekimasu."},
      {"private_label_distributor",
       "Distributor|fr|Distributeur|de|Vertreiber|kt|dhisutoribyu-ta-",
       "Private Label Distributor- References the company that is responsible for the distribution of"
       " this Field Device to customers."
       "|fr|Distributeur- Référence de la société responsable de la distribution de l'instrument."
       "|de|Vertreiberkennzeichen- kennzeichnet die Firma, die kundenseitig für das betreffende"
       " Feldgerät zuständig ist."
       "|kt|puraibe-to raberu dhisutoribyu-ta- - fwi-rudodebaisunitaisuru sekininnwo"
       " akirakanisurutameno me-ka-meiwo yu-za-ni sirasemasu."},
      {"burst_mode_select",
       "Burst mode|fr|Mode rafale|de|Burst-Betriebsart|kt|ba-sutomo-do",
       "Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled the"
       " Field Device will generate HART messages on the Link without individual requests from the"
       " Host."
       "|fr|Sélection de mode rafale- Sélection du mode rafale. Si le mode rafale est activé,"
       " l'instrument transmettra sur la liaison des messages HART sans y être invité par l'hôte."
       "|de|Burst-Betriebsart- aktiviert die Burst-Betriebsart. Bei aktivierter Burst-Betriebsart"
       " sendet das Feldgerät HART Informationen aus, ohne Anforderung vom Abfragemedium."
       "|kt|ba-sutomo-do senntaku - ba-sutomo-do kinouno senntakumo-dodesu. ba-sutowosenntakusitabaai"
       " rinnkusaretahosutoga youkyuusinakutemo fwi-rudodebaisuha .b.HART.e.no meltuse-ziwo"
       " sousinnsimasu."},
  };
  // One case per copy, so adding a copy without a label case fails here.
  ASSERT_EQ(cases.size(), Copies().size());
  Host().AttachDataModel(Model());  // the copies need their sources
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No source is computed first here; the attached data model lets each copy's lookups reach its
    // source.
    auto v = Compute(c.name);
    // value_or("(none)") turns a missing label or help into text that cannot match, so the failure
    // shows it.
    EXPECT_EQ(v->GetLabel().value_or("(none)"), c.label);
    EXPECT_EQ(v->GetHelp().value_or("(none)"), c.help);
  }
}

TEST_F(UniversalCodeTables, CopiedEntriesDropTheSourcesHelp) {
  Compute("write_protect_code");
  Compute("write_protect");
  const auto source = EntryMap("write_protect_code");
  const auto copy = EntryMap("write_protect");
  for (std::int32_t code : {0, 1}) {
    // The source rows 0 and 1 carry helps, yet the copied rows must have empty ones.
    EXPECT_FALSE(source.at(code).help.empty());
    EXPECT_EQ(copy.at(code).help, "");
  }
  EXPECT_EQ(copy.at(0).description, "No|fr|Non|de|Nein|kt|.b.No.e.");
}

TEST_F(UniversalCodeTables, DeviceFlagsBitEntriesCarryNoActionClassOrStatus) {
  // Only the source is computed directly. The copy's calls are captured by the recording on the
  // next line.
  Compute("flag_assignment");
  const auto calls = RecordedVarAttrs("device_flags");
  std::vector<std::string> per_entry;
  // Keeps only the per-entry setter calls on bit entries, in the order made.
  for (const auto& call : calls)
    if (call.iface == "IBitEnumValue" && (call.member == "SetActions" || call.member == "SetClass" ||
                                          call.member == "SetStatusClasses" || call.member == "SetHelp"))
      per_entry.push_back(call.ToString());
  // Each bit entry gets an empty help, then actions, class and status classes set to Nothing, in
  // that order, and this repeats for each of the entries 1, 2 and 4.
  const std::vector<std::string> one = {"IBitEnumValue.SetHelp(\"\")", "IBitEnumValue.SetActions(Nothing)",
                                        "IBitEnumValue.SetClass(Nothing)", "IBitEnumValue.SetStatusClasses(Nothing)"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), one.begin(), one.end());
  EXPECT_EQ(per_entry, expected);
  // Six creations: one per bit entry and one per reference used for a source lookup.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const CallRecord& c) { return c.iface == "new"; }),
            3 /* bit entries */ + 3 /* references */);
}

// A source whose descriptor lacks a copied value: the host's error ends the
// request after the entries before it, and nothing is written to the log.
TEST_F(UniversalCodeTables, CopyOfAMissingSourceValueEndsWithTheHostsError) {
  struct Case {
    const char* copy;
    const char* source;
    std::int32_t dropped;
    std::vector<std::int32_t> added_before;
  };
  // The dropped value decides how far the copy gets. write_protect stops at 250 after 0 and 1;
  // physical_signaling_code stops at its first value; device_flags keeps 1;
  // private_label_distributor keeps 1 to 74, because 100 comes after them in its list.
  const std::vector<Case> cases = {
      {"write_protect", "write_protect_code", 250, {0, 1}},
      {"physical_signaling_code", "physical_signaling_codes", 0, {}},
      {"device_flags", "flag_assignment", 2, {1}},
      {"private_label_distributor", "company_identification_code", 100, Range(1, 74)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy);
    Compute(c.source);
    // The source's descriptor is rebuilt from its own entries minus the dropped value. The entries
    // are read into kept before ClearEntries empties the list.
    auto t = Host().Variable(c.source)->GetTypeDescriptor();
    auto kept = t->GetEnumValues();
    t->ClearEntries();
    for (auto& e : kept)
      if (e->GetValue() != c.dropped) t->AddEnumValue(e->GetValue(), e);

    // The copy must throw; if it returns, ADD_FAILURE records the missing error.
    try {
      Compute(c.copy);
      ADD_FAILURE() << "no error for the missing value " << c.dropped;
    } catch (const host::AutomationError& e) {
      // The error's source must begin with the module's prefix, and its description must contain
      // the missing number, e.g. "250".
      EXPECT_TRUE(e.Source().starts_with("QRVHartComps")) << e.Source() << ": " << e.Description();
      EXPECT_NE(e.Description().find(std::to_string(c.dropped)), std::string::npos) << e.Description();
    }
    // Both lists are read, so the entries added before the error count for bit-enum and enum
    // copies alike.
    auto held = Host().Variable(c.copy)->GetTypeDescriptor();
    std::vector<std::int32_t> added;
    for (auto& e : held->GetEnumValues()) added.push_back(e->GetValue());
    for (auto& b : held->GetBitEnumValues()) added.push_back(b->GetValue());
    EXPECT_EQ(added, c.added_before);
    // The error must not also be written to the host's log.
    EXPECT_TRUE(Host().LogLines().empty());
  }
}

// With the data model attached, the kernel computes a source on its first
// lookup, so a copy asked for before its source still gets every text; without
// it, the untouched source has no entries and the first copy fails.
TEST_F(UniversalCodeTables, CopyComputedFirstNeedsTheAttachedDataModel) {
  // With no data model attached and no source computed, the copy fails and leaves no entries
  // behind.
  EXPECT_THROW(Compute("private_label_distributor"), host::AutomationError);
  EXPECT_TRUE(Entries("private_label_distributor").empty());

  Host().AttachDataModel(Model());
  // The recorder is scoped to the block below, so it counts only the calls made by that one
  // request.
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Compute("private_label_distributor");
  }
  // 80 lookups, one per copied value.
  EXPECT_EQ(rec.Count("IKernel", "GetVariable"), 80u);
  const auto copy = Entries("private_label_distributor");
  ASSERT_EQ(copy.size(), 80u);
  EXPECT_EQ(copy[0], (EntryText{1, "Acromag|kt|.b.Acromag.e.", ""}));
  const auto copied = EntryMap("private_label_distributor");
  EXPECT_EQ(copied.at(6).description, "Beckman|kt|beltukumann");
  EXPECT_EQ(copied.at(74).description, "EMCO|kt|.b.EMCO.e.");
  // Code 100 comes straight after 74 in the copy's list, so the copy skips 75 to 99.
  EXPECT_EQ(copied.at(100).description, "Oval|kt|o-baru");
  EXPECT_EQ(copied.at(201).description, "Vornexa|kt|.b.Vornexa.e.");
  EXPECT_EQ(copied.at(253).description, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru");
  const auto source = EntryMap("company_identification_code");
  // The source was computed on demand with 113 + 1 + 4 = 118 entries, and every copied description
  // must equal the source's description for the same code.
  EXPECT_EQ(source.size(), 118u);
  for (const auto& e : copy) EXPECT_EQ(e.description, source.at(e.value).description) << e.value;
}

// ---------------------------------------------------------------- ddhost

#ifdef QRV_DDHOST_FILE
TEST_F(UniversalCodeTables, DdhostShowsCompleteAttributes) {
  // The tool path and the module path are wrapped in single quotes for the shell. The command asks
  // for four variables.
  const std::string cmd = std::string("'") + QRV_DDHOST_FILE + "' --module '" + qrvtest::ModuleFile() +
                          "' show units_code tag write_protect private_label_distributor";
  const qrvtest::CommandOutcome run = qrvtest::RunCommand(cmd);
  // The output is printed on failure so the tool's message can be seen.
  ASSERT_EQ(run.exit_code, 0) << run.out;

  std::map<std::string, nlohmann::json> shown;
  // Each JSON value is keyed by its "name"; a repeated name overwrites the earlier one, which the
  // size check below would catch.
  for (auto& j : qrvtest::JsonValues(run.out)) shown[j["name"].get<std::string>()] = j;
  ASSERT_EQ(shown.size(), 4u);

  // What ddhost prints is what this host computes with the data model attached.
  Host().AttachDataModel(Model());
  // Each shown variable is computed here too, and the printed entries, label, help, type and size
  // must match this host field for field.
  for (const auto& [name, j] : shown) {
    SCOPED_TRACE(name);
    auto v = Compute(name);
    const auto entries = Entries(name);
    ASSERT_EQ(j["type"]["entries"].size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(j["type"]["entries"][i]["value"], entries[i].value);
      EXPECT_EQ(j["type"]["entries"][i]["description"], entries[i].description);
      EXPECT_EQ(j["type"]["entries"][i]["help"], entries[i].help);
    }
    // A variable without a label or help must show JSON null.
    EXPECT_EQ(j["label"], v->GetLabel() ? nlohmann::json(*v->GetLabel()) : nlohmann::json(nullptr));
    EXPECT_EQ(j["help"], v->GetHelp() ? nlohmann::json(*v->GetHelp()) : nlohmann::json(nullptr));
    // value_or(-1) gives a number that cannot match if the host has no type or size set.
    EXPECT_EQ(j["type"]["code"], v->GetTypeDescriptor()->GetType().value_or(-1));
    EXPECT_EQ(j["type"]["size"], v->GetTypeDescriptor()->GetSize().value_or(-1));
  }
  EXPECT_EQ(shown["units_code"]["type"]["entries"].size(), 165u);
  EXPECT_EQ(shown["units_code"]["type"]["max_enum"], 253);
  EXPECT_EQ(shown["units_code"]["class"], nlohmann::json::array({12}));
  EXPECT_EQ(shown["units_code"]["label"], nullptr);
  EXPECT_EQ(shown["tag"]["label"], "Tag number|049Messtellenbzng.");
  EXPECT_EQ(shown["tag"]["class"], nlohmann::json::array({8}));
  EXPECT_EQ(shown["write_protect"]["handling"], (nlohmann::json{{"read", true}, {"write", false}}));
  EXPECT_EQ(shown["write_protect"]["type"]["entries"].size(), 6u);
  EXPECT_EQ(shown["private_label_distributor"]["type"]["entries"].size(), 80u);
  // In the copy's list codes 1 to 74 fill indexes 0 to 73, so index 74 holds code 100.
  EXPECT_EQ(shown["private_label_distributor"]["type"]["entries"][74]["description"], "Oval|kt|o-baru");
}
#endif

}  // namespace
