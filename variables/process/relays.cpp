// The two relays (none in hardware revision 8). Relay 1 is described here;
// relay 2 is built from it by one rule: its digit in names and labels, its own
// function read, and three German texts of its function list stored
// differently.
#include <array>
#include <string>
#include <utility>

#include "variables/measuring_point/channel.h"
#include "variables/process/outputs.h"
#include "variables/process/process.h"

namespace process {

using namespace protocol;

namespace {

// The flow direction of channel 2 needs both channels in use.
constexpr std::array<std::int32_t, 4> kBothChannels{3, 7, 4, 8};

// The functions with an on-value, and those with an off-value too (the flow
// directions have none), in the order they are tested.
constexpr std::array<std::int32_t, 13> kOnValueFunctions{10, 11, 12, 13, 14, 15, 21, 22, 16, 17, 18, 19, 20};
constexpr std::array<std::int32_t, 10> kOffValueFunctions{13, 14, 15, 21, 22, 16, 17, 18, 19, 20};
// Switch points of flows and flow directions follow the flow format; sound
// velocities and signal strengths are whole numbers.
constexpr std::array<std::int32_t, 8> kFlowFunctions{13, 14, 15, 21, 22, 10, 11, 12};
constexpr std::array<std::int32_t, 5> kWholeNumberFunctions{16, 17, 18, 19, 20};

bool RelaysFitted(const Reader& r) { return r.Ne("hardware_revision", 8); }

bool OnValueUsed(const Reader& r) { return AllOf({In(r, "rel1assign", kOnValueFunctions), RelaysFitted(r)}); }
bool OffValueUsed(const Reader& r) { return AllOf({In(r, "rel1assign", kOffValueFunctions), RelaysFitted(r)}); }

std::optional<std::string> SwitchPointFormat(const Reader& r) {
  if (In(r, "rel1assign", kFlowFunctions)) return FlowFormat(r);
  if (In(r, "rel1assign", kWholeNumberFunctions)) return ".0f";
  return std::nullopt;
}

// The functions a relay offers, in the order added. The channel functions
// follow the channels the sensor configuration uses; the overall ones need one
// measuring point over both channels, the per-channel failures and the net and
// total flow two measuring points; the second dual range needs current output 2.
const std::vector<EnumNode>& Relay1Functions() {
  static const std::vector<EnumNode> functions = {
      Entry(1, "Off|049Aus"),
      Entry(2, "On|049Ein"),
      Entry(3, "Failure|049Stoerung"),
      If(ConfigIn(kTwoPoints), {Entry(4, "Failure CH1|049Stoerung K1"), Entry(5, "Failure CH2|049Stoerung K2")}),
      Entry(6, "Dual range mode 1|049Entwertumschalt. 1"),
      If(SecondCurrentOutputActive, {Entry(7, "Dual range mode 2|049Entwertumschalt. 2")}),
      If(ConfigIn(kOnePoint), {Entry(10, "Flow direction|049Durchfl.richtung")}),
      If(ConfigIn(kActive1), {Entry(11, "Flow direct. CH1|049Durchfl.richt.K1")}),
      If(ConfigIn(kBothChannels), {Entry(12, "Flow direct. CH2|049Durchfl.richt.K2")}),
      If(ConfigIn(kOnePoint), {Entry(13, "Calc.Vol.Flow|049Berech.Vol.fluss")}),
      If(ConfigIn(kActive1), {Entry(14, "Volume Flow CH1|049Volumenfluss K1")}),
      If(ConfigIn(kActive2), {Entry(15, "Volume Flow CH2|049Volumenfluss K2")}),
      If(ConfigIn(kOnePoint), {Entry(16, "Ave. Sound Veloc.|049Mittlere Schallg.")}),
      If(ConfigIn(kActive1), {Entry(17, "Sound veloc. CH1|049Schallgeschw. K1")}),
      If(ConfigIn(kActive2), {Entry(18, "Sound veloc. CH2|049Schallgeschw. K2")}),
      If(ConfigIn(kActive1), {Entry(19, "Sig.strength CH1|049Signalstaerke K1")}),
      If(ConfigIn(kActive2), {Entry(20, "Sig.strength CH2|049Signalstaerke K2")}),
      If(ConfigIn(kTwoPoints), {Entry(21, "Net Flow|049Netto-Durchfluss"), Entry(22, "Total Flow|049Durchfluss-Summe")}),
  };
  return functions;
}

std::vector<VariableDef> Relay1() {
  const HandlingDef rw = ReadWriteUnless(WriteProtected);
  const TypeDef switch_point{.code = FLOAT, .display_choice = SwitchPointFormat, .edit_choice = SwitchPointFormat};
  return {
      {
          .name = "rel1assign",
          .order = "LCDT",
          .validity = {.when = RelaysFitted},
          .label = "Relay 1 function|049Funktion Relais 1",
          .handling = rw,
          .classes = {DEVICE},
          .type = {.code = ENUMERATED, .size = 1, .bound = 199, .entries = Relay1Functions()},
      },
      {
          .name = "rel1on",
          .order = "LCDT",
          .validity = {.when = OnValueUsed},
          .label = "Relay 1 on-value|049Einschaltpt. Rel 1",
          .handling = rw,
          .classes = {ClassIf(DEVICE, OnValueUsed)},
          .type = switch_point,
      },
      {
          .name = "rel1off",
          .order = "LCDT",
          .validity = {.when = OffValueUsed},
          .label = "Relay 1 off-value|049Ausschaltpt. Rel 1",
          .handling = rw,
          .classes = {ClassIf(DEVICE, OffValueUsed)},
          .type = switch_point,
      },
  };
}

// ---------------------------------------------------------------- relay 2

// Relay 2 stores these German function texts differently.
constexpr std::array<std::pair<std::int32_t, Text>, 3> kRelay2Texts{{
    {6, "Dual range mode 1|049Endwertumschalt. 1"},
    {7, "Dual range mode 2|049Endwertumschalt. 2"},
    {13, "Calc.Vol.Flow|049Berechn.Vol.fluss"},
}};

void Retext(std::vector<EnumNode>& nodes) {
  for (EnumNode& n : nodes) {
    Retext(n.block);
    for (const auto& [value, text] : kRelay2Texts)
      if (!n.when && n.value == value) n.description = text;
  }
}

constexpr ReadTranslation kRelay2Reads{
    .name = [](std::string_view variable) {
      return variable == "rel1assign" ? std::string("rel2assign") : std::string(variable);
    },
    .constant = nullptr,
};

VariableDef Relay2(const VariableDef& relay1) {
  VariableDef def = relay1;
  def.name = measuring_point::Replaced(relay1.name, "1", "2");
  def.label = measuring_point::Replaced(*relay1.label, " 1", " 2");
  def.reads = &kRelay2Reads;
  Retext(def.type.entries);
  return def;
}

}  // namespace

const std::vector<VariableDef>& RelayVariables() {
  static const std::vector<VariableDef> defs = [] {
    std::vector<VariableDef> all = Relay1();
    const std::size_t relay1_count = all.size();
    for (std::size_t i = 0; i < relay1_count; ++i) all.push_back(Relay2(all[i]));
    // Stands where the relay variables are absent: valid unless the hardware has no relays.
    all.push_back(Placeholder("relempty", [](const Reader& r) { return !r.Eq("hardware_revision", 8); }));
    return all;
  }();
  return defs;
}

}  // namespace process
