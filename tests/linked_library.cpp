// A small shared library with what a linker lays out around the range made
// read-only after relocation: pointers relocated once (a table of functions,
// a class with virtual functions), data written later and zero-filled data.
// It is linked by each linker with its common options: the tools must take
// every one for sound (and refuse it only as no server).
#include <cstddef>
#include <cstring>

namespace {
int Twice(int n) { return 2 * n; }
int Square(int n) { return n * n; }
int (*const kSteps[])(int) = {Twice, Square, Twice};
const char* const kNames[] = {"twice", "square", "twice"};

struct Step {
  virtual ~Step() = default;
  virtual int Apply(int n) const { return n + 1; }
};
struct Doubling : Step {
  int Apply(int n) const override { return Twice(n); }
};
}  // namespace

int g_calls = 1;          // written data
char g_scratch[100000];   // zero-filled data of a few pages

extern "C" __attribute__((visibility("default"))) int LinkedApply(int n) {
  static const Doubling doubling;
  const Step& step = doubling;
  ++g_calls;
  for (std::size_t i = 0; i < sizeof kSteps / sizeof *kSteps; ++i) n = kSteps[i](n) + static_cast<int>(std::strlen(kNames[i]));
  std::memset(g_scratch, n, sizeof g_scratch);
  return step.Apply(n);
}
