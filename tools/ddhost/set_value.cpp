#include "tools/ddhost/set_value.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace ddhost {

using host::Variant;

namespace {

// 0x or 0X after an optional sign (and the blanks strtoll skips).
bool Hexadecimal(const std::string& text) {
  std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at != std::string::npos && (text[at] == '+' || text[at] == '-')) ++at;
  return at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
}

}  // namespace

Variant ParseSetValue(const std::string& text) {
  if (text.empty()) return Variant::String(text);
  const bool hex = Hexadecimal(text);
  char* end = nullptr;
  errno = 0;
  const long long i = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
  if (*end == '\0' && errno == 0 && i >= INT32_MIN && i <= INT32_MAX) return Variant::Long(static_cast<std::int32_t>(i));
  // A real is written in decimal; a 0x text that is no 32-bit integer stays text.
  if (!hex) {
    const double d = std::strtod(text.c_str(), &end);
    if (*end == '\0') return Variant::Double(d);
  }
  return Variant::String(text);
}

}  // namespace ddhost
