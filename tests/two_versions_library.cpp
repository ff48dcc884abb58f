// A shared library that takes one name in two versions from the C library
// (memcpy as first published and as it is now), as some libraries do: two
// entries of one name in its symbol table, each with a version of its own.
#include <cstddef>
#include <cstring>

extern "C" void* memcpy_first(void* to, const void* from, std::size_t size);
__asm__(".symver memcpy_first,memcpy@GLIBC_2.2.5");

extern "C" __attribute__((visibility("default"), noinline)) void CopyTwice(char* to, const char* from,
                                                                          std::size_t size) {
  std::memcpy(to, from, size);
  memcpy_first(to, from, size);
}
