/*
 * Implements the output-2 hardware tests and builds scale-format choices. ScaleFormat captures its
 * rule in a closure that, on each request, tests the carried code against the volume,
 * sound-velocity and signal-strength groups through Carries, in that order.
 */
#include "variables/process/outputs.h"

#include <utility>

namespace process {

using protocol::AllOf;
using protocol::AnyOf;

namespace {

constexpr std::array<std::int32_t, 3> kPulseOutputRevisions{0, 1, 8};

// The carried code in `codes`, joined with the fitted test where there is one.
bool Carries(const Reader& r, const ScaleFormatRule& rule, ConfigSet codes) {
  if (!rule.fitted) return In(r, rule.code, codes);
  // fitted_first only swaps which operand is handed to AllOf first.
  if (rule.fitted_first) return AllOf({rule.fitted(r), In(r, rule.code, codes)});
  return AllOf({In(r, rule.code, codes), rule.fitted(r)});
}

}  // namespace

bool SecondCurrentOutputActive(const Reader& r) {
  return AllOf({r.Eq("hardware_revision", 3), r.Ne("secondary_variable_code", 1)});
}

bool PulseOutputFitted(const Reader& r) { return In(r, "hardware_revision", kPulseOutputRevisions); }

FormatChoice ScaleFormat(ScaleFormatRule rule) {
  return [rule = std::move(rule)](const Reader& r) -> std::optional<std::string> {
    if (Carries(r, rule, kVolumeCodes)) return FlowFormat(r);
    // An output whose fitted test fails matches no group and so gets ".1f", as does code 1.
    const bool whole = AnyOf({Carries(r, rule, kSoundVelocityCodes), Carries(r, rule, kSignalStrengthCodes)});
    return whole ? ".0f" : ".1f";
  };
}

}  // namespace process
