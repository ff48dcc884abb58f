// The Commands subsystem: the 29 HART commands the instrument answers, handed
// to the frame as one command procedure per command name.
#pragma once

#include "frame/procedures.h"

namespace commands {

void Provide(frame::ProvidedProcedures& provided);

}  // namespace commands
