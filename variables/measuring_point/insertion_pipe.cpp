// Insertion pipe data: the pipe and fluid of an insertion measuring point.
// Valid while the channel measures with insertion sensors; the lengths follow
// the length unit shown; roughness and the displacement of the one-point
// configuration only with the service code.
#include "variables/measuring_point/channel.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"

namespace measuring_point {

using namespace protocol;
using namespace process;

namespace {

bool InsertionWithServiceCode(const Reader& r) { return AllOf({TransconfIn(r, kInsertion1), ServiceCodeEntered(r)}); }
bool OnePointInsertionWithServiceCode(const Reader& r) { return AllOf({r.Eq("transconf", 7), ServiceCodeEntered(r)}); }

// Roughness is written with the service code only; the protection code counts
// as it stands, any value but 0 withholding WRITE.
bool RoughnessWriteBlocked(const Reader& r) { return AnyOf({ServiceCodeNotEntered(r), r.Holds("write_protect")}); }

HandlingDef WritableUnlessProtected() { return ReadWriteUnless(WriteProtected); }

TypeDef Length() { return TypeDef{.code = FLOAT, .display_choice = LengthFormat, .edit_choice = LengthFormat}; }

}  // namespace

const std::vector<VariableDef>& InsertionPipeVariables() {
  static const std::vector<VariableDef> defs = BothChannels(
      {
          {
              .name = "wetdiameter1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Pipe diameter|049Rohrdurchmesser",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = Length(),
          },
          {
              .name = "wetcirc1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Circumference|049Rohrumfang",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = Length(),
          },
          {
              .name = "wetthick1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Wall thickness|049Wandstaerke",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = Length(),
          },
          {
              .name = "wetrough1",
              .order = "LCDT",
              .validity = {.when = InsertionWithServiceCode},
              .label = "Pipe roughness|049Wandrauigkeit",
              .handling = ReadWriteUnless(RoughnessWriteBlocked),
              .classes = {DEVICE},
              .type = Length(),
          },
          {
              .name = "wetangle1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Sensor angle|049Sensorwinkel",
              .handling = WritableUnlessProtected(),
              .classes = {ClassIf(DEVICE, ConfigIn(kInsertion1))},
              .type = {.code = FLOAT, .display_format = ".1f", .edit_format = ".1f"},
          },
          {
              .name = "wetdisplacement1",
              .order = "LCDT",
              .validity = {.when = OnePointInsertionWithServiceCode},
              .label = "Displacement|049Versetzung",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = {.code = FLOAT, .display_format = ".3f", .edit_format = ".3f", .min = I16(0), .max = I16(1)},
          },
          {
              .name = "wettrack1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Displacement|049Spurenversetzung",
              .handling = WritableUnlessProtected(),
              .classes = {ClassIf(DEVICE, ConfigIn(kInsertion1))},
              .type = Length(),
          },
          {
              .name = "wetvisc1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kInsertion1)},
              .label = "Viscosity|049Viskositaet",
              .handling = WritableUnlessProtected(),
              .classes = {DEVICE},
              .type = {.code = FLOAT, .display_format = ".3f", .edit_format = ".3f"},
          },
      },
      {
          // Channel 2's roughness is marked a correction before a device
          // value, and makes no handling call at all: the host keeps what it holds.
          {"wetrough2",
           [](VariableDef& d) {
             d.order = "LCT";
             d.classes = {CORRECTION, DEVICE};
             d.handling.reset();
           }},
          // Channel 2's displacement is marked a correction before a device value.
          {"wetdisplacement2", [](VariableDef& d) { d.classes = {CORRECTION, DEVICE}; }},
      });
  return defs;
}

}  // namespace measuring_point
