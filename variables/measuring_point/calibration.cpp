// Calibration: calibration factor (service only, read only), correction
// factor and zero point within fixed limits, and the zero-point adjustment,
// whose "Annul." entry the channel's option flag offers. Before each edit of
// the adjustment the host runs the option method that sets that flag.
#include "variables/measuring_point/channel.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"

namespace measuring_point {

using namespace protocol;
using namespace process;

namespace {

bool ActiveWithServiceCode(const Reader& r) { return AllOf({TransconfIn(r, kActive1), ServiceCodeEntered(r)}); }
// The zero point is adjusted only while the channel does not measure wall thickness.
bool ActiveWithoutWallThickness(const Reader& r) { return AllOf({TransconfIn(r, kActive1), r.Eq("measurecd1", 1)}); }
bool AnnulOffered(const Reader& r) { return r.Set("_pipoadj1annul"); }

}  // namespace

const std::vector<VariableDef>& CalibrationVariables() {
  static const std::vector<VariableDef> defs = BothChannels({
      {
          .name = "calf1",
          .order = "LCDT",
          .validity = {.when = ActiveWithServiceCode},
          .label = "Cal. factor|049K-Faktor",
          .handling = READ,
          .classes = {CORRECTION, DEVICE},
          .type = {.code = FLOAT, .display_format = ".4f"},
      },
      {
          .name = "corrfactor1",
          .order = "LCDT",
          .validity = {.when = ConfigIn(kActive1)},
          .label = "Corr. factor|049Korrekturfaktor",
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {CORRECTION, DEVICE},
          .type = {.code = FLOAT, .display_format = ".4f", .edit_format = ".4f", .min = F64(0.5), .max = I16(2)},
      },
      {
          .name = "pipo1",
          .order = "LCDT",
          .validity = {.when = ConfigIn(kActive1)},
          .label = "Zeropoint|049Nullpunkt",
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {CORRECTION, DEVICE},
          .type = {.code = FLOAT, .display_format = ".2f", .edit_format = ".2f", .min = I16(-1000), .max = I16(1000)},
      },
      {
          .name = "pipoadjust1",
          .order = "LCDAT",
          .validity = {.when = ActiveWithoutWallThickness},
          .label = "Zeropoint adjust|049Nullpunkt Abgl.",
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {CORRECTION, DEVICE},
          .type = {.code = ENUMERATED, .size = 1, .bound = 3,
                   .entries = {Entry(0, "Cancel|049Abbrechen"), Entry(1, "Start"),
                               If(AnnulOffered, {Entry(3, "Annul.")})}},
          .pre_edit = std::vector<ActionDef>{{"set_pipoadj1"}},
      },
  });
  return defs;
}

}  // namespace measuring_point
