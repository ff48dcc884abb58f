// The automation variant keeps each subtype exactly and compares with the
// automation rules the item procedures' conditions are written against.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "host/com/variant.h"
#include "host/reference_host/hartcomps.h"

namespace {

using namespace host;

// Each case gives a value, the subtype it must report and its Describe text, and the copy must
// compare equal and keep that subtype. The cases cover the edge of each range: Byte 255, Integer
// -32768 and the lowest Long, -2147483648.
TEST(HostVariant, EverySubtypeIsKeptAsSet) {
  struct Case {
    Variant value;
    VarType type;
    std::string describe;
  };
  // A live object makes the Object subtype hold a reference that is not null, which Describe must
  // show as <object>; Object(nullptr) shows as Nothing.
  auto obj = Create<IUnknown>(HostClass::ItemReference);
  const Case cases[] = {
      {Variant(), VarType::Empty, "Empty"},
      {Variant::Null(), VarType::Null, "Null"},
      {Variant::Byte(255), VarType::Byte, "Byte 255"},
      {Variant::Integer(-32768), VarType::Integer, "Integer -32768"},
      {Variant::Long(std::numeric_limits<std::int32_t>::min()), VarType::Long, "Long -2147483648"},
      {Variant::Single(0.5f), VarType::Single, "Single 0.5"},
      {Variant::Double(-1.25), VarType::Double, "Double -1.25"},
      {Variant::String("7"), VarType::String, "String \"7\""},
      {Variant::Boolean(true), VarType::Boolean, "Boolean True"},
      {Variant::Boolean(false), VarType::Boolean, "Boolean False"},
      {Variant::Object(obj), VarType::Object, "Object <object>"},
      {Variant::Object(nullptr), VarType::Object, "Object Nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.describe);
    EXPECT_EQ(c.value.Type(), c.type);
    EXPECT_EQ(c.value.Describe(), c.describe);
    Variant copy = c.value;
    EXPECT_EQ(copy, c.value);
    EXPECT_EQ(copy.Type(), c.type);
  }
}

TEST(HostVariant, RawAccessorsRefuseEveryOtherSubtype) {
  // The same number in neighbouring subtypes: each reads only through its own accessor.
  const Variant byte = Variant::Byte(3), integer = Variant::Integer(3), lng = Variant::Long(3),
                dbl = Variant::Double(3), str = Variant::String("3"), boolean = Variant::Boolean(true);
  EXPECT_EQ(byte.AsByte(), 3);
  EXPECT_EQ(integer.AsInteger(), 3);
  EXPECT_EQ(lng.AsLong(), 3);
  EXPECT_EQ(dbl.AsDouble(), 3.0);
  EXPECT_EQ(str.AsString(), "3");
  EXPECT_TRUE(boolean.AsBoolean());
  // Each expected throw pairs a value with the accessor of a neighbouring width or kind. A raw
  // accessor never widens (Byte to Integer, Integer to Long), never narrows (Long to Integer),
  // never reads a number's text, and never turns True into a number.
  EXPECT_THROW(byte.AsInteger(), AutomationError);
  EXPECT_THROW(integer.AsLong(), AutomationError);
  EXPECT_THROW(lng.AsInteger(), AutomationError);
  EXPECT_THROW(lng.AsDouble(), AutomationError);
  EXPECT_THROW(dbl.AsLong(), AutomationError);
  EXPECT_THROW(str.AsLong(), AutomationError);
  EXPECT_THROW(boolean.AsInteger(), AutomationError);
  EXPECT_THROW(Variant().AsObject(), AutomationError);
  // The try form lets the test check the error's number: reading Null as text must fail as
  // DISP_E_TYPEMISMATCH, not as some other automation error.
  try {
    Variant::Null().AsString();
    FAIL() << "no error raised";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), DISP_E_TYPEMISMATCH);
  }

  // Equality includes the subtype.
  EXPECT_NE(byte, integer);
  EXPECT_NE(integer, lng);
  EXPECT_NE(lng, dbl);
  // True counts as -1 in every comparison with a number, yet it is not equal to Integer(-1),
  // because equality also compares the subtype. Empty and Null differ for the same reason.
  EXPECT_NE(Variant::Boolean(true), Variant::Integer(-1));
  EXPECT_NE(Variant(), Variant::Null());
}

// 0.1 has no exact float. Widening 0.1f gives about 0.10000000149, so AsDouble returns the float's
// own value, not 0.1, and the Single is not equal to Double(0.1).
TEST(HostVariant, ASingleKeepsItsOwnPrecision) {
  const Variant s = Variant::Single(0.1f);
  EXPECT_EQ(s.AsDouble(), static_cast<double>(0.1f));
  EXPECT_NE(s.AsDouble(), 0.1);
  EXPECT_NE(s, Variant::Double(0.1));
}

