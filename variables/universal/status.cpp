// Status variables: the two status bytes at the head of every reply, the
// communication error summary, the ten transmitter-specific status bytes of
// command 48 and the operator's two-state summary. All are always valid; only
// header_status reads other variables, for its handling.
#include <deque>
#include <string>

#include "variables/universal/universal.h"

namespace universal {

using namespace protocol;

namespace {

// Output classes of bit entries. Flag 0 marks an output held instead of
// following the process; flag 1 is cleared only for analog output 1 in fixed mode.
constexpr OutputClassDef kDynamicVariableOutsideLimits{0, false, true};
// Saturated and fixed share the first value 2 and differ in both flags. Device_status bit 0x04
// uses this one, and bit 0x08 uses kAnalogOutputFixed.
constexpr OutputClassDef kAnalogOutputSaturated{2, false, true};
// This is the only definition here whose last flag is false, and its one user is device_status bit
// 0x08.
constexpr OutputClassDef kAnalogOutputFixed{2, true, false};
// Affected and Held share the first value 3 and differ only in flag 0. The transmitter bytes use
// Affected for faults such as memory and version failures, and Held for the simulation and
// zero-return bits of group 17.
constexpr OutputClassDef kDeviceOutputAffected{3, false, true};
// Every group-17 bit that carries an output class uses this one; the batching bit 0x08 carries
// none.
constexpr OutputClassDef kDeviceOutputHeld{3, true, true};

// Texts made by a rule live here as long as the definitions that view them.
Text Kept(std::string text) {
  // A deque is used because appending at its end leaves references to earlier elements valid, so
  // every Text handed out before still refers to live characters; a vector could move them when it
  // grows. Strings are never removed, so they last until the program ends.
  static std::deque<std::string> texts;
  // Since C++17, emplace_back returns a reference to the new element, and the Text is made from
  // it. Each call stores a new string even when an equal one is already kept; nothing is shared or
  // deduplicated.
  return texts.emplace_back(std::move(text));
}

// Five of the eight bits are described; 0x01, 0x04 and 0x80 get no entry.
std::vector<BitDef> CommStatusBits() {
  // Every entry has the same class pair {0, 9}. Each text is one string whose language sections
  // are split by markers such as |fr| and |de|, and the two parity errors have no |kt| section.
  // The variable's bound of 64 equals the highest mask described, 0x40.
  return {
      {0x02,
       "Buffer overflow"
       "|fr|Débordement tampon"
       "|de|Pufferüberlauf"
       "|kt|baltufwa- o-ba-huro-",
       {0, 9}},
      {0x08,
       "Longitudinal parity error"
       "|fr|Erreur parité longitudinale"
       "|de|Längsparitätsfehler",
       {0, 9}},
      {0x10,
       "Framing error"
       "|fr|Erreur trame"
       "|de|Formfehler"
       "|kt|hure-mu era-",
       {0, 9}},
      {0x20,
       "Overrun error"
       "|fr|Erreur cadence"
       "|de|Ueberlauffehler"
       "|kt|o-ba-rann era-",
       {0, 9}},
      {0x40,
       "Vertical parity error"
       "|fr|Erreur parité verticale"
       "|de|Vertikalparitätsfehl",
       {0, 9}},
  };
}

// The bits about the dynamic variables and analog output 1 carry an output
// class but no status class; the others the reverse.
std::vector<BitDef> DeviceStatusBits() {
  // Masks run from 0x01 to 0x80 in ascending order, one bit each, which matches device_status's
  // bound of 128. Bit 0x40 is the only one with two status classes, {5, 15}; 0x10 and 0x80 share
  // {13}, and 0x20 has {5}.
  return {
      {0x01,
       "Process applied to the primary variable is outside the operating limits of the field device"
       "|fr|Variable primaire hors limites"
       "|de|Prozeß der Hauptvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
       "|kt|purosesuno itizinyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
       {}, {kDynamicVariableOutsideLimits}},
      {0x02,
       "Process applied to the non-primary variable is outside the operating limits of the field device"
       "|fr|Variable non primaire hors lim."
       "|de|Prozeß der Nebenvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
       "|kt|purosesuno itiziigainonyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
       {}, {kDynamicVariableOutsideLimits}},
      {0x04,
       "Analog output 1 and its digital representation are outside the operating range limits, and not responding to input"
       "|fr|Var prim & sortie analog 1 sat"
       "|de|Analogausgang 1 und der digitale Wert sind außerhalb Meßbereich, keine Reaktion auf Eingangswert"
       "|kt|anarogusyuturyoku1to dezitaruhyouziga opere-thinngurennzirimiltutowo koeteimasu, nyuuryokuni outousimasenn",
       {}, {kAnalogOutputSaturated}},
      {0x08,
       "Analog output 1 and its digital representation are in fixed mode, and not responsive to input changes"
       "|fr|Var prim & sortie analog 1 const"
       "|de|Analogausgang 1 und der digitale Wert sind auf Festwert, keine Uebereinstimmung mit Eingangswert"
       "|kt|anarogusyuturyoku1to dezitaruhyouziga koteimo-doni naltuteimasu, nyuuryokuga hennkasitemo outousimasenn",
       {}, {kAnalogOutputFixed}},
      {0x10,
       "Field device has more status available"
       "|fr|Il y a d'autres infos d'état"
       "|de|Feldgerät hat mehr Statusinformationen"
       "|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu",
       {13}},
      {0x20,
       "A reset or self test of the field device has occurred, or power has been removed and reapplied"
       "|fr|Démarrage initial"
       "|de|Feldgerät Kaltstart oder Selbsttest erfolgt, bzw.Energiezufuhr war unterbrochen"
       "|kt|fwi-rudodebaisuwo riseltutomataha seruhutesutosuruka, denngennwo irenaositekudasai",
       {5}},
      {0x40,
       "A modification has been made to the configuration of the field device"
       "|fr|La configuration a changé"
       "|de|Feldgerät Konfiguration wurde verändert",
       {5, 15}},
      {0x80,
       "Field device has malfunctioned due to a hardware error or failure"
       "|fr|Mauvais fonctionnement instr."
       "|de|Fehlfunktion Feldgerät: Gerätefehler oder Ausfall"
       "|kt|fwi-rudodebaisuha ha-dowheaera- mataha kosyounotame seizyounidousasimasenn",
       {13}},
  };
}

// The transmitter-specific status bytes in the order command 48 carries them,
// each with its group number. Bits without meaning read " ".
struct StatusGroup {
  // Group numbers are not consecutive: the list holds 1 to 6 and then 15 to 18. They appear only
  // in the label and help texts, never in the variable name.
  std::int32_t number;
  // Each group here lists all eight masks from 0x01 to 0x80 in order, so every bit of the byte has
  // an entry even when its text is a blank.
  std::vector<BitDef> bits;
};

// In these texts the second language section follows the |049 marker instead of the |xx| form used
// elsewhere in this file. A BitDef's third member holds its status classes and the fourth its
// output classes. A fifth member, a name string, appears on three bits in groups 4 and 5. Bits
// with a blank text carry no classes, except group 6's 0x80.
std::vector<StatusGroup> TransmitterStatusGroups() {
  // A group's position in this list, not its number, decides which xmtr_specific_status_ name it
  // gets. Inserting or reordering groups therefore renames every variable after that point.
  return {
      {1,
       {
         {0x01, "No error occured|049Kein Fehler aufgetreten"},
         {0x02, "System error amplifier: |049Systemfehler Verstaerker:", {0}},
         {0x04, "System error amplifier: Sensor CH1 downstream|049Systemfehler Verstaerker: Sensor K1 stromabwaerts", {0}},
         {0x08, "System error amplifier: |049Systemfehler Verstaerker:", {0}},
         {0x10, "System error amplifier :EEPROM failure|049Systemfehler Verstaerker: EEPROM Fehler", {0}},
         {0x20, "System error amplifier: RAM failure|049Systemfehler Verstaerker: RAM Fehler", {0}},
         {0x40, "System error amplifier: Sensor CH2 downstream|049Systemfehler Verstaerker: Sensor K2 stromabwaerts", {0}},
         {0x80, "System error amplifier: EC_AMPLIFIER set|049Systemfehler Verstaerker: EC_AMPLIFIER gesetzt", {0}},
       }},
      {2,
       {
         {0x01, "System error amplifier: Signal CH1 too low|049Systemfehler Verstaerker: Signal K1 zu klein", {0}},
         {0x02, "System error amplifier: Signal CH2 too low|049Systemfehler Verstaerker: Signal K2 zu klein", {0}},
         {0x04, "System error amplifier: Sensor CH1 upstream|049Systemfehler Verstaerker: Sensor K1 stromaufwaerts", {0}},
         {0x08, "System error amplifier: Sensor CH2 upstream|049Systemfehler Verstaerker: Sensor K2 stromaufwaerts", {0}},
         {0x10, "System error amplifier: EPLD failure|049Systemfehler Verstaerker: EPLD Fehler", {0}},
         {0x20, "System error amplifier: |049Systemfehler Verstaerker:", {0}},
         {0x40, "System error amplifier: Amplifier reset|049Systemfehler Verstaerker: Reset Verstaerker", {0}},
         {0x80, " "},
       }},
      {3,
       {
         {0x01, "System error amplifier: Sensor CH1 downstream|049Systemfehler Verstaerker: Sensor K1 stromabwaerts", {0}},
         {0x02, "System error amplifier: Sensor CH2 downstream|049Systemfehler Verstaerker: Sensor K2 stromabwaerts", {0}},
         {0x04, "System error amplifier: Signal CH1 too low|049Systemfehler Verstaerker: Signal K1 zu klein", {0}},
         {0x08, "System error amplifier: Signal CH2 too low|049Systemfehler Verstaerker: Signal K2 zu klein", {0}},
         {0x10, "System error amplifier: Sensor CH1 upstream|049Systemfehler Verstaerker: Sensor K1 stromaufwaerts", {0}},
         {0x20, "System error amplifier: Sensor CH2 upstream|049Systemfehler Verstaerker: Sensor K2 stromaufwaerts", {0}},
         {0x40, "System error amplifier: Sound veloc. CH1 out of range|049Systemfehler Verstaerker: Schallgesch. K1 ausser Bereich", {2, 7, 9}},
         {0x80, "System error amplifier: Sound veloc. CH2 out of range|049Systemfehler Verstaerker: Schallgesch. K2 ausser Bereich", {2, 7, 9}},
       }},
      {4,
       {
         {0x01, "No amplifier response|049Kein Datenempfang", {0, 7, 9, 12}, {kDeviceOutputAffected}},
         {0x02, "Value not accepted|049Wert nicht uebernommen", {0, 6, 12}},
         {0x04, "System error COM-Module: EEPROM failure|049Systemfehler COM-Modul: EEPROM Fehler", {0, 7, 9, 12}, {kDeviceOutputAffected}},
         {0x08, "System error COM-Module: RAM failure|049Systemfehler COM-Modul: RAM Fehler", {0, 7, 9, 12}, {kDeviceOutputAffected}},
         {0x10, "System error COM-Module: ROM failure|049Systemfehler COM-Modul: ROM Fehler", {0, 7, 10, 12}, {kDeviceOutputAffected}},
         {0x20, "System error COM-Module: Low voltage detected|049Systemfehler COM-Modul: Unterspannung detektiert", {0, 7, 9, 12}},
         {0x40, "System error COM-Module: Voltage reference|049Systemfehler COM-Modul: Spannungsreferenz", {0, 7, 9, 12}},
         {0x80, "System error COM-Module: EEPROM HW data error|049Systemfehler COM-Modul: EEPROM-HW-Daten Fehler", {0, 7, 9, 12}, {kDeviceOutputAffected}, "set_option_common_err"},
       }},
      {5,
       {
         {0x01, "System error COM-Module: EEPROM parameter data error|049Systemfehler COM-Modul: EEPROM-Parameter-Daten Fehler", {0, 6, 9, 12}, {kDeviceOutputAffected}, "set_option_parameter_err"},
         {0x02, "System error COM-Module:EEPROM totalizer data error|049Systemfehler COM-Modul: EEPROM-Totalisator-Daten Fehler", {0, 7, 9, 12}, {}, "set_option_totalizer_err"},
         {0x04, "System error amplifier: Software version incompatible|049Systemfehler Verstaerker: Software Version inkompatibel", {0, 7, 10, 12}, {kDeviceOutputAffected}},
         {0x08, "System error amplifier: Hardware version incompatble|049Systemfehler Verstaerker: Hardware Version incompatibel", {0, 10, 12}, {kDeviceOutputAffected}},
         {0x10, "System error amplifier: Software typ changed|049Systemfehler Verstaerker: Software Typ ausgetauscht", {0, 6, 9, 12}},
         {0x20, "System error COM-Module: EEPROM default values|049Systemfehler COM-Modul: EEPROM-Default Werte", {0, 9, 7, 12}},
         {0x40, "System error COM-Module: Hardware typ incompatible|049Systemfehler COM-Modul: Hardware Typ inkompatibel", {0, 10, 12}, {kDeviceOutputAffected}},
         {0x80, "System error COM-Module: Bus parameter error|049Systemfehler COM-Modul: Fehler Busparameter", {0, 10, 12}, {kDeviceOutputAffected}},
       }},
      {6,
       {
         {0x01, "System error COM-Module: Software typ changed|049Systemfehler COM-Modul: Software Typ ausgetauscht", {1, 6, 9, 12}},
         {0x02, "System error COM-Module: Software downgrade not possible|049Systemfehler COM-Modul: Software Downgrade nicht moeglich", {1, 10, 12}, {kDeviceOutputAffected}},
         {0x04, "System error power-supply: Low voltage detected|049Systemfehler Netzteil: Unterspannung detektiert", {0, 10}},
         {0x08, "System error power-supply: power fail without error relay|049Systemfehler Netzteil: kein Stoerungsrelais", {0}},
         {0x10, "System error power-supply: power fail with error relay|049Systemfehler Netzteil: Stoerungsrelais", {0}},
         {0x20, "System error COM-Module: Com-Module reset|049Systemfehler COM-Modul: Reset", {0}},
         {0x40, "System error COM-Module: Sensor configuration not possible|049Systemfehler COM-Modul: Sensorkonfiguration nicht moeglich", {0, 7, 9}},
         {0x80, " ", {0}},
       }},
      {15,
       {
         {0x01, "System warning amplifier: WC_SENSOR_DEFAULT_PRO_PARAM set|049Systemwarnung Verstaerker: WC_SENSOR_DEFAULT_PRO_PARAM gesetzt", {1, 7, 12}},
         {0x02, "System warning amplifier: Sound veloc. CH1 out of range|049Systemwarnung Verstaerker: Schallgesch. K1 ausser Bereich", {2, 7, 9}},
         {0x04, "System warning amplifier: Sound veloc. CH2 out of range|049Systemwarnung Verstaerker: Schallgesch. K2 ausser Bereich", {2, 7, 9}},
         {0x08, "Slug flow conditions CH1|049Medium inhomogen K1", {2, 7}},
         {0x10, "Slug flow conditions CH2|049Medium inhomogen K2", {2, 7}},
         {0x20, " "},
         {0x40, "Zero adjust CH1 not possible|049Nullpunktabgleich K1 nicht moeglich", {1, 6, 9, 12}},
         {0x80, "Zero adjust CH2 not possible|049Nullpunktabgleich K2 nicht moeglich", {1, 6, 9, 12}},
       }},
      {16,
       {
         {0x01, "Current output 1 overflow|049Stromausgang 1 am Anschlag", {1, 7, 9}, {kDeviceOutputAffected}},
         {0x02, "Current output 2 overflow|049Stromausgang 2 am Anschlag", {1, 7, 9}, {kDeviceOutputAffected}},
         {0x04, "Frequency output overflow|049Frequenzausgang am Anschlag", {1, 7, 9}, {kDeviceOutputAffected}},
         {0x08, " "},
         {0x10, "Batch time exceeded|049Dosierzeit ueberschritten", {7, 9}},
         {0x20, " "},
         {0x40, " "},
         {0x80, " "},
       }},
      {17,
       {
         {0x01, "Positive zero return active|049Messwertunterdrueckung aktiv", {1, 7, 9, 12}, {kDeviceOutputHeld}},
         {0x02, "Positive zero return CH1 active|049Messwertunterdrueckung K1 aktiv", {1, 7, 9, 12}, {kDeviceOutputHeld}},
         {0x04, "Frequency output simulation active|049Frequenzausgang Simulation aktiv", {1, 7, 9, 12}, {kDeviceOutputHeld}},
         {0x08, "Batching is running|049Abfuellvorgang laeuft", {1, 7, 9, 12}},
         {0x10, "Positive zero return CH2 active|049Messwertunterdrueckung K2 aktiv", {1, 7, 9, 12}, {kDeviceOutputHeld}},
         {0x20, "Current output 1 simulation active|049Stromausgang 1 Simulation aktiv", {1, 7, 9, 12}, {kDeviceOutputHeld}},
         {0x40, "Current output 2 simulation acitve|049Stromausgang 2 Simulation aktiv", {1, 7, 9, 12}, {kDeviceOutputHeld}},
         {0x80, " "},
       }},
      {18,
       {
         {0x01, "Wall thickness measurement CH1 active|049Wandstaerkemessung K1 aktiv", {1, 7}},
         {0x02, "Wall thickness measurement CH2 active|049Wandstaerkemessung K2 aktiv", {1, 7}},
         {0x04, "Wall thickness calibration CH1 not okay|049Wandstaerke Kalibration K1 nicht in Ordnung", {1, 7}},
         {0x08, "Wall thickness calibration CH2 not okay|049Wandstaerke Kalibration K2 nicht in Ordnung", {1, 7}},
         {0x10, "S: Sensor CH1 incompatible|049S: Sensor K1 inkompatibel", {0, 7}},
         {0x20, "S: Sensor CH2 incompatible|049S: Sensor K2 inkompatibel", {0, 7}},
         {0x40, "S: Sensor CH1 simulation active|049S: Sensor K1 Simulation aktiv", {0, 7}},
         {0x80, "S: Sensor CH2 simulation active|049S: Sensor K2 Simulation aktiv", {0, 7}},
       }},
  };
}

// One shape for all ten bytes: the group number appears in the label and once
// in every language section of the help.
VariableDef TransmitterStatus(std::int32_t index, const StatusGroup& group) {
  // The number is turned into text once and used five times: in the label and at the start of each
  // of the four help sections. Example: group 15 is seventh in the list, so index 6 gives the name
  // xmtr_specific_status_6, while the label reads "Status group 15|fr|Groupe états 15|...".
  const std::string n = std::to_string(group.number);
  // Name, label and help are built at run time, so they go through Kept; a temporary std::string
  // would leave the definition viewing freed memory. Each call therefore adds three strings to the
  // store. Every byte gets the same READ handling, the classes {8, 10, 9} and a bound of 128,
  // which matches the top mask 0x80.
  return {
      .name = Kept("xmtr_specific_status_" + std::to_string(index)),
      .order = "HLDCT",
      .label = Kept("Status group " + n +
                    "|fr|Groupe états " + n +
                    "|de|Zustandsgruppe " + n +
                    "|kt|sute-tasu guru-pu" + n),
      .help = Kept("Field Device Specific Status Byte " + n +
                   "- Data that has Field Device status information relating to: failures / warnings / status of "
                   "process's."
                   "|fr|Octet d'état d'instrument " + n +
                   "- Octet contenant des informations d'état relatives à des défaillances / des avertissements / "
                   "des procédés."
                   "|de|Feldgerätspezifischer Zustand Byte " + n +
                   "- Daten über feldgerätespezifische Informationen wie: Ausfall / Warnungen / Prozeßzustand."
                   "|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito " + n +
                   " - kosyou / keikoku / purosesuno sute-tasuni kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu."),
      .handling = READ,
      .classes = {8, 10, 9},
      .type = {.code = BIT_ENUMERATED, .size = 1, .bound = 128, .bits = group.bits},
  };
}

// header_status is write-only while the last exchange was free of
// communication errors and the summary says "System OK", read-only while it
// reports errors, and both after a communication error, when header_state is
// not read at all.
std::vector<std::int32_t> HeaderStatusHandling(const Reader& r) {
  // Order matters here. The communication check comes first, so after any nonzero
  // last-communication status header_state is never read and both values are returned.
  if (r.Ne("__QRV__LASTCOMMUNICATIONSTATUS", 0)) return {1, 0};
  // After a clean last exchange, a header_state of 0 yields {0}. Any other value, 1 or 255 alike,
  // falls through to {1}.
  if (r.Eq("header_state", 0)) return {0};
  // This line is reached only when the last exchange was clean and header_state is nonzero.
  return {1};
}

}  // namespace

// The list is built on the first call, and every later call returns the same vector. It holds
// fifteen definitions in this order: response_code, comm_status, device_status, the ten
// transmitter bytes, header_status and header_state.
const std::vector<VariableDef>& StatusVariables() {
  // Because the lambda runs only once, the Kept calls made through TransmitterStatus also run
  // once, and the text store grows by thirty strings in all.
  static const std::vector<VariableDef> defs = [] {
    // These first three definitions use string literals only, so they need no Kept. Response_code
    // and comm_status set neither label nor handling, and response_code's bound of 0 matches its
    // single entry, 0.
    std::vector<VariableDef> d = {
        {
            .name = "response_code",
            .order = "HCT",
            // The French section stands in two pieces, the second beginning with its blank.
            .help = "Command Specific Response Code- Data that is returned in the Field Device response, that "
                    "indicates the relative success of the Command sent in the Host request. This information may "
                    "relate to the Data of the Host request or to the command itself."
                    "|fr|Code de réponse propre à la commande- Information contenue dans la réponse de l'instrument "
                    "indiquant le succès relatif de la commande contenue dans la requête de l'hôte. Cette "
                    "information peut se rapporter aux données de la requête de l'hôte ou à la"
                    " commande elle-même."
                    "|de|Befehlspezifischer Antwortcode- Daten, die in der Antwort des Feldgerätes enthalten sind. "
                    "Dies zeigt den Erfolg der vom Abfragemedium gestellten Anforderung. Die Daten können sich auf "
                    "die Anforderung beziehen, oder auf den Befehl selbst.",
            .classes = {12, 10},
            // Only the success code; the codes each command returns are described with the commands.
            .type = {.code = ENUMERATED,
                     .size = 1,
                     .bound = 0,
                     .entries = {Entry(0,
                                       "Success"
                                       "|fr|Succès"
                                       "|de|Erfolg"
                                       "|kt|seikou")}},
        },
        {
            .name = "comm_status",
            .order = "HCT",
            .help = "Communications Error Summary- The Field Device has detected the following error condition "
                    "while attempting to receive the Host request. Therefore the Command was not accepted, and the "
                    "Host request caused no change to occur in the Field Device."
                    "|fr|Compte rendu d'erreur de communication- L'instrument a détecté l'erreur suivante en "
                    "tentant de recevoir la requête de l'hôte. La commande n'a donc pas été prise en compte et la "
                    "requête de l'hôte n'a eu aucun effet sur l'instrument."
                    "|de|Summe Kommunikationsfehler- Das Feldgerät hat die folgenden Fehlerzustände festgestellt "
                    "während des Versuchs die Anforderungen vom Abfragemedium zu empfangen. Deshalb wurden die "
                    "Befehle nicht durchgeführt und die Daten im Feldgerät blieben unverändert."
                    "|kt|tuusinn era- naiyou - hosutonoyoukyuunitaisi fwi-rudodebaisuga tuginoyouna "
                    "zyoutainotoki era-ninarimasu. komanndowo uketorenaitoki, hosutono youkyuunitasi "
                    "fwi-rudodebaisuga hennkoudekinairibaaai.",
            .classes = {7, 9, 10},
            .type = {.code = BIT_ENUMERATED, .size = 1, .bound = 64, .bits = CommStatusBits()},
        },
        {
            .name = "device_status",
            .order = "LHDCTA",
            .label = "Device status|de|Gerätestatus",
            .help = "Field Device Status- Data indicating that the Field Device has detected condition(s) in the "
                    "Field Device relating to: its hardware / the validity of a variable / its operating status / "
                    "an internal process."
                    "|fr|Etat d'instrument- Données indiquant que l'instrument a détecté, à son niveau, une ou "
                    "plusieurs conditions relatives à son module électronique / à la validité d'une variable / à "
                    "son état de fonctionnement / à un processus interne."
                    "|de|Status Feldgerät- Daten die anzeigen, daß das Feldgerät Zustandsveränderungen "
                    "festgestellt hat in Verbindung mit: seinen Bauteilen /die Zulässigkeit von Variablen /seiner "
                    "Arbeitsweise /ein interner Prozeß."
                    "|kt|fwi-rudodebaisu sute-tasu - fwi-rudodebaisuno ha-dowhea / bariaburuno zyoutai / "
                    "opere-thinngu sute-tasu / naibusyorinitaisite kennsyutusareta konndhisyonnwo hyouzisimasu.",
            .handling = READ,
            .classes = {7, 9, 10},
            .type = {.code = BIT_ENUMERATED, .size = 1, .bound = 128, .bits = DeviceStatusBits()},
            // Keeps the operator's summary in step with every status byte read.
            .post_read = std::vector<ActionDef>{{"header_status_update"}},
        },
    };
    // Counts list positions from 0, so the ten names run from xmtr_specific_status_0 to
    // xmtr_specific_status_9, whatever the group numbers are.
    std::int32_t index = 0;
    // The vector returned by TransmitterStatusGroups is a temporary that stays alive for the whole
    // loop, so group remains valid while TransmitterStatus reads it. The ten bytes are placed
    // after device_status and before the two header variables.
    for (const StatusGroup& group : TransmitterStatusGroups()) d.push_back(TransmitterStatus(index++, group));
    // Unlike the fixed READ of the status bytes, header_status gets its handling from
    // HeaderStatusHandling, evaluated against a Reader. The bound of 1 is the highest entry value,
    // and entry 0 has only an English text.
    d.push_back({
        .name = "header_status",
        .order = "LCTD",
        .label = "Device status|de|Gerätestatus",
        .handling = HandlingDef(HeaderStatusHandling),
        .classes = {12},
        .type = {.code = ENUMERATED,
                 .size = 1,
                 .bound = 1,
                 .entries = {Entry(0, "System OK"),
                             Entry(1, "Errors, see menu Diagnosis|de|Fehler, siehe Menü Diagnose")}},
    });
    // Header_state sets no handling and is a plain one-byte integer. HeaderStatusHandling looks it
    // up by this exact name and compares it with 0, so the two strings must stay the same.
    d.push_back({
        .name = "header_state",
        .order = "LCT",
        .label = "Device status|de|Gerätestatus",
        .classes = {12},
        .type = {.code = INTEGER, .size = 1},
    });
    // At this point d holds all fifteen definitions, and the lambda's result initializes the
    // static defs.
    return d;
  }();
  return defs;
}

}  // namespace universal
