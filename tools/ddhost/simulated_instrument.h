// The simulated instrument's current values, as ddhost sets them before any
// --profile or --set: a two-channel clamp-on meter with two measuring points
// (`transconf` 4), hardware revision 0 (current output and pulse/frequency
// output), amplifier software generation 2, no option flag set, not
// write-protected, no access code entered.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/com/variant.h"

namespace ddhost {

const std::vector<std::pair<std::string, host::Variant>>& SimulatedInstrument();

}  // namespace ddhost
