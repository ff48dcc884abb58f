// Wall-thickness measurement: the channel's mode and the six variables it
// makes valid (mode 2 measures the longitudinal sound velocity from a
// reference value, mode 3 the wall thickness from material and velocity).
// Only the channel's own mode decides; the sensor configuration plays no part.
#include "variables/measuring_point/channel.h"
#include "variables/measuring_point/clamp_on.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"

namespace measuring_point {

using namespace protocol;
using process::DEVICE;
using process::LengthFormat;
using process::WriteProtected;

namespace {

// Builds a validity condition that captures the mode by value and holds while measurecd1 equals
// it. ModeIs(3) makes pipematerialcd1, speedlong1 and wallthick1 valid, and ModeIs(2) makes
// refthickvalue1 and dispspeedlong1 valid, so the two modes never share a variable.
Condition ModeIs(std::int64_t mode) {
  return [mode](const Reader& r) { return r.Eq("measurecd1", mode); };
}
// True for every value but 1 (Off), so thicksensorcal1 is offered in both measuring modes, 2 and
// 3, and disappears as soon as the mode is switched off.
bool ModeNotOff(const Reader& r) { return r.Ne("measurecd1", 1); }

// Channel 1's definitions. measurecd1 has no validity condition, so the mode stays valid whatever
// its value and can always be switched back; the others hang on it through ModeIs or ModeNotOff.
// Its bound of 3 matches its highest entry.
std::vector<VariableDef> Channel1() {
  return {
      {.name = "measurecd1", .order = "LCDT",
       .label = "Mode|049Modus",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       .type = {.code = ENUMERATED, .size = 1, .bound = 3,
                .entries = {Entry(1, "Off|049Aus"),
                            Entry(2, "Sound vel. longi.|049Schallges. Longi."),
                            Entry(3, "Wall thickness|049Wandstaerke")}}},
      {.name = "pipematerialcd1", .order = "LCDT",
       .validity = {.when = ModeIs(3)},
       .label = "Pipe material|049Rohrmaterial",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       // The device spells entry 13 "Flintgals" here.
       .type = {.code = ENUMERATED, .size = 1, .bound = kPipeMaterialBound,
                .entries = PipeMaterialEntries({{13, "Glass Flint|049Flintgals"}})}},
      {.name = "speedlong1", .order = "LCDT",
       .validity = {.when = ModeIs(3)},
       .label = "Sound vel. longi.|049Schallges. Longi.",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       .type = {.code = FLOAT, .display_format = ".0f", .edit_format = ".0f"}},
      {.name = "refthickvalue1", .order = "LCDT",
       .validity = {.when = ModeIs(2)},
       .label = "Reference value|049Referenzwert",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       .type = {.code = FLOAT, .display_format = ".2f", .edit_format = ".2f"}},
      {.name = "dispspeedlong1", .order = "LCDT",
       .validity = {.when = ModeIs(2)},
       .label = "Sound vel. longi.|049Schallges. Longi.",
       .handling = READ,
       .classes = {DEVICE},
       .type = {.code = FLOAT, .display_format = ".0f"}},
      {.name = "wallthick1", .order = "LCDT",
       .validity = {.when = ModeIs(3)},
       .label = "Wall thickness|049Wandstaerke",
       .handling = READ,
       .classes = {DEVICE},
       .type = {.code = FLOAT, .display_choice = LengthFormat}},
      {.name = "thicksensorcal1", .order = "LCDT",
       .validity = {.when = ModeNotOff},
       .label = "Calibration|049Kalibration",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       .type = {.code = ENUMERATED, .size = 1, .bound = 1,
                .entries = {Entry(0, "Cancel|049Abbrechen"), Entry(1, "Start")}}},
  };
}

}  // namespace

// The list is built once, on the first call, and kept in a function-local static, so every caller
// gets a reference to the same vector.
const std::vector<VariableDef>& WallThicknessVariables() {
  // The second argument pairs a channel-2 variable name with a change to its copied definition.
  // Here pipematerialcd2 gets PipeMaterialEntries() without the entry-13 override that channel 1
  // passes in, so only channel 1 shows the device's spelling.
  static const std::vector<VariableDef> defs = BothChannels(
      Channel1(),
      {
          // Channel 2 spells entry 13 as the pipe material list does.
          {"pipematerialcd2", [](VariableDef& d) { d.type.entries = PipeMaterialEntries(); }},
      });
  return defs;
}

}  // namespace measuring_point
