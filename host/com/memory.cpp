/*
 * Builds the message of an OutOfMemory in a fixed buffer without allocating. It also keeps a
 * per-thread pointer to the innermost activity name, which ActivityScope sets and then restores as
 * scopes nest.
 */
#include "host/com/memory.h"

#include <algorithm>
#include <cstring>


namespace host {

namespace {
thread_local const char* t_activity = "";
}  // namespace

OutOfMemory::OutOfMemory(std::string_view doing) noexcept {
  constexpr std::string_view kRanOut = "memory ran out";
  constexpr std::string_view kWhile = " while ";
  std::size_t at = 0;
  const auto put = [&](std::string_view part) {
    // Cut at a whole UTF-8 character, leaving room for the closing NUL.
    std::size_t n = std::min(part.size(), sizeof text_ - 1 - at);
    while (n < part.size() && n > 0 && (static_cast<unsigned char>(part[n]) & 0xC0) == 0x80) --n;
    std::memcpy(text_ + at, part.data(), n);
    at += n;
  };
  put(kRanOut);
  if (!doing.empty()) {
    put(kWhile);
    put(doing);
  }
  // put never lets at pass sizeof text_ - 1, so the NUL always fits.
  text_[at] = '\0';
}

const char* OutOfMemory::what() const noexcept { return text_; }

const char* CurrentActivity() noexcept { return t_activity; }

// Only the pointer is kept, so `doing` must outlive the scope, and scopes must end in reverse
// order of creation.
ActivityScope::ActivityScope(const std::string& doing) noexcept : outer_(t_activity) { t_activity = doing.c_str(); }
ActivityScope::~ActivityScope() { t_activity = outer_; }

}  // namespace host
