// The device-variable table, the dynamic variables that follow the slot codes,
// the commands that reach the primary variable's stream through them, and the
// per-slot arrays with their conditions and text variants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "tests/groups_support.h"

namespace {

using host::Variant;
using qrvtest::ElementSeen;
using Codes = std::vector<std::int32_t>;
using Lines = std::vector<std::string>;
using Settings = std::vector<std::pair<const char*, std::int32_t>>;

// Maps each code to its stream: 19 codes, with 16 to 19 absent. Because the map is ordered,
// iteration ascends by code, and the table test relies on that order to compare elements by
// position.
const std::map<std::int32_t, std::string> kStreamOfCode = {
    {1, "off_stream"},         {2, "calcvolflow_stream"},   {3, "volumeflow1_stream"},   {4, "volumeflow2_stream"},
    {5, "calcspeed_stream"},   {6, "speed1_stream"},        {7, "speed2_stream"},        {8, "signalgain1_stream"},
    {9, "signalgain2_stream"}, {10, "netvolflow_stream"},   {11, "totvolflow_stream"},   {12, "flowdelta1_stream"},
    {13, "flowdelta2_stream"}, {14, "flow1runtime1_stream"}, {15, "flow2runtime1_stream"}, {20, "tot1_stream"},
    {21, "tot1ovl_stream"},    {22, "tot2_stream"},         {23, "tot2ovl_stream"},
};

// The message-log line a dynamic_variables slot writes when its code has no stream. source_line
// tells the slots apart: 9886 is primary and 9889 is fourth in the cases below. For example,
// SlotLine(9886) ends in ":9886, 30: reference evaluates to Nothing".
std::string SlotLine(int source_line) {
  return R"(C9\\B3\\0201\\57_2_1.ddl:)" + std::to_string(source_line) + ", 30: reference evaluates to Nothing";
}

// SetUp puts this into QRV_SERVICE_CODE, and cases parse it with atoi to give 4711 for
// hartaccesscode. A case with another value, such as 3957, expects codes 12 to 15 to be absent.
constexpr const char* kServiceCode = "4711";

class DeviceVariables : public qrvtest::GroupsHost {
 protected:
  // The base SetUp runs first so the host and model exist before Reset writes values through Set.
  void SetUp() override {
    GroupsHost::SetUp();
    ::setenv("QRV_SERVICE_CODE", kServiceCode, 1);
    Reset();
  }
  // Every value a case may change, back to a two-point clamp-on meter with the
  // pulse/frequency output and both totalizers on.
  void Reset() {
    // The baseline slot codes 3, 4, 20 and 23 each have a stream in kStreamOfCode, so computing
    // dynamic_variables from this state writes no message line.
    Apply({{"transconf", 4},
           {"hardware_revision", 0},
           {"_foutmode", 0},
           {"rel1assign", 1},
           {"rel2assign", 1},
           {"tot1assign", 5},
           {"tot2assign", 5},
           {"hartaccesscode", 0},
           {"primary_variable_code", 3},
           {"secondary_variable_code", 4},
           {"tertiary_variable_code", 20},
           {"fourth_variable_code", 23}});
  }
  // The environment variable is removed before the base teardown, so it does not carry into later
  // tests.
  void TearDown() override {
    ::unsetenv("QRV_SERVICE_CODE");
    GroupsHost::TearDown();
  }
  // Settings are applied in order, so a later entry overrides an earlier one and any value Reset
  // gave.
  void Apply(const Settings& settings) {
    for (const auto& [name, value] : settings) Set(name, value);
  }
  // Returns only the message lines written while the command's attributes are computed. The
  // computed attributes are discarded.
  Lines LinesOfCommand(const std::string& command) {
    return LinesDuring([&] { Host().ComputeCmdAttrs(*Model(), command); });
  }
};

// ---------------------------------------------------------------- transmitter_variables

TEST_F(DeviceVariables, TheTableListsTheStreamOfEveryDeviceVariableUnderItsCode) {
  // Elements comes from the groups support fixture and gives one ElementSeen per element, in
  // order.
  const auto elements = Elements("transmitter_variables");
  // One element for each entry of kStreamOfCode.
  ASSERT_EQ(elements.size(), 19u);
  std::size_t i = 0;
  // The i-th element must match the i-th code in ascending order, with an empty description and
  // help, so the table's elements carry no texts of their own.
  for (const auto& [code, stream] : kStreamOfCode) {
    SCOPED_TRACE(code);
    EXPECT_EQ(elements[i], (ElementSeen{code, stream, host::kCollection, "", ""}));
    ++i;
  }
  // The help belongs to the array itself. Only its start and end are checked.
  const auto help = Host().Find("transmitter_variables", host::kItemArray).As<host::IItemArrayAttrs>()->GetHelp();
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->starts_with("Field Device Variable- Digital measurement that changes")) << *help;
  EXPECT_TRUE(help->ends_with("yu-za-no kannsyouniha eikyousaremasenn.")) << *help;
}

