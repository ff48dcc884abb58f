// How ddhost reads a value given on its command line (--set NAME=VALUE).
#pragma once

#include <string>

#include "host/variant.h"

namespace ddhost {

// An integer that fits 32 bits becomes Long, a real Double, anything else
// String. Integers are decimal, leading zeros and all, or hexadecimal after
// 0x (matrix addresses such as 0x0500); nothing is read as octal.
host::Variant ParseSetValue(const std::string& text);

}  // namespace ddhost
