// A shared library whose constructor ends the process that loads it, with
// status 0: the trial load then ends as a successful one would, without
// having got through, and the file must be refused all the same.
#include <cstdlib>

namespace {
__attribute__((constructor)) void EndsTheProcess() { std::exit(0); }
}  // namespace