// ---------------------------------------------------------------- dynamic_variables

TEST_F(DeviceVariables, EachSlotDesignatesTheStreamOfItsCode) {
  // Each slot is tried with every code, 4 × 19 = 76 combinations. Slots are not reset between
  // passes, so earlier slots keep code 23, which still has a stream.
  const char* slots[] = {"primary_variable_code", "secondary_variable_code", "tertiary_variable_code",
                         "fourth_variable_code"};
  // k is both the slot's variable and its position among the four elements.
  for (std::size_t k = 0; k < 4; ++k) {
    for (const auto& [code, stream] : kStreamOfCode) {
      SCOPED_TRACE(std::string(slots[k]) + " " + std::to_string(code));
      Set(slots[k], code);
      Lines lines;
      std::vector<ElementSeen> elements;
      // Only lines written while dynamic_variables is computed are captured.
      lines = LinesDuring([&] { elements = Elements("dynamic_variables"); });
      // Every code here has a stream, so no slot writes a line.
      EXPECT_TRUE(lines.empty());
      ASSERT_EQ(elements.size(), 4u);
      EXPECT_EQ(elements[k].ref, stream);
      EXPECT_EQ(elements[k].kind, host::kCollection);
    }
  }
}

// Each case gives one slot a code missing from kStreamOfCode (0, 16, 19, 24 or 255). Exactly that
// slot must lose its reference, and its line must appear once.
TEST_F(DeviceVariables, ACodeWithoutDeviceVariableLeavesItsSlotWithoutReferenceAndWritesItsLineOnce) {
  struct Case {
    const char* slot;
    std::int32_t code;
    std::size_t position;
    int source_line;
  };
  // position is the slot's 0-based place among the elements, and source_line is the number its
  // message carries.
  const Case cases[] = {
      {"primary_variable_code", 16, 0, 9886},  {"primary_variable_code", 0, 0, 9886},
      {"secondary_variable_code", 19, 1, 9887}, {"tertiary_variable_code", 24, 2, 9888},
      {"fourth_variable_code", 255, 3, 9889},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.slot) + " " + std::to_string(c.code));
    // Reset restores every other slot to a code with a stream, so exactly one line is expected.
    Reset();
    Set(c.slot, c.code);
    std::vector<ElementSeen> elements;
    const auto lines = LinesDuring([&] { elements = Elements("dynamic_variables"); });
    EXPECT_EQ(lines, Lines{SlotLine(c.source_line)});
    ASSERT_EQ(elements.size(), 4u);
    // Indexes are 1-based (k + 1). Even the slot without a reference keeps its description and
    // help.
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(elements[k].index, static_cast<std::int32_t>(k + 1));
      EXPECT_FALSE(elements[k].description.empty());
      EXPECT_FALSE(elements[k].help.empty());
      if (k == c.position) {
        // A slot whose code has no stream shows no reference at all, rather than an empty name.
        EXPECT_EQ(elements[k].ref, std::nullopt);
      } else {
        // Each other slot still resolves to some stream.
        EXPECT_TRUE(elements[k].ref.has_value()) << k;
      }
    }
  }
}

