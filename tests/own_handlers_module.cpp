// A server whose own code, as it is loaded, installs signal handlers of its
// own (as a crash reporter, a language runtime or a watchdog does) and blocks
// a signal on its thread; as it is unloaded, or the process ends, it raises
// its own alarm, which ends the process unless its handler is still there,
// and, where QRV_SAY_OWN_HANDLERS is set, says on standard error whether they
// are all still as it set them. It needs a library of its own, which lies
// beside it.
#include <signal.h>
#include <string.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int QrvExtraAnswer();

namespace {

constexpr int kHandled[] = {SIGSEGV, SIGBUS, SIGALRM};
constexpr int kBlocked = SIGUSR2;

// A fault that comes here ends the process as it would have without the handler.
void OnSignal(int sig, siginfo_t*, void*) {
  if (sig != SIGALRM) ::signal(sig, SIG_DFL);
}

[[gnu::constructor]] void InstallOwn() {
  struct sigaction own{};
  own.sa_sigaction = OnSignal;
  own.sa_flags = SA_SIGINFO;
  sigemptyset(&own.sa_mask);
  for (const int sig : kHandled) ::sigaction(sig, &own, nullptr);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, kBlocked);
  ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

[[gnu::destructor]] void SayWhetherKept() {
  std::string lost;
  for (const int sig : kHandled) {
    struct sigaction now{};
    if (::sigaction(sig, nullptr, &now) != 0 || !(now.sa_flags & SA_SIGINFO) || now.sa_sigaction != OnSignal)
      lost += std::string(" SIG") + sigabbrev_np(sig);
  }
  sigset_t mask;
  if (::pthread_sigmask(SIG_SETMASK, nullptr, &mask) != 0 || sigismember(&mask, kBlocked) != 1)
    lost += std::string(" the block of SIG") + sigabbrev_np(kBlocked);
  if (std::getenv("QRV_SAY_OWN_HANDLERS"))
    std::fprintf(stderr, "own handlers: %s\n", lost.empty() ? "kept" : ("lost" + lost).c_str());
  ::raise(SIGALRM);
}

constexpr long kFailed = static_cast<long>(0x80004005);  // E_FAIL

}  // namespace

extern "C" {
__attribute__((visibility("default"))) long DllGetClassObject(const void*, const void*, void** out) {
  if (out) *out = nullptr;
  return QrvExtraAnswer() == 42 ? kFailed : 0;
}
__attribute__((visibility("default"))) long DllCanUnloadNow() { return 0; }
__attribute__((visibility("default"))) long DllRegisterServer() { return 0; }
__attribute__((visibility("default"))) long DllUnregisterServer() { return 0; }
}
