// Text as the tools show it: a name or value the user gave, or one read from a
// file, may hold bytes that are no UTF-8 or control characters. A message
// shows them escaped, so it is never cut short at a NUL, never breaks a line
// and never hands a terminal or a log a raw invalid byte.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Well-formed UTF-8: no stray or missing continuation byte, no overlong form,
// no surrogate, nothing beyond U+10FFFF.
bool ValidUtf8(std::string_view text);

// The text with every byte that is not part of a well-formed UTF-8 character
// written as \xHH and every control character (U+0000 to U+001F, U+007F to
// U+009F) as \uHHHH; everything else, backslashes included, as it stands.
std::string Printable(std::string_view text);

// A piece of a file's content as a message shows it: printable, and cut after
// `most` characters (at a whole UTF-8 character) with "…" to mark the cut, so
// a long string in a file never makes a message of megabytes. Names the user
// typed are shown whole, with Printable.
std::string Excerpt(std::string_view text, std::size_t most = 40);
// The same from the end, where the reader stopped: "…" and the last `most` characters.
std::string ExcerptOfEnd(std::string_view text, std::size_t most = 40);

// A library's exception message without the bracketed name it starts with
// ("[json.exception.parse_error.101] parse error ..." says "parse error ..."),
// shown printable: the words for a user, not the library's catalogue entry.
// The JSON reader's excerpt of what it read last ("; last read: '...'") is cut
// to its end, where the reader stopped, since it repeats a whole token of the file.
std::string Reason(std::string_view what);

// The error whose words, as strerror() and the system loader say them, end a
// failure's reason: EMFILE (this process's table of open files is full) or
// ENFILE (the system's is), where that limit stopped the step, not the file
// or input the message names; 0 for any other reason.
int OpenFilesLimitSaid(std::string_view message);

// `message` with those words at its end said as the limit they mean ("the
// limit of N open files (ulimit -n) is reached", N this process's limit, or
// "the system's limit on open files is reached"); any other message as it is.
std::string OpenFilesLimitNamed(std::string_view message);

}  // namespace host
