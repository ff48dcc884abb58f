// Identity, text and revision variables. None depends on another variable:
// all are always valid and nothing is chosen at run time.
#include "variables/universal/universal.h"

namespace universal {

using namespace protocol;

namespace {

// In two parts (Joined), in registration order.
std::vector<VariableDef> TextsAndIdentity() {
  // Builds a fresh vector on each call using designated initializers. C++20 requires these in
  // member declaration order, so a new field must slot into the sequence .name, .order, .label,
  // .help, .handling, .classes, .unit, .type. Omitted members, such as .handling on the four text
  // entries, keep their defaults. Adjacent literals join with no separator, so the date label
  // becomes "Date|fr|Date|de|Datum|kt|hiduke", and every section needs its own marker. Only
  // polling_address carries a .max (15). It and response_preambles are the only WRITE entries
  // here. Each enumerated entry lists a single value equal to its .bound.
  return {
      {
          .name = "date",
          .order = "HLCT",
          .label = "Date" "|fr|Date" "|de|Datum" "|kt|hiduke",
          .help = "Date- Gregorian calendar date that is stored in the Field Device. This date can be used by the "
                  "user in any way. There is no specific recommended use."
                  "|fr|Date- Date du calendrier grégorien mémorisée dans l'instrument. L'utilisateur peut s'en "
                  "servir à sa guise. Aucune utilisation particulière n'est recommandée."
                  "|de|Datum- Datum nach gregorianischem Kalender, das im Feldgerät gespeichert ist. Der Anwender "
                  "kann es beliebig nutzen. Eine bestimmte Verwendung wird nicht empfohlen."
                  "|kt|hiduke - fwi-rudodebaisuni kiokusareteiru guregorioreki no hidukedesu. yu-za-ga ziyuuni "
                  "tukaemasu. tokuni suisyousareru tukaikataha arimasenn.",
          .classes = {8},
          .type = {.code = DATE, .size = 3},
      },
      {
          .name = "message",
          .order = "HLCT",
          .label = "Message" "|fr|Message" "|de|Nachricht" "|kt|meltuse-zi",
          .help = "Message- Text that is associated with the Field Device. This text can be used by the user in any "
                  "way. There is no recommended use."
                  "|fr|Message- Texte associé à l'instrument. L'utilisateur peut s'en servir à sa guise. Aucune "
                  "utilisation n'est recommandée."
                  "|de|Nachricht- Text, der dem Feldgerät zugeordnet ist. Der Anwender kann ihn beliebig nutzen. "
                  "Eine Verwendung wird nicht empfohlen."
                  "|kt|meltuse-zi - fwi-rudodebaisuni kannrennsuru tekisutodesu. yu-za-ga ziyuuni tukaemasu. "
                  "suisyousareru tukaikataha arimasenn.",
          .classes = {8},
          .type = {.code = PACKED_ASCII, .size = 32},
      },
      {
          .name = "descriptor",
          .order = "HLCT",
          .label = "Descriptor" "|fr|Descripteur" "|de|Beschreibung" "|kt|kizyutu",
          .help = "Descriptor- Text that is associated with the Field Device. This text can be used by the user in "
                  "any way. There is no specific recommended use."
                  "|fr|Descripteur- Texte associé à l'instrument. L'utilisateur peut s'en servir à sa guise. Aucune "
                  "utilisation particulière n'est recommandée."
                  "|de|Beschreibung- Text, der dem Feldgerät zugeordnet ist. Der Anwender kann ihn beliebig "
                  "nutzen. Eine bestimmte Verwendung wird nicht empfohlen."
                  "|kt|kizyutu - fwi-rudodebaisuni kannrennsuru tekisutodesu. yu-za-ga ziyuuni tukaemasu. tokuni "
                  "suisyousareru tukaikataha arimasenn.",
          .classes = {8},
          .type = {.code = PACKED_ASCII, .size = 16},
      },
      {
          .name = "tag",
          .order = "HLCT",
          .label = "Tag number|049Messtellenbzng.",
          .help = kTagHelp,
          .classes = {8},
          .type = {.code = PACKED_ASCII, .size = 8},
      },
      {
          .name = "device_type",
          .order = "HLDCT",
          .label = "Model" "|fr|Type d'instrument" "|de|Gerätetyp" "|kt|moderu",
          .help = "Model- References the type of Field Device, usually an advertised model number, that is unique "
                  "to a single manufacturer."
                  "|fr|Modèle- Désigne le type d'instrument, en général une référence commerciale, propre à un seul "
                  "fabricant."
                  "|de|Modell- Bezeichnet den Typ des Feldgerätes, meist eine veröffentlichte Modellnummer, die nur "
                  "bei einem Hersteller vorkommt."
                  "|kt|moderu - fwi-rudodebaisuno taipuwo simesimasu. hutuuha me-ka-gotoni yuiituno "
                  "moderubanngoudesu.",
          .handling = READ,
          .classes = {7},
          .type = {.code = ENUMERATED, .size = 1, .bound = 179, .entries = {Entry(179, "KAVELO_F")}},
      },
      {
          .name = "manufacturer_id",
          .order = "HLDCT",
          .label = "Manufacturer" "|fr|Fabricant" "|de|Hersteller" "|kt|me-ka-",
          .help = "Manufacturer Identification Code- References a specific manufacturer, which is usually a company "
                  "name, that is responsible for the manufacture of this Field Device."
                  "|fr|Code d'identification du fabricant- Désigne le fabricant, en général le nom d'une société, "
                  "responsable de la fabrication de l'instrument."
                  "|de|Herstellerkennung- Bezeichnet den Hersteller, meist einen Firmennamen, der für die "
                  "Herstellung dieses Feldgerätes verantwortlich ist."
                  "|kt|me-ka- .b.ID .e.ko-do - kono fwi-rudodebaisuno seizouni sekininnwo motu me-ka-wo "
                  "simesimasu. hutuuha kaisyameidesu.",
          .handling = READ,
          .classes = {7},
          .type = {.code = ENUMERATED, .size = 1, .bound = 201,
                   .entries = {Entry(201, "Vornexa" "|kt|.b.Vornexa.e.")}},
      },
      {
          .name = "device_id",
          .order = "HLDCT",
          .label = "Dev id" "|fr|Id instrument" "|de|Gerätebezeichnung" "|kt|debaisu .b.ID.e.",
          .help = "Field Device Identification- Uniquely identifies the Field Device when combined with the "
                  "Manufacturer Identification and Device Type. Therefore, this variable cannot be modified by the "
                  "Host user."
                  "|fr|Identification de l'instrument- Identifie l'instrument de façon unique, avec l'identification "
                  "du fabricant et le type d'instrument. C'est pourquoi l'utilisateur de l'hôte ne peut pas modifier "
                  "cette variable."
                  "|de|Gerätebezeichnung- Kennzeichnet das Feldgerät zusammen mit der Herstellerkennung und dem "
                  "Gerätetyp eindeutig. Deshalb kann der Anwender des Leitsystems diese Variable nicht ändern."
                  "|kt|fwi-rudodebaisu .b.ID.e. - me-ka- .b.ID.e.to debaisu taiputo kumiawasete fwi-rudodebaisuwo "
                  "yuiituni sikibetusimasu. sonotame, kono hennsuuha hosutono yu-za-ga hennkoudekimasenn.",
          .handling = READ,
          .classes = {7},
          .type = {.code = UNSIGNED_INTEGER, .size = 3},
      },
      {
          .name = "hardware_revision",
          .order = "HLDCT",
          .label = "Hardware rev" "|fr|Indice matériel" "|de|Hardware Rev." "|kt|ha-dowhea rebizyonn",
          .help = "Hardware Revision- Revision that corresponds to the electronics hardware of the Field Device."
                  "|fr|Indice matériel- Indice de révision de l'électronique de l'instrument."
                  "|de|Hardware Revision- Revisionsstand der Elektronik-Hardware des Feldgerätes."
                  "|kt|ha-dowhea rebizyonn - fwi-rudodebaisuno dennsi ha-dowheani taiousuru rebizyonndesu.",
          .handling = READ,
          .classes = {8},
          .type = {.code = UNSIGNED_INTEGER, .size = 1},
      },
      {
          .name = "response_preambles",
          .order = "HLCTD",
          .label = "Num resp preams" "|fr|Nbre préamb req" "|de|Anz.Antw.Einl." "|kt|puriannburusuu",
          .help = "Number of Response Preambles- Number of Preambles to be sent in the response message from the "
                  "Field Device to the Host."
                  "|fr|Nombre de préambules de réponse- Nombre de préambules que l'instrument envoie dans son message "
                  "de réponse à l'hôte."
                  "|de|Anzahl Antwort-Einleitungszeichen- Anzahl der Einleitungszeichen, die das Feldgerät in seiner "
                  "Antwort an das Leitsystem sendet."
                  "|kt|puriannburusuu - fwi-rudodebaisuto hosutono aidano meltuse-zini tukeru puriannburuno "
                  "kazudesu.",
          .handling = WRITE,
          .classes = {7},
          .type = {.code = UNSIGNED_INTEGER, .size = 1},
      },
      {
          .name = "polling_address",
          .order = "HLDCT",
          .label = "Poll addr|049Bus-Adresse",
          .help = "Polling Address- Address used by the Host to identify a Field Device, and changeable by the User "
                  "to control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed Mode of Analog "
                  "Output 1)."
                  "|fr|Adresse d'interrogation- Adresse par laquelle l'hôte identifie l'instrument ; l'utilisateur "
                  "peut la modifier pour commander le mode multipoint de la sortie analogique 1 et le mode courant "
                  "fixe de la sortie analogique 1."
                  "|de|Bus-Adresse- Adresse, mit der das Leitsystem ein Feldgerät erkennt; der Anwender kann sie "
                  "ändern, um den Multidrop-Betrieb des Analogausgangs 1 und den Festwert-Betrieb des "
                  "Analogausgangs 1 zu steuern."
                  "|kt|po-rinngu adoresu - hosutoga fwi-rudodebaisuwo sikibetusurutameno adoresudesu. yu-za-ha "
                  "korewo hennkousite anarogusyuturyoku 1no marutidoroltupu mo-doto anarogusyuturyoku 1no "
                  "koteimo-dowo seigyodekimasu.",
          .handling = WRITE,
          .classes = {7},
          .type = {.code = UNSIGNED_INTEGER, .size = 1, .max = I16(15)},
      },
  };
}

// Builds the second part, the seven definitions passed to Joined after the ten text and identity
// ones. Like the first part, it returns by value, so its strings and formats are rebuilt whenever
// it runs; only the copy cached in IdentityVariables lasts. transmitter_revision and
// universal_revision share class 7, while software_revision sits in class 8. All three revisions
// carry a .max of 253, whereas hardware_revision in the first part has no .max at all.
// request_preambles is READ with a range of 2 to 20, while response_preambles in the first part is
// WRITE and unbounded.
std::vector<VariableDef> NumbersAndRevisions() {
  // The final_assembly_number max of 16777215 is 0xFFFFFF, that is 2^24 - 1, the largest value its
  // .size of 3 bytes can hold. flow_percent_range is the only FLOAT here; it has no .size, is
  // listed in two classes and carries a unit. It and the sensor serial number are the only entries
  // naming both display and edit formats, ".2f" and "7u". Read as printf conversions, as the "%G"
  // default suggests, a percent of 42.5 shows as 42.50. The sensor serial number and
  // final_assembly_number are the only entries in this file with an edit format.
  return {
      {
          .name = "flow_sensor_serial_number",
          .order = "LCHT",
          .label = "PV Snsr s/n" "|fr|N° série capt VP" "|de|PV Sens. Seriennr" "|kt|.b.PV .e.sennsa- .b.S/N.e.",
          // This help has no Japanese section.
          .help = "Sensor Serial Number- Uniquely identifies the sensor from which the Digital Value "
                  "representation or Field Device variable is primarily derived."
                  "|fr|Numéro de série du capteur- Identifie de façon unique le capteur dont la valeur numérique ou "
                  "la variable de l'instrument est principalement dérivée."
                  "|de|Sensor-Seriennummer- Kennzeichnet eindeutig den Sensor, aus dem der Digitalwert bzw. die "
                  "Feldgerätevariable hauptsächlich abgeleitet wird.",
          .classes = {8},
          .type = {.code = UNSIGNED_INTEGER, .size = 3, .display_format = "7u", .edit_format = "7u"},
      },
      {
          .name = "final_assembly_number",
          .order = "HLCT",
          .label = "Final asmbly num" "|fr|Numéro ens final" "|de|Werknummer" "|kt|seizoubanngou",
          .help = "Final Assembly Number- Number that is used for identification purposes, and is associated with "
                  "the overall Field Device."
                  "|fr|Numéro d'ensemble final- Numéro servant à l'identification, associé à l'instrument dans son "
                  "ensemble."
                  "|de|Werknummer- Nummer zur Identifikation, die dem Feldgerät als Ganzem zugeordnet ist."
                  "|kt|seizoubanngou - sikibetuyouno banngoude, fwi-rudodebaisu zentaini taiousimasu.",
          .classes = {8},
          // The largest 24-bit number needs the 32-bit subtype; it is set before
          // the edit format, and the display format stays "%G".
          .type = {.code = UNSIGNED_INTEGER, .size = 3, .edit_format = "8u", .max = I32(16777215),
                   .max_before_edit = true},
      },
      {
          .name = "transmitter_revision",
          .order = "HLDCT",
          .label = "Fld dev rev" "|fr|Indice instrument" "|de|Feldgeräte Rev." "|kt|fwi-rudodebaisu rebizyonn",
          .help = "Field Device Revision- Revision of the Field Device Specific Device Description, that the Field "
                  "Device conforms to."
                  "|fr|Indice instrument- Indice de révision de la description spécifique de l'instrument à laquelle "
                  "l'instrument est conforme."
                  "|de|Feldgeräte Revision- Revisionsstand der gerätespezifischen Gerätebeschreibung, der das "
                  "Feldgerät entspricht."
                  "|kt|fwi-rudodebaisu rebizyonn - fwi-rudodebaisuga zyunnkyosuru debaisu koyuuno debaisu "
                  "dhisukuripusyonnno rebizyonndesu.",
          .handling = READ,
          .classes = {7},
          .type = {.code = UNSIGNED_INTEGER, .size = 1, .max = I16(253)},
      },
      {
          .name = "universal_revision",
          .order = "HLDCT",
          .label = "Universal rev" "|fr|Indice universel" "|de|Universal Rev." "|kt|yuniba-saru rebizyonn",
          .help = "Universal Revision- Revision of the Universal Device Description, that the Field Device conforms "
                  "to."
                  "|fr|Indice universel- Indice de révision de la description universelle à laquelle l'instrument "
                  "est conforme."
                  "|de|Universal Revision- Revisionsstand der universellen Gerätebeschreibung, der das Feldgerät "
                  "entspricht."
                  "|kt|yuniba-saru rebizyonn - fwi-rudodebaisuga zyunnkyosuru yuniba-saru debaisu "
                  "dhisukuripusyonnno rebizyonndesu.",
          .handling = READ,
          .classes = {7},
          .type = {.code = UNSIGNED_INTEGER, .size = 1, .max = I16(253)},
      },
      {
          .name = "software_revision",
          .order = "HLDCT",
          .label = "Software rev" "|fr|Indice logiciel" "|de|Software Rev." "|kt|sohutowhea rebizyonn",
          .help = "Field Device Software Revision- This revision corresponds to the software or firmware, that is "
                  "embedded in the Field Device."
                  "|fr|Indice logiciel de l'instrument- Cet indice de révision correspond au logiciel ou "
                  "micrologiciel intégré à l'instrument."
                  "|de|Software Revision des Feldgerätes- Revisionsstand der im Feldgerät eingebetteten Software "
                  "bzw. Firmware."
                  "|kt|fwi-rudodebaisu sohutowhea rebizyonn - fwi-rudodebaisuni kumikomareta sohutowhea mataha "
                  "fwa-muwheani taiousuru rebizyonndesu.",
          .handling = READ,
          .classes = {8},
          .type = {.code = UNSIGNED_INTEGER, .size = 1, .max = I16(253)},
      },
      {
          .name = "flow_percent_range",
          .order = "CLHUT",
          .label = "PV % rnge" "|fr|% échelle VP" "|de|PV % Meßspanne" "|kt|.b.PV %.e.rennzi",
          .help = kPercentOfRangeHelp,
          .classes = {9, 2},
          .unit = "%" "|kt|%",
          .type = {.code = FLOAT, .display_format = ".2f", .edit_format = ".2f"},
      },
      {
          .name = "request_preambles",
          .order = "HLDCT",
          .label = "Num req preams" "|fr|Nbr préamb requis" "|de|Anz.ben.Einleit." "|kt|puriannburusuu",
          // The Japanese section is the one of response_preambles: it names the
          // count without the direction.
          .help = "Number of Request Preambles- Number of Preambles required from the Host request by the Field "
                  "Device."
                  "|fr|Nombre de préambules de requête- Nombre de préambules que l'instrument exige dans les "
                  "requêtes de l'hôte."
                  "|de|Anzahl benötigter Einleitungszeichen- Anzahl der Einleitungszeichen, die das Feldgerät in "
                  "einer Anfrage des Leitsystems benötigt."
                  "|kt|puriannburusuu - fwi-rudodebaisuto hosutono aidano meltuse-zini tukeru puriannburuno "
                  "kazudesu.",
          .handling = READ,
          .classes = {7},
          .type = {.code = UNSIGNED_INTEGER, .size = 1, .min = I16(2), .max = I16(20)},
      },
  };
}

}  // namespace

// Returns one definition list that lives for the rest of the program. The function-local static is
// built on the first call only, and C++11 makes that initialization thread-safe. Later calls
// return a reference to the same object, so callers may hold the reference freely but cannot
// modify the list through it. If building the list throws, the static stays uninitialized and the
// next call tries again.
const std::vector<VariableDef>& IdentityVariables() {
  // C++ leaves the evaluation order of the two arguments unspecified, so either helper may run
  // first. This is harmless because each builds its vector independently. The combined order comes
  // from the argument positions, not from which helper ran first: the ten text and identity
  // definitions are passed first and the seven number and revision definitions second.
  static const std::vector<VariableDef> defs = Joined(TextsAndIdentity(), NumbersAndRevisions());
  return defs;
}

}  // namespace universal
