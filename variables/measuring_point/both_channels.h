// A family of measuring-point variables as the module describes it: channel 1's
// definitions are the data, channel 2's follow from them by the channel rule
// (channel.h), and the few channel-2 procedures that do not follow it are
// written as departures next to the family, each saying what differs.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "variables/measuring_point/channel.h"

namespace measuring_point {

// One channel-2 procedure that differs from its twin after the rule.
struct Departure {
  std::string_view twin;  // the channel-2 variable
  std::function<void(protocol::VariableDef&)> apply;
};

// The channel-2 twin of a channel-1 definition, texts included: a label that
// names channel 1 ("CH1", "K1") names channel 2.
protocol::VariableDef Twin(const protocol::VariableDef& channel1);

// Channel 1's definitions, then their twins with the departures applied. A
// departure naming no twin of the family is a slip in the description and
// fails at once.
std::vector<protocol::VariableDef> BothChannels(std::vector<protocol::VariableDef> channel1,
                                                const std::vector<Departure>& departures = {});

}  // namespace measuring_point
