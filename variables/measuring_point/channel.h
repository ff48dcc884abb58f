// The two measuring channels share one description: channel 1's definitions
// are the data, and channel 2's follow from them by one rule. Its names take
// the channel-2 form (the first digit 1 becomes 2; the traverse flags change
// their last digit), and its procedures read through a translation that renames
// the channel's own variables and flags and maps the configuration values it
// compares `transconf` with (1 becomes 2, 5 becomes 6). Texts stay as they are
// unless a family says otherwise.
#pragma once

#include <span>
#include <string>
#include <string_view>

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
// action lists and every read take the channel-2 form; everything else is kept.
protocol::VariableDef Channel2(const protocol::VariableDef& channel1);

}  // namespace measuring_point
