#include "host/com/variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace host {

namespace {
[[noreturn]] void TypeMismatch(const Variant& v, const char* wanted) {
  throw AutomationError(DISP_E_TYPEMISMATCH, "Variant",
                        std::string("Type mismatch: ") + VarTypeName(v.Type()) + " is not " + wanted);
}
}  // namespace

const char* VarTypeName(VarType t) {
  switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Object: return "Object";
    case VarType::Boolean: return "Boolean";
    case VarType::Byte: return "Byte";
  }
  // Reached only for a value outside the enumerators, since the switch has no default.
  return "Unknown";
}

Variant Variant::Null() { Variant v; v.type_ = VarType::Null; return v; }
Variant Variant::Byte(std::uint8_t x) { Variant v; v.type_ = VarType::Byte; v.i_ = x; return v; }
Variant Variant::Integer(std::int16_t x) { Variant v; v.type_ = VarType::Integer; v.i_ = x; return v; }
Variant Variant::Long(std::int32_t x) { Variant v; v.type_ = VarType::Long; v.i_ = x; return v; }
Variant Variant::Single(float x) { Variant v; v.type_ = VarType::Single; v.d_ = x; return v; }
Variant Variant::Double(double x) { Variant v; v.type_ = VarType::Double; v.d_ = x; return v; }
// The argument is already scaled: 1.5 is passed as 15000.
Variant Variant::Currency(std::int64_t x) { Variant v; v.type_ = VarType::Currency; v.i_ = x; return v; }
Variant Variant::Date(double x) { Variant v; v.type_ = VarType::Date; v.d_ = x; return v; }
Variant Variant::String(std::string x) { Variant v; v.type_ = VarType::String; v.s_ = std::move(x); return v; }
Variant Variant::Boolean(bool x) { Variant v; v.type_ = VarType::Boolean; v.i_ = x ? -1 : 0; return v; }
Variant Variant::Object(ComPtr<IUnknown> x) { Variant v; v.type_ = VarType::Object; v.obj_ = std::move(x); return v; }

bool Variant::IsNumeric() const {
  switch (type_) {
    // Empty counts as numeric and Null does not. Date and String are not numeric either.
    case VarType::Empty: case VarType::Byte: case VarType::Integer: case VarType::Long:
    case VarType::Single: case VarType::Double: case VarType::Currency: case VarType::Boolean:
      return true;
    default:
      return false;
  }
}

std::uint8_t Variant::AsByte() const {
  if (type_ != VarType::Byte) TypeMismatch(*this, "Byte");
  return static_cast<std::uint8_t>(i_);
}
std::int16_t Variant::AsInteger() const {
  if (type_ != VarType::Integer) TypeMismatch(*this, "Integer");
  return static_cast<std::int16_t>(i_);
}
std::int32_t Variant::AsLong() const {
  if (type_ != VarType::Long) TypeMismatch(*this, "Long");
  return static_cast<std::int32_t>(i_);
}
double Variant::AsDouble() const {
  // A Single is held widened in d_, so this one accessor serves both subtypes.
  if (type_ != VarType::Double && type_ != VarType::Single) TypeMismatch(*this, "Double");
  return d_;
}
const std::string& Variant::AsString() const {
  if (type_ != VarType::String) TypeMismatch(*this, "String");
  return s_;
}
bool Variant::AsBoolean() const {
  if (type_ != VarType::Boolean) TypeMismatch(*this, "Boolean");
  return i_ != 0;
}
ComPtr<IUnknown> Variant::AsObject() const {
  if (type_ != VarType::Object) TypeMismatch(*this, "Object");
  return obj_;
}

bool Variant::IsWhole() const {
  switch (type_) {
    case VarType::Empty: case VarType::Byte: case VarType::Integer: case VarType::Long:
    case VarType::Boolean:
      return true;
    default:
      return false;
  }
}

std::int64_t Variant::ToInt64() const {
  // Empty yields 0 because i_ defaults to 0.
  if (!IsWhole()) TypeMismatch(*this, "a whole number");
  return i_;
}

double Variant::ToDouble() const {
  switch (type_) {
    case VarType::Empty: return 0.0;
    case VarType::Byte: case VarType::Integer: case VarType::Long: case VarType::Boolean:
      return static_cast<double>(i_);
    // For example, i_ = 15000 gives 1.5.
    case VarType::Currency: return static_cast<double>(i_) / 10000.0;
    case VarType::Single: case VarType::Double: case VarType::Date: return d_;
    case VarType::String: {
      const char* begin = s_.c_str();
      char* end = nullptr;
      double d = std::strtod(begin, &end);
      while (end && (*end == ' ' || *end == '\t')) ++end;
      // strtod skips leading whitespace, and trailing blanks and tabs were skipped above. So " 12
      // " gives 12, while "", "x" and "12x" are mismatches.
      if (s_.empty() || end == begin || *end != '\0') TypeMismatch(*this, "a number");
      return d;
    }
    default:
      // Null and Object end here.
      TypeMismatch(*this, "a number");
  }
}

std::string Variant::Describe() const {
  std::ostringstream out;
  out << VarTypeName(type_);
  switch (type_) {
    case VarType::Empty: case VarType::Null: break;
    case VarType::Byte: case VarType::Integer: case VarType::Long: out << ' ' << i_; break;
    case VarType::Boolean: out << (i_ ? " True" : " False"); break;
    case VarType::Currency: out << ' ' << static_cast<double>(i_) / 10000.0; break;
    case VarType::Single: case VarType::Double: case VarType::Date:
      // Seventeen significant digits are enough for any double to read back as the same value.
      out << ' ' << std::setprecision(17) << d_; break;
    case VarType::String: out << " \"" << s_ << '"'; break;
    // An Object holding no pointer is shown as Nothing.
    case VarType::Object: out << (obj_ ? " <object>" : " Nothing"); break;
  }
  return out.str();
}

bool operator==(const Variant& a, const Variant& b) {
  // Differing subtypes are never equal, so Integer 1 and Long 1 differ.
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    // A NaN is unequal even to itself.
    case VarType::Single: case VarType::Double: case VarType::Date: return a.d_ == b.d_;
    case VarType::String: return a.s_ == b.s_;
    case VarType::Object: return a.obj_ == b.obj_;
    default: return a.i_ == b.i_;
  }
}

int Compare(const Variant& value, std::int64_t constant) {
  // Whole values compare exactly in 64 bits. Anything else converts the constant to double: Double
  // 2.5 against 3 gives -1.
  if (value.IsWhole()) {
    std::int64_t v = value.ToInt64();
    return v < constant ? -1 : (v > constant ? 1 : 0);
  }
  return Compare(value, static_cast<double>(constant));
}

int Compare(const Variant& value, double constant) {
  double v = value.ToDouble();
  if (v < constant) return -1;
  if (v > constant) return 1;
  return v == constant ? 0 : kUnordered;  // a NaN is neither less, greater nor equal
}

bool IsTrue(const Variant& value) {
  if (value.IsWhole()) return value.ToInt64() != 0;
  // A NaN is not equal to 0.0, so a NaN condition holds.
  return value.ToDouble() != 0.0;
}

}  // namespace host
