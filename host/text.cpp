#include "host/text.h"

#include <cstdint>
#include <cstdio>
#include <regex>

namespace host {

namespace {

// The length of the well-formed UTF-8 character at the start of `text` and
// its code point; 0 when the first byte starts none.
std::size_t CharacterAt(std::string_view text, std::uint32_t& cp) {
  const auto c = static_cast<unsigned char>(text[0]);
  std::size_t n;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  if (text.size() < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(text[k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return n;
}

}  // namespace

bool ValidUtf8(std::string_view text) {
  std::uint32_t cp;
  for (std::size_t i = 0, n; i < text.size(); i += n)
    if ((n = CharacterAt(text.substr(i), cp)) == 0) return false;
  return true;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char buf[8];
  std::uint32_t cp;
  for (std::size_t i = 0, n; i < text.size(); i += n) {
    n = CharacterAt(text.substr(i), cp);
    if (n == 0) {
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[i]));
      out += buf;
      n = 1;
    } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      out += buf;
    } else {
      out.append(text.substr(i, n));
    }
  }
  return out;
}

std::string Reason(std::string_view what) {
  if (const auto end = what.find("] "); what.starts_with('[') && end != std::string_view::npos) what.remove_prefix(end + 2);
  // The library writes a control character of its excerpt as <U+000A>: put
  // back, it is shown as every other one.
  static const std::regex kControl("<U\\+00([01][0-9A-F])>");
  std::string text;
  const char* from = what.data();
  for (std::cregex_iterator m(what.data(), what.data() + what.size(), kControl), end; m != end; ++m) {
    text.append(from, (*m)[0].first);
    text += static_cast<char>(std::stoi((*m)[1].str(), nullptr, 16));
    from = (*m)[0].second;
  }
  text.append(from, what.data() + what.size());
  return Printable(text);
}

}  // namespace host
