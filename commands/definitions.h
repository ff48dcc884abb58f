// The command definitions, one file per family, each in the order the commands
// are registered. Built once on first use and never changed afterwards.
#pragma once

#include <vector>

#include "commands/model.h"

namespace commands {

const std::vector<CommandDef>& UniversalCommands();       // 0, 2, 6, 11 to 19
const std::vector<CommandDef>& CommonPracticeCommands();  // 34 to 109
const std::vector<CommandDef>& OptionValueCommands();     // 151, 152
const std::vector<CommandDef>& MatrixMemberCommands();    // 164, 165

// All 29, in registration order.
const std::vector<const CommandDef*>& AllCommands();
// The definition of the command with that item name; nullptr if there is none.
const CommandDef* FindCommand(std::string_view name);

}  // namespace commands
