// Insertion sensor data: sensor type, cable and traverses, the three distances
// the instrument reports and the deviation the user may enter beside each.
// Valid while the channel measures with insertion sensors; arc lengths only in
// the one-point configuration.
#include "variables/measuring_point/channel.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"

namespace measuring_point {

using namespace protocol;
using namespace process;

namespace {

bool OnePointInsertion(const Reader& r) { return r.Eq("transconf", 7); }

HandlingDef WritableUnlessProtected() { return ReadWriteUnless(WriteProtected); }

// A distance the instrument reports is only displayed in the length unit; a
// deviation the user enters is displayed and edited in it.
TypeDef ReportedLength() { return TypeDef{.code = FLOAT, .display_choice = LengthFormat}; }
TypeDef EnteredLength() { return TypeDef{.code = FLOAT, .display_choice = LengthFormat, .edit_choice = LengthFormat}; }

}  // namespace

const std::vector<VariableDef>& InsertionSensorVariables() {
  static const std::vector<VariableDef> defs = BothChannels(
      {
          {
              .name = "wetsensortyp1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Sensor type|049Sensortyp",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = {.code = ENUMERATED, .size = 1, .bound = 22,
                       .entries = {Entry(1, "RD-A1"), If(ServiceCodeEntered, {Entry(7, "RD-X1")}), Entry(15, "RD-X3")}},
          },
          {
              .name = "wetsensorcable1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Cable length|049Kabellaenge",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = {.code = FLOAT, .display_format = ".1f", .edit_format = ".1f"},
          },
          {
              .name = "wetsensormounting1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Traverses|049Traversen",
              .handling = READ,
              .classes = {DEVICE},
              .type = {.code = ENUMERATED, .size = 1, .bound = 1, .entries = {Entry(1, "1")}},
          },
          {
              .name = "wetsensordist1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Sensor distance|049Sensorabstand",
              .handling = READ,
              .classes = {DEVICE},
              .type = ReportedLength(),
          },
          {
              .name = "wetsensordevdist1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Dev. sensor dist.|049Diff. Sensorabstand",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = EnteredLength(),
          },
          {
              .name = "wetsensorarclength1",
              .order = "LCDT",
              .validity = {.when = OnePointInsertion},
              .label = "Arc length|049Bogenlaenge",
              .handling = READ,
              .classes = {DEVICE},
              .type = ReportedLength(),
          },
          {
              .name = "wetsensordevarclength1",
              .order = "LCDT",
              .validity = {.when = OnePointInsertion},
              .label = "Dev. Arc length|049Diff. Bogenlaenge",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = EnteredLength(),
          },
          {
              .name = "wetdist1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Path length|049Spurlaenge",
              .handling = READ,
              .classes = {DEVICE},
              .type = ReportedLength(),
          },
          {
              .name = "wetdevdist1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Dev. Path length|049Diff. Spurlaenge",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = EnteredLength(),
          },
      },
      {
          // Channel 2's deviations say "Abw." in German where channel 1 says
          // "Diff.", and the sensor distance is shortened to fit.
          {"wetsensordevdist2", [](VariableDef& d) { d.label = "Dev. sensor dist.|049Abw. Sensorabstd."; }},
          {"wetsensordevarclength2", [](VariableDef& d) { d.label = "Dev. Arc length|049Abw. Bogenlaenge"; }},
          {"wetdevdist2", [](VariableDef& d) { d.label = "Dev. Path length|049Abw. Spurlaenge"; }},
          // Channel 2's path length sets its label after the class flags; what
          // the host ends up with is the same.
          {"wetdist2", [](VariableDef& d) { d.order = "CLDT"; }},
      });
  return defs;
}

}  // namespace measuring_point
