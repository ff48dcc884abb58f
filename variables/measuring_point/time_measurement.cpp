// Time measurement and signal diagnostics: transit times, flow velocity, the
// sound-velocity limits of the liquid and the signal strength. All but the
// signal strength are for service only. The transit times carry their own
// units; the velocities take theirs from the speed unit relation.
#include "variables/measuring_point/channel.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"

namespace measuring_point {

using namespace protocol;
using namespace process;

namespace {

bool ActiveWithServiceCode(const Reader& r) { return AllOf({TransconfIn(r, kActive1), ServiceCodeEntered(r)}); }

}  // namespace

const std::vector<VariableDef>& TimeMeasurementVariables() {
  static const std::vector<VariableDef> defs = BothChannels(
      {
          {
              .name = "flowdelta1",
              .order = "LCDUT",
              .validity = {.when = ActiveWithServiceCode},
              .label = "Delta T CH1|049Delta T K1",
              .handling = READ,
              .classes = {CORRECTION, DEVICE, DYNAMIC},
              .unit = "ns",
              .type = {.code = FLOAT, .display_format = ".2f"},
          },
          {
              .name = "flow1runtime1",
              .order = "LCDUT",
              .validity = {.when = ActiveWithServiceCode},
              .label = "Act.trans.time CH1|049Gemess.Laufzeit K1",
              .handling = READ,
              .classes = {CORRECTION, DEVICE, DYNAMIC},
              .unit = "us",
              .type = {.code = FLOAT, .display_format = ".4f"},
          },
          {
              .name = "flow1runtime2",
              .order = "LCDUT",
              .validity = {.when = ActiveWithServiceCode},
              .label = "Nom.trans.time CH1|049Soll Laufzeit K1",
              .handling = READ,
              .classes = {CORRECTION, DEVICE, DYNAMIC},
              .unit = "us",
              .type = {.code = FLOAT, .display_format = ".4f"},
          },
          {
              .name = "flowspeed1",
              .order = "LCDT",
              .validity = {.when = ActiveWithServiceCode},
              .label = "Flow velocity CH1|049Durchfl.geschw. K1",
              .handling = READ,
              .classes = {CORRECTION, DEVICE},
              .type = {.code = FLOAT, .display_format = ".2f"},
          },
          {
              .name = "minsvelocliq1",
              .order = "LCDT",
              .validity = {.when = ActiveWithServiceCode},
              .label = "Min.S.Veloc.Liq|049Min.Schallg.Flues",
              .handling = ReadWriteUnless(WriteProtected),
              .classes = {CORRECTION, DEVICE},
              .type = {.code = FLOAT, .display_format = ".0f", .edit_format = ".0f"},
          },
          {
              .name = "maxsvelocliq1",
              .order = "LCDT",
              .validity = {.when = ActiveWithServiceCode},
              .label = "Max.S.Veloc.Liq|049Max.Schallg.Flues",
              .handling = ReadWriteUnless(WriteProtected),
              .classes = {CORRECTION, DEVICE},
              .type = {.code = FLOAT, .display_format = ".0f", .edit_format = ".0f"},
          },
          {
              .name = "signalgain1",
              .order = "LCDT",
              .validity = {.when = ConfigIn(kActive1)},
              .label = "Sig.strength CH1|049Signalstaerke K1",
              .handling = READ,
              .classes = {DEVICE, DYNAMIC},
              .type = {.code = FLOAT, .display_format = ".0f"},
          },
      },
      {
          // Channel 2's flow velocity names no channel in either language.
          {"flowspeed2", [](VariableDef& d) { d.label = "Flow velocity|049Durchfl.geschw."; }},
          // Channel 2's signal strength is a device value only, not a dynamic one.
          {"signalgain2", [](VariableDef& d) { d.classes = {DEVICE}; }},
      });
  return defs;
}

}  // namespace measuring_point
