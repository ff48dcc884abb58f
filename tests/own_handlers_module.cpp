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
// it did not open does. And as other modules' code does as it is loaded:
// - QRV_OWN_STOP="N:FILE": in its N-th load it writes its process's number
//   to FILE and stops the process (SIGSTOP), as a debugger's breakpoint does;
//   with QRV_OWN_STOP_BY_TERMINAL set, by the terminal's stop (SIGTSTP);
// - QRV_OWN_HELPER=memfd|temp|kept: it loads a library of its own making, a
//   copy of the one it needs, from memory (through /proc/self/fd, its
//   descriptor closed once loaded) or from a file of a unique name it makes
//   beside itself (removed once loaded, or kept);
// - QRV_OWN_RECOPY_FIRST=FILE (its loads counted there): in the first, it
//   renames a whole copy of the library it needs over that library;
// - QRV_OWN_LOG=FILE: it closes every descriptor past the standard ones and
//   opens its log FILE eight times, writing a line on each, and keeps them;
// - QRV_OWN_DAEMON_FIRST=FILE (its loads counted there): in the first, it
//   closes every descriptor and opens /dev/null on 0, 1 and 2, as a daemon does;
// - QRV_OWN_UNBLOCK_ALARM: it unblocks SIGALRM on its thread, and says it lost
//   that where the signal is blocked again by the end;
// - QRV_OWN_THREADS=FILE: first of all, it adds to FILE a line with the
//   number of threads its process runs (Threads: in /proc/self/status);
// - QRV_OWN_BUSY_MS=N: it runs for N milliseconds before it returns;
// - QRV_OWN_DEEP_KIB=N: it takes N KiB of the stack.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The folder this file was loaded from.
std::string OwnFolder() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&CountLoad), &info) || !info.dli_fname) return ".";
  const std::string file = info.dli_fname;
  return file.substr(0, file.rfind('/'));
}

// Copies the file `from` into the descriptor `to`.
bool CopyInto(const std::string& from, int to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  char buf[65536];
  ssize_t got;
  bool whole = true;
  while ((got = ::read(in, buf, sizeof buf)) > 0) whole = whole && ::write(to, buf, static_cast<std::size_t>(got)) == got;
  ::close(in);
  return whole && got == 0;
}

void LoadOwnHelper(const std::string& how) {
  const std::string library = OwnFolder() + "/libqrv_extra.so";
  if (how == "memfd") {
    const int fd = ::memfd_create("own helper", MFD_CLOEXEC);
    if (fd < 0 || !CopyInto(library, fd)) return;
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    return;
  }
  std::string name = OwnFolder() + "/own-helper-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return;
  const bool copied = CopyInto(library, fd);
  ::close(fd);
  if (copied) ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (how != "kept") ::unlink(name.c_str());
}

// The line of /proc/self/status that counts the process's threads, "?" where there is none.
std::string ThreadsLine() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return "?\n";
  char line[256];
  std::string found = "?\n";
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "Threads:", 8) == 0) found = line + 8 + std::strspn(line + 8, " \t");
  std::fclose(status);
  return found;
}

// Takes `kib` KiB of the stack, one KiB a call.
int Deep(int kib) {
  volatile char room[1024];
  room[0] = static_cast<char>(kib);
  return kib <= 1 ? room[0] : Deep(kib - 1) + room[0];
}

[[gnu::constructor]] void InstallOwn() {
  if (const char* threads = std::getenv("QRV_OWN_THREADS")) {
    const int fd = ::open(threads, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const std::string line = ThreadsLine();
    if (fd >= 0) (void)!::write(fd, line.data(), line.size());
    if (fd >= 0) ::close(fd);
  }
  if (const char* busy = std::getenv("QRV_OWN_BUSY_MS")) {
    timespec from{}, now{};
    ::clock_gettime(CLOCK_MONOTONIC, &from);
    do ::clock_gettime(CLOCK_MONOTONIC, &now);
    while ((now.tv_sec - from.tv_sec) * 1000 + (now.tv_nsec - from.tv_nsec) / 1000000 < std::atol(busy));
  }
  if (const char* deep = std::getenv("QRV_OWN_DEEP_KIB")) (void)Deep(std::atoi(deep));
  if (const char* stop = std::getenv("QRV_OWN_STOP"); stop && std::strchr(stop, ':')) {
    const std::string said = stop;
    const std::string file = said.substr(said.find(':') + 1);
    if (CountLoad((file + ".loads").c_str()) == std::atol(said.c_str())) {
      const std::string pid = std::to_string(::getpid());
      const int fd = ::open((file + ".next").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd >= 0) {
        (void)!::write(fd, pid.data(), pid.size());
        ::close(fd);
        ::rename((file + ".next").c_str(), file.c_str());
      }
      ::raise(std::getenv("QRV_OWN_STOP_BY_TERMINAL") ? SIGTSTP : SIGSTOP);
    }
  }
  if (const char* how = std::getenv("QRV_OWN_HELPER")) LoadOwnHelper(how);
  if (const char* count = std::getenv("QRV_OWN_RECOPY_FIRST"); count && CountLoad(count) == 1) {
    const std::string library = OwnFolder() + "/libqrv_extra.so", copy = library + ".copy";
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (fd >= 0 && CopyInto(library, fd)) ::rename(copy.c_str(), library.c_str());
    if (fd >= 0) ::close(fd);
  }
  if (const char* log = std::getenv("QRV_OWN_LOG")) {
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    for (int i = 0; i < 8; ++i) {
      const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (fd >= 0) (void)!::write(fd, "own\n", 4);
    }
  }
  if (const char* count = std::getenv("QRV_OWN_DAEMON_FIRST"); count && CountLoad(count) == 1) {
    for (int fd = 0; fd < 1024; ++fd) ::close(fd);
    for (int i = 0; i < 3; ++i) ::open("/dev/null", O_RDWR);
  }
  if (std::getenv("QRV_OWN_UNBLOCK_ALARM")) {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
  }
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
  if (std::getenv("QRV_OWN_UNBLOCK_ALARM") && sigismember(&mask, SIGALRM) != 0) lost += " the unblock of SIGALRM";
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
