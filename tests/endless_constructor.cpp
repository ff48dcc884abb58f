// A shared library whose constructor never returns: loading it never ends,
// as the loader's own walk of a damaged file may not. The tools' trial load
// must give up on it in time and leave no process behind.
#include <unistd.h>

namespace {
__attribute__((constructor)) void NeverReturns() {
  for (;;) ::pause();
}
}  // namespace
