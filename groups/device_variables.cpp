// The device variables behind HART's dynamic variables. `transmitter_variables`
// lists every device variable's stream under its code; `dynamic_variables`
// takes, for each of the four slots, the element of that table whose code the
// slot holds now; the four per-slot arrays list what a slot may be given in
// the present configuration.
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "frame/diagnostic.h"
#include "groups/groups.h"
#include "variables/process/rules.h"

namespace groups {

namespace {

using process::ConfigIn;
using protocol::AllOf;
using protocol::AnyOf;
using protocol::Reader;

struct DeviceVariable {
  std::int32_t code;
  Text stream;
  Text description;  // as most per-slot arrays show it
};

// By code; codes 16 to 19 designate no device variable.
constexpr std::array<DeviceVariable, 19> kDeviceVariables{{
    {1, "off_stream", "Off|049Aus"},
    {2, "calcvolflow_stream", "Calc. Volume Flow|049Berech.Vol.Fluss"},
    {3, "volumeflow1_stream", "Volume Flow CH1|049Volumenfluss K1"},
    {4, "volumeflow2_stream", "Volume Flow CH2|049Volumenfluss K2"},
    {5, "calcspeed_stream", "Ave. Sound Veloc.|049Mittlere Schallg."},
    {6, "speed1_stream", "Sound Veloc. CH1|049Schallgeschw. K1"},
    {7, "speed2_stream", "Sound Veloc. CH2|049Schallgeschw. K2"},
    {8, "signalgain1_stream", "Sig.strength CH1|049Signalstaerke K1"},
    {9, "signalgain2_stream", "Sig.strength CH2|049Signalstaerke K2"},
    {10, "netvolflow_stream", "Net Flow|049Netto-Durchfluss"},
    {11, "totvolflow_stream", "Total Flow|049Durchfluss-Summe"},
    {12, "flowdelta1_stream", "Delta T CH1|049Delta T K1"},
    {13, "flowdelta2_stream", "Delta T CH2|049Delta T K2"},
    {14, "flow1runtime1_stream", "Act.transit time CH1|049Gem.Laufzeit K1"},
    {15, "flow2runtime1_stream", "Act.transit time CH2|049Gem.Laufzeit K2"},
    {20, "tot1_stream", "Totalizer 1|049Summe 1"},
    {21, "tot1ovl_stream", "Total.1 overflow|049Summe 1 Ueberlauf"},
    {22, "tot2_stream", "Totalizer 2|049Summe 2"},
    {23, "tot2ovl_stream", "Total.2 overflow|049Summe 2 Ueberlauf"},
}};

constexpr Text kDeviceVariableHelp =
    "Field Device Variable- Digital measurement that changes with respect to time without user intervention.|fr|"
    "Variable d'instrument- Mesure numérique qui varie dans le temps sans intervention de l'utilisateur.|de|"
    "Feldgeräte Variable- digitaler Meßwert der ohne Zutun des Bedieners zeitweise seinen Wert ändern kann.|kt|"
    "fwi-rudodebaisu bariaburu - dezitarutiha zikannni ookikukannkeisi yu-za-no kannsyouniha eikyousaremasenn.";

const DeviceVariable& ByCode(std::int32_t code) {
  for (const DeviceVariable& v : kDeviceVariables)
    if (v.code == code) return v;
  throw std::logic_error("no device variable has the code " + std::to_string(code));
}

// ---------------------------------------------------------------- dynamic_variables

struct Slot {
  Text code_variable;
  Text description;
  Text help;
  int source_line;  // of the slot's reference, for its diagnostic line
};

constexpr std::array<Slot, 4> kSlots{{
    {"primary_variable_code", "PV|fr|VP|de|PV|kt|.b.PV.e.",
     "Primary Variable- Digital representation that tracks the Analog Output(if it exists) Number 1, under normal "
     "operating modes.|fr|Variable primaire- Représentation numérique qui, dans les modes de fonctionnement "
     "normaux, suit la sortie analogique numéro 1 (si elle existe).|de|Hauptvariable- digitaler Meßwert der den "
     "analogen Ausgang Nr.1 steuert (falls vorhanden), bei normaler Betriebsart.|kt|itizi hennsuu - no-maru "
     "opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.1.e.no dezitaruhyouzidesu.",
     9886},
    {"secondary_variable_code", "SV|fr|SV|de|SV|kt|.b.SV.e.",
     "Secondary Variable- Digital representation that tracks the Analog Output(if it exists) Number 2, under normal "
     "operating modes.|fr|Variable secondaire- Représentation numérique qui, dans les modes de fonctionnement "
     "normaux, suit la sortie analogique numéro 2 (si elle existe).|de|Zweite Variable- digitaler Meßwert der den "
     "analogen Ausgang Nr.2 steuert (falls vorhanden), bei normaler Betriebsart.|kt|nizi hennsuu - no-maru "
     "opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.2.e.no dezitaruhyouzidesu.",
     9887},
    {"tertiary_variable_code", "TV|fr|TV|de|TV|kt|.b.TV.e.",
     "Tertiary Variable- Digital representation that tracks Analog Output(if it exists) Number 3, under normal "
     "operating modes.|fr|Variable tertiaire- Représentation numérique qui, dans les modes de fonctionnement "
     "normaux, suit la sortie analogique numéro 3 (si elle existe).|de|Dritte Variable- digitaler Meßwert der den "
     "analogen Ausgang Nr.3 steuert (falls vorhanden), bei normaler Betriebsart.|kt|sannzi hennsuu - no-maru "
     "opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.3.e.no dezitaruhyouzidesu.",
     9888},
    // The fourth slot's description has no German section.
    {"fourth_variable_code", "4V|fr|Var 4|kt|4.b.V.e.",
     "4th Variable- Digital representation that tracks Analog Output(if it exists) Number 4, under normal operating "
     "modes.|fr|Variable quatrième- Représentation numérique qui, dans les modes de fonctionnement normaux, suit la "
     "sortie analogique numéro 4 (si elle existe).|de|Vierte Variable- digitaler Meßwert der den Ausgang Nr.4 "
     "steuert (falls vorhanden), bei normaler Betriebsart.|kt|yozi hennsuu - no-maru opere-thinngu mo-dodeno "
     "anarogusyuturyoku(sonnzaisurubaai).b.No.4.e.no dezitaruhyouzidesu.",
     9889},
}};

// Slot k is transmitter_variables[its code]; a code with no element leaves the
// slot without a reference, its texts still set.
std::vector<ElementDef> DynamicVariableElements() {
  std::vector<ElementDef> out;
  std::int16_t k = 1;
  for (const Slot& slot : kSlots) {
    out.push_back(ElementVia(k, {"transmitter_variables", frame::AtValueOf(std::string(slot.code_variable)),
                                 {frame::kDeviceDescriptionFile, slot.source_line, 30}},
                             slot.description, slot.help));
    ++k;
  }
  return out;
}

// ---------------------------------------------------------------- per-slot arrays

// The descriptions of one array where they differ from the common ones.
using Wording = std::vector<std::pair<std::int32_t, Text>>;

Wording With(Wording base, const Wording& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

Text Describe(std::int32_t code, const Wording& wording) {
  Text text = ByCode(code).description;
  for (const auto& [c, t] : wording)
    if (c == code) text = t;
  return text;
}

std::vector<ElementDef> Codes(std::initializer_list<std::int32_t> codes, const Wording& wording = {}) {
  std::vector<ElementDef> out;
  for (std::int32_t code : codes) out.push_back(Element(code, ByCode(code).stream, host::kCollection, Describe(code, wording)));
  return out;
}

std::vector<ElementDef> Join(std::vector<ElementDef> first, std::vector<ElementDef> then) {
  for (ElementDef& e : then) first.push_back(std::move(e));
  return first;
}

bool ServiceCode(const Reader& r) { return process::ServiceCodeEntered(r); }

// The channel sets: what the sensor configuration measures, and the transit
// times for the service only. `two_points` words the set of two measuring points.
std::vector<ElementDef> ChannelSets(const Wording& wording, const Wording& two_points) {
  return {
      If(ConfigIn(process::kChannel1Only),
         Join(Codes({3, 6, 8}, wording), {If(ServiceCode, Codes({12, 14}, wording))})),
      If(ConfigIn(process::kOnePoint),
         Join(Codes({2, 3, 4, 5, 6, 7, 8, 9}, wording), {If(ServiceCode, Codes({12, 13, 14, 15}, wording))})),
      If(ConfigIn(process::kTwoPoints), Join(Codes({3, 4, 6, 7, 8, 9, 10, 11}, two_points),
                                             {If(ServiceCode, Codes({12, 13, 14, 15}, two_points))})),
  };
}

// A totalizer switched off is no device variable a slot can take.
std::vector<ElementDef> Totalizers() {
  return {
      If([](const Reader& r) { return r.Ne("tot1assign", 1); }, Codes({20, 21})),
      If([](const Reader& r) { return r.Ne("tot2assign", 1); }, Codes({22, 23})),
  };
}

bool FoutmodeNotSet(const Reader& r) { return !r.Set("_foutmode"); }

// The secondary slot follows the second output: with the pulse/frequency
// output fitted it names volumes, and while `_foutmode` is set it offers no
// sound velocity or signal strength; with current output 2 it is like the others.
std::vector<ElementDef> SecondarySlot() {
  const Wording volumes = {{2, "Calc. Volume|049Berech.Vol."},
                           {3, "Volume CH1|049Volumen K1"},
                           {4, "Volume CH2|049Volumen K2"},
                           {10, "Net Volume|049Netto Volumen"},
                           {11, "Total Volume|049Volumen Summe"}};
  const auto pulse_output = [](const Reader& r) {
    return AnyOf({r.Eq("hardware_revision", 0), r.Eq("hardware_revision", 1), r.Eq("hardware_revision", 8)});
  };
  const auto current_output = [](const Reader& r) { return r.Eq("hardware_revision", 3); };
  // Off is not offered while either relay works in dual range mode 2.
  const auto no_relay_in_dual_range_2 = [](const Reader& r) {
    return AllOf({r.Ne("rel1assign", 7), r.Ne("rel2assign", 7)});
  };
  return {
      If(pulse_output,
         Join(Codes({1}),
              {
                  If(ConfigIn(process::kChannel1Only), Join(Codes({3}, volumes), {If(FoutmodeNotSet, Codes({6, 8}))})),
                  If(ConfigIn(process::kOnePoint),
                     Join(Codes({2, 3, 4}, volumes), {If(FoutmodeNotSet, Codes({5, 6, 7, 8, 9}))})),
                  If(ConfigIn(process::kTwoPoints),
                     Join(Join(Codes({3, 4}, volumes), {If(FoutmodeNotSet, Codes({6, 7, 8, 9}))}),
                          Codes({10, 11}, volumes))),
              })),
      If(current_output, Join({If(no_relay_in_dual_range_2, Codes({1}))}, ChannelSets({}, {}))),
  };
}

}  // namespace

const std::vector<ArrayDef>& DeviceVariableArrays() {
  static const std::vector<ArrayDef> defs = [] {
    std::vector<ElementDef> table;
    for (const DeviceVariable& v : kDeviceVariables) table.push_back(Element(v.code, v.stream, host::kCollection));

    // The tertiary and fourth slots spell the calculated flow in lower case;
    // with two measuring points the primary slot spells channel 2's flow, the
    // tertiary channel 1's signal strength, as the instrument shows them.
    const Wording lower_case_flow = {{2, "Calc. Volume Flow|049Berech.Vol.fluss"}};
    const Wording pv_two_points = {{4, "Volume Flow CH2|049Volumenflusss K2"}};
    const Wording tv_two_points = With(lower_case_flow, {{8, "Sig.strength CH1|049signalstaerke K1"}});

    return std::vector<ArrayDef>{
        {"transmitter_variables", kDeviceVariableHelp, std::move(table)},
        {"dynamic_variables", std::nullopt, DynamicVariableElements()},
        {"transmitter_variable_pv", kDeviceVariableHelp, ChannelSets({}, pv_two_points)},
        {"transmitter_variable_sv", kDeviceVariableHelp, SecondarySlot()},
        {"transmitter_variable_tv", kDeviceVariableHelp,
         Join(ChannelSets(lower_case_flow, tv_two_points), Totalizers())},
        {"transmitter_variable_qv", kDeviceVariableHelp,
         Join(Join(Codes({1}), ChannelSets(lower_case_flow, lower_case_flow)), Totalizers())},
    };
  }();
  return defs;
}

}  // namespace groups
