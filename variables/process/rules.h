// The rules the instrument's own variables are built from: the sensor
// configuration sets and their test, the write-protection and access-code
// tests, the three format selectors, the handling and class forms and the
// placeholder shape. Every test reads its operands afresh, in the order
// written, and never short-circuits.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "variables/protocol/definition.h"

namespace process {

using protocol::ClassIndex;
using protocol::Condition;
using protocol::FormatChoice;
using protocol::Reader;
using protocol::VariableDef;

using ConfigSet = std::span<const std::int32_t>;

// Sensor configurations (`transconf`): which channels measure, with which
// sensors. 2 and 6 (channel 2 alone) are never offered but belong to the
// channel-2 sets all the same.
inline constexpr std::array<std::int32_t, 3> kClampOn1{1, 3, 4};
inline constexpr std::array<std::int32_t, 3> kClampOn2{2, 3, 4};
inline constexpr std::array<std::int32_t, 3> kInsertion1{5, 7, 8};
inline constexpr std::array<std::int32_t, 3> kInsertion2{6, 7, 8};
// A channel is active with either sensor kind: the clamp-on set, then the insertion set.
inline constexpr std::array<std::int32_t, 6> kActive1{1, 3, 4, 5, 7, 8};
inline constexpr std::array<std::int32_t, 6> kActive2{2, 3, 4, 6, 7, 8};
// Both channels forming one measuring point, and each its own.
inline constexpr std::array<std::int32_t, 2> kOnePoint{3, 7};
inline constexpr std::array<std::int32_t, 2> kTwoPoints{4, 8};
inline constexpr std::array<std::int32_t, 2> kChannel1Only{1, 5};
inline constexpr std::array<std::int32_t, 2> kChannel2Only{2, 6};

// `variable` in the set: one read per member, in the order of the set, joined
// with Or; every member is read even when an earlier one decides.
bool In(const Reader& r, std::string_view variable, ConfigSet set);
inline bool TransconfIn(const Reader& r, ConfigSet set) { return In(r, "transconf", set); }
// The condition `transconf` in the set, and its negation.
Condition ConfigIn(ConfigSet set);
Condition ConfigNotIn(ConfigSet set);

// `write_protect` <> 0.
bool WriteProtected(const Reader& r);
// `hartaccesscode` equals the service code (customer code), read afresh.
bool ServiceCodeEntered(const Reader& r);
bool ServiceCodeNotEntered(const Reader& r);
bool CustomerCodeEntered(const Reader& r);
// Writing needs write protection off and the service code entered.
bool ProtectedOrNoServiceCode(const Reader& r);

// Format selectors: the selector is read once and compared with its values in
// turn; the first match chooses, any other value leaves "%G".
// Flows: `dispformatflow` 1..5 -> ".0f".. ".4f".
std::optional<std::string> FlowFormat(const Reader& r);
// Totals: `dispformattot` 1..5 -> "12.0f".."12.4f".
std::optional<std::string> TotalFormat(const Reader& r);
// Lengths: `unitlength_display` 1 (mm) -> ".1f", 2 (inch) -> ".2f".
std::optional<std::string> LengthFormat(const Reader& r);

// Class forms, after the class preset: "k if C, else 12 LOCAL" (one call,
// index chosen at run time), and "these flags in order if C, else 12 alone".
ClassIndex ClassIf(std::int32_t k, Condition c);
ClassIndex ClassesIf(std::vector<std::int32_t> flags, Condition c);

// Flag indexes by name.
enum ClassFlag : std::int32_t {
  SERVICE = 0,
  COMPUTATION = 1,
  INPUT = 2,
  LOCAL_DISPLAY = 3,
  ANALOG_OUTPUT = 4,
  FREQUENCY = 5,
  DISCRETE = 6,
  HART = 7,
  DEVICE = 8,
  DYNAMIC = 9,
  DIAGNOSTIC = 10,
  CORRECTION = 11,
  LOCAL = 12,
};

// A placeholder: stands where a configuration or the hardware lacks data.
// UNSIGNED_INTEGER(1) on the host's descriptor with the arithmetic defaults,
// labelled with its own name, class 12 LOCAL, valid when `valid` holds; no
// handling call unless one is given.
VariableDef Placeholder(std::string_view name, Condition valid,
                        std::optional<protocol::FixedHandling> handling = std::nullopt);

}  // namespace process
