// How ddhost reads a value the user gives: on the command line (--set,
// --device-set, --value) or in a profile (--profile, a JSON object).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/com/variant.h"

namespace ddhost {

// A value or a profile ddhost refuses; what() says why.
class InputError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A value on the command line, read by its form, the whole text as written:
//  - an integer (an optional sign, then decimal digits, or 0x and hexadecimal
//    digits; leading zeros never mean octal) is a Long, and must lie in the
//    32-bit range;
//  - a real (decimal digits with a point or an exponent, or inf, infinity,
//    nan) is a Double, and must lie in a Double's range;
//  - anything else, blanks included, is a String, which must be valid UTF-8.
// Throws InputError naming the value: whole as the user typed it, or, for a
// value read from a file (`excerpt`), cut to a short excerpt.
host::Variant ParseSetValue(const std::string& text, bool excerpt = false);

// A whole number in an option (--abort-at, --response), read by the same
// rule: decimal, or 0x and hexadecimal digits, the whole text as written.
// Throws InputError for anything else and for a number outside [least, most].
std::int64_t ParseWholeNumber(const std::string& text, std::int64_t least, std::int64_t most);

// A profile: a JSON object of NAME: VALUE. A JSON number is read by the rule
// above as if written on the command line, a JSON string is always a String,
// true and false are Booleans; anything else is refused. Each name and its
// value is handed to `take` as it is read, in file order, so that the caller
// keeps only what it needs (a name the file sets a million times need not be
// kept a million times).
// The file is a regular file or a pipe, read as it is parsed, at most 16 MiB.
// Throws InputError naming the file (and the name, where one is at fault).
void ReadProfile(const std::string& path,
                 const std::function<void(const std::string& name, host::Variant&& value)>& take);

}  // namespace ddhost
