// What the clamp-on families share: the pipe material list (also offered by
// the wall-thickness measurement) and the sensor types 7, 8 and 9.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "variables/process/rules.h"
#include "variables/protocol/definition.h"

namespace measuring_point {

struct PipeMaterial {
  std::int32_t value;
  protocol::Text description;
};

inline constexpr std::int32_t kPipeMaterialBound = 16;

inline constexpr std::array<PipeMaterial, 16> kPipeMaterials = {{
    {1, "Carbon Steel|049Kohlenstoffstahl"},
    {2, "Stainless Steel|049Rostfreier Stahl"},
    {3, "Hastelloy C"},
    {4, "PA"},
    {5, "PE"},
    {6, "LDPE"},
    {7, "HDPE"},
    {8, "PP"},
    {9, "PVC"},
    {10, "PTFE"},
    {11, "PVDF"},
    {12, "ABS"},
    {13, "Glass Flint|049Flintglas"},
    {14, "Glass Pyrex|049Pyrexglas"},
    {15, "Glass Crown|049Kronglas"},
    {16, "Others|049Andere"},
}};

// The list's entries, with the texts of `differing` in place of the list's own.
inline std::vector<protocol::EnumNode> PipeMaterialEntries(std::initializer_list<PipeMaterial> differing = {}) {
  std::vector<protocol::EnumNode> entries;
  for (const PipeMaterial& m : kPipeMaterials) {
    protocol::Text description = m.description;
    for (const PipeMaterial& d : differing)
      if (d.value == m.value) description = d.description;
    entries.push_back(protocol::Entry(m.value, description));
  }
  return entries;
}

// The sensor types that take no liquid data and mount with odd traverses only
// (9 is no entry of the sensor type list, but belongs to the set all the same).
inline constexpr std::array<std::int32_t, 3> kSensorTypes789{7, 8, 9};

// The channel's sensor type is not one of 7, 8, 9: three reads, negated.
inline bool NotSensorType789(const protocol::Reader& r) { return !process::In(r, "sensortyp1", kSensorTypes789); }

}  // namespace measuring_point
