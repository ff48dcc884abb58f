// Turns a command definition into the host calls that describe the command:
// number and operation, the transactions appended to the list the command
// object holds, and a fresh response-code list. Nothing is kept between calls;
// every path is resolved against the host as it stands at that moment.
#pragma once

#include "commands/model.h"
#include "frame/procedures.h"

namespace commands {

// The command procedure of every command: fills Obj from `def` and returns it.
// Kernel and ComponentModel are touched only by member and element paths.
host::ComPtr<host::ICommandAttrs> BuildCommand(const CommandDef& def, const frame::Kernel& Kernel,
                                               const frame::ComponentModel& ComponentModel,
                                               host::ComPtr<host::ICommandAttrs>& Obj);

}  // namespace commands
