// The fourteen response-code definitions. Every command draws its codes from
// these; codes 6 and 8 mean different things in different commands, so each
// meaning is a definition of its own and a command names the one it carries.
#pragma once

#include <array>

#include "commands/model.h"

namespace commands::codes {

// Value 0, typed kSuccess. Each command in the common-practice, option-value and matrix-member
// files names it first. The adjacent literals join into one string: English, then each further
// language after its bar-enclosed tag.
inline constexpr ResponseCodeDef kNoSpecificError{
    0, kSuccess,
    "No specific error"
    "|fr|Pas d'erreur spécifique"
    "|de|Kein spez.Fehler"
    "|kt|tokuteino era-ha arimasenn"};

// Value 2, a data-entry error, named by the commands whose data is a selection or an address: 51,
// 108, 109, 151, 152, 164 and 165.
inline constexpr ResponseCodeDef kInvalidSelection{
    2, kDataEntryError,
    "Invalid selection"
    "|fr|Mauvaise sélection"
    "|de|Ungültige Wahl"
    "|kt|mukouna senntakudesu"};

// Values 3 and 4 appear together in every command that names either of them.
inline constexpr ResponseCodeDef kValueTooHigh{
    3, kDataEntryError,
    "Value was too high"
    "|fr|Val trop haute"
    "|de|Wert war zu hoch"
    "|kt|suutiga takasugimasu"};

inline constexpr ResponseCodeDef kValueTooLow{
    4, kDataEntryError,
    "Value was too low"
    "|fr|Val trop basse"
    "|de|Wert w.z.niedrig"
    "|kt|suutiga hikusugimasu"};

// Value 5 shares the kMiscError type with the general meaning of value 6.
inline constexpr ResponseCodeDef kTooFewDataBytes{
    5, kMiscError,
    "Too few data bytes received"
    "|fr|Trop peu d'octets reçus"
    "|de|Zu wenig Datenbytes empfang"
    "|kt|tadasiku tuusinnsaremasenndesita"};

// The general meaning of 6; command 165 names kInvalidValueSelection in its place, never both.
inline constexpr ResponseCodeDef kFieldDeviceSpecificError{
    6, kMiscError,
    "Field device specific error"
    "|fr|Erreur spécifique instrument"
    "|de|Feldgeräte-spez.Fehler"
    "|kt|fwi-rudodebaisu era-"};

// Command 165's own meaning of code 6; the instrument gives it in English only.
inline constexpr ResponseCodeDef kInvalidValueSelection{6, kDataEntryError, "INVALID VALUE SELECTION"};

// Value 7 is a mode error, like 9, 11 and 16.
inline constexpr ResponseCodeDef kInWriteProtectMode{
    7, kModeError,
    "In write protect mode"
    "|fr|En mode protection d'écriture"
    "|de|Schreibschutz aktiv"
    "|kt|kakikomikinnsi mo-do"};

// One of three meanings of 8, and the only warning typed kMiscWarning; command 34 names it.
inline constexpr ResponseCodeDef kSetToNearestPossibleValue{
    8, kMiscWarning,
    "Set to nearest possible value"
    "|fr|Prend la plus proche val possible"
    "|de|Auf nächstmögl.Wert gesetzt"
    "|kt|tikai ataini seltutosimasu"};

// A further meaning of 8, typed as a data-entry warning like kUpdateInProgress.
inline constexpr ResponseCodeDef kUpdateFail{
    8, kDataEntryWarning,
    "Update fail"
    "|fr|La mise à jour a échoué"
    "|de|Fehlerbehebung"
    "|kt|altupude-toni siltupaisimasita"};

// The meaning of 8 that command 48 names.
inline constexpr ResponseCodeDef kUpdateInProgress{
    8, kDataEntryWarning,
    "Update In progress"
    "|fr|Mise à jour en cours"
    "|de|Aktualis.in Arbeit"
    "|kt|altupude-to ziltukoutyuudesu"};

// Named only by commands 45 and 46 among the definitions shown.
inline constexpr ResponseCodeDef kNotInFixedCurrentMode{
    9, kModeError,
    "Not in fixed current mode"
    "|fr|Pas en mode courant constant"
    "|de|Stromausg.ni.auf Festwert"
    "|kt|kotei dennryuumo-doni naltuteimasenn"};

// Named by commands 40, 45 and 46, the commands acting on the primary variable's current.
inline constexpr ResponseCodeDef kInMultidropMode{
    11, kModeError,
    "In multidrop mode"
    "|fr|En mode multipoint"
    "|de|Multikommunikat."
    "|kt|marutidoroltupu mo-doni naltuteimasu"};

// Value 16, a mode error, closes the code list of every common-practice command.
inline constexpr ResponseCodeDef kAccessRestricted{
    16, kModeError,
    "Access restricted"
    "|fr|Accès limité"
    "|de|Zugriff eingeschr"
    "|kt|siyouseigennsareteimasu"};

// Every definition once, for checks over the whole set.
inline constexpr std::array<const ResponseCodeDef*, 14> kAll{
    &kNoSpecificError,  &kInvalidSelection,          &kValueTooHigh,          &kValueTooLow,
    &kTooFewDataBytes,  &kFieldDeviceSpecificError,  &kInvalidValueSelection, &kInWriteProtectMode,
    &kSetToNearestPossibleValue, &kUpdateFail,       &kUpdateInProgress,      &kNotInFixedCurrentMode,
    &kInMultidropMode,  &kAccessRestricted,
};

}  // namespace commands::codes