// True converts to -1 and False to 0 in each numeric conversion. So comparing True with 1 gives -1
// (less), and comparing it with -1 gives 0.
TEST(HostVariant, BooleanTrueIsMinusOne) {
  EXPECT_EQ(Variant::Boolean(true).ToInt64(), -1);
  EXPECT_EQ(Variant::Boolean(true).ToDouble(), -1.0);
  EXPECT_EQ(Variant::Boolean(false).ToInt64(), 0);
  EXPECT_EQ(Compare(Variant::Boolean(true), std::int64_t{-1}), 0);
  EXPECT_EQ(Compare(Variant::Boolean(true), std::int64_t{1}), -1);
}

// Byte reads as 0 to 255: 200 stays 200, and 255 is above 0, not a signed -1.
TEST(HostVariant, AByteIsUnsigned) {
  EXPECT_EQ(Variant::Byte(200).ToInt64(), 200);
  EXPECT_EQ(Compare(Variant::Byte(255), std::int64_t{0}), 1);
}

// Compare returns -1, 0 or 1 as the value is below, equal to or above the constant. Long
// 2147483647 against 2147483646 gives 1, with no overflow at the top of the 32-bit range.
TEST(HostVariant, CompareWithIntegerAndDoubleConstants) {
  struct Case {
    Variant value;
    double constant;
    bool integerConstant;  // compare against std::int64_t instead of double
    int expected;
  };
  const Case cases[] = {
      {Variant::Integer(3), 3, true, 0},
      {Variant::Integer(-1), 0, true, -1},
      {Variant::Long(2147483647), 2147483646, true, 1},
      {Variant::Long(2), 2.0, false, 0},
      {Variant::Long(2), 2.5, false, -1},
      {Variant::Double(2.5), 2, true, 1},   // a double on one side compares as doubles
      {Variant::Double(2.0), 2, true, 0},
      {Variant::Double(1.9999), 2, true, -1},
      {Variant::Single(2.5f), 3, true, -1},
      {Variant::Currency(25000), 2, true, 1},  // 2.5
      {Variant(), 0, true, 0},                 // Empty counts as 0
      {Variant(), 0.0, false, 0},
      {Variant(), 1, true, -1},
      {Variant(), -0.5, false, 1},
      {Variant::String("42"), 42, true, 0},  // a numeric text compares as its number
      {Variant::String("1.5"), 1.0, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.Describe() + (c.integerConstant ? " vs integer " : " vs double ") +
                 std::to_string(c.constant));
    // The integer overload gets the constant cast to std::int64_t. Every case that asks for it
    // uses a whole number, so the cast loses nothing.
    int got = c.integerConstant ? Compare(c.value, static_cast<std::int64_t>(c.constant)) : Compare(c.value, c.constant);
    EXPECT_EQ(got, c.expected);
  }
}

// Null, a text that is no number (the empty text too) and a Nothing object all raise, from both
// Compare overloads and from IsTrue. Empty, by contrast, counts as 0.
TEST(HostVariant, ValuesOfNoNumberRaiseOnComparison) {
  const Variant values[] = {Variant::Null(), Variant::String("abc"), Variant::String(""),
                            Variant::Object(nullptr)};
  for (const auto& v : values) {
    SCOPED_TRACE(v.Describe());
    EXPECT_THROW(Compare(v, std::int64_t{0}), AutomationError);
    EXPECT_THROW(Compare(v, 0.0), AutomationError);
    EXPECT_THROW(IsTrue(v), AutomationError);
  }
}

// Only an exact zero is false: Double(0.001) and Single(-0.5) are true. A numeric text counts as
// its number here too, so "0" is false and "2" is true.
TEST(HostVariant, IsTrueHoldsForEveryValueButZero) {
  const std::pair<Variant, bool> cases[] = {
      {Variant(), false},
      {Variant::Integer(0), false},
      {Variant::Long(1), true},
      {Variant::Long(-1), true},
      {Variant::Byte(0), false},
      {Variant::Double(0.0), false},
      {Variant::Double(0.001), true},
      {Variant::Single(-0.5f), true},
      {Variant::Boolean(true), true},
      {Variant::Boolean(false), false},
      {Variant::String("0"), false},
      {Variant::String("2"), true},
  };
  for (const auto& [v, expected] : cases) {
    SCOPED_TRACE(v.Describe());
    EXPECT_EQ(IsTrue(v), expected);
  }
}

}  // namespace