// The descriptions are compared verbatim, including their language sections separated by '|'.
TEST_F(DeviceVariables, SlotTextsAsKept) {
  const auto elements = Elements("dynamic_variables");
  ASSERT_EQ(elements.size(), 4u);
  // Slot 1's French section reads "VP", unlike the other slots' abbreviations.
  EXPECT_EQ(elements[0].description, "PV|fr|VP|de|PV|kt|.b.PV.e.");
  EXPECT_EQ(elements[1].description, "SV|fr|SV|de|SV|kt|.b.SV.e.");
  EXPECT_EQ(elements[2].description, "TV|fr|TV|de|TV|kt|.b.TV.e.");
  // The fourth slot's description has no German section.
  EXPECT_EQ(elements[3].description, "4V|fr|Var 4|kt|4.b.V.e.");
  // Only the opening of the help is compared, because the full texts are long.
  EXPECT_TRUE(elements[0].help.starts_with("Primary Variable- Digital representation that tracks the Analog")) <<
      elements[0].help;
  // Slots 3 and 4 say "tracks Analog Output", slot 4's German "den Ausgang Nr.4".
  EXPECT_TRUE(elements[2].help.starts_with("Tertiary Variable- Digital representation that tracks Analog Output"));
  // Found anywhere in the text, not at its start.
  EXPECT_NE(elements[3].help.find("digitaler Meßwert der den Ausgang Nr.4 steuert"), std::string::npos);
  // Unlike transmitter_variables, the dynamic_variables array has no help of its own.
  EXPECT_FALSE(Host().Find("dynamic_variables", host::kItemArray).As<host::IItemArrayAttrs>()->GetHelp());
}

// ---------------------------------------------------------------- commands through the dynamic variables

TEST_F(DeviceVariables, CommandsFindTheStreamMembersAndLineOnlyForMembersNoStreamDefines) {
  // lines is the number of message lines expected for one computation of the command.
  struct Case {
    const char* command;
    std::size_t lines;
  };
  // The first four commands expect no line for any code. The last three expect fixed counts (5 or
  // 2) that do not change with the code, because those lines come from members that no stream
  // defines.
  const Case cases[] = {
      {"read_pv_current_and_percent_range", 0}, {"enter_exit_fixed_pv_current_mode", 0},
      {"trim_pv_current_dac_zero", 0},          {"trim_pv_current_dac_gain", 0},
      {"read_pv_sensor_info", 5},               {"write_pv_damping_value", 2},
      {"write_pv_sensor_serial_number", 2},
  };
  // Codes 1, 3, 14 and 23 all have streams, so the slot itself never adds a line.
  for (std::int32_t code : {1, 3, 14, 23}) {
    // Set once per code. Every command in the inner loop runs against that primary code.
    Set("primary_variable_code", code);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.command) + " with code " + std::to_string(code));
      const auto lines = LinesOfCommand(c.command);
      EXPECT_EQ(lines.size(), c.lines);
      // Only the ending is checked, so the source positions of these lines are not pinned here.
      for (const auto& line : lines) EXPECT_TRUE(line.ends_with(": reference evaluates to Nothing")) << line;
    }
  }
  // Command 2's analog value and percent of range are the same for every code.
  auto reply = Host().ComputeCmdAttrs(*Model(), "read_pv_current_and_percent_range")->GetTransactions()->GetAt(0)
                   ->GetReply();
  // Reply items 2 and 3 are the analog value and the percent of range.
  EXPECT_EQ(reply->GetAt(2)->GetReference()->GetName(), "iout1actcur");
  EXPECT_EQ(reply->GetAt(3)->GetReference()->GetName(), "flow_percent_range");
}

// Code 16 has no stream, so the primary slot fails. Each reply item that reaches the stream
// through it writes the slot's line and then its own line twice. That gives six lines for the two
// items, in the order analog, then percent.
TEST_F(DeviceVariables, ACommandThroughASlotWithoutStreamWritesItsLineTwiceAfterTheSlotsLine) {
  Set("primary_variable_code", 16);
  // The two items' lines differ only in their column numbers, 131 and 94.
  const std::string analog = R"(00\\02\\0501\\UNIV5.DDL: 694,131: reference evaluates to Nothing)";
  const std::string percent = R"(00\\02\\0501\\UNIV5.DDL: 694, 94: reference evaluates to Nothing)";
  EXPECT_EQ(LinesOfCommand("read_pv_current_and_percent_range"),
            (Lines{SlotLine(9886), analog, analog, SlotLine(9886), percent, percent}));
  auto reply = Host().ComputeCmdAttrs(*Model(), "read_pv_current_and_percent_range")->GetTransactions()->GetAt(0)
                   ->GetReply();
  // A reference was set on the item, but it was set to nothing. So IsReferenceSet is true while
  // GetReference is empty.
  EXPECT_TRUE(reply->GetAt(2)->IsReferenceSet());
  EXPECT_FALSE(reply->GetAt(2)->GetReference());
}

