// Clamp-on pipe and fluid data: valid while the configuration puts clamp-on
// sensors on the channel; the liquid values also need a sensor type other
// than 7, 8 and 9, the roughness the service code. The four lengths follow the
// length display unit.
#include "variables/measuring_point/channel.h"
#include "variables/measuring_point/clamp_on.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"

namespace measuring_point {

using namespace protocol;
using process::CORRECTION;
using process::DEVICE;
using process::kClampOn1;
using process::LengthFormat;
using process::ServiceCodeEntered;
using process::ServiceCodeNotEntered;
using process::TransconfIn;
using process::WriteProtected;

namespace {

bool ClampOn(const Reader& r) { return TransconfIn(r, kClampOn1); }
bool ClampOnWithServiceCode(const Reader& r) { return AllOf({ClampOn(r), ServiceCodeEntered(r)}); }
bool ClampOnWithLiquid(const Reader& r) { return AllOf({ClampOn(r), NotSensorType789(r)}); }

// The roughness is written only with the service code entered and write
// protection off; the protection code counts as a bare value here.
bool RoughnessWriteBlocked(const Reader& r) { return AnyOf({ServiceCodeNotEntered(r), r.Holds("write_protect")}); }


VariableDef Length(Text name, Text label, Condition valid) {
  return {.name = name, .order = "LCDT",
          .validity = {.when = std::move(valid)},
          .label = label,
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {DEVICE},
          .type = {.code = FLOAT, .display_choice = LengthFormat, .edit_choice = LengthFormat}};
}

VariableDef Fixed(Text name, Text label, Condition valid, Text format) {
  return {.name = name, .order = "LCDT",
          .validity = {.when = std::move(valid)},
          .label = label,
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {DEVICE},
          .type = {.code = FLOAT, .display_format = format, .edit_format = format}};
}

std::vector<VariableDef> Channel1() {
  VariableDef roughness = Length("dryrough1", "Pipe roughness|049Wandrauigkeit", ClampOnWithServiceCode);
  roughness.handling = ReadWriteUnless(RoughnessWriteBlocked);
  return {
      {.name = "drypipedata1", .order = "LCDT",
       .validity = {.when = ClampOn},
       .label = "Pipe material|049Rohrmaterial",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       .type = {.code = ENUMERATED, .size = 1, .bound = kPipeMaterialBound, .entries = PipeMaterialEntries()}},
      Length("drydiameter1", "Pipe diameter|049Rohrdurchmesser", ClampOn),
      Length("drycirc1", "Circumference|049Rohrumfang", ClampOn),
      Length("drythick1", "Wall thickness|049Wandstaerke", ClampOn),
      roughness,
      Fixed("dry1speed1", "Sound veloc. pipe|049Schallgesch. Rohr", ClampOn, ".0f"),
      {.name = "dryfluid1", .order = "LCDT",
       .validity = {.when = ClampOnWithLiquid},
       .label = "Liquid|049Fluessigkeit",
       .handling = ReadWriteUnless(WriteProtected),
       .classes = {DEVICE},
       // No liquid has the values 6 and 14 to 17.
       .type = {.code = ENUMERATED, .size = 1, .bound = 19,
                .entries = {Entry(1, "Water|049Wasser"),
                            Entry(2, "Seawater|049Meerwasser"),
                            Entry(3, "Ammonia|049Ammoniak"),
                            Entry(4, "Acetone|049Aceton"),
                            Entry(5, "Alcohol|049Alkohol"),
                            Entry(7, "Benzene|049Benzol"),
                            Entry(8, "Bromide|049Bromid"),
                            Entry(9, "Ethanol"),
                            Entry(10, "Glycol"),
                            Entry(11, "Kerosene|049Kerosin"),
                            Entry(12, "Milk|049Milch"),
                            Entry(13, "Methanol"),
                            Entry(18, "Toluene|049Toluol"),
                            Entry(19, "Others|049Andere")}}},
      Fixed("drytemp1", "Temperature|049Temperatur", ClampOnWithLiquid, ".1f"),
      Fixed("dry1speed2", "Sound veloc. liq.|049Schallgesch. Flues.", ClampOnWithLiquid, ".0f"),
      Fixed("dryvisc1", "Viscosity|049Viskositaet", ClampOnWithLiquid, ".3f"),
  };
}

}  // namespace

const std::vector<VariableDef>& ClampOnPipeVariables() {
  static const std::vector<VariableDef> defs = BothChannels(
      Channel1(),
      {
          // Channel 2's roughness is also a correction value, and its handling
          // is left as the host holds it.
          {"dryrough2",
           [](VariableDef& d) {
             d.order = "LCT";
             d.classes = {CORRECTION, DEVICE};
             d.handling.reset();
           }},
      });
  return defs;
}

}  // namespace measuring_point
