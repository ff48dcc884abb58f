// The automation variant: a value that keeps its subtype exactly as set. Item
// procedures pass 16-bit and 32-bit integers and doubles on purpose, so nothing
// here widens or narrows a value behind the caller's back.
#pragma once

#include <cstdint>
#include <string>

#include "host/com/com.h"

namespace host {

enum class VarType : std::uint16_t {
  Empty = 0,
  Null = 1,
  Integer = 2,  // signed 16-bit
  Long = 3,     // signed 32-bit
  Single = 4,
  Double = 5,
  Currency = 6,  // 64-bit integer scaled by 10000
  Date = 7,
  String = 8,  // UTF-8
  Object = 9,
  Boolean = 11,  // True is -1
  Byte = 17,     // unsigned 8-bit
};

const char* VarTypeName(VarType t);

class Variant {
 public:
  Variant() = default;  // Empty

  static Variant Null();
  static Variant Byte(std::uint8_t v);
  static Variant Integer(std::int16_t v);
  static Variant Long(std::int32_t v);
  static Variant Single(float v);
  static Variant Double(double v);
  static Variant Currency(std::int64_t scaled);  // value * 10000
  static Variant Date(double v);
  static Variant String(std::string v);
  static Variant Boolean(bool v);
  static Variant Object(ComPtr<IUnknown> v);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsNumeric() const;  // Byte, Integer, Long, Single, Double, Currency, Boolean, Empty

  // Raw accessors; each throws a type-mismatch automation error on another subtype.
  std::uint8_t AsByte() const;
  std::int16_t AsInteger() const;
  std::int32_t AsLong() const;
  double AsDouble() const;  // Single or Double
  const std::string& AsString() const;
  bool AsBoolean() const;
  ComPtr<IUnknown> AsObject() const;

  // Automation conversions: Empty counts as 0, Boolean as -1 or 0, a numeric
  // string as its number. Null and anything else raise a type-mismatch error.
  double ToDouble() const;
  // Whole number value; only for integer subtypes, Boolean and Empty.
  bool IsWhole() const;
  std::int64_t ToInt64() const;

  // A human-readable form for logs and tools ("Integer 3", "String \"x\"").
  std::string Describe() const;

  friend bool operator==(const Variant& a, const Variant& b);  // same subtype and value

 private:
  VarType type_ = VarType::Empty;
  std::int64_t i_ = 0;
  double d_ = 0;
  std::string s_;
  ComPtr<IUnknown> obj_;
};

// Numeric comparison with automation rules: integers compare as integers, a
// double on either side compares as doubles. Returns -1, 0 or 1, or kUnordered
// when the value is not a number (NaN).
constexpr int kUnordered = 2;
int Compare(const Variant& value, std::int64_t constant);
int Compare(const Variant& value, double constant);
// A bare value used as a condition holds when it is not zero.
bool IsTrue(const Variant& value);

}  // namespace host