// ---------------------------------------------------------------- per-slot arrays

TEST_F(DeviceVariables, PerSlotArraysOfferWhatTheConfigurationAllows) {
  struct Case {
    const char* array;
    Settings settings;
    Codes codes;
  };
  // atoi("4711") gives 4711, the value hartaccesscode must hold to unlock codes 12 to 15.
  const std::int32_t service = std::atoi(kServiceCode);
  // Each expected code list is in the order the array yields its elements. For example, transconf
  // 8 with hartaccesscode 3957 gives the same codes as transconf 4, because only the matching
  // service code adds 12 to 15.
  const Case cases[] = {
      {"transmitter_variable_pv", {{"transconf", 1}}, {3, 6, 8}},
      {"transmitter_variable_pv", {{"transconf", 5}, {"hartaccesscode", service}}, {3, 6, 8, 12, 14}},
      {"transmitter_variable_pv", {{"transconf", 7}}, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"transmitter_variable_pv", {{"transconf", 3}, {"hartaccesscode", service}},
       {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}},
      {"transmitter_variable_pv", {{"transconf", 4}}, {3, 4, 6, 7, 8, 9, 10, 11}},
      {"transmitter_variable_pv", {{"transconf", 8}, {"hartaccesscode", service}},
       {3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"transmitter_variable_pv", {{"transconf", 8}, {"hartaccesscode", 3957}}, {3, 4, 6, 7, 8, 9, 10, 11}},
      {"transmitter_variable_pv", {{"transconf", 2}}, {}},
      {"transmitter_variable_pv", {{"transconf", 6}}, {}},
      {"transmitter_variable_tv", {{"transconf", 4}}, {3, 4, 6, 7, 8, 9, 10, 11, 20, 21, 22, 23}},
      {"transmitter_variable_tv", {{"transconf", 1}, {"tot1assign", 1}}, {3, 6, 8, 22, 23}},
      {"transmitter_variable_tv", {{"transconf", 2}, {"tot1assign", 1}, {"tot2assign", 5}}, {22, 23}},
      {"transmitter_variable_tv", {{"transconf", 6}, {"tot1assign", 5}, {"tot2assign", 1}}, {20, 21}},
      {"transmitter_variable_qv",
       {{"transconf", 3}, {"hartaccesscode", service}, {"tot1assign", 1}, {"tot2assign", 5}},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 22, 23}},
      {"transmitter_variable_qv", {{"transconf", 6}, {"tot1assign", 1}, {"tot2assign", 1}}, {1}},
      {"transmitter_variable_qv", {{"transconf", 5}}, {1, 3, 6, 8, 20, 21, 22, 23}},
      // The pulse/frequency output fitted: volumes, and no diagnostics while the flag is set.
      {"transmitter_variable_sv", {{"hardware_revision", 0}, {"transconf", 1}}, {1, 3, 6, 8}},
      {"transmitter_variable_sv", {{"hardware_revision", 0}, {"transconf", 5}, {"_foutmode", 1}}, {1, 3}},
      {"transmitter_variable_sv", {{"hardware_revision", 8}, {"transconf", 3}}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"transmitter_variable_sv", {{"hardware_revision", 8}, {"transconf", 7}, {"_foutmode", 1}}, {1, 2, 3, 4}},
      {"transmitter_variable_sv", {{"hardware_revision", 1}, {"transconf", 4}}, {1, 3, 4, 6, 7, 8, 9, 10, 11}},
      {"transmitter_variable_sv", {{"hardware_revision", 1}, {"transconf", 4}, {"_foutmode", 1}}, {1, 3, 4, 10, 11}},
      // A flag other than 1 counts as not set; the service code adds nothing here.
      {"transmitter_variable_sv", {{"hardware_revision", 1}, {"transconf", 8}, {"_foutmode", 2},
                                   {"hartaccesscode", service}}, {1, 3, 4, 6, 7, 8, 9, 10, 11}},
      {"transmitter_variable_sv", {{"hardware_revision", 0}, {"transconf", 2}}, {1}},
      // Current output 2 fitted: the channel sets, Off unless a relay is in dual range mode 2.
      {"transmitter_variable_sv", {{"hardware_revision", 3}, {"transconf", 4}}, {1, 3, 4, 6, 7, 8, 9, 10, 11}},
      {"transmitter_variable_sv", {{"hardware_revision", 3}, {"transconf", 4}, {"rel2assign", 7}},
       {3, 4, 6, 7, 8, 9, 10, 11}},
      {"transmitter_variable_sv", {{"hardware_revision", 3}, {"transconf", 1}, {"rel1assign", 7}, {"_foutmode", 1},
                                   {"hartaccesscode", service}}, {3, 6, 8, 12, 14}},
      {"transmitter_variable_sv", {{"hardware_revision", 3}, {"transconf", 6}}, {1}},
      {"transmitter_variable_sv", {{"hardware_revision", 3}, {"transconf", 6}, {"rel1assign", 7}}, {}},
      {"transmitter_variable_sv", {{"hardware_revision", 2}, {"transconf", 4}}, {}},
      {"transmitter_variable_sv", {{"hardware_revision", 9}, {"transconf", 4}}, {}},
  };
  // Reset and then Apply, so each case differs from the baseline only by its listed settings.
  for (const auto& c : cases) {
    Reset();
    Apply(c.settings);
    std::string trace = c.array;
    // Builds a trace such as "transmitter_variable_pv transconf=1" to label any failure with the
    // case's settings.
    for (const auto& [name, value] : c.settings) trace += std::string(" ") + name + "=" + std::to_string(value);
    SCOPED_TRACE(trace);
    const auto elements = Elements(c.array);
    Codes codes;
    for (const auto& e : elements) {
      codes.push_back(e.index);
      // kStreamOfCode.at throws for a code missing from the map, so an element with such an index
      // ends the test with an exception.
      EXPECT_EQ(e.ref, kStreamOfCode.at(e.index));
      EXPECT_EQ(e.kind, host::kCollection);
      // Per-slot elements carry no help of their own; the help sits on the array.
      EXPECT_EQ(e.help, "");
    }
    // The comparison is order-sensitive, so an element in the wrong place fails even when the set
    // of codes is right.
    EXPECT_EQ(codes, c.codes);
  }
}

