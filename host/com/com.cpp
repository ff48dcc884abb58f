#include "host/com/com.h"

#include <cstdio>

namespace host {

std::string HexResult(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

// The key function of the automation error: its virtual table and type
// information are emitted here, in the host library, and nowhere else.
AutomationError::~AutomationError() = default;

IClassFactory::~IClassFactory() = default;

}  // namespace host
