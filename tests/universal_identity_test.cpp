// The identity, text and revision variables as the host receives them through
// the loaded module: block order, handling, class, type shapes, formats and
// limits, the two single-entry enumerations, the language sections of their
// texts, and the validity of every variable of the universal group.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/protocol/builders.h"
#include "variables/universal/universal.h"

namespace {

using host::CallRecord;
using host::ComPtr;
using host::Variant;

// Expected outcome of a variable's handling block. kNone means the variable has no handling block,
// so the read and write flags keep whatever the host held. kRead and kWrite mean exactly that one
// flag ends up set and the other cleared.
enum class Handling { kNone, kRead, kWrite };

using qrvtest::BlockOf;
using qrvtest::BlockOrder;

// The calls of the type block, as the recorder prints them.
std::vector<std::string> TypeCalls(const std::vector<CallRecord>& calls) {
  std::vector<std::string> out;
  // Keeps the records BlockOf assigns to the type block 'T', except GetTypeDescriptor reads. Each
  // expected list in TypeBlockCallsByShape then holds only the calls that create, attach or change
  // a descriptor, in the order they were made.
  for (const auto& c : calls)
    if (BlockOf(c) == 'T' && c.member != "GetTypeDescriptor") out.push_back(c.ToString());
  return out;
}

// Adds a descriptor accessor to the registered-host fixture; every test here works on the group's
// variables through Host() and Model().
class UniversalIdentity : public qrvtest::RegisteredHost {
 protected:
  // Asks the variable for its descriptor anew on each call, so after a computation that swaps the
  // descriptor it returns the new object. TypeBlockCallsByShape compares pointers taken before and
  // after on exactly this basis.
  ComPtr<host::ITypeDescriptor> Descriptor(const std::string& name) {
    return Host().Variable(name)->GetTypeDescriptor();
  }
};

// One expected entry per variable. The order string must equal BlockOrder of the recorded calls. A
// size of nullopt must compare equal to GetSize, as for flow_percent_range. The classes vector is
// compared as a sequence, so its order counts as well as its contents.
struct Row {
  const char* name;
  const char* order;
  std::int32_t type;
  std::optional<std::int16_t> size;
  Handling handling;
  std::vector<std::int32_t> classes;  // in the order they are set
};

// The 17 variables of the group.
const std::vector<Row>& Rows() {
  // Built once on first use and shared by reference among all tests. Names must be unique here, or
  // the multiset comparison in DefinesExactlyTheSeventeenVariables fails.
  static const std::vector<Row> rows = {
      {"date", "HLCT", 11, 3, Handling::kNone, {8}},
      {"message", "HLCT", 8, 32, Handling::kNone, {8}},
      {"descriptor", "HLCT", 8, 16, Handling::kNone, {8}},
      {"tag", "HLCT", 8, 8, Handling::kNone, {8}},
      {"device_type", "HLDCT", 4, 1, Handling::kRead, {7}},
      {"manufacturer_id", "HLDCT", 4, 1, Handling::kRead, {7}},
      {"device_id", "HLDCT", 3, 3, Handling::kRead, {7}},
      {"hardware_revision", "HLDCT", 3, 1, Handling::kRead, {8}},
      {"response_preambles", "HLCTD", 3, 1, Handling::kWrite, {7}},
      {"polling_address", "HLDCT", 3, 1, Handling::kWrite, {7}},
      {"flow_sensor_serial_number", "LCHT", 3, 3, Handling::kNone, {8}},
      {"final_assembly_number", "HLCT", 3, 3, Handling::kNone, {8}},
      {"transmitter_revision", "HLDCT", 3, 1, Handling::kRead, {7}},
      {"universal_revision", "HLDCT", 3, 1, Handling::kRead, {7}},
      {"software_revision", "HLDCT", 3, 1, Handling::kRead, {8}},
      {"flow_percent_range", "CLHUT", 0, std::nullopt, Handling::kNone, {9, 2}},
      {"request_preambles", "HLDCT", 3, 1, Handling::kRead, {7}},
  };
  return rows;
}

TEST_F(UniversalIdentity, DefinesExactlyTheSeventeenVariables) {
  // Multisets rather than sets keep duplicates visible. If IdentityVariables defined "tag" twice,
  // defined would hold 18 names and neither check below would pass.
  std::multiset<std::string> defined, expected;
  for (const auto& def : universal::IdentityVariables()) defined.insert(std::string(def.name));
  for (const auto& row : Rows()) expected.insert(row.name);
  // Checked apart from the table, so a name added to both the definitions and Rows still fails
  // here.
  EXPECT_EQ(defined.size(), 17u);
  EXPECT_EQ(defined, expected);
}

TEST_F(UniversalIdentity, BlocksTypeAndClassFollowTheTable) {
  for (const auto& row : Rows()) {
    SCOPED_TRACE(row.name);
    // Every class flag set beforehand, so a missed reset shows.
    auto flags = Host().Variable(row.name)->GetClass();
    // Indices 0 to 12 are the full range the checks below read back. Starting from all true means
    // any flag outside row.classes that is still true afterwards shows a flag the computation left
    // set.
    for (std::int32_t i = 0; i < 13; ++i) flags->SetFlag(i, true);

    const auto calls = RecordedVarAttrs(row.name);
    EXPECT_EQ(BlockOrder(calls), row.order);

    std::vector<std::int32_t> set_in_order;
    for (const auto& c : calls)
      if (c.iface == "IClassFlags" && c.args.ends_with("True")) set_in_order.push_back(std::stoi(c.args));
    EXPECT_EQ(set_in_order, row.classes);
    auto v = Host().Variable(row.name);
    for (std::int32_t i = 0; i < 13; ++i)
      EXPECT_EQ(v->GetClass()->GetFlag(i), std::count(row.classes.begin(), row.classes.end(), i) == 1) << i;

    EXPECT_EQ(Descriptor(row.name)->GetType(), row.type);
    // GetSize is compared as an optional: the variable without a stated size must report no size
    // at all, not zero.
    EXPECT_EQ(Descriptor(row.name)->GetSize(), row.size);
    // flow_percent_range is the only variable of the table with a constant unit; each other one
    // must report none.
    if (std::string(row.name) == "flow_percent_range")
      EXPECT_EQ(v->GetConstantUnit(), "%|kt|%");
    else
      EXPECT_FALSE(v->GetConstantUnit().has_value());
  }
}

// A variable without handling block leaves both flags as the host holds them,
// whatever they are; the others clear both and set their one flag.
TEST_F(UniversalIdentity, ReadOnlyWriteOnlyAndUntouchedHandling) {
  // Host-side values set before computing. Only three of the four combinations are tried; each has
  // at least one flag false, so a wrongly kept flag can show.
  struct Preset {
    bool write, read;
  };
  for (const auto& row : Rows()) {
    for (Preset preset : {Preset{true, false}, Preset{false, true}, Preset{false, false}}) {
      SCOPED_TRACE(std::string(row.name) + " preset write " + std::to_string(preset.write) + " read " +
                   std::to_string(preset.read));
      auto v = Host().Variable(row.name);
      // Index 0 is the write flag and index 1 the read flag, matching how the expectations read
      // them back.
      v->SetHandling(0, preset.write);
      v->SetHandling(1, preset.read);
      Host().ComputeVarAttrs(*Model(), row.name);
      // For kRead, read is true whatever the preset; for kWrite it is false; for kNone the preset
      // passes through. Example: polling_address (kWrite) with preset write false, read true ends
      // with read false, write true.
      const bool read = row.handling == Handling::kRead || (row.handling == Handling::kNone && preset.read);
      const bool write = row.handling == Handling::kWrite || (row.handling == Handling::kNone && preset.write);
      EXPECT_EQ(v->GetHandling(1), read);
      EXPECT_EQ(v->GetHandling(0), write);
    }
  }
}

// Every type shape of the group, call by call: FLOAT replaces the descriptor
// and gets the arithmetic defaults before its own formats; the others set
// their type into the descriptor the host holds.
TEST_F(UniversalIdentity, TypeBlockCallsByShape) {
  // The four arithmetic defaults in the order they must be recorded, between a variable's type and
  // size calls and its own formats or limits.
  const std::vector<std::string> defaults = {
      "ITypeDescriptor.SetScalingFactor(Integer 1)", "ITypeDescriptor.SetDisplayFormat(\"%G\")",
      "ITypeDescriptor.SetEditFormat(\"%G\")", "ITypeDescriptor.SetArithmeticOption(0)"};
  // head is taken by value and extended, so each case's expected list is head, then the four
  // defaults, then own. device_id passes no own calls and ends with the defaults.
  auto with_defaults = [&](std::vector<std::string> head, const std::vector<std::string>& own) {
    head.insert(head.end(), defaults.begin(), defaults.end());
    head.insert(head.end(), own.begin(), own.end());
    return head;
  };
  struct Case {
    const char* name;
    bool fresh_descriptor;
    std::vector<std::string> calls;
  };
  // Only flow_percent_range expects a new descriptor. device_type, message and date expect no
  // arithmetic defaults at all, so their lists are written out in full.
  const std::vector<Case> cases = {
      {"flow_percent_range", true,
       with_defaults({"new.TypeDescriptor()", "IVariableAttrs.SetTypeDescriptor(<object>)", "ITypeDescriptor.SetType(0)"},
                     {"ITypeDescriptor.SetDisplayFormat(\".2f\")", "ITypeDescriptor.SetEditFormat(\".2f\")"})},
      {"final_assembly_number", false,
       with_defaults({"ITypeDescriptor.SetType(3)", "ITypeDescriptor.SetSize(3)"},
                     {"ITypeDescriptor.SetMaxValue(0, Long 16777215)", "ITypeDescriptor.SetEditFormat(\"8u\")"})},
      {"flow_sensor_serial_number", false,
       with_defaults({"ITypeDescriptor.SetType(3)", "ITypeDescriptor.SetSize(3)"},
                     {"ITypeDescriptor.SetDisplayFormat(\"7u\")", "ITypeDescriptor.SetEditFormat(\"7u\")"})},
      {"request_preambles", false,
       with_defaults({"ITypeDescriptor.SetType(3)", "ITypeDescriptor.SetSize(1)"},
                     {"ITypeDescriptor.SetMinValue(0, Integer 2)", "ITypeDescriptor.SetMaxValue(0, Integer 20)"})},
      {"device_id", false, with_defaults({"ITypeDescriptor.SetType(3)", "ITypeDescriptor.SetSize(3)"}, {})},
      {"device_type", false,
       {"ITypeDescriptor.SetType(4)", "ITypeDescriptor.SetSize(1)", "ITypeDescriptor.SetMaxEnumValue(179)",
        "new.EnumValue()", "IEnumValue.SetValue(179)", "IEnumValue.SetDescription(\"KAVELO_F\")",
        "IEnumValue.SetHelp(\"\")", "ITypeDescriptor.AddEnumValue(179, <object>)"}},
      {"message", false, {"ITypeDescriptor.SetType(8)", "ITypeDescriptor.SetSize(32)"}},
      {"date", false, {"ITypeDescriptor.SetType(11)", "ITypeDescriptor.SetSize(3)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer is taken before the recorded computation. Comparing it afterwards tells whether
    // the variable now holds a different descriptor object.
    auto held = Descriptor(c.name);
    EXPECT_EQ(TypeCalls(RecordedVarAttrs(c.name)), c.calls);
    EXPECT_EQ(Descriptor(c.name).Get() != held.Get(), c.fresh_descriptor);
  }
}

// No variable of the group is INTEGER; the shape it shares with FLOAT (a fresh
// descriptor, then the size, then the arithmetic defaults) is seen on a
// variable object of its own.
TEST_F(UniversalIdentity, IntegerShapeAlsoReplacesTheDescriptor) {
  // A type-block-only definition with a display format but no edit format, so the edit format must
  // come from the defaults.
  protocol::VariableDef def{.name = "an_integer", .order = "T",
                            .type = {.code = protocol::INTEGER, .size = 2, .display_format = "5d"}};
  // A standalone attribute object, so the registered variables and their descriptors are not
  // touched by this test.
  auto obj = host::Create<host::IVariableAttrs>(host::HostClass::VariableAttrs);
  auto held = obj->GetTypeDescriptor();
  protocol::ComputeAttributes(def, Host().Kernel(), Host().ComponentModel(), obj);
  auto t = obj->GetTypeDescriptor();
  // A different object from the one created with obj shows the INTEGER shape replaces the
  // descriptor rather than filling the one held.
  EXPECT_NE(t.Get(), held.Get());
  // protocol::INTEGER is recorded as type 2, and the stated size 2 passes through unchanged.
  EXPECT_EQ(t->GetType(), 2);
  EXPECT_EQ(t->GetSize(), 2);
  EXPECT_EQ(t->GetScalingFactor(), Variant::Integer(1));
  EXPECT_EQ(t->GetDisplayFormat(), "5d");
  // The display format takes the stated "5d", while the unstated edit format keeps the default
  // "%G" applied before it.
  EXPECT_EQ(t->GetEditFormat(), "%G");
  EXPECT_EQ(t->GetArithmeticOption(), 0);
}

// Formats not stated stay "%G", limits not stated stay unset, and every limit
// keeps its subtype: 16-bit, except the 24-bit maximum of final_assembly_number.
TEST_F(UniversalIdentity, ArithmeticFormatsAndLimits) {
  // A default-constructed Variant stands for a limit that was never set; equality with it fails on
  // any value of any subtype.
  const Variant unset;
  struct Case {
    const char* name;
    const char* display;
    const char* edit;
    Variant min, max;
  };
  const std::vector<Case> cases = {
      {"device_id", "%G", "%G", unset, unset},
      {"hardware_revision", "%G", "%G", unset, unset},
      {"response_preambles", "%G", "%G", unset, unset},
      {"polling_address", "%G", "%G", unset, Variant::Integer(15)},
      {"flow_sensor_serial_number", "7u", "7u", unset, unset},
      {"final_assembly_number", "%G", "8u", unset, Variant::Long(16777215)},
      {"transmitter_revision", "%G", "%G", unset, Variant::Integer(253)},
      {"universal_revision", "%G", "%G", unset, Variant::Integer(253)},
      {"software_revision", "%G", "%G", unset, Variant::Integer(253)},
      {"flow_percent_range", ".2f", ".2f", unset, unset},
      {"request_preambles", "%G", "%G", Variant::Integer(2), Variant::Integer(20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each variable is computed before its descriptor is read, so the values checked are those the
    // attribute procedure leaves behind.
    Host().ComputeVarAttrs(*Model(), c.name);
    auto t = Descriptor(c.name);
    EXPECT_EQ(t->GetScalingFactor(), Variant::Integer(1));
    EXPECT_EQ(t->GetArithmeticOption(), 0);
    EXPECT_EQ(t->GetDisplayFormat(), c.display);
    EXPECT_EQ(t->GetEditFormat(), c.edit);
    // Describe prints the Variant, including its subtype, when the comparison fails, so an Integer
    // 253 reported where a Long was expected can be told apart.
    EXPECT_EQ(t->GetMinValue(0), c.min) << t->GetMinValue(0).Describe();
    EXPECT_EQ(t->GetMaxValue(0), c.max) << t->GetMaxValue(0).Describe();
  }
}

TEST_F(UniversalIdentity, SingleEntryEnumerationsAndTheirBounds) {
  struct Case {
    const char* name;
    std::int32_t value;
    const char* description;
  };
  // device_type is checked with value 179 and manufacturer_id with value 201; each must have
  // exactly one entry.
  for (const auto& c : {Case{"device_type", 179, "KAVELO_F"}, Case{"manufacturer_id", 201, "Vornexa|kt|.b.Vornexa.e."}}) {
    SCOPED_TRACE(c.name);
    Host().ComputeVarAttrs(*Model(), c.name);
    auto t = Descriptor(c.name);
    auto entries = t->GetEnumValues();
    // ASSERT leaves the whole test body, so a wrong entry count for device_type also skips the
    // manufacturer_id case.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->GetValue(), c.value);
    EXPECT_EQ(entries[0]->GetDescription(), c.description);
    EXPECT_EQ(entries[0]->GetHelp(), "");
    // With a single entry, the maximum enumeration value equals that entry's value.
    EXPECT_EQ(t->GetMaxEnumValue(), c.value);
  }
  // The stated bound of every enumeration agrees with the structure of its list.
  for (const auto& def : universal::IdentityVariables()) {
    // Checks each enumerated definition of the group against BoundOf of its own entries,
    // independent of the two cases above.
    if (def.type.code == protocol::ENUMERATED) {
      EXPECT_EQ(def.type.bound, protocol::BoundOf(def.type.entries)) << def.name;
    }
  }
}

// ---------------------------------------------------------------- texts

// The language markers of a text in the order they stand.
std::vector<std::string> Markers(std::string_view text) {
  std::vector<std::string> out;
  // Tries all four markers at every position. They are distinct four-character strings, so at most
  // one matches at a given i. Near the end substr returns a shorter string, which matches nothing.
  for (std::size_t i = 0; i < text.size(); ++i)
    for (std::string_view m : {"|fr|", "|de|", "|kt|", "|049"})
      if (text.substr(i, m.size()) == m) out.emplace_back(m);
  return out;
}

// The text of each section, the default one first.
std::vector<std::string> Sections(std::string_view text) {
  // Starts with one empty section for the text before any marker; each marker opens a new one.
  // "Poll addr|049Bus-Adresse" gives {"Poll addr", "Bus-Adresse"}; text without markers gives one
  // section, and empty text gives {""}.
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < text.size();) {
    bool marker = false;
    for (std::string_view m : {"|fr|", "|de|", "|kt|", "|049"})
      if (text.substr(i, m.size()) == m) {
        out.emplace_back();
        i += m.size();
        marker = true;
        break;
      }
    // A marker's characters are skipped and never copied into a section; every other character
    // goes into the section opened last.
    if (!marker) out.back() += text[i++];
  }
  return out;
}

std::string JapaneseSection(std::string_view text) {
  // Everything after the first "|kt|", with 4 being the marker's length. Any later markers stay
  // inside the result. With no "|kt|" the result is empty, and the checks below pass trivially.
  auto at = text.find("|kt|");
  return at == std::string_view::npos ? "" : std::string(text.substr(at + 4));
}

// A Japanese section is in Latin letters, and its runs kept as written are
// closed before the next one opens.
void ExpectLatinJapanese(std::string_view text) {
  const std::string kt = JapaneseSection(text);
  // The cast to unsigned char keeps the test meaningful where char is signed: every byte of a
  // UTF-8 multibyte sequence is 0x80 or above, so an accented letter fails here.
  EXPECT_TRUE(std::all_of(kt.begin(), kt.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) << kt;
  bool open = false;
  // Written as i + 3 <= size instead of i <= size - 3, so a section shorter than three characters
  // does not wrap the unsigned subtraction.
  for (std::size_t i = 0; i + 3 <= kt.size(); ++i) {
    // In ".b.PV .e.sennsa- .b.S/N.e." the markers alternate open, close, open, close. A second
    // ".b." before ".e." fails here, and a lone ".e." fails below.
    if (kt.compare(i, 3, ".b.") == 0) {
      EXPECT_FALSE(open) << kt;
      open = true;
    } else if (kt.compare(i, 3, ".e.") == 0) {
      EXPECT_TRUE(open) << kt;
      open = false;
    }
  }
  // A run still open at the end of the section fails.
  EXPECT_FALSE(open) << kt;
}

TEST_F(UniversalIdentity, LanguageSectionsOfLabelsAndHelps) {
  // The default section comes before the markers, so these three markers give four sections; the
  // "|049" form gives two.
  const std::vector<std::string> four = {"|fr|", "|de|", "|kt|"};
  const std::vector<std::string> two = {"|049"};
  for (const auto& row : Rows()) {
    SCOPED_TRACE(row.name);
    Host().ComputeVarAttrs(*Model(), row.name);
    auto v = Host().Variable(row.name);
    // A missing label becomes "(none)", which has no markers, so the marker comparison fails
    // instead of reading an empty optional.
    const std::string label = v->GetLabel().value_or("(none)");
    const std::string help = v->GetHelp().value_or("(none)");
    const std::string name = row.name;

    // Only tag and polling_address have labels in the two-section form.
    EXPECT_EQ(Markers(label), name == "tag" || name == "polling_address" ? two : four) << label;
    const std::vector<std::string> without_japanese = {"|fr|", "|de|"};
    // flow_sensor_serial_number is the one help without a "|kt|" section.
    EXPECT_EQ(Markers(help), name == "flow_sensor_serial_number" ? without_japanese : four) << help;
    // Each help section must be longer than 10 characters and each label section non-empty, so two
    // adjacent markers or a marker at the very end fail.
    for (const auto& section : Sections(help)) EXPECT_GT(section.size(), 10u) << help;
    for (const auto& section : Sections(label)) EXPECT_FALSE(section.empty()) << label;
    ExpectLatinJapanese(label);
    ExpectLatinJapanese(help);
  }
}

// The labels as stored, and the English section of every help (the text before
// the first language marker), character by character.
TEST_F(UniversalIdentity, LabelsAndEnglishHelpsAsStored) {
  struct Case {
    const char* name;
    const char* label;
    const char* english_help;
  };
  const std::vector<Case> cases = {
      {"date",
       "Date|fr|Date|de|Datum|kt|hiduke",
       "Date- Gregorian calendar date that is stored in the Field Device. This date can be used by the"
       " user in any way. There is no specific recommended use."},
      {"message",
       "Message|fr|Message|de|Nachricht|kt|meltuse-zi",
       "Message- Text that is associated with the Field Device. This text can be used by the user in"
       " any way. There is no recommended use."},
      {"descriptor",
       "Descriptor|fr|Descripteur|de|Beschreibung|kt|kizyutu",
       "Descriptor- Text that is associated with the Field Device. This text can be used by the user"
       " in any way. There is no specific recommended use."},
      {"tag",
       "Tag number|049Messtellenbzng.",
       "Tag- Text that is associated with the Field Device installation. This text can be used by the"
       " user in any way. A recommended use is as a unique label to a plant that correlates to a Field"
       " Device label: a plant drawing, or on a Control System. This variable is also used as a type"
       " of data link layer address handle."},
      {"device_type",
       "Model|fr|Type d'instrument|de|Gerätetyp|kt|moderu",
       "Model- References the type of Field Device, usually an advertised model number, that is unique"
       " to a single manufacturer."},
      {"manufacturer_id",
       "Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-",
       "Manufacturer Identification Code- References a specific manufacturer, which is usually a"
       " company name, that is responsible for the manufacture of this Field Device."},
      {"device_id",
       "Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.",
       "Field Device Identification- Uniquely identifies the Field Device when combined with the"
       " Manufacturer Identification and Device Type. Therefore, this variable cannot be modified by"
       " the Host user."},
      {"hardware_revision",
       "Hardware rev|fr|Indice matériel|de|Hardware Rev.|kt|ha-dowhea rebizyonn",
       "Hardware Revision- Revision that corresponds to the electronics hardware of the Field Device."},
      {"response_preambles",
       "Num resp preams|fr|Nbre préamb req|de|Anz.Antw.Einl.|kt|puriannburusuu",
       "Number of Response Preambles- Number of Preambles to be sent in the response message from the"
       " Field Device to the Host."},
      {"polling_address",
       "Poll addr|049Bus-Adresse",
       "Polling Address- Address used by the Host to identify a Field Device, and changeable by the"
       " User to control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed Mode of"
       " Analog Output 1)."},
      {"flow_sensor_serial_number",
       "PV Snsr s/n|fr|N° série capt VP|de|PV Sens. Seriennr|kt|.b.PV .e.sennsa- .b.S/N.e.",
       "Sensor Serial Number- Uniquely identifies the sensor from which the Digital Value"
       " representation or Field Device variable is primarily derived."},
      {"final_assembly_number",
       "Final asmbly num|fr|Numéro ens final|de|Werknummer|kt|seizoubanngou",
       "Final Assembly Number- Number that is used for identification purposes, and is associated with"
       " the overall Field Device."},
      {"transmitter_revision",
       "Fld dev rev|fr|Indice instrument|de|Feldgeräte Rev.|kt|fwi-rudodebaisu rebizyonn",
       "Field Device Revision- Revision of the Field Device Specific Device Description, that the"
       " Field Device conforms to."},
      {"universal_revision",
       "Universal rev|fr|Indice universel|de|Universal Rev.|kt|yuniba-saru rebizyonn",
       "Universal Revision- Revision of the Universal Device Description, that the Field Device"
       " conforms to."},
      {"software_revision",
       "Software rev|fr|Indice logiciel|de|Software Rev.|kt|sohutowhea rebizyonn",
       "Field Device Software Revision- This revision corresponds to the software or firmware, that is"
       " embedded in the Field Device."},
      {"flow_percent_range",
       "PV % rnge|fr|% échelle VP|de|PV % Meßspanne|kt|.b.PV %.e.rennzi",
       "Percent of Range- Variable that tracks the Digital Value representation with respect to the"
       " range defined by the Lower Range Value and Upper Range Value, for normal operating modes. The"
       " units of this variable are always in percent."},
      {"request_preambles",
       "Num req preams|fr|Nbr préamb requis|de|Anz.ben.Einleit.|kt|puriannburusuu",
       "Number of Request Preambles- Number of Preambles required from the Host request by the Field"
       " Device."},
  };
  // One case per table row, so a variable added to Rows without stored texts fails before any
  // comparison.
  ASSERT_EQ(cases.size(), Rows().size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host().ComputeVarAttrs(*Model(), c.name);
    auto v = Host().Variable(c.name);
    EXPECT_EQ(v->GetLabel().value_or("(none)"), c.label);
    const std::string help = v->GetHelp().value_or("(none)");
    // With no "|fr|" in the help, find returns npos and the whole help is compared.
    EXPECT_EQ(help.substr(0, help.find("|fr|")), c.english_help);
  }
}

TEST_F(UniversalIdentity, TagHelpJoinsItsPiecesInEveryLanguage) {
  Host().ComputeVarAttrs(*Model(), "tag");
  const std::string help = Host().Variable("tag")->GetHelp().value_or("");
  const auto sections = Sections(help);
  // Four sections mean all three markers are present.
  ASSERT_EQ(sections.size(), 4u);
  // The default section is checked across the point where its pieces meet, so a join that drops
  // the sentence break fails.
  EXPECT_NE(sections[0].find("on a Control System. This variable is also used as a type of data link layer"),
            std::string::npos);
  // A double space inside any section shows a join that added a space next to one already present.
  for (const auto& s : sections) EXPECT_EQ(s.find("  "), std::string::npos) << s;
  // Section 2 follows the second marker, which the section test fixes as "|de|". rfind with
  // position 0 succeeds only at the start, so this checks a prefix.
  EXPECT_EQ(sections[2].rfind("Instrumentenkennz.- Text in Verbindung mit der Installation", 0), 0u);
  // The second measuring point's tag number carries the same help word for word.
  Host().ComputeVarAttrs(*Model(), "bustag2number");
  EXPECT_EQ(Host().Variable("bustag2number")->GetHelp().value_or("(none)"), help);
}

TEST_F(UniversalIdentity, PreambleCountsShareTheirJapaneseHelp) {
  Host().ComputeVarAttrs(*Model(), "response_preambles");
  Host().ComputeVarAttrs(*Model(), "request_preambles");
  const auto response = Host().Variable("response_preambles")->GetHelp().value_or("");
  const auto request = Host().Variable("request_preambles")->GetHelp().value_or("");
  // Checked first so the equality below cannot pass with two empty Japanese sections.
  EXPECT_FALSE(JapaneseSection(response).empty());
  EXPECT_EQ(JapaneseSection(response), JapaneseSection(request));
  // The default sections must still differ, so the help cannot have been shared as a whole.
  EXPECT_NE(Sections(response)[0], Sections(request)[0]);
}

// ---------------------------------------------------------------- validity

// The 53 variables of the universal group are always valid: neither of their
// procedures sets a validity, so the host answers what its object holds.
TEST_F(UniversalIdentity, EveryVariableOfTheGroupKeepsTheHostsValidity) {
  const std::vector<std::string> names = {
      "alarm_selection_code", "analog_output_numbers_code", "burst_command_number", "burst_mode_control_code",
      "burst_mode_select", "comm_status", "company_identification_code", "date", "descriptor", "device_flags",
      "device_id", "device_status", "device_type", "final_assembly_number", "flag_assignment",
      "flow_percent_range", "flow_sensor_serial_number", "fourth_variable_code", "hardware_revision",
      "header_state", "header_status", "manufacturer_id", "message", "operating_mode_code",
      "physical_signaling_code", "physical_signaling_codes", "polling_address", "primary_variable_code",
      "private_label_distributor", "request_preambles", "response_code", "response_preambles",
      "secondary_variable_code", "software_revision", "tag", "tertiary_variable_code", "transfer_function",
      "transfer_function_code", "transmitter_revision", "units_code", "universal_revision", "write_protect",
      "write_protect_code", "xmtr_specific_status_0", "xmtr_specific_status_1", "xmtr_specific_status_2",
      "xmtr_specific_status_3", "xmtr_specific_status_4", "xmtr_specific_status_5", "xmtr_specific_status_6",
      "xmtr_specific_status_7", "xmtr_specific_status_8", "xmtr_specific_status_9"};
  // Guards the name list itself, so a dropped or extra name fails before any variable is checked.
  ASSERT_EQ(names.size(), 53u);
  Host().AttachDataModel(Model());  // the copying variables need their sources
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Host().Find(name, host::kVariable));
    // Each variable is tried with both held values. A procedure returning a constant validity
    // would fail on one of the two.
    for (bool held : {false, true}) {
      Host().Variable(name)->SetValidity(held);
      host::CallRecorder rec;
      {
        // The recorder covers both the validity and the attribute computation. Any SetValidity
        // made by either procedure would be counted.
        host::ScopedRecording on(rec);
        EXPECT_EQ(Host().ComputeVarValidity(*Model(), name), held);
        Host().ComputeVarAttrs(*Model(), name);
      }
      EXPECT_EQ(rec.Count("IVariableAttrs", "SetValidity"), 0u);
      // Read back after both procedures have run, so the held value must survive the attribute
      // computation too.
      EXPECT_EQ(Host().Variable(name)->GetValidity(), held);
    }
  }
}

}  // namespace
