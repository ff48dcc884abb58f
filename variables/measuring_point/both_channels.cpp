/*
 * Builds a two-channel family from channel-1 definitions. Each definition gets a twin by the
 * channel rule with its label's channel marks renamed, then each departure adjusts its named twin;
 * a name matching no twin throws logic_error.
 */
#include "variables/measuring_point/both_channels.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace measuring_point {

protocol::VariableDef Twin(const protocol::VariableDef& channel1) {
  protocol::VariableDef def = Channel2(channel1);
  // Both replacements run on every label, so "Flow CH1 K1" becomes "Flow CH2 K2"; the result is
  // kept alive by Replaced.
  if (def.label) def.label = Replaced(Replaced(*def.label, "CH1", "CH2"), "K1", "K2");
  return def;
}

std::vector<protocol::VariableDef> BothChannels(std::vector<protocol::VariableDef> channel1,
                                                const std::vector<Departure>& departures) {
  std::vector<protocol::VariableDef> defs = std::move(channel1);
  const std::size_t count = defs.size();
  defs.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) defs.push_back(Twin(defs[i]));
  for (const auto& departure : departures) {
    auto twin = std::find_if(defs.begin() + static_cast<std::ptrdiff_t>(count), defs.end(),
                             [&](const protocol::VariableDef& d) { return d.name == departure.twin; });
    if (twin == defs.end())
      throw std::logic_error("a departure names no channel-2 variable of its family: " + std::string(departure.twin));
    departure.apply(*twin);
  }
  return defs;
}

}  // namespace measuring_point
