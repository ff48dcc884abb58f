// Reading what a module carries as resources (its type library, its icons, its
// version information): the words that refuse a damaged one, and the reader of
// those written in JSON. A refusal is one line, "FILE: its type library
// (resource TYPELIB 1) is damaged: WHAT", whatever part of it is damaged.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace host {

// "its icon (resource ICON 101) is damaged: ", for a message that refuses the
// resource after the module file's name; `what` names the resource as a user knows it.
std::string ResourceDamaged(std::string_view what, std::string_view type, std::int32_t id);

// A value of a resource as a message shows it: in quotes, printable, and cut
// after 40 characters, so a long string in a file never makes a message of megabytes.
std::string QuotedExcerpt(std::string_view text);

// A JSON value's type as a message names it: "text", "a JSON number", ...
std::string JsonTypeName(const nlohmann::json& value);

// The JSON text of a resource, read whole: a key that stands twice in one
// object is refused, as the reader would keep the last and drop the other
// without a word. Whatever the reader refuses raises std::invalid_argument
// saying what is wrong: "it is no JSON text: parse error at line 3, ...",
// "the JSON reader cannot take it: number overflow parsing '1e999'", "the key
// 'name' stands twice in one object", "it is no JSON text: it holds a NUL byte
// at offset 12". Memory that runs out is std::bad_alloc.
nlohmann::json ParseResourceJson(std::string_view text);

}  // namespace host
