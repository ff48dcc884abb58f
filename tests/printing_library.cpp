// A shared library that is no in-process server and whose code prints when it
// is loaded and unloaded: a tool must refuse it without running that code in
// its own process, its message the only line it writes.
#include <unistd.h>

namespace {
void Say(const char* text, unsigned long size) { (void)!::write(STDERR_FILENO, text, size); }
__attribute__((constructor)) void Loaded() { Say("library code ran at load\n", 25); }
__attribute__((destructor)) void Unloaded() { Say("library code ran at unload\n", 27); }
}  // namespace
