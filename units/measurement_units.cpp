// The measurement unit variables: the units of flows, volumes, lengths, speeds,
// temperatures, viscosities and times, and unit_0 for parameters without a unit.
// A unit chosen on the instrument's display selector is offered alone.
#include "units/unit_variable.h"
#include "variables/process/rules.h"

namespace units {

using process::DEVICE;
using process::LOCAL;
using enum UnitHandling;

const std::vector<UnitVariableDef>& MeasurementUnitVariables() {
  static const std::vector<UnitVariableDef> defs = {
      {"unitvolflow", DEVICE, {}, writable_unless_protected,
       Fixed({kVolumeFlowUnits.begin(), kVolumeFlowUnits.end()})},
      {"unitvol", DEVICE, {}, writable_unless_protected,
       Fixed({0xF010, 0xF00A, 0x2900, 0xF030, 0x2B00, 0xF031, 0x2800, 0x2E00})},  // cm3 dm3 l hl m3 cc gal bbl
      {"unitlength", LOCAL, {}, writable_unless_protected,
       ChosenBy("unitlength_display", {0x3100, 0x2F00})},  // mm inch
      {"unitcablelength", LOCAL, {}, writable_unless_protected,
       ChosenBy("unitcablelength_display", {0x2D00, 0x2C00})},  // m feet
      {"unitspeed", LOCAL, {}, writable_unless_protected,
       ChosenBy("unitspeed_display", {0x1500, 0x1400})},  // m/s ft/s
      {"unittemp", LOCAL, {}, writable_unless_protected,
       ChosenBy("unittemp_display", {0x2000, 0x2300, 0x2100, 0x2200})},  // °C K °F °R
      {"unitvisc", LOCAL, {}, writable_unless_protected,
       ChosenBy("unitvisc_display", {0xF085, 0x3800, 0xF086})},  // mm2/s cSt St
      {"unitseconds", LOCAL, {}, writable_unless_protected, Fixed({0x3300})},
      {"unitmicroseconds", DEVICE, {}, writable_unless_protected, Fixed({0xF035})},
      {"unitnanoseconds", LOCAL, {}, writable_unless_protected, Fixed({0xF036})},
      {"unit_0", DEVICE, {}, untouched, Fixed({kNoUnit})},
  };
  return defs;
}

}  // namespace units