// Spot-checks texts only for the listed codes. Other elements may be present and go unchecked.
TEST_F(DeviceVariables, PerSlotDescriptionsWithTheirVariants) {
  struct Case {
    const char* array;
    Settings settings;
    std::vector<std::pair<std::int32_t, const char*>> descriptions;
  };
  // The texts are compared exactly as the arrays give them. A code can read differently between
  // configurations, for example code 4 is "Volumenfluss K2" under transconf 3 and "Volumenflusss
  // K2" under 4.
  const Case cases[] = {
      {"transmitter_variable_pv",
       {{"transconf", 3}},
       {{2, "Calc. Volume Flow|049Berech.Vol.Fluss"},
        {4, "Volume Flow CH2|049Volumenfluss K2"},
        {5, "Ave. Sound Veloc.|049Mittlere Schallg."},
        {8, "Sig.strength CH1|049Signalstaerke K1"}}},
      {"transmitter_variable_pv",
       {{"transconf", 4}},
       {{3, "Volume Flow CH1|049Volumenfluss K1"},
        {4, "Volume Flow CH2|049Volumenflusss K2"},
        {10, "Net Flow|049Netto-Durchfluss"},
        {11, "Total Flow|049Durchfluss-Summe"}}},
      {"transmitter_variable_tv",
       {{"transconf", 3}},
       {{2, "Calc. Volume Flow|049Berech.Vol.fluss"},
        {8, "Sig.strength CH1|049Signalstaerke K1"},
        {20, "Totalizer 1|049Summe 1"},
        {21, "Total.1 overflow|049Summe 1 Ueberlauf"}}},
      {"transmitter_variable_tv",
       {{"transconf", 8}, {"hartaccesscode", std::atoi(kServiceCode)}},
       {{4, "Volume Flow CH2|049Volumenfluss K2"},
        {8, "Sig.strength CH1|049signalstaerke K1"},
        {9, "Sig.strength CH2|049Signalstaerke K2"},
        {12, "Delta T CH1|049Delta T K1"},
        {15, "Act.transit time CH2|049Gem.Laufzeit K2"}}},
      {"transmitter_variable_qv",
       {{"transconf", 7}},
       {{1, "Off|049Aus"},
        {2, "Calc. Volume Flow|049Berech.Vol.fluss"},
        {22, "Totalizer 2|049Summe 2"},
        {23, "Total.2 overflow|049Summe 2 Ueberlauf"}}},
      {"transmitter_variable_qv", {{"transconf", 4}}, {{8, "Sig.strength CH1|049Signalstaerke K1"}}},
      {"transmitter_variable_sv",
       {{"hardware_revision", 3}, {"transconf", 3}},
       {{1, "Off|049Aus"}, {2, "Calc. Volume Flow|049Berech.Vol.Fluss"}, {3, "Volume Flow CH1|049Volumenfluss K1"}}},
      {"transmitter_variable_sv",
       {{"hardware_revision", 1}, {"transconf", 4}},
       {{1, "Off|049Aus"},
        {3, "Volume CH1|049Volumen K1"},
        {4, "Volume CH2|049Volumen K2"},
        {6, "Sound Veloc. CH1|049Schallgeschw. K1"},
        {7, "Sound Veloc. CH2|049Schallgeschw. K2"},
        {10, "Net Volume|049Netto Volumen"},
        {11, "Total Volume|049Volumen Summe"}}},
      {"transmitter_variable_sv",
       {{"hardware_revision", 8}, {"transconf", 3}},
       {{2, "Calc. Volume|049Berech.Vol."}, {5, "Ave. Sound Veloc.|049Mittlere Schallg."}}},
  };
  for (const auto& c : cases) {
    Reset();
    Apply(c.settings);
    SCOPED_TRACE(c.array);
    std::map<std::int32_t, std::string> seen;
    for (const auto& e : Elements(c.array)) seen[e.index] = e.description;
    for (const auto& [code, text] : c.descriptions) {
      // ASSERT ends the case if the code is missing, before seen[code] would insert an empty text.
      ASSERT_TRUE(seen.count(code)) << code;
      EXPECT_EQ(seen[code], text) << code;
    }
  }
}

