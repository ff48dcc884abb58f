// A server whose own code, as it is loaded, installs signal handlers of its
// own (as a crash reporter, a language runtime or a watchdog does) and blocks
// a signal on its thread; as it is unloaded, or the process ends, it raises
// its own alarm, which ends the process unless its handler is still there,
// and, where QRV_SAY_OWN_HANDLERS is set, says on standard error whether they
// are all still as it set them. It needs a library of its own, which lies
// beside it. And as a module's code may: with QRV_OWN_THREAD set, it starts
// a thread that runs its code for as long as the process lives; with
// QRV_OWN_HANG_AFTER naming a file, it counts its loads there (the trial's,
// then the tool's own) and never returns from the second; with
// QRV_OWN_CLOSE_FIRST naming one, it counts them there and closes every
// descriptor past the standard ones in the first, as code that closes what
// it did not open does.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A thread that stays in this file's code, and so faults as soon as that
// code is taken away from under it.
void* Spin(void*) {
  for (;;) asm volatile("" ::: "memory");
  return nullptr;
}

// Counts this load in the file `name`: the number of loads so far.
long CountLoad(const char* name) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  (void)!::write(fd, "+", 1);
  struct stat st{};
  const long loads = ::fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : 0;
  ::close(fd);
  return loads;
}

[[gnu::constructor]] void InstallOwn() {
  if (const char* count = std::getenv("QRV_OWN_HANG_AFTER"); count && CountLoad(count) >= 2)
    for (;;) ::pause();
  if (const char* count = std::getenv("QRV_OWN_CLOSE_FIRST"); count && CountLoad(count) == 1)
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  if (std::getenv("QRV_OWN_THREAD")) {
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, Spin, nullptr) == 0) ::pthread_detach(thread);
  }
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
