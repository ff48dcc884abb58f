#include "tools/common/tool_main.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "host/memory.h"
#include "tools/common/streams.h"

namespace tools {

namespace {

constexpr int kExitFailure = 1;

// Room for the message that memory ran out: the handler frees it first, so
// that saying so never needs memory there is none of.
void* g_reserve = nullptr;
std::string_view g_tool;

void ReleaseReserve() noexcept {
  std::free(g_reserve);
  g_reserve = nullptr;
}

// The message for an exception that ended the tool.
std::string Reason(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const host::OutOfMemory& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return host::OutOfMemory(host::CurrentActivity()).what();
  } catch (const std::exception& e) {
    return std::string("internal error: ") + e.what();
  } catch (...) {
    return "internal error: an unknown exception";
  }
}

// An exception that no handler can catch (one leaving a destructor or a
// function that may not throw) ends the process here instead of by SIGABRT.
[[noreturn]] void Terminate() noexcept {
  ReleaseReserve();
  if (const std::exception_ptr failure = std::current_exception()) {
    try {
      Report(g_tool, Reason(failure));
    } catch (...) {
      constexpr std::string_view kBare = ": memory ran out\n";
      (void)!::write(STDERR_FILENO, g_tool.data(), g_tool.size());
      (void)!::write(STDERR_FILENO, kBare.data(), kBare.size());
    }
  } else {
    Report(g_tool, "internal error: the C++ runtime ended the tool");
  }
  ::_exit(kExitFailure);
}

}  // namespace

int RunTool(std::string_view tool, int (*body)(int, char**), int argc, char** argv) {
  GuardStandardStreams();
  g_tool = tool;
  g_reserve = std::malloc(1 << 20);
  std::set_terminate(Terminate);
  try {
    return body(argc, argv);
  } catch (...) {
    ReleaseReserve();
    Report(tool, Reason(std::current_exception()));
    return kExitFailure;
  }
}

}  // namespace tools
