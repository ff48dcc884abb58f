// What the outputs and the relays share: the hardware that carries output 2
// and the format an output's scale values take from the code of the variable
// it carries.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "variables/process/rules.h"

namespace process {

// Output 2 is a second current output in hardware revision 3 and carries the
// secondary variable while one is assigned (code 1 switches it off).
bool SecondCurrentOutputActive(const Reader& r);
// Output 2 is a pulse/frequency output in hardware revisions 0, 1 and 8.
bool PulseOutputFitted(const Reader& r);

// The codes of the measured values a dynamic variable can carry, by kind.
inline constexpr std::array<std::int32_t, 5> kVolumeCodes{2, 3, 4, 10, 11};
inline constexpr std::array<std::int32_t, 3> kSoundVelocityCodes{5, 6, 7};
inline constexpr std::array<std::int32_t, 2> kSignalStrengthCodes{8, 9};

// The format of an output's scale values, from the code of the variable it
// carries: volume quantities follow the flow format selector, sound velocities
// and signal strengths take ".0f", anything else ".1f". Where the output may
// not be fitted, `fitted` is joined with And to every code group, tested
// before the group or after it as the output's own rule has it.
struct ScaleFormatRule {
  std::string_view code;
  Condition fitted = {};
  bool fitted_first = false;
};
FormatChoice ScaleFormat(ScaleFormatRule rule);

}  // namespace process
