// The channel template: channel 2 follows channel 1 by one rule, apart from
// the listed departures, and the placeholders answer for what a configuration
// lacks.
#include <gtest/gtest.h>

#include "tests/measuring_point_twins.h"

namespace {

using qrvtest::Departure;
using qrvtest::TwinProcedure;
constexpr auto kAttributes = TwinProcedure::Attributes;
constexpr auto kValidity = TwinProcedure::Validity;

class MeasuringPointTemplate : public qrvtest::MeasuringPointTwins {};

TEST_F(MeasuringPointTemplate, ChannelTwoFollowsItsTwinApartFromTheListedDepartures) {
  const auto found = Departures(qrvtest::TwinFamilies(
      {"wall thickness", "clamp-on pipe", "clamp-on sensor", "process", "placeholders"}));
  for (const auto& [d, diff] : found) std::cout << "  departure " << d << ": " << diff << "\n";
  EXPECT_EQ(Keys(found), (std::vector<Departure>{
                             {"direction2", kAttributes},
                             {"direction2", kValidity},
                             {"dryempty2", kAttributes},
                             {"dryempty2", kValidity},
                             {"dryrough2", kAttributes},
                             {"lowflow2", kAttributes},
                             {"lowflow2", kValidity},
                             {"pipematerialcd2", kAttributes},
                             {"polarity2", kAttributes},
                             {"polarity2", kValidity},
                             {"sensordist2", kAttributes},
                             {"wetempty2", kAttributes},
                             {"wetempty2", kValidity},
                         }));
}

}  // namespace
