#include "host/modules/resource_reading.h"

#include <set>
#include <stdexcept>
#include <vector>

#include "host/support/text.h"

namespace host {

using Json = nlohmann::json;

std::string ResourceDamaged(std::string_view what, std::string_view type, std::int32_t id) {
  std::string said = "its ";
  said += what;
  said += " (resource ";
  said += type;
  said += " " + std::to_string(id) + ") is damaged: ";
  return said;
}

// (Built by appending: GCC 12 warns of an overlap that is none in "'" + a string.)
std::string QuotedExcerpt(std::string_view text) {
  std::string quoted = "'";
  quoted += Excerpt(text);
  quoted += '\'';
  return quoted;
}

std::string JsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a JSON boolean";
    case Json::value_t::string: return "text";
    case Json::value_t::array: return "a JSON array";
    case Json::value_t::object: return "a JSON object";
    default: return "a JSON number";
  }
}

Json ParseResourceJson(std::string_view text) {
  // The reader takes a NUL byte for the end of the text and would pass over
  // whatever follows it: no JSON text holds one.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    throw std::invalid_argument("it is no JSON text: it holds a NUL byte at offset " + std::to_string(nul));
  std::vector<std::set<std::string>> keys;  // of each object open at the point read
  const auto judge = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) keys.emplace_back();
    if (event == Json::parse_event_t::object_end) keys.pop_back();
    if (event == Json::parse_event_t::key && !keys.back().insert(parsed.get<std::string>()).second)
      throw std::invalid_argument("the key " + QuotedExcerpt(parsed.get<std::string>()) +
                                  " stands twice in one object");
    return true;
  };
  try {
    return Json::parse(text, judge);
  } catch (const Json::parse_error& e) {
    throw std::invalid_argument("it is no JSON text: " + Reason(e.what()));
  } catch (const Json::exception& e) {
    // Text that is JSON but holds what the reader cannot keep: a number beyond
    // the range of a double (1e999).
    throw std::invalid_argument("the JSON reader cannot take it: " + Reason(e.what()));
  }
}

}  // namespace host
