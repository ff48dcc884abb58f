#include "tools/common/tool_main.h"

#include <errno.h>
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

void WriteRaw(std::string_view text) noexcept { (void)!::write(STDERR_FILENO, text.data(), text.size()); }

// An exception that no handler can catch (one leaving a destructor or a
// function that may not throw) ends the process here instead of by SIGABRT.
// Before the tool's main function runs (the libraries' and the tool's
// globals being made), the one way here is memory that ran out, so short that
// not even the exception could be made, and nothing may be allocated to say so.
[[noreturn]] void Terminate() noexcept {
  ReleaseReserve();
  if (g_tool.empty()) {
    WriteRaw(program_invocation_short_name);
    WriteRaw(": memory ran out while starting\n");
    ::_exit(kExitFailure);
  }
  if (const std::exception_ptr failure = std::current_exception()) {
    try {
      Report(g_tool, Reason(failure));
    } catch (...) {
      WriteRaw(g_tool);
      WriteRaw(": memory ran out\n");
    }
  } else {
    Report(g_tool, "internal error: the C++ runtime ended the tool");
  }
  ::_exit(kExitFailure);
}

// Set before any library's initialization runs: an executable's pre-init
// functions come first of all.
void SetTerminateFirst() { std::set_terminate(Terminate); }
[[gnu::section(".preinit_array"), gnu::used]] void (*g_setTerminateFirst)() = SetTerminateFirst;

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
