// Process parameters: low-flow cut-off, measuring mode, flow direction and the
// sensor position check. Channel 2's first three belong to it only when each
// channel is its own measuring point.
#include "variables/measuring_point/channel.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"

namespace measuring_point {

using namespace protocol;
using process::ConfigIn;
using process::DEVICE;
using process::FlowFormat;
using process::kActive1;
using process::kClampOn1;
using process::kTwoPoints;
using process::WriteProtected;

namespace {

VariableDef Choice(Text name, Text label, std::vector<EnumNode> entries) {
  return {.name = name, .order = "LCDT",
          .validity = {.when = ConfigIn(kActive1)},
          .label = label,
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {DEVICE},
          .type = {.code = ENUMERATED, .size = 1, .bound = 2, .entries = std::move(entries)}};
}

std::vector<VariableDef> Channel1() {
  return {
      {.name = "lowflow1", .order = "LCDT",
       .validity = {.when = ConfigIn(kActive1)},
       .label = "Low flow cutoff|049Schleichmenge",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       .type = {.code = FLOAT, .display_choice = FlowFormat, .edit_choice = FlowFormat}},
      Choice("polarity1", "Measuring mode|049Messbetrieb",
             {Entry(1, "unidirectional|049unidirektional"), Entry(2, "bidirectional|049bidirektional")}),
      Choice("direction1", "Flow direction|049Durchfl.richtung",
             {Entry(1, "forward|049vorwaerts"), Entry(2, "reverse|049rueckwaerts")}),
      // Counts from 0: 0 not valid, 1 valid.
      {.name = "sensorposcheck1", .order = "LCDT",
       .validity = {.when = ConfigIn(kClampOn1)},
       .label = "Sensorpos. Check CH1|049Sensorpos. Check K1",
       .handling = READ,
       .classes = {DEVICE},
       .type = {.code = ENUMERATED, .size = 1, .bound = 1,
                .entries = {Entry(0, "Sensor1pos1(2) not valid"), Entry(1, "Sensor1pos1(2) valid")}}},
  };
}

// Channel 2's cut-off, mode and direction are valid only with two measuring
// points, not whenever channel 2 is active.
void TwoPointsOnly(VariableDef& d) { d.validity = {.when = ConfigIn(kTwoPoints)}; }

}  // namespace

const std::vector<VariableDef>& ProcessParameterVariables() {
  static const std::vector<VariableDef> defs = BothChannels(Channel1(), {
                                                                            {"lowflow2", TwoPointsOnly},
                                                                            {"polarity2", TwoPointsOnly},
                                                                            {"direction2", TwoPointsOnly},
                                                                        });
  return defs;
}

}  // namespace measuring_point
