// A shared library whose constructor ends the process that loads it, with
// the status QRV_EXIT_STATUS (0 unless the build says otherwise): the trial
// load then ends as a successful one, or one that ran out of memory, might,
// without having said so, and the file must be refused all the same, with the
// status the module's code gave.
#include <cstdlib>

#ifndef QRV_EXIT_STATUS
#define QRV_EXIT_STATUS 0
#endif

namespace {
__attribute__((constructor)) void EndsTheProcess() { std::exit(QRV_EXIT_STATUS); }
}  // namespace
