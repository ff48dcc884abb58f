// Commands 151 and 152 carry the nineteen option flags as one block. The
// configuration-option methods send 151 after assigning a flag; nothing of the
// module sends 152, it is offered to the host like any other command.
#include <array>
#include <string_view>

#include "commands/definitions.h"
#include "commands/response_codes.h"

namespace commands {

namespace {

using namespace codes;

// The instrument reads the flags in this order; within each channel the
// traverse flags run from 4 down to 1. The three error flags are never sent.
constexpr std::array<std::string_view, 19> kOptionFlags{
    "_assigncalc",     "_assignch1",       "_assignch2",       "_assign_net_or_totvolflow",
    "_foutmode",       "_relassignfail12", "_dispassigntot1",  "_dispassigntot2",
    "_pzreturnonch12", "_pipoadj1annul",   "_pipoadj2annul",   "_4traversesch1",
    "_3traversesch1",  "_2traversesch1",   "_1traversesch1",   "_4traversesch2",
    "_3traversesch2",  "_2traversesch2",   "_1traversesch2",
};

DataItems OptionFlags() {
  DataItems items;
  for (auto flag : kOptionFlags) items.push_back(Var(std::string(flag)));
  return items;
}

std::vector<CommandDef> Define() {
  std::vector<CommandDef> c;
  c.push_back({"write_option_value", 151, kWrite,
               OneTransaction(OptionFlags(), StatusThen(OptionFlags())),
               {&kNoSpecificError, &kInvalidSelection}});
  c.push_back({"read_option_value", 152, kRead,
               OneTransaction({}, StatusThen(OptionFlags())),
               {&kNoSpecificError, &kInvalidSelection}});
  return c;
}

}  // namespace

const std::vector<CommandDef>& OptionValueCommands() {
  static const std::vector<CommandDef> commands = Define();
  return commands;
}

}  // namespace commands
