// The HART universal and common-practice variables: identity, status, common
// code tables, burst mode, write protection and the dynamic-variable assignment.
#pragma once

#include <string_view>
#include <vector>

#include "frame/procedures.h"
#include "variables/protocol/definition.h"

namespace universal {

void Provide(frame::ProvidedProcedures& provided);

// The definitions, one list per group of variables.
const std::vector<protocol::VariableDef>& IdentityVariables();
const std::vector<protocol::VariableDef>& StatusVariables();
const std::vector<protocol::VariableDef>& CodeTableVariables();
const std::vector<protocol::VariableDef>& AssignmentVariables();

// The four-language tag help: `tag` carries it, and the second measuring
// point's tag number carries it word for word.
inline constexpr std::string_view kTagHelp =
    "Tag- Text that is associated with the Field Device installation. This text can be used by the user in any way. "
    "A recommended use is as a unique label to a plant that correlates to a Field Device label: a plant drawing, or "
    "on a Control System. This"
    " variable is also used as a type of data link layer address handle."
    "|fr|Référence- Texte associé à l'instrument. L'utilisateur peut se servir de ce texte comme il l'entend. Il est "
    "recommandé de l'utiliser pour faire référence à un plan d'installation ou à un système de régulation. Cette"
    " variable est également utilisée comme pointeur de type d'adresse au niveau de la couche liaison de données."
    "|de|Instrumentenkennz.- Text in Verbindung mit der Installation des Feldgerätes. Die Verwendung ist frei. Eine "
    "empfohlene Verwendung ist die für die eindeutige Kennzeichnung als Instrumentkennzeichen für das Feldgerät: in "
    "Zeichnungen oder im Prozeßleitsystem Diese"
    " Variable wird auch verwendet als Adresse zur Datenverknüpfung."
    "|kt|tagu - fwi-rudodebaisuno seltutini riyousareru tekisutonokotodesu. konotekisutoha yu-za-no ziyuuni "
    "tukaukotogadekimasu. tuuzyouha fwi-rudodebaisuni kannrennsita puranntode yuiitunoraberuwo siyousimasu: purannto "
    "dumennmataha konntoro-rusisutemuni siyousareteiruraberu. mata"
    " konohyouziha de-tarinnkureiya-no adoresukannrinimo siyousiteimasu.";

// The four-language help of the percent of range: `flow_percent_range`
// carries it, and so does the percent-of-range member of every process-value stream.
inline constexpr std::string_view kPercentOfRangeHelp =
    "Percent of Range- Variable that tracks the Digital Value representation with respect to the range defined by "
    "the Lower Range Value and Upper Range Value, for normal operating modes. The units of this variable are always "
    "in percent.|fr|Pourcentage d'échelle- Variable qui, dans les modes de fonctionnement normaux, suit la "
    "représentation numérique sur l'étendue de mesure définie par les valeurs haute et basse de l'échelle. Cette "
    "variable est toujours exprimée en pourcentage.|de|Prozent Meßspanne- Variable, die den dig. Wert darstellt mit "
    "Bezug zur Meßspanne, die durch Meßanfang und Meßende bestimmt ist. Für normale Betriebsbedinungen. Die Einheit "
    "ist immer Prozent.|kt|%rennzi - no-maru opere-thinngu mo-dodeno .b.Lower/Upper .e.rennzitiniyoru dezitaruti "
    "hyouzidesu. tanniha tuneni pa-senntodesu.";

}  // namespace universal
