// The dynamic-variable codes, the burst option and the transfer function.
// The four codes offer only the quantities the current configuration has
// (sensor configuration, hardware revision, totalizers, relays, pulse mode)
// and read it afresh on every request; the other two are fixed.
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>

#include "variables/universal/universal.h"

namespace universal {

using namespace protocol;

namespace {

// A code value and its description: English section, "|049", German section.
struct CodeText {
  // One entry of a text table. Description takes the first entry whose value matches, so a value
  // listed twice in one table always yields its earlier text.
  std::int32_t value;
  Text description;
};
using CodeTexts = std::span<const CodeText>;

// Values 16 to 19 exist in no list.
constexpr CodeText kStandardTexts[] = {
    {1, "Off|049Aus"},
    {2, "Calc. Volume Flow|049Berech.Vol.Fluss"},
    {3, "Volume Flow CH1|049Volumenfluss K1"},
    {4, "Volume Flow CH2|049Volumenfluss K2"},
    {5, "Ave. Sound Veloc.|049Mittlere Schallg."},
    {6, "Sound Veloc. CH1|049Schallgeschw. K1"},
    {7, "Sound Veloc. CH2|049Schallgeschw. K2"},
    {8, "Sig.strength CH1|049Signalstaerke K1"},
    {9, "Sig.strength CH2|049Signalstaerke K2"},
    {10, "Net Flow|049Netto-Durchfluss"},
    {11, "Total Flow|049Durchfluss-Summe"},
    {12, "Delta T CH1|049Delta T K1"},
    {13, "Delta T CH2|049Delta T K2"},
    {14, "Act.transit time CH1|049Gem.Laufzeit K1"},
    {15, "Act.transit time CH2|049Gem.Laufzeit K2"},
    {20, "Totalizer 1|049Summe 1"},
    {21, "Total.1 overflow|049Summe 1 Ueberlauf"},
    {22, "Totalizer 2|049Summe 2"},
    {23, "Total.2 overflow|049Summe 2 Ueberlauf"},
};

// The texts that differ from the standard ones, kept as the device shows them.
// The display-line codes write entry 2 with a lower-case "fluss".
constexpr CodeText kDisplayLineTexts[] = {{2, "Calc. Volume Flow|049Berech.Vol.fluss"}};
// Entry 4 of the two-point group of the primary code has three s.
constexpr CodeText kPrimaryTwoPointTexts[] = {{4, "Volume Flow CH2|049Volumenflusss K2"}};
// On the revisions with the pulse output the secondary code names volumes, not flows.
constexpr CodeText kPulseOutputTexts[] = {
    {2, "Calc. Volume|049Berech.Vol."},
    {3, "Volume CH1|049Volumen K1"},
    {4, "Volume CH2|049Volumen K2"},
    {10, "Net Volume|049Netto Volumen"},
    {11, "Total Volume|049Volumen Summe"},
};

// Looks first in the given variant table and then in kStandardTexts, so a variant lists only the
// entries it changes. Example: value 4 with kPrimaryTwoPointTexts returns the three-s text, while
// value 5 with the same table is not found there and falls through to the standard "Ave. Sound
// Veloc." entry.
Text Description(std::int32_t value, CodeTexts variant) {
  for (const CodeText& t : variant)
    if (t.value == value) return t.description;
  for (const CodeText& t : kStandardTexts)
    if (t.value == value) return t.description;
  // A value in neither table, such as 16 to 19, ends here with an E_UNEXPECTED automation error.
  // Every entry list is built eagerly while AssignmentVariables builds its static vector, so such
  // a value throws from that first call rather than at a later request.
  throw host::AutomationError(host::E_UNEXPECTED, "QRVTMB_HC9B30201.Variables",
                              "no text for the code value " + std::to_string(value));
}

// An entry without help text. An empty variant searches the standard table alone.
EnumNode Code(std::int32_t value, CodeTexts variant = {}) { return Entry(value, Description(value, variant)); }

// The entries keep the order in which the values are given, and the host is offered them in that
// order. Every group below lists its values from highest to lowest.
std::vector<EnumNode> Codes(std::initializer_list<std::int32_t> values, CodeTexts variant = {}) {
  std::vector<EnumNode> entries;
  for (std::int32_t value : values) entries.push_back(Code(value, variant));
  return entries;
}

// Run-time conditions. Every comparison reads its variable afresh, and AnyOf
// and AllOf read every operand in order even when one decides.
Condition TransconfIs(std::int32_t a, std::int32_t b) {
  // Copies both values into the returned condition, so it can be stored in a definition and run at
  // any later request. Each run reads transconf twice, once per comparison, because AnyOf
  // evaluates both operands.
  return [a, b](const Reader& r) { return AnyOf({r.Eq("transconf", a), r.Eq("transconf", b)}); };
}
// Hardware revisions 0, 1 and 8 have the pulse and frequency output.
bool PulseOutputRevision(const Reader& r) {
  return AnyOf({r.Eq("hardware_revision", 0), r.Eq("hardware_revision", 1), r.Eq("hardware_revision", 8)});
}
// Hardware revision 3 has the second current output.
bool SecondCurrentOutputRevision(const Reader& r) { return r.Eq("hardware_revision", 3); }
// Any value of the flag other than 1 counts as frequency mode.
bool FrequencyMode(const Reader& r) { return !r.Set("_foutmode"); }
// Relay function 7 is "Dual range mode 2".
bool NoRelayInDualRangeMode2(const Reader& r) { return AllOf({r.Ne("rel1assign", 7), r.Ne("rel2assign", 7)}); }
// A totalizer assigned 1 is switched off.
bool Totalizer1On(const Reader& r) { return r.Ne("tot1assign", 1); }
// Both totalizer conditions read their assignment again at each request. Once a totalizer is
// assigned 1, its total and overflow codes drop out of the display-line lists at the next request.
bool Totalizer2On(const Reader& r) { return r.Ne("tot2assign", 1); }
// The codes are writable only with write protection off and the service code entered.
bool CodeWriteBlocked(const Reader& r) { return AnyOf({r.Ne("write_protect", 0), r.Ne("hartaccesscode", r.ServiceCode())}); }

// The configuration groups: channel 1 alone (clamp-on 1, insertion 5), both
// channels at one measuring point (3, 7), both at two (4, 8).
EnumNode OneChannel(CodeTexts variant = {}) { return If(TransconfIs(1, 5), Codes({14, 12, 8, 6, 3}, variant)); }
// Both channels at one measuring point offer every code from 2 to 15 except 10 and 11, highest
// first.
EnumNode OnePoint(CodeTexts variant = {}) {
  return If(TransconfIs(3, 7), Codes({15, 14, 13, 12, 9, 8, 7, 6, 5, 4, 3, 2}, variant));
}
// Two measuring points offer net and total flow (10, 11) in place of the calculated volume flow
// (2) and the average sound velocity (5). Only entry 4 changes when the primary code passes
// kPrimaryTwoPointTexts.
EnumNode TwoPoints(CodeTexts variant = {}) {
  return If(TransconfIs(4, 8), Codes({15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 4, 3}, variant));
}

// The display lines: the three groups, then each totalizer's overflow and total while it is on.
std::vector<EnumNode> DisplayLineEntries(std::vector<EnumNode> leading = {}) {
  // Appends after any leading entries, so the fourth code's Off entry comes before every group.
  // Only the three configuration groups take kDisplayLineTexts, which replaces entry 2 alone. The
  // totalizer codes keep their standard texts and list the overflow before the total. BoundOf sums
  // the IF blocks, taking each block's bound as that of its contents: 14 + 15 + 15 + 21 + 23 = 88.
  // This is the bound both display-line codes declare. A leading entry before the first block adds
  // nothing to it.
  leading.insert(leading.end(), {OneChannel(kDisplayLineTexts), OnePoint(kDisplayLineTexts),
                                 TwoPoints(kDisplayLineTexts), If(Totalizer1On, Codes({21, 20})),
                                 If(Totalizer2On, Codes({23, 22}))});
  return leading;
}

// kPulseOutputTexts covers only 2, 3, 4, 10 and 11. Values 1 and 5 to 9 therefore still get their
// standard texts through Description's fallback, while the second-output block uses the standard
// table throughout.
std::vector<EnumNode> SecondaryEntries() {
  const auto volume = [](std::int32_t value) { return Code(value, kPulseOutputTexts); };
  const auto volumes = [](std::initializer_list<std::int32_t> values) { return Codes(values, kPulseOutputTexts); };
  // Revisions 0, 1, 8 and revision 3 are disjoint, so at most one outer block applies. On any
  // other revision the list is empty. In BoundOf's count, each channel group of the pulse block is
  // its frequency-mode block plus the largest value after it (9 + 4, 9 + 4, 8 + 3). That makes 13
  // + 13 + 11 + 1 = 38. The second-output block is 15 + 15 + 14 + 1 = 45. The sum is the declared
  // 83.
  return {
      // In pulse mode the pulse output carries volumes only: no speeds or signal strengths.
      If(PulseOutputRevision,
         {
             If(TransconfIs(4, 8),
                {volume(11), volume(10), If(FrequencyMode, volumes({9, 8, 7, 6})), volume(4), volume(3)}),
             If(TransconfIs(3, 7), {If(FrequencyMode, volumes({9, 8, 7, 6, 5})), volume(4), volume(3), volume(2)}),
             If(TransconfIs(1, 5), {If(FrequencyMode, volumes({8, 6})), volume(3)}),
             volume(1),
         }),
      // Off only while no relay is in dual range mode 2.
      If(SecondCurrentOutputRevision, {TwoPoints(), OnePoint(), OneChannel(), If(NoRelayInDualRangeMode2, {Code(1)})}),
  };
}

}  // namespace

// Builds the definitions once, on the first call, and returns the same vector after that. The
// reference therefore stays valid for the rest of the program, as AddVariables requires. If
// Description throws during that first build, the vector stays unbuilt and the next call tries
// again.
const std::vector<VariableDef>& AssignmentVariables() {
  // Each order string fixes the block sequence of the attribute procedure. The four codes and the
  // burst option run help, label, class, type and then handling; the secondary code adds its
  // action list last. transfer_function sets its handling first. All four codes share
  // CodeWriteBlocked, so WRITE is set only while write_protect is 0 and hartaccesscode equals the
  // service code. The primary code's groups sum to 14 + 15 + 15 = 44, its declared bound. The
  // burst option and the transfer function declare their highest entry value, 3 and 253.
  static const std::vector<VariableDef> defs = {
      {
          .name = "primary_variable_code",
          .order = "HLCTD",
          .label = "Assign output|049Zuordng. Ausgang",
          .help = "Primary Index into Dynamic Variables Array- An index location, that indicates which Field Device "
                  "dynamic variable has been mapped into the Primary Variable dynamic variable."
                  "|fr|Index primaire de groupe de variables dynamiques- Index indiquant à quelle variable dynamique "
                  "d'instrument correspond la variable dynamique primaire."
                  "|de|Erster Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche "
                  "dynamische Variable eines Feldgerätes eingetragen wurde als erste dynamische Variable.",
          .handling = ReadWriteUnless(CodeWriteBlocked),
          .classes = {7},
          .type = {.code = ENUMERATED,
                   .size = 1,
                   .bound = 44,
                   .entries = {OneChannel(), OnePoint(), TwoPoints(kPrimaryTwoPointTexts)}},
      },
      {
          .name = "secondary_variable_code",
          .order = "HLCTDA",
          .label = "Assign output|049Zuordng. Ausgang",
          .help = "Secondary Index into Dynamic Variables Array- An index location, that indicates which Field "
                  "Device dynamic variable has been mapped into the Secondary Variable dynamic variable."
                  "|fr|Index secondaire de groupe de variables dynamiques- Index indiquant à quelle variable "
                  "dynamique d'instrument correspond la variable dynamique secondaire."
                  "|de|Zweiter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche "
                  "dynamische Variable eines Feldgerätes eingetragen wurde als zweite dynamische Variable.",
          .handling = ReadWriteUnless(CodeWriteBlocked),
          .classes = {7},
          .type = {.code = ENUMERATED, .size = 1, .bound = 83, .entries = SecondaryEntries()},
          // Always attached, so other revisions get an empty list; test_foutmode
          // recomputes the pulse-mode flag that decides the next list.
          .pre_edit = std::vector<ActionDef>{{"test_foutmode", PulseOutputRevision}},
      },
      {
          .name = "tertiary_variable_code",
          .order = "HLCTD",
          .label = "Assign line 1|049Zuordng. Zeile 1",
          .help = "Tertiary Index into Dynamic Variables Array- An index location, that indicates which Field "
                  "Device dynamic variable has been mapped into the Tertiary Variable dynamic variable."
                  "|fr|Index tertiaire de groupe de variables dynamiques- Index indiquant à quelle variable "
                  "dynamique d'instrument correspond la variable dynamique tertiaire."
                  "|de|Dritter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche "
                  "dynamische Variable eines Feldgerätes eingetragen wurde als dritte dynamische Variable.",
          .handling = ReadWriteUnless(CodeWriteBlocked),
          .classes = {7},
          .type = {.code = ENUMERATED, .size = 1, .bound = 88, .entries = DisplayLineEntries()},
      },
      {
          .name = "fourth_variable_code",
          .order = "HLCTD",
          .label = "Assign line 2|049Zuordng. Zeile 2",
          .help = "Fourth Index into Dynamic Variables Array- An index location, that indicates which Field Device "
                  "dynamic variable has been mapped into the Fourth Variable dynamic variable."
                  "|fr|Index quatrième de groupe de variables dynamiques- Index indiquant à quelle variable "
                  "dynamique d'instrument correspond la variable dynamique quatrième."
                  "|de|Vierter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche "
                  "dynamische Variable eines Feldgerätes eingetragen wurde als vierte dynamische Variable.",
          .handling = ReadWriteUnless(CodeWriteBlocked),
          .classes = {7},
          // The second display line can also be switched off.
          .type = {.code = ENUMERATED, .size = 1, .bound = 88, .entries = DisplayLineEntries({Code(1)})},
      },
      {
          .name = "burst_command_number",
          .order = "HLCTD",
          .label = "Burst option"
                   "|fr|Option rafale"
                   "|de|Burst-Option"
                   "|kt|ba-suto opusyonn",
          .help = "Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is enabled."
                  "|fr|Option de mode rafale- Choix de la ou des variables dont la valeur sera transmise en mode "
                  "rafale si celui-ci est activé."
                  "|de|Burst-Option- Auswahl der Variable(n), die bei aktivierter Burst-Betriebsart ausgesendet "
                  "werden."
                  "|kt|ba-suto opusyonn - ba-sutomo-doga .b.On.e.ninaltuteirutokini ba-sutosyuturyokuno "
                  "opusyonnwo senntakudekimasu.",
          .handling = WRITE,
          .classes = {7},
          .type = {.code = ENUMERATED,
                   .size = 1,
                   .bound = 3,
                   .entries = {Entry(1,
                                     "PV"
                                     "|fr|Variable principale"
                                     "|de|Hauptvariable"
                                     "|kt|.b.PV.e.",
                                     "Primary Variable"
                                     "|fr|Variable primaire"
                                     "|de|Hauptvariable"
                                     "|kt|itizihennsuu"),
                               Entry(2,
                                     "% range/current"
                                     "|fr|% échelle & courant"
                                     "|de|% Meßspanne/Strom"
                                     "|kt|% rennzi/dennryuu",
                                     "Percent of Range of the Primary Variable and Analog Output 1 Current"
                                     "|fr|Pourcentage d'étendue de mesure de la variable primaire et courant de la "
                                     "sortie analogique 1."
                                     "|de|Prozent der Meßspanne der Hauptvariablen und Strom Analogausgang 1"
                                     "|kt|itizihennsuuno rennzino pa-senntooyobi anarogusyuturyoku 1 dennryuu"),
                               Entry(3,
                                     "Process vars/crnt"
                                     "|fr|Var proc/courant"
                                     "|de|Proz.variab/Strom"
                                     "|kt|purosesu bariaburu/dennryuu",
                                     "All Dynamic Process Variables and Analog Output 1 Current"
                                     "|fr|Toutes les variables de procédé dynamiques et courant de la sortie "
                                     "analogique 1."
                                     "|de|Alle dynamischen Prozeßvariablen und Strom Analogausg. 1"
                                     "|kt|subeteno dainamiltuku purosesu bariaburuoyobi anarogusyuturyoku 1 "
                                     "dennryuu.")}},
      },
      {
          .name = "transfer_function",
          .order = "DLCHT",
          .label = "Xfer fnctn"
                   "|fr|Fonct tr"
                   "|de|Uebertr.funkt."
                   "|kt|dennsou taipu",
          .help = "Transfer Function- Defines the transformation function that will be applied from the Field "
                  "Device Variable to the Analog Output, and Percent Range. The Transfer Function does not affect "
                  "the Digital Value representation."
                  "|fr|Fonction de transfert- Relation entre la variable d'instrument et la sortie analogique ou le "
                  "pourcentage de l'échelle. La fonction de transfert est sans effet sur la représentation "
                  "numérique."
                  "|de|Uebertragungsfunktion- bestimmt die Umrechnungsfunktion im Feldgerät zum analogen Ausgang "
                  "und Prozentwert der Meßspanne. Die Uebertragungsfunktion beeinflußt den digitalen Wert nicht."
                  "|kt|dennsou taipu - fwi-rudodebaisuno anarogusyuturyokuto pa-senntorennzino dennsou taipuwo "
                  "teigisimasu. koreha dezitaruti hyouziniha eikyousimasenn.",
          .handling = READ,
          .classes = {4},
          .type = {.code = ENUMERATED,
                   .size = 1,
                   .bound = 253,
                   .entries = {Entry(0,
                                     "Linear"
                                     "|fr|Linéaire"
                                     "|de|Linear"
                                     "|kt|rinia"),
                               Entry(1,
                                     "Sq root"
                                     "|fr|Racine carrée"
                                     "|de|Radiziert"
                                     "|kt|sukuwhea ru-to"),
                               Entry(253,
                                     "Spcl"
                                     "|fr|Spécial"
                                     "|de|Sonder"
                                     "|kt|supesyaru")}},
      },
  };
  // Every caller gets a reference to this one vector, so a change made through one caller would be
  // seen by all of them.
  return defs;
}

}  // namespace universal
