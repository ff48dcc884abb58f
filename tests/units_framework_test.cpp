// The host framework settings and the dummy variables through the loaded
// module: every block in its order, the texts exactly as kept, the fresh type
// descriptor where one is attached, and validity left as the host holds it;
// and the connection data collection.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "units/units.h"

namespace {

using host::ComPtr;
using host::Variant;
using Entries = std::vector<std::pair<std::int32_t, std::string>>;

// Holds one expected outcome per framework variable: the order string that qrvtest::BlockOrder
// reports for its recorded calls, and what each attribute must read once the module has computed
// it. A nullopt label, size or bound means the attribute must read as unset. A nullopt help means
// the host's preset help must survive.
struct Row {
  const char* name;
  // Rows whose order has an H are exactly those with a help text, and rows with a D are exactly
  // those marked read_only. So "LHCT" and "LCT" differ only by the help block.
  const char* order;
  std::optional<std::string> label;
  std::optional<std::string> help;
  // Gives the one class flag, from 0 to 12, that must end set. The test first raises all 13 flags,
  // so the module must clear every other one.
  std::int32_t class_flag;
  // When true, the module creates a new TypeDescriptor instead of filling the one the host holds.
  // The test checks this twice: by counting the recorded creation, and by comparing the
  // descriptor's pointer with the one held before.
  bool fresh_descriptor;
  std::int32_t type;
  std::optional<std::int16_t> size;
  // Gives the largest enum value. For example, the interface version's bound 252 equals its entry
  // "unknown", which is listed first and not last.
  std::optional<std::int32_t> bound;
  Entries entries;
  // The host is preset with handling 0 set and handling 1 clear. When true, the expectation flips:
  // flag 1 set and flag 0 cleared.
  bool read_only;  // else handling untouched
};

// Keeps both languages in one string, split by "|de|". Four "\r\n" breaks make five lines, and the
// German part starts inside the third line. RefreshHelpIsFiveLinesTwoLanguages checks this layout.
const std::string kRefreshHelp =
    "Sets the behavior for the connect.\r\n"
    "If refresh is switched off, data that was loaded from the device in a previous session is not loaded from the "
    "device again. Update of the data is then dependend only from the refresh intervalls.\r\n"
    "If refresh is switched on, all data will be loaded from the device.|de|Legt das Verhalten während eines "
    "Verbindungsaufbaus fest.\r\n"
    "Wird die Aktualisierung ausgeschaltet, werden die zuletzt gelesenen Daten weiter verwendet. Die Aktualiserung "
    "der Daten ist dann abhängig von der Einstellung der Aktualisierungsintervalle.\r\n"
    "Wird die Aktualisierung eingeschaltet, werden alle benötigten Daten direkt vom Gerät neu geladen.";

// Builds the table once, on the first call, as a function-local static. Every test then shares the
// same rows.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"__QRV__InterfaceVersion", "LCT", "Interface Version", std::nullopt, 12, false, 4, 1, 252,
       {{252, "unknown"}, {0, "PACTware IDL"}, {1, "FDT 1.2"}}, false},
      {"__QRV__RefreshOnConnect", "LHCT", "Refresh on Connect|de|Aktualisierung beim Verbindungsaufbau", kRefreshHelp,
       12, false, 4, 1, 1,
       {{1, "Refresh Data Set|de|Datensatz Aktualisieren"}, {0, "No Refresh|de|keine Aktualisierung "}}, false},
      {"__QRV__StaticAvailTime", "LHCT", "Static Parameter Refresh|de|Aktualisierung statischer Parameter",
       "timer interval for refresh of static parameters|de|Zeitintervall für die Aktualisierung statischer Parameter",
       12, false, 4, 2, 3600,
       {{0, "No Refresh|de|keine Aktualisierung"},
        {120, "after 2 min|de|nach 2 Min."},
        {300, "after 5 min|de|nach 5 Min."},
        {600, "after 10 min|de|nach 10 Min."},
        {1200, "after 20 min|de|nach 20 Min."},
        {1800, "after 30 min|de|nach 30 Min."},
        {3600, "after 60 min|de|nach 60 Min."}},
       false},
      {"__QRV__DynAvailTime", "LHCT", "Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter",
       "timer interval for refresh of dynamic parameters|de|Zeitintervall für die Aktualisierung dynamischer Parameter",
       12, false, 4, 1, 60,
       {{0, "No Refresh|de|keine Aktualisierung"},
        {5, "after 5 sec|de|nach 5 Sek."},
        {10, "after 10 sec|de|nach 10 Sek."},
        {20, "after 20 sec|de|nach 20 Sek."},
        {30, "after 30 sec|de|nach 30 Sek."},
        {60, "after 60 sec|de|nach 60 Sek."}},
       false},
      {"__QRV__PatchRev", "LTCD", "Patch Rev.", std::nullopt, 12, false, 4, 1, 0, {{0, "P1"}}, true},
      {"__QRV__LASTCOMMUNICATIONSTATUS", "LCT", "Last Communication Status", std::nullopt, 12, true, 2, 1,
       std::nullopt, {}, false},
      {"LOWERRANGEVALDUMMY", "CLDT", "|en|LOWERRANGEVALDUMMY", std::nullopt, 8, true, 0, std::nullopt, std::nullopt,
       {}, true},
      {"UPPERRANGEVALDUMMY", "CLDT", "|en|UPPERRANGEVALDUMMY", std::nullopt, 12, true, 0, std::nullopt, std::nullopt,
       {}, true},
      {"zero_dummy", "LCT", "zero_dummy", std::nullopt, 12, false, 4, 1, 0, {{0, " "}}, false},
      {"pv_digital_units_dummy", "LCT", "pv_digital_units_dummy", std::nullopt, 12, false, 3, 1, std::nullopt, {},
       false},
  };
  return rows;
}

