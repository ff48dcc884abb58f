// Bit-pattern routines kept for the item procedures: a test for a double that
// is not a finite number, and logical shifts of 8-, 16- and 32-bit variants.
#pragma once

#include <cstdint>

#include "host/com/variant.h"

namespace frame {

bool IsNaNOrInfinite(double value);

// Logical shifts of a Byte, Integer or Long variant; a negative count shifts
// the other way. Any other subtype raises E_INVALIDARG "wrong data type" from
// the routine that examined it ("BinaryShift.RShift" or "BinaryShift.LShift").
host::Variant RShift(const host::Variant& value, std::int32_t count);
host::Variant LShift(const host::Variant& value, std::int32_t count);

}  // namespace frame
