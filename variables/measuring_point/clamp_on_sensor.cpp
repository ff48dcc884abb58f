// Clamp-on sensor data: sensor type, cable, traverses, the two sensor
// positions, sensor distance and wire length. The traverses offered follow the
// option flags the diameter method computes before the edit; the positions
// follow a step-by-step rule over the position check, the diameter and the
// traverses.
#include <utility>

#include "variables/measuring_point/channel.h"
#include "variables/measuring_point/clamp_on.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"

namespace measuring_point {

using namespace protocol;
using process::DEVICE;
using process::kClampOn1;
using process::LengthFormat;
using process::ServiceCodeEntered;
using process::TransconfIn;
using process::WriteProtected;

namespace {

bool ClampOn(const Reader& r) { return TransconfIn(r, kClampOn1); }

// The wire length matters with odd traverses on an amplifier of generation 2.
bool WireLengthApplies(const Reader& r) {
  return AllOf({ClampOn(r), AnyOf({r.Eq("sensormounting1", 1), r.Eq("sensormounting1", 3)}),
                r.Eq("amplswgeneration", 2)});
}

// The positions are known only below a diameter of 650 mm; in any unit but mm
// that limit is given in inches to four places.
constexpr std::int64_t kPositionLimitMm = 650;
constexpr double kPositionLimitInch = 25.5906;

// Validity of both sensor positions, decided step by step. True first; then
// false unless the channel is clamp-on with a valid position check and the
// diameter lies strictly below the limit; then the traverses decide, and a
// count other than 1 to 4 leaves it true.
std::optional<bool> SensorPositionsKnown(const Reader& r) {
  if (!AllOf({ClampOn(r), r.Eq("sensorposcheck1", 1)})) return false;
  const bool below = r.Eq("unitlength_display", 1) ? r.Lt("drydiameter1", kPositionLimitMm)
                                                   : r.Lt("drydiameter1", kPositionLimitInch);
  if (!below) return false;
  constexpr std::pair<std::int64_t, bool> kByTraverses[] = {{1, false}, {2, true}, {3, false}, {4, true}};
  const host::Variant traverses = r.Value("sensormounting1");
  for (auto [count, known] : kByTraverses)
    if (host::Compare(traverses, count) == 0) return known;
  return std::nullopt;
}

// A traverse count is offered when its flag is set; the even counts also need
// a sensor type other than 7, 8 and 9.
Condition Flag(Text flag) {
  return [flag](const Reader& r) { return r.Set(flag); };
}
Condition EvenFlag(Text flag) {
  return [flag](const Reader& r) { return AllOf({NotSensorType789(r), r.Set(flag)}); };
}

std::vector<VariableDef> Channel1() {
  return {
      {.name = "sensortyp1", .order = "LCDT",
       .validity = {.when = ClampOn},
       .label = "Sensor type|049Sensortyp",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       .type = {.code = ENUMERATED, .size = 1, .bound = 41,
                .entries = {Entry(1, "KV-A1"), Entry(2, "KV-A2"), Entry(3, "KV-B1"), Entry(4, "KV-B2"),
                            Entry(5, "KV-C1"), Entry(6, "KV-C2"), Entry(7, "KV-D1"), Entry(8, "KV-E1"),
                            If(ServiceCodeEntered, {Entry(16, "KV-X1")}),
                            Entry(24, "KV-X3"),
                            If(ServiceCodeEntered, {Entry(25, "KV-X2")})}}},
      {.name = "sensorcable1", .order = "LCDT",
       .validity = {.when = ClampOn},
       .label = "Cable length|049Kabellaenge",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       .type = {.code = FLOAT, .display_format = ".1f", .edit_format = ".1f"}},
      {.name = "sensormounting1", .order = "LCDAT",
       .validity = {.when = ClampOn},
       .label = "Traverses|049Traversen",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       .type = {.code = ENUMERATED, .size = 1, .bound = 10,
                .entries = {If(Flag("_1traversesch1"), {Entry(1, "1")}),
                            If(EvenFlag("_2traversesch1"), {Entry(2, "2")}),
                            If(Flag("_3traversesch1"), {Entry(3, "3")}),
                            If(EvenFlag("_4traversesch1"), {Entry(4, "4")})}},
       .pre_edit = std::vector<ActionDef>{{"test_diameter1"}}},
      {.name = "sensor1pos1", .order = "LCDT",
       .validity = {.tree = SensorPositionsKnown},
       .label = "Pos. Sensor 1",
       .handling = READ,
       .classes = {DEVICE},
       // There is no letter J.
       .type = {.code = ENUMERATED, .size = 1, .bound = 10,
                .entries = {Entry(1, "A"), Entry(2, "B"), Entry(3, "C"), Entry(4, "D"), Entry(5, "E"),
                            Entry(6, "F"), Entry(7, "G"), Entry(8, "H"), Entry(9, "I"), Entry(10, "K")}}},
      {.name = "sensor1pos2", .order = "LCDT",
       .validity = {.tree = SensorPositionsKnown},
       .label = "Pos. Sensor 2",
       .handling = READ,
       .classes = {DEVICE},
       .type = {.code = INTEGER, .size = 1, .display_format = "3d", .edit_format = "3d"}},
      {.name = "sensordist1", .order = "LCDT",
       .validity = {.when = ClampOn},
       .label = "Sensor distance|049Sensorabstand",
       .handling = READ,
       .classes = {DEVICE},
       .type = {.code = FLOAT, .display_format = ".2f"}},
      {.name = "wirelength1", .order = "LCDT",
       .validity = {.when = WireLengthApplies},
       .label = "Wire length|049Schnurlaenge",
       .handling = READ,
       .classes = {DEVICE},
       .type = {.code = FLOAT, .display_choice = LengthFormat}},
  };
}

}  // namespace

const std::vector<VariableDef>& ClampOnSensorVariables() {
  static const std::vector<VariableDef> defs = BothChannels(
      Channel1(),
      {
          // Channel 2 also sets the edit format of the sensor distance.
          {"sensordist2", [](VariableDef& d) { d.type.edit_format = ".2f"; }},
      });
  return defs;
}

}  // namespace measuring_point
