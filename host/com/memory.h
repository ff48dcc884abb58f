// Memory that runs out. An allocation can fail anywhere (a profile or a store
// of millions of entries, a computation, the output), and a user who meets it
// should read that memory ran out and what was being done then, never a bare
// "std::bad_alloc" or a process ended by a signal.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "host/com/com.h"

namespace host {

// A std::bad_alloc that says what was being done: "memory ran out while DOING".
// Made without allocating, when there may be no memory left to allocate.
class QRV_HOST_EXPORT OutOfMemory : public std::bad_alloc {
 public:
  explicit OutOfMemory(std::string_view doing) noexcept;
  const char* what() const noexcept override;

 private:
  char text_[1024];
};

// What the calling thread is doing, as the innermost Doing names it ("" outside
// any): for a fault no handler can catch, such as memory running out in a
// destructor, which ends the process from its terminate handler.
QRV_HOST_EXPORT const char* CurrentActivity() noexcept;

// Names the calling thread's activity for its scope, for CurrentActivity.
class QRV_HOST_EXPORT ActivityScope {
 public:
  explicit ActivityScope(const std::string& doing) noexcept;
  ~ActivityScope();
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

 private:
  const char* outer_;
};

// Runs `body`. Memory that runs out inside it becomes OutOfMemory naming
// `doing`, unless something inside already named what it was doing more
// closely (an OutOfMemory passes as it is).
template <class Body>
auto Doing(const std::string& doing, Body&& body) -> decltype(body()) {
  const ActivityScope scope(doing);
  try {
    return body();
  } catch (const OutOfMemory&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(doing);
  }
}

}  // namespace host
