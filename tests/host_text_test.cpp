// Excerpts of a file's content in messages: short, cut at a whole character,
// marked where cut, and printable.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "host/support/text.h"

namespace {

TEST(HostText, ExcerptsAreShortCutAtWholeCharactersAndMarked) {
  const std::string euro = "\xe2\x82\xac";  // three bytes, one character
  const struct {
    std::string text;
    std::string start;  // Excerpt(text, 4)
    std::string end;    // ExcerptOfEnd(text, 4)
  } cases[] = {
      {"", "", ""},
      {"abcd", "abcd", "abcd"},
      {"abcde", "abcd…", "…bcde"},
      {euro + euro + euro + euro, euro + euro + euro + euro, euro + euro + euro + euro},
      {euro + euro + euro + euro + euro + "x", euro + euro + euro + euro + "…", "…" + euro + euro + euro + "x"},
      {"a\nb\x01" "cdef", "a\\u000ab\\u0001…", "…cdef"},
      {"\xff\xfe" "abcdef", "\\xff\\xfeab…", "…cdef"},
      {"abcdef\xff", "abcd…", "…def\\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(host::Printable(c.text));
    EXPECT_EQ(host::Excerpt(c.text, 4), c.start);
    EXPECT_EQ(host::ExcerptOfEnd(c.text, 4), c.end);
  }
}

TEST(HostText, TheJsonReadersLastReadIsCutToItsEnd) {
  const std::string what = "[json.exception.parse_error.101] parse error at line 1, column 9: invalid string; last read: '\"" +
                           std::string(1000, 'a') + "<U+0001>'";
  EXPECT_EQ(host::Reason(what), "parse error at line 1, column 9: invalid string; last read: '…" +
                                    std::string(39, 'a') + "\\u0001'");
  // What the library says after the token is not part of it, and the token may hold a quote.
  EXPECT_EQ(host::Reason("[json.exception.parse_error.101] bad; last read: '\"" + std::string(100, 'a') +
                         "\" x'; expected '}'"),
            "bad; last read: '…" + std::string(37, 'a') + "\" x'; expected '}'");
  EXPECT_EQ(host::Reason("[json.exception.parse_error.101] bad; last read: '\"x\"<U+001F>'"),
            "bad; last read: '\"x\"\\u001f'");
  EXPECT_EQ(host::Reason("no bracket <U+00> <U+0041>"), "no bracket <U+00> <U+0041>");
}

// Every span a library message quotes may be the file's own text: each is cut
// to its end, as the reader's excerpt, and the library's words stay whole.
TEST(HostText, EveryQuotedSpanOfALibraryMessageIsCut) {
  const std::string digits(4u << 20, '9');
  const struct {
    std::string what;
    std::string reason;
  } cases[] = {
      {"[json.exception.out_of_range.406] number overflow parsing '" + digits + "'",
       "number overflow parsing '…" + std::string(40, '9') + "'"},
      {"[json.exception.out_of_range.406] number overflow parsing '-" + digits + "e5'",
       "number overflow parsing '…" + std::string(38, '9') + "e5'"},
      // A quote left open runs to the end.
      {"bad '" + digits, "bad '…" + std::string(40, '9')},
      // The library's own short quotes and an apostrophe stay as they are.
      {"[json.exception.parse_error.101] parse error at line 1, column 4: syntax error while parsing value - invalid "
       "string: '\\u' must be followed by 4 hex digits; last read: '\"\\u12'; expected '[', '{', or a literal",
       "parse error at line 1, column 4: syntax error while parsing value - invalid string: '\\u' must be followed by "
       "4 hex digits; last read: '\"\\u12'; expected '[', '{', or a literal"},
      {"can't read '" + std::string(50, 'x') + "' or '<U+0001>'",
       "can't read '…" + std::string(40, 'x') + "' or '\\u0001'"},
      // Many spans, or one message of megabytes with none, still make a line.
      {[&] {
         std::string many;
         for (int i = 0; i < 1000; ++i) many += " 'abc'";
         return many;
       }(),
       ""},
      {digits, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what.substr(0, 120));
    const std::string reason = host::Reason(c.what);
    if (!c.reason.empty()) {
      EXPECT_EQ(reason, c.reason);
    }
    EXPECT_LT(reason.size(), 1000u) << reason.substr(0, 200);
    EXPECT_TRUE(host::ValidUtf8(reason));
  }
}

// The system's words for a full table of open files, ending a message,
// become the limit they mean; anywhere else, or any other reason, stay as they are.
TEST(HostText, AFullTableOfOpenFilesIsNamedAsTheLimit) {
  struct rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const std::string reached = "the limit of " + std::to_string(limit.rlim_cur) + " open files (ulimit -n) is reached";
  const struct {
    std::string message;
    std::string named;
  } cases[] = {
      {"m.dll: cannot be loaded: Too many open files", "m.dll: cannot be loaded: " + reached},
      {"Too many open files", reached},
      {"s.json: cannot be read: Too many open files in system",
       "s.json: cannot be read: the system's limit on open files is reached"},
      {"Too many open files: no such file", "Too many open files: no such file"},
      {"x: not Too many open files", "x: not Too many open files"},
      {"m.dll: no such file", "m.dll: no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(host::OpenFilesLimitNamed(c.message), c.named);
    EXPECT_EQ(host::OpenFilesLimitSaid(c.message) != 0, c.named != c.message);
  }
}

}  // namespace
