// The simulated instrument's current values, as ddhost sets them before any
// --profile or --set: a clamp-on meter on one channel, hardware revision 0,
// not write-protected, no access code entered.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/variant.h"

namespace ddhost {

const std::vector<std::pair<std::string, host::Variant>>& SimulatedInstrument();

}  // namespace ddhost
