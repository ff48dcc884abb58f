#include "host/support/text.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <vector>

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

namespace {

// Where each character of `text` starts (an invalid byte counts as one), and the end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  std::uint32_t cp;
  for (std::size_t at = 0, n; at < text.size(); at += n) {
    starts.push_back(at);
    if ((n = CharacterAt(text.substr(at), cp)) == 0) n = 1;
  }
  starts.push_back(text.size());
  return starts;
}

}  // namespace

std::string Excerpt(std::string_view text, std::size_t most) {
  if (text.size() <= most) return Printable(text);
  const auto starts = CharacterStarts(text.substr(0, 4 * most + 4));
  if (starts.size() - 1 <= most && starts.back() == text.size()) return Printable(text);
  return Printable(text.substr(0, starts[most])) + "…";
}

std::string ExcerptOfEnd(std::string_view text, std::size_t most) {
  if (text.size() <= most) return Printable(text);
  // Characters are found from a known start: a few bytes before the last
  // `most` characters can begin, rounded to a character boundary from there on.
  const std::size_t from = text.size() - std::min(text.size(), 4 * most + 4);
  const auto starts = CharacterStarts(text.substr(from));
  if (from == 0 && starts.size() - 1 <= most) return Printable(text);
  return "…" + Printable(text.substr(from + starts[starts.size() - 1 - most]));
}

namespace {

// The library writes a control character of its excerpt as <U+000A>: put
// back, it is shown as every other one.
std::string ControlsBack(std::string_view what) {
  std::string text;
  std::size_t from = 0;
  for (std::size_t at; (at = what.find("<U+00", from)) != std::string_view::npos;) {
    const std::string_view code = what.substr(at + 5);
    const auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'); };
    if (code.size() < 3 || (code[0] != '0' && code[0] != '1') || !hex(code[1]) || code[2] != '>') {
      text.append(what.substr(from, at + 5 - from));
      from = at + 5;
      continue;
    }
    text.append(what.substr(from, at - from));
    text += static_cast<char>(std::stoi(std::string(code.substr(0, 2)), nullptr, 16));
    from = at + 8;
  }
  text.append(what.substr(from));
  return text;
}

// The library's text with every quoted span in it ('...') cut to its end, as
// the reader's excerpt: a span may quote the file, a number or a name of
// megabytes ("number overflow parsing '999...'"), and what is outside the
// quotes is the library's own words. A span opens at a quote after no letter
// or digit (an apostrophe opens none) and closes at the next quote before none.
std::string QuotedSpansCut(std::string_view text) {
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\'' || (at > 0 && word(text[at - 1]))) continue;
    std::size_t close = at + 1;
    while (close < text.size() && !(text[close] == '\'' && (close + 1 == text.size() || !word(text[close + 1]))))
      ++close;
    out += Printable(ControlsBack(text.substr(from, at + 1 - from)));
    out += ExcerptOfEnd(ControlsBack(text.substr(at + 1, close - at - 1)));
    from = at = close;
  }
  return out + Printable(ControlsBack(text.substr(std::min(from, text.size()))));
}

// However a library words its message, one quoting the file stays a line, not megabytes.
constexpr std::size_t kMostReason = 480;

}  // namespace

std::string Reason(std::string_view what) {
  if (const auto end = what.find("] "); what.starts_with('[') && end != std::string_view::npos) what.remove_prefix(end + 2);
  // "...; last read: 'TOKEN'" or "...; last read: 'TOKEN'; expected 'WHAT'":
  // the token is the file's own text and may hold quotes itself, what
  // follows it is the library's.
  static constexpr std::string_view kLastRead = "; last read: '";
  static constexpr std::string_view kExpected = "'; expected '";
  std::string reason;
  const auto last = what.find(kLastRead);
  if (last == std::string_view::npos || !what.ends_with('\'')) {
    reason = QuotedSpansCut(what);
  } else {
    const auto from = last + kLastRead.size();
    const auto expected = what.rfind(kExpected);
    const auto end = expected != std::string_view::npos && expected >= from ? expected : what.size() - 1;
    reason = QuotedSpansCut(what.substr(0, from)) + ExcerptOfEnd(ControlsBack(what.substr(from, end - from))) +
             "'" + QuotedSpansCut(what.substr(end + 1));
  }
  return Excerpt(reason, kMostReason);
}

int OpenFilesLimitSaid(std::string_view message) {
  for (const int error : {EMFILE, ENFILE}) {
    const std::string words = std::strerror(error);
    if (message == words || message.ends_with(": " + words)) return error;
  }
  return 0;
}

std::string OpenFilesLimitNamed(std::string_view message) {
  const int error = OpenFilesLimitSaid(message);
  if (error == 0) return std::string(message);
  std::string named(message.substr(0, message.size() - std::strlen(std::strerror(error))));
  struct rlimit limit{};
  if (error == ENFILE)
    named += "the system's limit on open files is reached";
  else if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    named += "the limit of " + std::to_string(limit.rlim_cur) + " open files (ulimit -n) is reached";
  else
    named += "the limit on open files (ulimit -n) is reached";
  return named;
}

}  // namespace host
