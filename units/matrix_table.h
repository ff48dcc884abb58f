// The matrix-address parameter table: every parameter the instrument reads and
// writes by its place in its parameter matrix, with the unit variable it
// reports the value in. The one source of `variable_array`, `unit_array`, the
// per-unit arrays and their index variables' valid indexes.
//
// A matrix address is page * 256 + position; it is the element index of every
// array built from the table and the value of every index variable.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace units {

using MatrixAddress = std::uint16_t;

constexpr std::uint8_t PageOf(MatrixAddress a) { return static_cast<std::uint8_t>(a >> 8); }
constexpr std::uint8_t PositionOf(MatrixAddress a) { return static_cast<std::uint8_t>(a & 0xFF); }

struct MatrixRow {
  MatrixAddress address;
  std::string_view variable;  // the parameter
  std::string_view unit;      // its unit variable; `unit_0` for none
  bool operator==(const MatrixRow&) const = default;
};

// The access code has its own transaction in commands 164 and 165 (fixed
// address and no unit), so it belongs to no unit group.
inline constexpr MatrixAddress kAccessCodeAddress = 0x1A08;

// All rows in element order: pages 0 to 5, then 28 (current output 2, the
// alternative to page 5), 6, 7, then 8 to 27. Channel 2's pages 17 to 25
// repeat channel 1's pages 8 to 16 with the channel-2 twins.
const std::vector<MatrixRow>& MatrixTable();

// The row at an address, or none.
const MatrixRow* RowAt(MatrixAddress address);

// The rows reported in one unit variable, in table order.
std::vector<MatrixRow> RowsOfUnit(std::string_view unit);

// A unit group: the parameters commands 164 and 165 reach through one
// transaction, one per-unit array and one index variable.
struct UnitGroup {
  std::int32_t transaction;       // 1 to 18
  std::string_view unit;          // the unit variable
  std::string_view array;         // variable_array_<unit>
  std::string_view index_variable;  // variable_array_index_<unit>
  std::vector<MatrixRow> elements;  // the unit's rows, without the access code
};

// The 18 groups in transaction order, which is the order of the unit
// variables' names by character code (`unit_0` before `unitcablelength`).
const std::vector<UnitGroup>& UnitGroups();

// The group of a unit variable; a name of no group raises an automation error.
const UnitGroup& GroupOfUnit(std::string_view unit);

// The channel-2 twin of a channel-1 parameter name: its channel digit, the
// first '1' in the name, becomes '2'.
std::string_view ChannelTwin(std::string_view channel1_name);

}  // namespace units
