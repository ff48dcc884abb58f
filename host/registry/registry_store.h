// The registry store as it is held in memory and the JSON text it is written
// as: keys in byte order, each with its named text values in byte order, the
// order a JSON object of the store is read and written in.
#pragma once

#include <map>
#include <string>

#include "host/com/com.h"

namespace host::registry {

using Values = std::map<std::string, std::string>;
using Store = std::map<std::string, Values>;

// The store as one JSON object of objects, indented by two blanks a level or
// without any blanks. Escaped as JSON needs and no more: '"', '\\' and the
// control characters (\b \f \n \r \t, the others as \u00xx), every other byte
// as it is, so UTF-8 stays readable. Throws std::invalid_argument naming the
// key when a key, value name or value is no UTF-8, which JSON text cannot hold.
QRV_HOST_EXPORT std::string StoreText(const Store& store, bool indented);

// A key or value name as a message about the store quotes it: in double
// quotes, cut after kShownCharacters and marked where it was cut.
std::string Quoted(const std::string& name);

}  // namespace host::registry
