// How both tools run their main function: whatever happens inside, they end
// with an exit code of their own and a line that says why, never by a signal
// or the C++ runtime's abort.
#pragma once

#include <string_view>

namespace tools {

// Guards the standard streams, keeps a reserve of memory for the last
// message, and runs `body`. Memory that runs out anywhere (an exception that
// reaches here, or one that cannot be caught at all, as in a destructor) ends
// the tool with exit 1 and "TOOL: memory ran out while DOING"; any other
// exception that reaches here with exit 1 and its message.
int RunTool(std::string_view tool, int (*body)(int, char**), int argc, char** argv);

}  // namespace tools