// Adds nothing of its own: Host() and Model() come from qrvtest::RegisteredHost.
class UnitsFramework : public qrvtest::RegisteredHost {};

TEST_F(UnitsFramework, EveryVariableAsKept) {
  // Only the counts are compared here. Each row's name is then looked up on its own through
  // Host().Variable.
  EXPECT_EQ(units::FrameworkVariables().size(), Rows().size());
  for (const auto& row : Rows()) {
    SCOPED_TRACE(row.name);
    auto v = Host().Variable(row.name);
    // What the host holds beforehand, so an untouched block shows.
    v->SetHelp("held help");
    // Presets handling 0 on and handling 1 off. A row that is not read-only must leave exactly
    // this pair.
    v->SetHandling(0, true);
    v->SetHandling(1, false);
    v->SetValidity(false);
    // Raises all 13 flags so that any flag the module fails to clear shows up in the check below.
    for (std::int32_t i = 0; i < 13; ++i) v->GetClass()->SetFlag(i, true);
    // Keeps the held descriptor for a pointer comparison after computation. A fresh descriptor
    // replaces it; otherwise the same object must be filled in place.
    const auto held_descriptor = v->GetTypeDescriptor();

    // RecordedVarAttrs runs after the presets above, so the recorded calls are layered over the
    // held state.
    const auto calls = RecordedVarAttrs(row.name);
    EXPECT_EQ(qrvtest::BlockOrder(calls), row.order);
    // Counts three kinds of call among those recorded: TypeDescriptor creations, kernel
    // GetVariable reads, and SetValidity calls.
    std::size_t fresh = 0, reads = 0, validity = 0;
    for (const auto& c : calls) {
      fresh += c.iface == "new" && c.member == "TypeDescriptor";
      reads += c.iface == "IKernel" && c.member == "GetVariable";
      validity += c.member == "SetValidity";
    }
    EXPECT_EQ(fresh, row.fresh_descriptor ? 1u : 0u);
    EXPECT_EQ(v->GetTypeDescriptor().Get() == held_descriptor.Get(), !row.fresh_descriptor);
    // The module must neither read other variables through the kernel nor touch validity. The
    // validity preset false must therefore survive, both as stored and as the host computes it.
    EXPECT_EQ(reads, 0u);
    EXPECT_EQ(validity, 0u);
    EXPECT_FALSE(v->GetValidity());
    EXPECT_FALSE(Host().ComputeVarValidity(*Model(), row.name));

    EXPECT_EQ(v->GetLabel(), row.label);
    // When the row has no help, the preset "held help" must still be there. For example,
    // InterfaceVersion keeps it.
    EXPECT_EQ(v->GetHelp(), row.help.value_or("held help"));
    // Exactly one flag may be set. For example, class_flag 12 for most rows, and 8 for
    // LOWERRANGEVALDUMMY.
    for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(v->GetClass()->GetFlag(i), i == row.class_flag) << i;
    EXPECT_EQ(v->GetHandling(1), row.read_only);
    EXPECT_EQ(v->GetHandling(0), !row.read_only);

    auto td = v->GetTypeDescriptor();
    EXPECT_EQ(td->GetType(), row.type);
    EXPECT_EQ(td->GetSize(), row.size);
    EXPECT_EQ(td->GetMaxEnumValue(), row.bound);
    Entries entries;
    // Collects the enum entries in the descriptor's order, so the comparison with row.entries also
    // checks their order. Every entry must carry an empty help.
    for (auto& e : td->GetEnumValues()) {
      EXPECT_EQ(e->GetHelp(), "");
      entries.emplace_back(e->GetValue(), e->GetDescription());
    }
    EXPECT_EQ(entries, row.entries);
    // Only non-enum types are checked for the "%G" display and edit formats and arithmetic option
    // 0.
    if (row.type != 4) {
      EXPECT_EQ(td->GetDisplayFormat(), "%G");
      EXPECT_EQ(td->GetEditFormat(), "%G");
      EXPECT_EQ(td->GetArithmeticOption(), 0);
    }
  }
}

