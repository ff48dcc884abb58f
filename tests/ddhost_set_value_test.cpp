// How ddhost reads the values a user gives: one rule for --set, --device-set
// and --value (the text's form decides), and for a profile's JSON numbers,
// which are read as if written on the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "tests/host_temp_registry.h"
#include "tools/ddhost/set_value.h"

namespace {

using host::Variant;

// Equal only with the same subtype, so Long(7) and Double(7.0) differ here even though they are
// the same number; NaN never equals itself, so any two Double NaNs count as the same.
bool SameValue(const Variant& a, const Variant& b) {
  if (a.Type() != b.Type()) return false;
  if (a.Type() == host::VarType::Double && std::isnan(a.ToDouble())) return std::isnan(b.ToDouble());
  return a == b;
}

// Each text goes through ParseSetValue and must give exactly the listed subtype and value: "0123"
// must be Long 123, not octal 83; "2147483648.0" is a Double only because of its decimal point.
TEST(DdhostSetValue, TheFormOfTheWholeTextDecidesTheSubtype) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    Variant expected;
  } cases[] = {
      {"0123", Variant::Long(123)},  // never octal
      {"08", Variant::Long(8)},
      {"0", Variant::Long(0)},
      {"-0042", Variant::Long(-42)},
      {"+7", Variant::Long(7)},
      {"2147483647", Variant::Long(2147483647)},
      {"-2147483648", Variant::Long(std::numeric_limits<std::int32_t>::min())},
      {"0x0500", Variant::Long(0x0500)},
      {"0XfF", Variant::Long(255)},
      {"-0x10", Variant::Long(-16)},
      {"0x7FFFFFFF", Variant::Long(0x7FFFFFFF)},
      {"1.5", Variant::Double(1.5)},
      {"007.25", Variant::Double(7.25)},
      {"1e3", Variant::Double(1000.0)},
      {"-.5", Variant::Double(-0.5)},
      {"5.", Variant::Double(5.0)},
      {"2147483648.0", Variant::Double(2147483648.0)},
      {"-Infinity", Variant::Double(-inf)},
      {"inf", Variant::Double(inf)},
      {"NaN", Variant::Double(std::numeric_limits<double>::quiet_NaN())},
      // Anything else is a text, as written: blanks make no number.
      {" 7", Variant::String(" 7")},
      {"7 ", Variant::String("7 ")},
      {"0x", Variant::String("0x")},
      {"0x1G", Variant::String("0x1G")},
      {"0x1p3", Variant::String("0x1p3")},
      {"1e", Variant::String("1e")},
      {".", Variant::String(".")},
      {"12a", Variant::String("12a")},
      {"FT-101", Variant::String("FT-101")},
      {"Gr\xC3\xBC\xC3\x9F" "e", Variant::String("Gr\xC3\xBC\xC3\x9F" "e")},
      {"", Variant::String("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // On a mismatch, Describe() shows what the parser produced.
    const Variant got = ddhost::ParseSetValue(c.text);
    EXPECT_TRUE(SameValue(got, c.expected)) << got.Describe();
  }
}

// Each text must throw InputError whose message contains the given phrase. "0x80000000" is
// 2147483648, one past the largest signed 32-bit value, so it is refused even though it fits in 32
// unsigned bits.
TEST(DdhostSetValue, RefusesIntegersBeyond32BitsRealsBeyondADoubleAndBrokenUtf8) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"2147483648", "32-bit range"},
      {"-2147483649", "32-bit range"},
      {"0x80000000", "32-bit range"},
      {"-0x80000001", "32-bit range"},
      {"18446744073709551615", "32-bit range"},
      {"99999999999999999999999", "32-bit range"},
      {"1e999", "range of a Double"},
      {"-1e999", "range of a Double"},
      {"\xFF", "not valid UTF-8"},
      {"a\xC3(", "not valid UTF-8"},
      {"\xC0\xAF", "not valid UTF-8"},      // overlong
      {"\xED\xA0\x80", "not valid UTF-8"},  // a surrogate
      {"\xF4\x90\x80\x80", "not valid UTF-8"},  // beyond U+10FFFF
      {"\xE2\x82", "not valid UTF-8"},      // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ddhost::ParseSetValue(c.text);
      // Reached only when ParseSetValue returned without throwing, which fails the case.
      ADD_FAILURE() << "taken";
    } catch (const ddhost::InputError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

class DdhostProfile : public ::testing::Test {
 protected:
  // Overwrites the same file on each call, in binary mode so the bytes reach the file as written.
  // It returns the path, so a call can be passed straight to Read.
  std::string Write(const std::string& text) {
    std::ofstream(path_, std::ios::binary) << text;
    return path_;
  }
  // Every name and value the reader hands over, in the order it hands them.
  static std::vector<std::pair<std::string, Variant>> Read(const std::string& path) {
    std::vector<std::pair<std::string, Variant>> values;
    // The callback moves each value into the vector, so the vector keeps the order in which the
    // reader reports names, duplicates included.
    ddhost::ReadProfile(path, [&](const std::string& name, Variant&& value) { values.emplace_back(name, std::move(value)); });
    return values;
  }
  // Must be declared before path_: members are initialized in declaration order, and path_ is
  // built from folder_.Path().
  qrvtest::TempFolder folder_{"ddhost-profile"};
  const std::string path_ = folder_.Path() + "/profile.json";
};

// The profile names "a" twice. Both entries are expected, in file order, so whoever applies them
// last keeps 8. "d" is 4294967296.0, beyond 32 bits, and stays a Double because of its decimal
// point. "f" and "g" are JSON strings, so they stay texts and the command-line rule never reads
// them as numbers.
TEST_F(DdhostProfile, NumbersFollowTheCommandLineRuleAndStringsStayTexts) {
  const auto values = Read(
      Write(R"({"a": 7, "b": -2147483648, "c": 1.5, "d": 4294967296.0, "e": 1e3, "f": "0x0500", "g": " 7",)"
            R"( "h": true, "a": 8})"));
  const std::vector<std::pair<std::string, Variant>> expected = {
      {"a", Variant::Long(7)},          {"b", Variant::Long(std::numeric_limits<std::int32_t>::min())},
      {"c", Variant::Double(1.5)},      {"d", Variant::Double(4294967296.0)},
      {"e", Variant::Double(1000.0)},   {"f", Variant::String("0x0500")},
      {"g", Variant::String(" 7")},     {"h", Variant::Boolean(true)},
      {"a", Variant::Long(8)}};  // in file order: the last of a name wins
  EXPECT_EQ(values, expected);
}

// Every refusal must throw InputError, begin with the profile's path followed by ": ", and contain
// the listed phrase. This covers out-of-range numbers, null, arrays, objects, a top level that is
// not an object, and broken or empty JSON.
TEST_F(DdhostProfile, RefusalsNameTheFileAndTheValue) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {R"({"a": 18446744073709551615})", "value of 'a': the integer '18446744073709551615' is beyond the 32-bit range"},
      {R"({"a": -2147483649})", "value of 'a': the integer '-2147483649' is beyond the 32-bit range"},
      {R"({"a": 123456789012345678901234567890})", "value of 'a': the integer"},
      {R"({"a": 1e999})", "value of 'a': the real '1e999' is beyond the range of a Double"},
      {R"({"a": null})", "value of 'a' must be a number, a text, true or false, not null"},
      {R"({"a": [1]})", "value of 'a' must be a number, a text, true or false, not an array"},
      {R"({"a": {"b": 1}})", "value of 'a' must be a number, a text, true or false, not an object"},
      {R"([1, 2])", "must hold one JSON object of values"},
      {R"(42)", "must hold one JSON object of values"},
      {R"("text")", "must hold one JSON object of values"},
      {R"({"a": 1)", "not valid JSON"},
      {"{\"a\": \"\xFF\"}", "not valid JSON"},
      {"", "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Read(Write(c.text));
      ADD_FAILURE() << "taken";
    } catch (const ddhost::InputError& e) {
      const std::string what = e.what();
      // rfind with start position 0 only matches at the very beginning, so this checks that the
      // message starts with the path.
      EXPECT_EQ(what.rfind(path_ + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // A file that does not exist must also be reported as InputError, the same type as a parse
  // refusal.
  EXPECT_THROW(Read(path_ + ".missing"), ddhost::InputError);
}

}  // namespace
