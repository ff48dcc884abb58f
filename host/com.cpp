#include "host/com.h"

namespace host {

// The key function of the automation error: its virtual table and type
// information are emitted here, in the host library, and nowhere else.
AutomationError::~AutomationError() = default;

}  // namespace host