// The help of the refresh setting: five lines, English up to the German marker inside the third.
TEST_F(UnitsFramework, RefreshHelpIsFiveLinesTwoLanguages) {
  // Computes the attributes directly, so the help read next is the one the module wrote.
  Host().ComputeVarAttrs(*Model(), "__QRV__RefreshOnConnect");
  const std::string help = *Host().Variable("__QRV__RefreshOnConnect")->GetHelp();
  std::vector<std::string> lines;
  // Splits at each "\r\n", and the last piece runs to the end. For example, "a\r\nb\r\nc" gives
  // "a", "b" and "c".
  for (std::size_t from = 0;;) {
    const auto at = help.find("\r\n", from);
    lines.push_back(help.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    // Skips both characters of the break, so the next line starts cleanly.
    from = at + 2;
  }
  ASSERT_EQ(lines.size(), 5u);
  // The first '\n' must be the second character of the first "\r\n". That rules out a bare '\n'
  // appearing anywhere before it.
  EXPECT_EQ(help.find('\n'), help.find("\r\n") + 1);
  EXPECT_EQ(lines[0], "Sets the behavior for the connect.");
  EXPECT_NE(lines[1].find("dependend only from the refresh intervalls."), std::string::npos);
  EXPECT_NE(lines[2].find("device.|de|Legt"), std::string::npos);
  EXPECT_NE(lines[3].find("Die Aktualiserung der Daten"), std::string::npos);
  EXPECT_TRUE(lines[4].ends_with("neu geladen."));
  // The 7 is the length of "device.", so the marker must start right after that word.
  EXPECT_EQ(help.find("|de|"), help.find("device.|de|") + 7);
  // If the first and last finds agree, the marker occurs only once.
  EXPECT_EQ(help.rfind("|de|"), help.find("|de|"));
}

// The connection data: two members, tag before polling address, with empty
// descriptions and help, no label, and a fresh list on every request. The
// connection menu reaches both members by name.
TEST_F(UnitsFramework, ConnectionDataNamesTagAndPollingAddress) {
  auto collection = Host().Find("DTMData", host::kCollection).As<host::ICollectionAttrs>();
  // Sets a label beforehand to show that the module leaves the collection's label alone.
  collection->SetLabel("held label");
  Host().ComputeCollectionAttrs(*Model(), "DTMData");
  // Keeps the first member list so that a second computation can be shown to attach a new list
  // object rather than reuse it.
  const auto first = collection->GetMembers();
  Host().ComputeCollectionAttrs(*Model(), "DTMData");
  auto members = collection->GetMembers();
  EXPECT_NE(members.Get(), first.Get());
  EXPECT_EQ(collection->GetLabel(), "held label");
  ASSERT_EQ(members->GetCount(), 2);
  // Pairs each member name with the variable it must reference, in member order.
  const std::pair<const char*, const char*> expected[] = {{"TAG", "tag"}, {"ADDRESSNr", "polling_address"}};
  for (std::int32_t i = 0; i < 2; ++i) {
    auto m = members->GetAt(i);
    EXPECT_EQ(m->GetName(), expected[i].first);
    EXPECT_EQ(m->GetReference()->GetName(), expected[i].second);
    EXPECT_EQ(m->GetReference()->GetKind(), host::kVariable);
    EXPECT_EQ(m->GetDescription(), "");
    EXPECT_EQ(m->GetHelp(), "");
  }

  // Attaches the model so the kernel can resolve the collection and its members through it.
  Host().AttachDataModel(Model());
  auto attrs = Host().Kernel()->GetCollection(host::NewReference("DTMData", host::kCollection));
  for (const auto& [member, variable] : expected) {
    // Resolves each member by its name, passed as a string Variant. The resolved item must then
    // reference the paired variable.
    auto item = Host().Kernel()->ResolveMember(attrs->GetItem()->AsCollection(), Variant::String(member));
    ASSERT_TRUE(item) << member;
    EXPECT_EQ(item->GetReference()->GetName(), variable);
  }
}

}  // namespace