// Each per-slot array must report exactly the help of transmitter_variables.
TEST_F(DeviceVariables, PerSlotArraysShareTheTablesHelp) {
  const auto help = [&](const char* array) {
    // The array's elements are computed before its help is read.
    Elements(array);
    return Host().Find(array, host::kItemArray).As<host::IItemArrayAttrs>()->GetHelp();
  };
  // Gets the table's help through the same lambda, so it is computed the same way as the per-slot
  // arrays.
  const auto table = help("transmitter_variables");
  ASSERT_TRUE(table);
  for (const char* array : {"transmitter_variable_pv", "transmitter_variable_sv", "transmitter_variable_tv",
                            "transmitter_variable_qv"})
    EXPECT_EQ(help(array), table) << array;
}

// Every comparison reads its variable afresh: the three configuration blocks
// read `transconf` twice each, whichever holds.
TEST_F(DeviceVariables, ConditionsReadEveryOperandAfresh) {
  // With transconf 1 and the service code matching, transmitter_variable_pv reads transconf six
  // times (three blocks, twice each) and hartaccesscode once.
  Set("transconf", 1);
  Set("hartaccesscode", std::atoi(kServiceCode));
  host::CallRecorder rec;
  {
    // Recording ends when the block closes, so only the reads made by Elements are counted.
    host::ScopedRecording on(rec);
    Elements("transmitter_variable_pv");
  }
  EXPECT_EQ(qrvtest::Reads(rec, "transconf"), 6u);
  EXPECT_EQ(qrvtest::Reads(rec, "hartaccesscode"), 1u);

  // Only hardware_revision changes from Reset. Under this configuration _foutmode is never read,
  // while each relay assignment is read once.
  Set("hardware_revision", 3);
  // Clears the earlier recording so the counts below cover only transmitter_variable_sv.
  rec.Clear();
  {
    host::ScopedRecording on(rec);
    Elements("transmitter_variable_sv");
  }
  EXPECT_EQ(qrvtest::Reads(rec, "hardware_revision"), 4u);
  EXPECT_EQ(qrvtest::Reads(rec, "rel1assign"), 1u);
  EXPECT_EQ(qrvtest::Reads(rec, "rel2assign"), 1u);
  EXPECT_EQ(qrvtest::Reads(rec, "_foutmode"), 0u);
}

