#include "tools/ddhost/set_value.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <nlohmann/json.hpp>
#include <streambuf>

#include "host/support/text.h"
#include "host/support/unique_fd.h"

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

// A hint for an integer beyond 32 bits: a real that the value rule reads as
// the same number (digits that hold the Double, with a point where they have
// none), or that no Double holds it either.
std::string DoubleHint(const std::string& integer) {
  const double d = std::strtod(integer.c_str(), nullptr);
  if (std::isinf(d)) return "it is beyond a Double's range too";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  std::string real = buf;
  if (real.find_first_of(".e") == std::string::npos) real += ".0";
  return "for a Double write a real, such as " + real;
}

// A value in a message: whole as typed, or an excerpt of a file's content.
std::string Shown(const std::string& text, bool excerpt) {
  return excerpt ? host::Excerpt(text) : host::Printable(text);
}

Variant Integer(const std::string& text, bool excerpt) {
  errno = 0;
  char* end = nullptr;
  const long long i = std::strtoll(text.c_str(), &end, Hexadecimal(text) ? 16 : 10);
  if (errno == ERANGE || i < INT32_MIN || i > INT32_MAX)
    throw InputError("the integer '" + Shown(text, excerpt) + "' is beyond the 32-bit range (" + DoubleHint(text) + ")");
  return Variant::Long(static_cast<std::int32_t>(i));
}

Variant RealValue(const std::string& text, bool excerpt) {
  const double d = std::strtod(text.c_str(), nullptr);
  if (std::isinf(d) && !Lower(WithoutSign(text).substr(0, 3), "inf"))
    throw InputError("the real '" + Shown(text, excerpt) + "' is beyond the range of a Double");
  // Too small for any Double but zero: taken, it would silently be 0.
  const std::string_view mantissa = std::string_view(text).substr(0, text.find_first_of("eE"));
  if (d == 0 && mantissa.find_first_of("123456789") != std::string_view::npos)
    throw InputError("the real '" + Shown(text, excerpt) + "' is too small for a Double: it would become 0");
  return Variant::Double(d);
}

// A name read from the profile: file content, so an excerpt.
std::string Quoted(const std::string& name) { return "'" + host::Excerpt(name) + "'"; }

// A profile file as the parser reads it, a buffer at a time, so a file that is
// no profile is refused at its first wrong byte and memory stays bounded by
// what the profile holds. A regular file or a pipe (`--profile <(...)`); a
// folder or a device is refused before it is read.
class ProfileFile : public std::streambuf {
 public:
  // No profile is near this size; a larger input (a file that never ends) is refused.
  static constexpr std::uint64_t kMostBytes = 16u << 20;

  // Checked by name first, so a device is never opened (opening some acts),
  // and again once open, for the file that was opened.
  explicit ProfileFile(const std::string& path) : path_(host::Printable(path)), fd_(Open(path)) {}

