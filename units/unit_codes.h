// Unit code words: the unit in which the instrument reports a value. The high
// byte is the HART engineering-unit code, the low byte a sub-code: 0 for the
// units of the HART table, under 240 (0xF0) the number of one of the device's
// own unit labels. 0xFA00 means no unit. A word travels high byte first.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace units {

using UnitWord = std::uint16_t;

struct UnitCode {
  UnitWord word;
  std::string_view label;  // the same label wherever the word is offered
};

inline constexpr UnitWord kNoUnit = 0xFA00;

constexpr std::uint8_t HartUnitCode(UnitWord w) { return static_cast<std::uint8_t>(w >> 8); }
constexpr std::uint8_t SubCode(UnitWord w) { return static_cast<std::uint8_t>(w & 0xFF); }

// Every unit code word the module offers, ascending by word.
// Some words name one unit under two labels ("gpm" beside "gal/min", "cc"
// beside "cm3"); they stay distinct words, offered side by side.
inline constexpr std::array<UnitCode, 59> kUnitCodes{{
    {0x1000, "gal/min"},
    {0x1100, "l/min"},
    {0x1300, "m3/h"},
    {0x1400, "ft/s"},
    {0x1500, "m/s"},
    {0x1800, "l/s"},
    {0x1C00, "m3/s"},
    {0x2000, "°C"},
    {0x2100, "°F"},
    {0x2200, "°R"},
    {0x2300, "K"},
    {0x2600, "Hz"},
    {0x2800, "gal"},
    {0x2900, "l"},
    {0x2B00, "m3"},
    {0x2C00, "feet"},
    {0x2D00, "m"},
    {0x2E00, "bbl"},
    {0x2F00, "inch"},
    {0x3100, "mm"},
    {0x3300, "s"},
    {0x3800, "cSt"},
    {0x8300, "m3/min"},
    {0x8500, "bbl/min"},
    {0x8600, "bbl/hr"},
    {0x8700, "bbl/day"},
    {0x8800, "gal/hr"},
    {0x8A00, "l/h"},
    // The device's own labels.
    {0xF001, "dm3/min"},
    {0xF004, "dm3/s"},
    {0xF00A, "dm3"},
    {0xF010, "cm3"},
    {0xF025, "dm3/h"},
    {0xF026, "cm3/min"},
    {0xF027, "cm3/h"},
    {0xF028, "hl/min"},
    {0xF029, "hl/h"},
    {0xF02A, "cc/min"},
    {0xF02B, "cc/hr"},
    {0xF02C, "gal/day"},
    {0xF02D, "gpd"},
    {0xF02E, "mgd"},
    {0xF030, "hl"},
    {0xF031, "cc"},
    {0xF035, "us"},
    {0xF036, "ns"},
    {0xF04D, "cm3/p"},
    {0xF04E, "dm3/p"},
    {0xF04F, "l/p"},
    {0xF051, "hl/p"},
    {0xF052, "m3/p"},
    {0xF054, "cc/p"},
    {0xF055, "gal/p"},
    {0xF057, "bbl/p"},
    {0xF078, "gpm"},
    {0xF079, "gph"},
    {0xF085, "mm2/s"},
    {0xF086, "St"},
    // No unit: a single blank.
    {kNoUnit, " "},
}};

namespace detail {
constexpr bool Ascending() {
  for (std::size_t i = 1; i < kUnitCodes.size(); ++i)
    if (kUnitCodes[i - 1].word >= kUnitCodes[i].word) return false;
  return true;
}
}  // namespace detail
static_assert(detail::Ascending(), "unit code words are kept ascending and unique, so a lookup needs no index");

// The label of a word; a word the table lacks raises an automation error.
std::string_view LabelOf(UnitWord word);
// Whether the table holds the word.
bool IsUnitWord(UnitWord word);

// The volume-flow units in the order every list of them offers them.
inline constexpr std::array<UnitWord, 25> kVolumeFlowUnits{
    0xF026, 0xF027, 0xF004, 0xF001, 0xF025,  // cm3/min, cm3/h, dm3/s, dm3/min, dm3/h
    0x1800, 0x1100, 0x8A00,                  // l/s, l/min, l/h
    0xF028, 0xF029,                          // hl/min, hl/h
    0x1C00, 0x8300, 0x1300,                  // m3/s, m3/min, m3/h
    0xF02A, 0xF02B,                          // cc/min, cc/hr
    0x1000, 0x8800, 0xF02C, 0xF078, 0xF079, 0xF02D, 0xF02E,  // gal/min, gal/hr, gal/day, gpm, gph, gpd, mgd
    0x8500, 0x8600, 0x8700,                  // bbl/min, bbl/hr, bbl/day
};

}  // namespace units
