#include "frame/bits.h"

#include <cstring>

namespace frame {

using host::Variant;
using host::VarType;

bool IsNaNOrInfinite(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return (static_cast<std::uint32_t>(bits >> 32) & 0x7FF00000u) == 0x7FF00000u;
}

namespace {

enum class Direction { Right, Left };

[[noreturn]] void WrongType(Direction d) {
  throw host::AutomationError(host::E_INVALIDARG, d == Direction::Right ? "BinaryShift.RShift" : "BinaryShift.LShift",
                              "wrong data type");
}

// Shift of a positive count on the pattern of the given width. The result of a
// right shift is the pattern moved down with zeros filled in; of a left shift,
// the pattern moved up with the bits above the width dropped.
std::uint32_t ShiftPattern(std::uint32_t pattern, std::int64_t count, int width, Direction d) {
  const std::uint32_t mask = width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
  pattern &= mask;
  return (d == Direction::Right ? pattern >> count : pattern << count) & mask;
}

Variant Shift(const Variant& value, std::int64_t count, Direction d) {
  if (count < 0) return Shift(value, -count, d == Direction::Right ? Direction::Left : Direction::Right);
  if (count == 0) return value;
  switch (value.Type()) {
    case VarType::Byte:
      if (count >= 8) return Variant::Byte(0);
      return Variant::Byte(static_cast<std::uint8_t>(ShiftPattern(value.AsByte(), count, 8, d)));
    case VarType::Integer:
      if (count >= 16) return Variant::Integer(0);
      return Variant::Integer(static_cast<std::int16_t>(
          ShiftPattern(static_cast<std::uint16_t>(value.AsInteger()), count, 16, d)));
    case VarType::Long:
      // A left shift past the width yields an Integer 0, not a Long 0.
      if (count >= 32) return d == Direction::Right ? Variant::Long(0) : Variant::Integer(0);
      return Variant::Long(static_cast<std::int32_t>(
          ShiftPattern(static_cast<std::uint32_t>(value.AsLong()), count, 32, d)));
    default:
      WrongType(d);
  }
}

}  // namespace

// The count is widened before it is negated, so -2147483648 shifts by
// 2147483648 places the other way: every bit is shifted out.
Variant RShift(const Variant& value, std::int32_t count) { return Shift(value, count, Direction::Right); }
Variant LShift(const Variant& value, std::int32_t count) { return Shift(value, count, Direction::Left); }

}  // namespace frame