 protected:
  int_type underflow() override {
    if (pipe_) AwaitPipe();
    ssize_t n;
    do n = ::read(fd_, buffer_.data(), buffer_.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) Fail(std::strerror(errno));
    if (n == 0) return traits_type::eof();
    // The parser takes a NUL for the end of its input; a profile holds none.
    if (const void* nul = std::memchr(buffer_.data(), '\0', static_cast<std::size_t>(n)))
      Fail("it holds a NUL byte at byte " +
           std::to_string(read_ + static_cast<std::uint64_t>(static_cast<const char*>(nul) - buffer_.data())) +
           ", not JSON text");
    read_ += static_cast<std::uint64_t>(n);
    if (read_ > kMostBytes) Fail("larger than 16 MiB, more than any profile holds");
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const { throw InputError(path_ + ": cannot be read: " + why); }
  int Open(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) Fail(std::strerror(errno));
    Check(st);
    // Not blocking while it opens, so that what is opened is judged before
    // anything waits on it.
    host::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd < 0) Fail(std::strerror(errno));
    if (::fstat(fd, &st) != 0) Fail(std::strerror(errno));
    Check(st);
    pipe_ = S_ISFIFO(st.st_mode);
    if (!pipe_) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd.Release();
  }
  void Check(const struct stat& st) const {
    if (S_ISDIR(st.st_mode)) Fail("it is a folder");
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) Fail("it is " + host::KindOf(st.st_mode) + ", not a file");
    // A file's size is known before a byte of it is read.
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMostBytes)
      Fail("larger than 16 MiB (" + std::to_string(st.st_size) + " bytes), more than any profile holds");
  }

  // A pipe is read once something comes through it: a named pipe no writer
  // has opened yet would read as empty at once. Waited on only so long, so
  // that a pipe nothing ever comes through (no writer, or one that writes
  // nothing) does not hold ddhost forever.
  static constexpr int kPipeSeconds = 10;
  void AwaitPipe() const {
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do ready = ::poll(&p, 1, kPipeSeconds * 1000);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) Fail(std::strerror(errno));
    if (ready == 0) Fail("nothing came through the pipe for " + std::to_string(kPipeSeconds) + " seconds");
  }

  std::string path_;
  bool pipe_ = false;
  host::UniqueFd fd_;
  std::uint64_t read_ = 0;
  // On the heap: a stack frame holds no buffer of this size.
  std::vector<char> buffer_ = std::vector<char>(65536);
};

// Reads the profile's one object straight from the parser, so that a number
// is judged by how it was written, not by what the JSON library made of it.
class ProfileReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  using Taker = std::function<void(const std::string&, Variant&&)>;
  ProfileReader(const std::string& path, const Taker& take) : path_(host::Printable(path)), take_(take) {}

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
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) override {
    // A number the parser cannot hold is judged by the value rule, with the
    // same message as on the command line.
    if (e.id == kNumberOverflow) {
      lexeme_ = token;
      return TakeNumber();
    }
    throw InputError(path_ + ": not valid JSON: " + host::Reason(e.what()));
  }

 private:
  bool Take(Variant v) {
    if (depth_ == 0) throw InputError(path_ + ": must hold one JSON object of values");
    take_(key_, std::move(v));
    return true;
  }
  bool TakeNumber() {
    if (depth_ == 0) throw InputError(path_ + ": must hold one JSON object of values");
    try {
      return Take(ParseSetValue(lexeme_, true));
    } catch (const InputError& e) {
      throw InputError(path_ + ": value of " + Quoted(key_) + ": " + e.what());
    }
  }
  bool Refuse(const char* what) {
    if (depth_ == 0) throw InputError(path_ + ": must hold one JSON object of values");
    throw InputError(path_ + ": value of " + Quoted(key_) + " must be a number, a text, true or false, not " + what);
  }

  static constexpr int kNumberOverflow = 406;
  std::string path_;
  const Taker& take_;
  std::string key_;
  std::string lexeme_;
  int depth_ = 0;
};

}  // namespace

Variant ParseSetValue(const std::string& text, bool excerpt) {
  if (Decimal(text) || Hexadecimal(text)) return Integer(text, excerpt);
  if (Real(text)) return RealValue(text, excerpt);
  if (!host::ValidUtf8(text)) throw InputError("the text '" + Shown(text, excerpt) + "' is not valid UTF-8");
  return Variant::String(text);
}

std::int64_t ParseWholeNumber(const std::string& text, std::int64_t least, std::int64_t most) {
  const std::string range = "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  if (!Decimal(text) && !Hexadecimal(text))
    throw InputError("'" + host::Printable(text) + "' is no whole number (want " + range +
                     ", decimal or 0x and hexadecimal digits)");
  errno = 0;
  const long long n = std::strtoll(text.c_str(), nullptr, Hexadecimal(text) ? 16 : 10);
  if (errno == ERANGE || n < least || n > most) throw InputError("'" + text + "' is not " + range);
  return n;
}

void ReadProfile(const std::string& path, const std::function<void(const std::string&, Variant&&)>& take) {
  ProfileFile file(path);
  std::istream in(&file);
  ProfileReader reader(path, take);
  nlohmann::json::sax_parse(in, &reader);
}

}  // namespace ddhost
