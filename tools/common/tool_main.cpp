#include "tools/common/tool_main.h"

#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "host/com/memory.h"
#include "host/modules/module_loading.h"
#include "host/support/fault_signal.h"
#include "host/support/write_signals.h"
#include "tools/common/streams.h"

// The C library's: the top of the main thread's stack as the process started.
extern "C" void* __libc_stack_end;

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

void WriteRaw(std::string_view text) noexcept {
  const host::WriteSignalsHeld held;
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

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

// ---- a stack that runs out

// A stack limit every command runs within beyond what its arguments and
// environment take (the most any needs is half of it).
constexpr rlim_t kStackEnough = 64 * 1024;
// What the arguments and the environment take is said where it is this much
// or more: less is within the half of kStackEnough that no command needs.
constexpr std::size_t kStackArgumentsSaid = 4 * 1024;

// Where the main thread's stack may grow: down from its top by its limit, and
// the gap below that which the system keeps free of other mappings (at most
// 1 MiB of it is counted here). A fault there is the stack running out.
std::uintptr_t g_stackTop = 0;
std::uintptr_t g_stackFloor = 0;
constexpr std::uintptr_t kGuardGap = 1 << 20;
// What the arguments and the environment take of the stack, which the system
// puts there before the tool runs and the limit counts as the tool's.
std::size_t g_stackArguments = 0;

// The handler runs on a stack of its own, the tool's having no room left, and
// writes a message made beforehand: it may call nothing but write and _exit,
// and sigaction and raise to pass on a signal not its own.
alignas(16) char g_faultStack[64 * 1024];
char g_stackMessage[300];
std::size_t g_stackMessageSize = 0;
struct sigaction g_otherFaults{};

// The arguments and the environment as the system copies them to the stack:
// each text with its pointer, and the pointer that ends each list. (It adds
// a few hundred bytes of its own, and a random gap of up to 8 KiB below
// them; both are within the half of kStackEnough that no command needs.)
std::size_t StackArguments(char** argv, char** envp) {
  std::size_t size = 0;
  for (char** list : {argv, envp}) {
    for (char** text = list; text && *text; ++text) size += std::strlen(*text) + 1 + sizeof(char*);
    size += sizeof(char*);
  }
  return size;
}

void SetStackMessage(std::string_view tool) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) != 0) return;
  const auto kib = [](std::uint64_t bytes) { return static_cast<unsigned long long>((bytes + 1023) / 1024); };
  const bool argumentsSaid = g_stackArguments >= kStackArgumentsSaid;
  const std::uint64_t enough = kStackEnough + (argumentsSaid ? kib(g_stackArguments) * 1024 : 0);
  const unsigned long long limitKiB = limit.rlim_cur / 1024;
  char said[200];
  if (limit.rlim_cur >= enough)
    // A limit that is enough and still runs out is no limit too small: what
    // happened is said alone.
    std::snprintf(said, sizeof said, "all of its limit of %llu KiB (ulimit -s) was used", limitKiB);
  else if (argumentsSaid)
    std::snprintf(said, sizeof said, "its limit of %llu KiB (ulimit -s) is too small: the arguments and environment take %llu KiB of it; %llu KiB is enough",
                  limitKiB, kib(g_stackArguments), kib(enough));
  else
    std::snprintf(said, sizeof said, "its limit of %llu KiB (ulimit -s) is too small; %llu KiB is enough", limitKiB, kib(enough));
  const int n = std::snprintf(g_stackMessage, sizeof g_stackMessage, "%.*s: the stack ran out: %s\n",
                              static_cast<int>(std::min<std::size_t>(tool.size(), 64)), tool.data(), said);
  g_stackMessageSize = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof g_stackMessage - 1) : 0;
}

[[noreturn]] void SayTheStackRanOut() noexcept {
  WriteRaw({g_stackMessage, g_stackMessageSize});
  ::_exit(kExitFailure);
}

void OnFault(int, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (!host::SentByProcess(*info) && g_stackFloor <= at && at < g_stackTop) {
    // In a trial load, a copy of the tool under the same limit, the tool says it.
    if (host::TellTrialStackRanOut()) ::_exit(kExitFailure);
    SayTheStackRanOut();
  }
  // Any other fault (of the tool's own code, or of a module's) ends the tool
  // as it did without this handler, and so does a SIGSEGV sent with kill:
  // the disposition before this one takes it.
  host::LeaveToPrevious(SIGSEGV, *info, g_otherFaults);
}

// A stack too small for the tool ends it with exit 1 and one line, not by
// SIGSEGV. Without a limit (unlimited) the stack has no floor to tell.
void CatchStackOverflow(char** argv, char** envp) {
  g_stackArguments = StackArguments(argv, envp);
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  g_stackTop = reinterpret_cast<std::uintptr_t>(__libc_stack_end);
  const std::uintptr_t reach = static_cast<std::uintptr_t>(limit.rlim_cur) + kGuardGap;
  g_stackFloor = g_stackTop > reach ? g_stackTop - reach : 0;
  SetStackMessage(program_invocation_short_name);
  stack_t own{};
  own.ss_sp = g_faultStack;
  own.ss_size = sizeof g_faultStack;
  if (::sigaltstack(&own, nullptr) != 0) return;
  struct sigaction caught{};
  caught.sa_sigaction = OnFault;
  caught.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&caught.sa_mask);
  ::sigaction(SIGSEGV, &caught, &g_otherFaults);
  host::WhenATrialsStackRunsOut(SayTheStackRanOut);
}

// Set before any library's initialization runs: an executable's pre-init
// functions come first of all, called as main is, and before anything can
// have changed the environment.
void SetUpFirst(int, char** argv, char** envp) {
  std::set_terminate(Terminate);
  CatchStackOverflow(argv, envp);
}
[[gnu::section(".preinit_array"), gnu::used]] void (*g_setUpFirst)(int, char**, char**) = SetUpFirst;

}  // namespace

int RunTool(std::string_view tool, int (*body)(int, char**), int argc, char** argv) {
  GuardStandardStreams();
  // The tool ends soon after it is done with a module: unloading it first
  // would only take its code away from a thread of its own still running.
  host::KeepModulesLoadedUntilTheProcessEnds();
  g_tool = tool;
  SetStackMessage(tool);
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
