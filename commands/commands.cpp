/*
 * Gathers the four command families into one list in the order universal, common practice, option
 * value, matrix member. Each definition is handed to the frame as a procedure that rebuilds the
 * command whenever the host asks.
 */
#include "commands/commands.h"

#include "commands/builder.h"
#include "commands/definitions.h"

namespace commands {

const std::vector<const CommandDef*>& AllCommands() {
  static const std::vector<const CommandDef*> all = [] {
    std::vector<const CommandDef*> list;
    for (const auto* family :
         {&UniversalCommands(), &CommonPracticeCommands(), &OptionValueCommands(), &MatrixMemberCommands()})
      for (const auto& def : *family) list.push_back(&def);
    return list;
  }();
  return all;
}

const CommandDef* FindCommand(std::string_view name) {
  // A linear scan, so a name defined twice resolves to its first occurrence in registration order.
  for (const CommandDef* def : AllCommands())
    if (def->name == name) return def;
  return nullptr;
}

void Provide(frame::ProvidedProcedures& provided) {
  for (const CommandDef* def : AllCommands())
    provided.commands.push_back(
        {def->name, [def](const frame::Kernel& Kernel, const frame::ComponentModel& ComponentModel,
                          host::ComPtr<host::ICommandAttrs>& Obj) {
           return BuildCommand(*def, Kernel, ComponentModel, Obj);
         }});
}

}  // namespace commands