// Per slot: the element and its index, then the path (the table looked up
// before the code is read), then the reference only if the path found a
// stream, then the texts; a slot without stream writes its line instead.
TEST_F(DeviceVariables, EachSlotResolvesBetweenItsIndexAndItsDescription) {
  // Code 16 leaves slot 1 without a stream. Slot 2 keeps code 4 from Reset, which resolves to
  // volumeflow2_stream.
  Set("primary_variable_code", 16);
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Elements("dynamic_variables");
  }
  std::vector<std::string> calls;
  // SetHelp calls are reduced to interface and member, so the long help texts are not compared.
  // Every other call keeps its full rendering.
  for (const auto& c : rec.Calls())
    calls.push_back(c.member == "SetHelp" ? c.iface + ".SetHelp" : c.ToString());
  // Builds one slot's expected calls in order: create the element and set its index, look up the
  // table, read the code variable, resolve the element, then the outcome calls, then the closing
  // calls.
  auto slot = [](const char* index, const char* code_variable, const char* code, std::vector<std::string> outcome,
                 const char* description) {
    std::vector<std::string> out = {"new.ArrayElement()",
                                    std::string("IArrayElement.SetIndex(") + index + ")",
                                    "new.ItemReference()",
                                    "IItemReference.SetNameAndKind(\"transmitter_variables\", 8)",
                                    "IKernel.GetItemArray(ref(transmitter_variables,8))",
                                    "IItemArrayAttrs.GetItem()",
                                    "new.ItemReference()",
                                    std::string("IItemReference.SetNameAndKind(\"") + code_variable + "\", 0)",
                                    std::string("IKernel.GetVariable(ref(") + code_variable + ",0))",
                                    "IVariableAttrs.GetValue()",
                                    "IDDItem.AsItemArray()",
                                    std::string("IKernel.ResolveElement(<object>, Long ") + code + ")"};
    // outcome is either the message-log report or the reference lookup and SetReference.
    out.insert(out.end(), outcome.begin(), outcome.end());
    // The empty entry stands for SetDescription. So the closing order is description, help,
    // GetElements, and then Add to the list.
    for (const char* call : {"", "IArrayElement.SetHelp", "IItemArrayAttrs.GetElements()",
                             "IArrayElementList.Add(<object>, 0, 0)"})
      out.push_back(*call ? call : std::string("IArrayElement.SetDescription(\"") + description + "\")");
    return out;
  };
  // The list is created and attached to the array before any element is built.
  std::vector<std::string> expected = {"new.ArrayElementList()", "IItemArrayAttrs.SetElements(<object>)"};
  // Only slots 1 and 2 are spelled out: one that writes its line and one that resolves a stream.
  for (auto part : {slot("1", "primary_variable_code", "16",
                         {"IComponentModel.GetMessageLog()",
                          R"(IMessageLog.ReportError("C9\\B3\\0201\\57_2_1.ddl:9886, 30: reference evaluates to Nothing"))"},
                         "PV|fr|VP|de|PV|kt|.b.PV.e."),
                    slot("2", "secondary_variable_code", "4",
                         {"IDDItem.GetReference()", "IArrayElement.SetReference(ref(volumeflow2_stream,9))"},
                         "SV|fr|SV|de|SV|kt|.b.SV.e.")})
    expected.insert(expected.end(), part.begin(), part.end());
  // Makes sure the recording holds at least as many calls as the expected prefix before slicing
  // it.
  ASSERT_GE(calls.size(), expected.size());
  // Only that prefix is compared, so calls for slots 3 and 4 are not checked.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);
}

}  // namespace
