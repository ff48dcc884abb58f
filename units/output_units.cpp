// The units of the outputs and relays. Every one but current output 1's exists
// only on the hardware and with the settings that have the output: its
// validity and class follow that condition, and a switched-off output or a
// relay function without a unit offers "no unit" alone.
#include <array>

#include "units/unit_variable.h"
#include "variables/process/rules.h"

namespace units {

using protocol::AllOf;
using protocol::AnyOf;
using process::DEVICE;
using process::LOCAL;
using enum UnitHandling;

namespace {

// Output 2 switched off: the entry "Off" of `secondary_variable_code`.
bool SecondOutputOff(const Reader& r) { return r.Eq("secondary_variable_code", 1); }
bool SecondOutputOn(const Reader& r) { return r.Ne("secondary_variable_code", 1); }

// The hardware revisions with the pulse/frequency output.
bool PulseFrequencyHardware(const Reader& r) {
  return AnyOf({r.Eq("hardware_revision", 0), r.Eq("hardware_revision", 1), r.Eq("hardware_revision", 8)});
}

bool CurrentOutput2Used(const Reader& r) { return AllOf({r.Eq("hardware_revision", 3), SecondOutputOn(r)}); }
bool PulseOutputUsed(const Reader& r) {
  return AllOf({PulseFrequencyHardware(r), SecondOutputOn(r), r.Eq("foutmode", 1)});
}
bool FrequencyOutputUsed(const Reader& r) {
  return AllOf({PulseFrequencyHardware(r), SecondOutputOn(r), r.Eq("foutmode", 2)});
}

// Relay functions whose switching points carry a unit: flow direction,
// volume flow, sound velocity, net and total flow.
constexpr std::array<std::int32_t, 11> kRelayFunctionsWithUnit{10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22};
// Off, on, failures, dual range (and the unoffered 8 and 9): no unit.
constexpr std::array<std::int32_t, 9> kRelayFunctionsWithoutUnit{1, 2, 3, 4, 5, 6, 7, 8, 9};

// A relay's unit exists where its function has one; hardware revision 8 has no relays.
Condition RelayUsed(std::string_view assignment) {
  return [assignment](const Reader& r) {
    return AllOf({process::In(r, assignment, kRelayFunctionsWithUnit), r.Ne("hardware_revision", 8)});
  };
}
Condition RelayWithoutUnit(std::string_view assignment) {
  return [assignment](const Reader& r) { return process::In(r, assignment, kRelayFunctionsWithoutUnit); };
}

std::vector<UnitWord> Then(std::vector<UnitWord> a, const std::vector<UnitWord>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<UnitWord> VolumeFlow() { return {kVolumeFlowUnits.begin(), kVolumeFlowUnits.end()}; }
// " ", m/s, ft/s, then the volume flows: frequency output scale and relays.
std::vector<UnitWord> ScaleUnits() { return Then({kNoUnit, 0x1500, 0x1400}, VolumeFlow()); }

}  // namespace

const std::vector<UnitVariableDef>& OutputUnitVariables() {
  static const std::vector<UnitVariableDef> defs = {
      {"iout1scaleunits", DEVICE, {}, read_only,
       Fixed(Then(VolumeFlow(), {0x1500, 0x1400, kNoUnit, 0xF036, 0xF035}))},  // ... m/s ft/s " " ns us
      {"foutpulsevalueunits", LOCAL, PulseOutputUsed, writable_unless_protected,
       // cm3/p dm3/p l/p hl/p m3/p cc/p gal/p bbl/p, by `unitvol_display` 1..8
       ChosenBy("unitvol_display", {0xF04D, 0xF04E, 0xF04F, 0xF051, 0xF052, 0xF054, 0xF055, 0xF057})},
      {"frequnit", LOCAL, FrequencyOutputUsed, writable_unless_protected, Fixed({0x2600})},
      {"foutscaleunits", LOCAL, FrequencyOutputUsed, writable_unless_protected,
       NoUnitWhen(SecondOutputOff, ScaleUnits())},
      {"iout2scaleunits", LOCAL, CurrentOutput2Used, writable_unless_protected,
       NoUnitWhen(SecondOutputOff, Then({0xF035, 0xF036, kNoUnit, 0x1500, 0x1400}, VolumeFlow()))},  // us ns " " m/s ft/s ...
      {"rel1units", LOCAL, RelayUsed("rel1assign"), writable_unless_protected,
       NoUnitWhen(RelayWithoutUnit("rel1assign"), ScaleUnits())},
      {"rel2units", LOCAL, RelayUsed("rel2assign"), writable_unless_protected,
       NoUnitWhen(RelayWithoutUnit("rel2assign"), ScaleUnits())},
  };
  return defs;
}

}  // namespace units
