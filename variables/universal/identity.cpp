// Identity, text and revision variables. None depends on another variable:
// all are always valid and nothing is chosen at run time.
#include "variables/universal/universal.h"

namespace universal {

using namespace protocol;

const std::vector<VariableDef>& IdentityVariables() {
  static const std::vector<VariableDef> defs = {
      {
          .name = "tag",
          .order = "HLCT",
          .label = "Tag number|049Messtellenbzng.",
          .help = "Tag- Text that is associated with the Field Device installation. This text can be used by the user "
                  "in any way. A recommended use is as a unique label to a plant that correlates to a Field Device "
                  "label: a plant drawing, or on a Control System. This"
                  " variable is also used as a type of data link layer address handle."
                  "|fr|Repère- Texte associé à l'installation de l'instrument. L'utilisateur peut s'en servir à sa "
                  "guise. Il est recommandé d'en faire un repère unique dans l'installation, correspondant au repère "
                  "de l'instrument sur un plan d'usine ou dans un système de contrôle-commande. Cette"
                  " variable sert aussi de sorte d'adresse de la couche liaison de données."
                  "|de|Messstellenbezeichnung- Text, der der Installation des Feldgerätes zugeordnet ist. Der "
                  "Anwender kann ihn beliebig nutzen. Empfohlen wird eine eindeutige Kennzeichnung in der Anlage, "
                  "die einer Feldgerätebezeichnung entspricht: in einer Anlagenzeichnung oder einem Leitsystem. Diese"
                  " Variable dient auch als eine Art Adresse der Datensicherungsschicht."
                  "|kt|tagu - fwi-rudodebaisuno setti basyoni kannrennsuru tekisutodesu. yu-za-ga ziyuuni "
                  "tukaemasu. puranntono zumennya konntoro-ru sisutemuno fwi-rudodebaisu raberuto taiousuru "
                  "yuiitunoraberutosite tukaukotowo osusumesimasu. kono"
                  " hennsuuha de-ta rinnku reiyano adoresutositemo tukawaremasu.",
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
  };
  return defs;
}

}  // namespace universal
