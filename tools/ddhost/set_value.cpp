#include "tools/ddhost/set_value.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace ddhost {

using host::Variant;

namespace {

bool Digits(std::string_view s, bool hex) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  return true;
}

std::string_view WithoutSign(std::string_view s) {
  return !s.empty() && (s[0] == '+' || s[0] == '-') ? s.substr(1) : s;
}

bool Hexadecimal(std::string_view s) {
  s = WithoutSign(s);
  return s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && Digits(s.substr(2), true);
}

bool Decimal(std::string_view s) { return Digits(WithoutSign(s), false); }

bool Lower(std::string_view s, std::string_view word) {
  if (s.size() != word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
  return true;
}

// Digits with a point and/or an exponent, or one of the words of a real that is no number.
bool Real(std::string_view s) {
  s = WithoutSign(s);
  if (Lower(s, "inf") || Lower(s, "infinity") || Lower(s, "nan")) return true;
  std::size_t i = 0, mantissa = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++mantissa;
  bool point = false, exponent = false;
  if (i < s.size() && s[i] == '.') {
    point = true;
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++mantissa;
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!Digits(s.substr(i), false)) return false;
    i = s.size();
  }
  return i == s.size() && (point || exponent);
}

Variant Integer(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long long i = std::strtoll(text.c_str(), &end, Hexadecimal(text) ? 16 : 10);
  if (errno == ERANGE || i < INT32_MIN || i > INT32_MAX)
    throw InputError("the integer '" + text + "' is beyond the 32-bit range (write a real, such as " + text +
                     ".0, for a Double)");
  return Variant::Long(static_cast<std::int32_t>(i));
}

Variant RealValue(const std::string& text) {
  const double d = std::strtod(text.c_str(), nullptr);
  if (std::isinf(d) && !Lower(WithoutSign(text).substr(0, 3), "inf"))
    throw InputError("the real '" + text + "' is beyond the range of a Double");
  return Variant::Double(d);
}

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// Reads the profile's one object straight from the parser, so that a number
// is judged by how it was written, not by what the JSON library made of it.
class ProfileReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit ProfileReader(std::string path) : path_(std::move(path)) {}
  std::vector<std::pair<std::string, Variant>> values;

  bool null() override { return Refuse("null"); }
  bool boolean(bool b) override { return Take(Variant::Boolean(b)); }
  // A whole number the parser could hold comes without its text; its digits
  // say the same. One beyond 64 bits comes as a float, with its text.
  bool number_integer(number_integer_t n) override {
    lexeme_ = std::to_string(n);
    return TakeNumber();
  }
  bool number_unsigned(number_unsigned_t n) override {
    lexeme_ = std::to_string(n);
    return TakeNumber();
  }
  bool number_float(number_float_t, const string_t& text) override {
    lexeme_ = text;
    return TakeNumber();
  }
  bool string(string_t& s) override { return Take(Variant::String(s)); }
  bool binary(binary_t&) override { return Refuse("binary data"); }
  bool start_object(std::size_t) override {
    if (depth_++ == 0) return true;
    return Refuse("an object");
  }
  bool key(string_t& k) override {
    key_ = k;
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) throw InputError(path_ + ": must hold one JSON object of values, not an array");
    return Refuse("an array");
  }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    throw InputError(path_ + ": not valid JSON: " + e.what());
  }

 private:
  bool Take(Variant v) {
    if (depth_ == 0) throw InputError(path_ + ": must hold one JSON object of values");
    values.emplace_back(key_, std::move(v));
    return true;
  }
  bool TakeNumber() {
    if (depth_ == 0) throw InputError(path_ + ": must hold one JSON object of values");
    try {
      return Take(ParseSetValue(lexeme_));
    } catch (const InputError& e) {
      throw InputError(path_ + ": value of " + Quoted(key_) + ": " + e.what());
    }
  }
  bool Refuse(const char* what) {
    if (depth_ == 0) throw InputError(path_ + ": must hold one JSON object of values");
    throw InputError(path_ + ": value of " + Quoted(key_) + " must be a number, a text, true or false, not " + what);
  }

  std::string path_;
  std::string key_;
  std::string lexeme_;
  int depth_ = 0;
};

}  // namespace

bool ValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= text.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // No overlong form, no surrogate, nothing beyond U+10FFFF.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += n + 1;
  }
  return true;
}

Variant ParseSetValue(const std::string& text) {
  if (Decimal(text) || Hexadecimal(text)) return Integer(text);
  if (Real(text)) return RealValue(text);
  if (!ValidUtf8(text)) throw InputError("the text '" + text + "' is not valid UTF-8");
  return Variant::String(text);
}

std::vector<std::pair<std::string, Variant>> ReadProfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path + ": cannot be read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw InputError(path + ": cannot be read");
  ProfileReader reader(path);
  nlohmann::json::sax_parse(text, &reader);
  return std::move(reader.values);
}

}  // namespace ddhost
