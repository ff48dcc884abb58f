// A shared library that is no in-process server and whose constructor sends
// SIGINT to its whole process group: the trial load that runs it must be in a
// group of its own, so that the tool is not ended by the library's code.
#include <signal.h>

namespace {
__attribute__((constructor)) void SignalsItsGroup() { ::kill(0, SIGINT); }
}  // namespace
