// The placeholders of the measuring points: they stand in the page arrays
// where a configuration has no data for a channel, and are valid exactly when
// the configuration lacks what they stand for. All of them, channel 2's
// included, test channel-1 sets.
#include <array>

#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"

namespace measuring_point {

using namespace protocol;
using process::ConfigNotIn;
using process::kActive1;
using process::kClampOn1;
using process::kInsertion1;
using process::Placeholder;

namespace {

// Channel 2's process parameters are its own only with two measuring points;
// the placeholder answers for channel 1 alone and for one measuring point.
constexpr std::array<std::int32_t, 4> kNoChannel2Process{1, 5, 3, 7};

}  // namespace

const std::vector<VariableDef>& PlaceholderVariables() {
  static const std::vector<VariableDef> defs = {
      Placeholder("wetempty1", ConfigNotIn(kInsertion1)),
      Placeholder("dryempty1", ConfigNotIn(kClampOn1)),
      // Departures from channel 2's rule: the twins of the two above test the
      // channel-1 sets, untranslated, like the other channel-2 placeholders.
      Placeholder("dryempty2", ConfigNotIn(kClampOn1)),
      Placeholder("wetempty2", ConfigNotIn(kInsertion1)),
      // The edit placeholder is an edit item of the channel-2 sensor display.
      Placeholder("sensdataempty2_edit", ConfigNotIn(kActive1), READ_WRITE),
      Placeholder("sensdataempty2_display", ConfigNotIn(kActive1), READ),
      Placeholder("processparamempty2", ConfigNotIn(kNoChannel2Process)),
      Placeholder("timemeasempty2", ConfigNotIn(kActive1)),
      Placeholder("signalsempty2", ConfigNotIn(kActive1)),
      Placeholder("calibrdataempty2", ConfigNotIn(kActive1)),
  };
  return defs;
}

}  // namespace measuring_point
