// The store's JSON text, written byte for byte as the JSON library it was
// first written with writes it, so that a store read and written again keeps
// its bytes.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/registry/registry.h"
#include "host/registry/registry_store.h"
#include "host/support/text.h"

namespace host::registry {

std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  quoted += Excerpt(name, kShownCharacters);
  quoted += '"';
  return quoted;
}

namespace {

// The length of the well-formed UTF-8 sequence that starts at text[at], 0
// when none does (by Unicode's table of well-formed byte sequences: no
// overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  return length;
}

// The text as a JSON string, as the JSON library the store was first written
// with escapes it, so a store rewritten keeps its bytes; false when it is no UTF-8.
bool AppendString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain = 0;  // the first byte not appended yet
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      const std::size_t length = Utf8Length(text, at);
      if (length == 0) return false;
      at += length;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++at;
      continue;
    }
    out.append(text.substr(plain, at - plain));
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
      }
    }
    plain = ++at;
  }
  out.append(text.substr(plain));
  out += '"';
  return true;
}

}  // namespace

std::string StoreText(const Store& store, bool indented) {
  if (store.empty()) return "{}";
  std::string out;
  const auto append = [&](const std::string& text, const std::string& key) {
    if (!AppendString(out, text))
      throw std::invalid_argument("the key " + Quoted(key) + " holds text that is no UTF-8, which JSON cannot hold");
  };
  const char* const open = indented ? "{\n" : "{";
  const char* const next = indented ? ",\n" : ",";
  const char* const colon = indented ? ": " : ":";
  out += open;
  for (auto k = store.begin(); k != store.end(); ++k) {
    if (k != store.begin()) out += next;
    if (indented) out += "  ";
    append(k->first, k->first);
    out += colon;
    if (k->second.empty()) {
      out += "{}";
      continue;
    }
    out += open;
    for (auto v = k->second.begin(); v != k->second.end(); ++v) {
      if (v != k->second.begin()) out += next;
      if (indented) out += "    ";
      append(v->first, k->first);
      out += colon;
      append(v->second, k->first);
    }
    out += indented ? "\n  }" : "}";
  }
  out += indented ? "\n}" : "}";
  return out;
}

}  // namespace host::registry
