/*
 * Converts a GUID to and from text of 32 hex digits in dash-separated groups of 8, 4, 4, 4 and 12.
 * ToString writes uppercase digits inside braces. Parse accepts the text with or without braces
 * and throws std::invalid_argument for any other shape.
 */
#include "host/com/com.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace host {

// ---------------------------------------------------------------- GUID text

std::string GUID::ToString() const {
  // The braced form is 38 characters, so 40 leaves room for the NUL.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3,
                data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
  return buf;
}

GUID GUID::Parse(const std::string& text) {
  std::string t = text;
  // Braces are stripped only as a pair around exactly 36 characters; a lone brace fails the length
  // check below.
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
    throw std::invalid_argument("not a GUID: " + text);
  std::string hex;
  for (char c : t)
    if (c != '-') {
      if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("not a GUID: " + text);
      hex += c;
    }
  // A dash in place of a digit would leave too few digits for the last group.
  if (hex.size() != 32) throw std::invalid_argument("not a GUID: " + text);
  // Offsets count digits with the dashes removed: part(8, 4) takes the ninth to twelfth digits,
  // which become data2.
  auto part = [&](std::size_t at, std::size_t len) { return std::stoul(hex.substr(at, len), nullptr, 16); };
  GUID g;
  g.data1 = static_cast<std::uint32_t>(part(0, 8));
  g.data2 = static_cast<std::uint16_t>(part(8, 4));
  g.data3 = static_cast<std::uint16_t>(part(12, 4));
  // data4 is filled from the last 16 digits, two per byte, so "...-0A1B-..." gives data4[0] = 0x0A
  // and data4[1] = 0x1B.
  for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<std::uint8_t>(part(16 + 2 * i, 2));
  return g;
}

}  // namespace host
