// The two measuring channels share one description: channel 1's definitions
// are the data, and channel 2's follow from them by one rule. Its names take
// the channel-2 form (the first digit 1 becomes 2; the traverse flags change
// their last digit), and its procedures read through a translation that renames
// the channel's own variables and flags and maps the configuration values it
// compares `transconf` with (1 becomes 2, 5 becomes 6). Texts stay as they are,
// but for the few that name their channel: the labels marked "CH1" / "K1" and
// the entries of the sensor position check.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "variables/protocol/definition.h"

namespace measuring_point {

// The channel-1 variables of the template, family by family in registration
// order, and the channel-1 placeholders that have a channel-2 twin.
std::span<const std::string_view> Channel1Variables();

// The channel-2 form of a channel-1 variable, flag or method name.
std::string Channel2Name(std::string_view channel1_name);

// Reads of a channel-2 procedure: the channel's variables and flags renamed,
// the configuration values of `transconf` comparisons mapped.
const protocol::ReadTranslation& Channel2Reads();

// A lasting copy of a derived text, for the definitions' string views.
std::string_view Keep(std::string text);

// Replaces every "from" with "to" in a text (for the channel marks of labels).
std::string_view Replaced(std::string_view text, std::string_view from, std::string_view to);

// The channel-2 twin of a channel-1 definition: its name, the methods of its
// action lists, every read and the texts that name the channel take the
// channel-2 form; everything else is kept.
protocol::VariableDef Channel2(const protocol::VariableDef& channel1);

// A channel-2 procedure that does not follow from its twin: what differs,
// applied to the derived definition.
struct Departure {
  std::string_view twin;  // the channel-2 name
  std::function<void(protocol::VariableDef&)> apply;
};

// A family of both channels: the channel-1 definitions, then their twins in
// the same order with the departures applied. A departure that names no twin
// is a slip and fails loudly.
std::vector<protocol::VariableDef> BothChannels(std::vector<protocol::VariableDef> channel1,
                                                const std::vector<Departure>& departures = {});

}  // namespace measuring_point
