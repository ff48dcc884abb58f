// The measured values: the "Off" stand-in of the dynamic-variable choice, six
// volume flows and three sound velocities. All are read-only; which of them
// exist follows the sensor configuration, read afresh on every request.
#include "variables/process/process.h"
#include "variables/process/rules.h"

namespace process {

using namespace protocol;

namespace {

// Flows are shown with the flow format the local display uses; edited never,
// so the edit format stays "%G".
TypeDef Flow() { return TypeDef{.code = FLOAT, .display_choice = FlowFormat}; }
// Sound velocities are whole metres per second.
TypeDef SoundVelocity() { return TypeDef{.code = FLOAT, .display_format = ".0f"}; }

// A measured value: label first, then class, handling and type; valid while
// the configuration provides it.
VariableDef Measured(Text name, Text label, ConfigSet provided_by, const TypeDef& type) {
  return {
      .name = name,
      .order = "LCDT",
      .validity = {.when = ConfigIn(provided_by)},
      .label = label,
      .handling = READ,
      .classes = {DYNAMIC, INPUT},
      .type = type,
  };
}

// The generic flow names the channel that carries the measurement: the
// calculated point over both channels, channel 2 alone, or else channel 1.
std::optional<std::string> GenericFlowLabel(const Reader& r) {
  if (TransconfIn(r, kOnePoint)) return "Calc. volume flow|049Berech. Vol. Fluss";
  if (TransconfIn(r, kChannel2Only)) return "Volume flow CH2|049Volumenfluss K2";
  return "Volume flow CH1|049Volumenfluss K1";
}

}  // namespace

const std::vector<VariableDef>& ProcessValueVariables() {
  static const std::vector<VariableDef> defs = {
      // What a dynamic variable switched off shows: one nameless entry.
      {
          .name = "off_value",
          .order = "LCDT",
          .label = "Off",
          .handling = READ,
          .classes = {LOCAL},
          .type = {.code = ENUMERATED, .size = 1, .bound = 1, .entries = {Entry(1, "")}},
      },
      // Exists in every configuration; only its label follows it.
      {
          .name = "volumeflow",
          .order = "LCDT",
          .label_choice = GenericFlowLabel,
          .handling = READ,
          .classes = {DYNAMIC, INPUT},
          .type = Flow(),
      },
      Measured("calcvolflow", "Calc. volume flow|049Berech. Vol. Fluss", kOnePoint, Flow()),
      Measured("volumeflow1", "Volume flow CH1|049Volumenfluss K1", kActive1, Flow()),
      Measured("volumeflow2", "Volume flow CH2|049Volumenfluss K2", kActive2, Flow()),
      Measured("netvolflow", "Net Flow|049Netto-Durchfluss", kTwoPoints, Flow()),
      Measured("totvolflow", "Total Flow|049Durchfluss-Summe", kTwoPoints, Flow()),
      Measured("calcspeed", "Ave. sound veloc.|049Mittlere Schallg.", kOnePoint, SoundVelocity()),
      Measured("speed1", "Sound veloc. CH1|049Schallgeschw. K1", kActive1, SoundVelocity()),
      Measured("speed2", "Sound veloc. CH2|049Schallgeschw. K2", kActive2, SoundVelocity()),
  };
  return defs;
}

}  // namespace process
