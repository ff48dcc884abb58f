// How ddhost reads `--set NAME=VALUE`: decimal integers as decimal whatever
// their leading zeros, 0x numbers as hexadecimal (matrix addresses such as
// 0x0500), reals as Double and anything else as text.
#include <gtest/gtest.h>

#include "tools/ddhost/set_value.h"

namespace {

using host::Variant;

TEST(DdhostSetValue, ReadsDecimalAndHexadecimalIntegersRealsAndTexts) {
  const struct {
    const char* text;
    Variant expected;
  } cases[] = {
      {"0123", Variant::Long(123)},   // not octal 83
      {"08", Variant::Long(8)},       // not a Double
      {"0", Variant::Long(0)},
      {"-0042", Variant::Long(-42)},
      {"+7", Variant::Long(7)},
      {"2147483647", Variant::Long(2147483647)},
      {"0x0500", Variant::Long(0x0500)},
      {"0XfF", Variant::Long(255)},
      {"-0x10", Variant::Long(-16)},
      {"2147483648", Variant::Double(2147483648.0)},  // beyond Long: a real
      {"1.5", Variant::Double(1.5)},
      {"007.25", Variant::Double(7.25)},
      {"1e3", Variant::Double(1000.0)},
      {"0x", Variant::String("0x")},
      {"0x1G", Variant::String("0x1G")},
      {"12a", Variant::String("12a")},
      {"FT-101", Variant::String("FT-101")},
      {"", Variant::String("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ddhost::ParseSetValue(c.text), c.expected) << ddhost::ParseSetValue(c.text).Describe();
  }
}

}  // namespace
