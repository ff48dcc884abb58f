// The bit-pattern routines: the finite-number test and the logical shifts of
// Byte, Integer and Long variants.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

#include "frame/bits.h"
#include "tests/test_support.h"

namespace {

using host::Variant;

// ---------------------------------------------------------------- IsNaNOrInfinite

double WithBits(std::uint64_t bits) {
  // Reads a 64-bit pattern as a double through memcpy, which is well defined where a pointer cast
  // would not be. This gives NaNs and edge patterns that no limits constant offers.
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// True whenever the exponent field is all ones, whatever the sign or payload. The false cases sit
// just below that: 0x7FEFFFFFFFFFFFFF has exponent 0x7FE, and 0x7FE0000000000000 has only the low
// exponent bit clear.
TEST(FrameBits, IsNaNOrInfiniteOnlyForAnAllOnesExponent) {
  using L = std::numeric_limits<double>;
  const struct {
    const char* what;
    double value;
    bool expected;
  } cases[] = {
      {"+infinity", L::infinity(), true},
      {"-infinity", -L::infinity(), true},
      {"quiet NaN", L::quiet_NaN(), true},
      {"NaN with the sign bit", WithBits(0xFFF8000000000000ull), true},
      {"signalling NaN", WithBits(0x7FF0000000000001ull), true},
      {"NaN with a full payload", WithBits(0x7FFFFFFFFFFFFFFFull), true},
      {"0", 0.0, false},
      {"-0", -0.0, false},
      {"1.0", 1.0, false},
      {"largest finite", L::max(), false},
      {"most negative finite", L::lowest(), false},
      {"smallest normal", L::min(), false},
      {"smallest subnormal", L::denorm_min(), false},
      {"exponent all ones but one", WithBits(0x7FEFFFFFFFFFFFFFull), false},
      {"only the low exponent bit clear", WithBits(0x7FE0000000000000ull), false},
  };
  for (const auto& c : cases) EXPECT_EQ(frame::IsNaNOrInfinite(c.value), c.expected) << c.what;
}

// ---------------------------------------------------------------- shifts

enum class Routine { R, L };

// Picks the routine from a tag, so the tables below can hold the routine as data.
Variant Shift(Routine r, const Variant& v, std::int32_t count) {
  return r == Routine::R ? frame::RShift(v, count) : frame::LShift(v, count);
}

// The name is also the gtest test name, so it must be unique and use only letters, digits and
// underscores.
struct ShiftCase {
  std::string name;  // states the case and its result
  Routine routine;
  Variant value;
  std::int32_t count;
  Variant expected;
};

// gtest prints a failing parameter with this, as the call and its expected result.
void PrintTo(const ShiftCase& c, std::ostream* os) {
  *os << (c.routine == Routine::R ? "RShift(" : "LShift(") << c.value.Describe() << ", " << c.count << ") = "
      << c.expected.Describe();
}

std::vector<ShiftCase> ShiftCases() {
  using R = Routine;
  // Each helper casts to the variant's width first: B(255) is the byte 0xFF, I(-1) the 16-bit
  // pattern 0xFFFF, and L(INT_MIN) the pattern 0x80000000.
  const auto B = [](int v) { return Variant::Byte(static_cast<std::uint8_t>(v)); };
  const auto I = [](int v) { return Variant::Integer(static_cast<std::int16_t>(v)); };
  const auto L = [](std::int64_t v) { return Variant::Long(static_cast<std::int32_t>(v)); };
  // Shifts act on the unsigned pattern. I(-2) is 0xFFFE, and 0xFFFE >> 14 gives 3. Bits pushed
  // past the width are lost: 0x4001 << 2 is 0x10004, which keeps 4. A count at or past the width
  // gives 0. Byte and Integer keep their subtype, but a Long shifted out to the left comes back as
  // Integer 0, while one shifted out to the right stays Long 0.
  return {
      // Byte
      {"RShift_Byte255_By1_Is127", R::R, B(255), 1, B(127)},
      {"RShift_Byte255_By7_Is1", R::R, B(255), 7, B(1)},
      {"RShift_Byte255_By8_IsByte0", R::R, B(255), 8, B(0)},
      {"LShift_Byte129_By1_Is2", R::L, B(129), 1, B(2)},
      {"LShift_Byte255_By7_Is128", R::L, B(255), 7, B(128)},
      {"LShift_Byte1_By8_IsByte0", R::L, B(1), 8, B(0)},
      // Integer: logical shifts of the 16-bit pattern
      {"RShift_Integer3_By1_Is1", R::R, I(3), 1, I(1)},
      {"RShift_Integer7_By1_Is3", R::R, I(7), 1, I(3)},
      {"RShift_IntegerMinus1_By1_Is32767", R::R, I(-1), 1, I(32767)},
      {"RShift_IntegerMinus32768_By15_Is1", R::R, I(-32768), 15, I(1)},
      {"RShift_IntegerMinus2_By14_Is3", R::R, I(-2), 14, I(3)},
      {"LShift_Integer16384_By1_IsMinus32768", R::L, I(16384), 1, I(-32768)},
      {"LShift_Integer1_By15_IsMinus32768", R::L, I(1), 15, I(-32768)},
      {"LShift_Integer3_By15_IsMinus32768", R::L, I(3), 15, I(-32768)},
      {"LShift_IntegerMinus1_By1_IsMinus2", R::L, I(-1), 1, I(-2)},
      {"LShift_Integer16385_By2_Is4", R::L, I(0x4001), 2, I(4)},
      {"RShift_IntegerMinus1_By16_IsInteger0", R::R, I(-1), 16, I(0)},
      {"LShift_IntegerMinus1_By16_IsInteger0", R::L, I(-1), 16, I(0)},
      // Long
      {"RShift_LongMinus1_By31_Is1", R::R, L(-1), 31, L(1)},
      {"RShift_LongMin_By1_Is0x40000000", R::R, L(INT_MIN), 1, L(0x40000000)},
      {"LShift_Long1_By31_IsLongMin", R::L, L(1), 31, L(INT_MIN)},
      {"LShift_Long0x40000000_By1_IsLongMin", R::L, L(0x40000000), 1, L(INT_MIN)},
      {"LShift_Long0x12345678_By4_Is0x23456780", R::L, L(0x12345678), 4, L(0x23456780)},
      {"RShift_LongMinus1_By32_IsLong0", R::R, L(-1), 32, L(0)},
      {"LShift_LongMinus1_By32_IsInteger0", R::L, L(-1), 32, I(0)},
      {"RShift_Long1_By1000_IsLong0", R::R, L(1), 1000, L(0)},
      {"LShift_Long1_ByInt32Max_IsInteger0", R::L, L(1), INT_MAX, I(0)},
      // A negative count shifts the other way.
      {"RShift_Integer7_ByMinus1_Is14", R::R, I(7), -1, I(14)},
      {"LShift_Integer7_By1_Is14", R::L, I(7), 1, I(14)},
      {"LShift_Long8_ByMinus3_Is1", R::L, L(8), -3, L(1)},
      {"LShift_Byte128_ByMinus1_Is64", R::L, B(128), -1, B(64)},
      {"RShift_Long1_ByMinus32_IsInteger0", R::R, L(1), -32, I(0)},
      {"LShift_LongMinus1_ByMinus32_IsLong0", R::L, L(-1), -32, L(0)},
      // The count -2147483648 is widened before it is negated, so it shifts by
      // 2147483648 places the other way and every bit goes.
      {"RShift_Byte_ByInt32Min_ShiftsLeftOut_Byte0", R::R, B(255), INT_MIN, B(0)},
      {"RShift_Integer_ByInt32Min_ShiftsLeftOut_Integer0", R::R, I(-1), INT_MIN, I(0)},
      {"RShift_Long_ByInt32Min_ShiftsLeftOut_Integer0", R::R, L(-1), INT_MIN, I(0)},
      {"LShift_Byte_ByInt32Min_ShiftsRightOut_Byte0", R::L, B(255), INT_MIN, B(0)},
      {"LShift_Integer_ByInt32Min_ShiftsRightOut_Integer0", R::L, I(-1), INT_MIN, I(0)},
      {"LShift_Long_ByInt32Min_ShiftsRightOut_Long0", R::L, L(-1), INT_MIN, L(0)},
      // By 0 the value comes back as it is, whatever its subtype.
      {"RShift_String_By0_Unchanged", R::R, Variant::String("abc"), 0, Variant::String("abc")},
      {"LShift_String_By0_Unchanged", R::L, Variant::String("abc"), 0, Variant::String("abc")},
      {"RShift_Double_By0_Unchanged", R::R, Variant::Double(2.5), 0, Variant::Double(2.5)},
      {"LShift_Single_By0_Unchanged", R::L, Variant::Single(2.5f), 0, Variant::Single(2.5f)},
      {"RShift_Empty_By0_Unchanged", R::R, Variant(), 0, Variant()},
      {"LShift_Null_By0_Unchanged", R::L, Variant::Null(), 0, Variant::Null()},
      {"RShift_Boolean_By0_Unchanged", R::R, Variant::Boolean(true), 0, Variant::Boolean(true)},
      {"LShift_Currency_By0_Unchanged", R::L, Variant::Currency(12345), 0, Variant::Currency(12345)},
      {"RShift_Integer_By0_Unchanged", R::R, I(-5), 0, I(-5)},
      {"LShift_Long_By0_Unchanged", R::L, L(-5), 0, L(-5)},
  };
}

// Each ShiftCase becomes its own instance of the Case test below.
class FrameShift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(FrameShift, Case) {
  const auto& c = GetParam();
  const Variant result = Shift(c.routine, c.value, c.count);
  // The subtype is checked on its own, not left to the Variant comparison alone, so the
  // Integer-versus-Long results in the table are pinned.
  EXPECT_EQ(result.Type(), c.expected.Type()) << result.Describe();
  EXPECT_EQ(result, c.expected) << result.Describe();
}

// Names each instance after its case, so a failure reads as Table/FrameShift.Case/<name>.
INSTANTIATE_TEST_SUITE_P(Table, FrameShift, ::testing::ValuesIn(ShiftCases()),
                         [](const ::testing::TestParamInfo<ShiftCase>& info) { return info.param.name; });

// The shifts written out arithmetically (divide, mask, OR in the former sign
// bit; keep the low bits, multiply, OR in the new sign bit) for every count
// within the width and a spread of values.
TEST(FrameBits, ShiftsMatchTheirArithmeticDefinitionForEveryCount) {
  // For Byte, the right shift is a plain shift of 0..255. The left shift multiplies, then masks to
  // 8 bits: 129 << 1 is 258, and 258 & 0xFF is 2.
  for (int v : {0, 1, 2, 3, 127, 128, 129, 254, 255}) {
    for (int n = 1; n <= 7; ++n) {
      EXPECT_EQ(frame::RShift(Variant::Byte(static_cast<std::uint8_t>(v)), n),
                Variant::Byte(static_cast<std::uint8_t>(v >> n))) << v << " >> " << n;
      EXPECT_EQ(frame::LShift(Variant::Byte(static_cast<std::uint8_t>(v)), n),
                Variant::Byte(static_cast<std::uint8_t>((v * (1 << n)) & 0xFF))) << v << " << " << n;
    }
  }
  for (int v : {0, 1, -1, 2, -2, 3, 7, 0x4000, 0x4001, 0x7FFF, -32768, -32767, 12345, -12345, 0x5555, -0x5556}) {
    for (int n = 1; n <= 15; ++n) {
      // For a negative value, the low 15 bits are divided and the old sign bit is placed at bit
      // 15-n. For example, with v=-2 and n=14: 0x7FFE/16384 is 1, and 1 | 2 gives 3.
      const int right = v >= 0 ? v / (1 << n) : ((v & 0x7FFF) / (1 << n)) | (1 << (15 - n));
      // Only the bits below 15-n stay among the value bits. Bit 15-n becomes the sign bit: v=16384
      // with n=1 keeps 0 and then gets -32768.
      int left = (v & ((1 << (15 - n)) - 1)) * (1 << n);
      if ((v >> (15 - n)) & 1) left |= -32768;
      EXPECT_EQ(frame::RShift(Variant::Integer(static_cast<std::int16_t>(v)), n),
                Variant::Integer(static_cast<std::int16_t>(right))) << v << " >> " << n;
      EXPECT_EQ(frame::LShift(Variant::Integer(static_cast<std::int16_t>(v)), n),
                Variant::Integer(static_cast<std::int16_t>(left))) << v << " << " << n;
    }
  }
  // Computed in 64 bits, so that 1 << 31, the products and the sign constant do not overflow
  // int32.
  for (std::int64_t v : {0LL, 1LL, -1LL, 2LL, -2LL, 0x40000000LL, 0x7FFFFFFFLL, -2147483648LL, -2147483647LL,
                         123456789LL, -123456789LL, 0x55555555LL, -0x55555556LL}) {
    for (int n = 1; n <= 31; ++n) {
      const std::int64_t p = std::int64_t{1} << n;
      // With v=INT_MIN and n=1: the low 31 bits are 0, and ORing in 1 << 30 gives 0x40000000, as
      // in the table.
      const std::int64_t right = v >= 0 ? v / p : ((v & 0x7FFFFFFF) / p) | (std::int64_t{1} << (31 - n));
      std::int64_t left = (v & ((std::int64_t{1} << (31 - n)) - 1)) * p;
      if ((v >> (31 - n)) & 1) left |= -2147483648LL;
      EXPECT_EQ(frame::RShift(Variant::Long(static_cast<std::int32_t>(v)), n),
                Variant::Long(static_cast<std::int32_t>(right))) << v << " >> " << n;
      EXPECT_EQ(frame::LShift(Variant::Long(static_cast<std::int32_t>(v)), n),
                Variant::Long(static_cast<std::int32_t>(left))) << v << " << " << n;
    }
  }
}

// Counts up to 40 go past every width, so the out-of-range results must also swap between the two
// routines.
TEST(FrameBits, NegativeCountIsTheOtherRoutine) {
  const Variant values[] = {Variant::Byte(0xA5), Variant::Integer(-12345), Variant::Integer(77),
                            Variant::Long(-123456789), Variant::Long(0x12345678)};
  for (const auto& v : values)
    for (int n = 1; n <= 40; ++n) {
      EXPECT_EQ(frame::RShift(v, -n), frame::LShift(v, n)) << v.Describe() << " by " << n;
      EXPECT_EQ(frame::LShift(v, -n), frame::RShift(v, n)) << v.Describe() << " by " << n;
    }
}

// Only Byte, Integer and Long shift; the error names the routine that looked
// at the type, which for a negative count is the other one.
TEST(FrameBits, OtherSubtypesAreTheWrongDataType) {
  // Every subtype other than Byte, Integer and Long, Empty, Null and an object included, must be
  // refused. Count 0 is left out, because by 0 any value comes back unchanged.
  const Variant values[] = {
      Variant(),
      Variant::Null(),
      Variant::Double(1.0),
      Variant::Single(1.0f),
      Variant::Currency(10000),
      Variant::Date(45000.5),
      Variant::String("12"),
      Variant::Boolean(true),
      Variant::Object(host::Create<host::IUnknown>(host::HostClass::ItemReference)),
  };
  // The source names the routine that looked at the type. A negative count reports the other
  // routine, and INT_MIN counts as negative too.
  const struct {
    Routine routine;
    std::int32_t count;
    const char* source;
  } calls[] = {
      {Routine::R, 1, "BinaryShift.RShift"},     {Routine::L, 1, "BinaryShift.LShift"},
      {Routine::R, 100, "BinaryShift.RShift"},   {Routine::L, -2, "BinaryShift.RShift"},
      {Routine::R, -1, "BinaryShift.LShift"},    {Routine::R, INT_MIN, "BinaryShift.LShift"},
      {Routine::L, INT_MIN, "BinaryShift.RShift"},
  };
  for (const auto& v : values)
    for (const auto& c : calls) {
      SCOPED_TRACE(v.Describe() + " by " + std::to_string(c.count));
      // The call must throw host::AutomationError; returning normally adds a failure, and no other
      // exception type is caught here.
      try {
        Shift(c.routine, v, c.count);
        ADD_FAILURE() << "no error";
      } catch (const host::AutomationError& e) {
        // The error number, source and description must all match for every value and call.
        EXPECT_EQ(static_cast<std::uint32_t>(e.Number()), 0x80070057u);
        EXPECT_EQ(e.Source(), c.source);
        EXPECT_EQ(e.Description(), "wrong data type");
      }
    }
}

}  // namespace
