// The signals the system sends a process for a write of its own that fails:
// SIGPIPE for a pipe or socket whose reader is gone (EPIPE), SIGXFSZ for a
// write past its file-size limit (EFBIG). A write the tool reports as an error
// must not end it by the system's signal for it, whatever that signal's
// disposition: a module's code may set either back to its default as it is
// loaded, and what it sets is its own to keep. So the two are held on the
// writing thread while it writes, and the one the system sent for the write is
// taken there before they are let through again. The system's comes to the
// thread that wrote, from the process itself (si_code SI_USER, si_pid its
// own; si_pid 0 where the system found no room to say who sent it). One
// another process sends meanwhile (kill, sigqueue, tgkill) is no write's: it
// is sent again as it came, and acts as it asks once they are let through.
// Only what a signal handler may call is called here.
#pragma once

#include <errno.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "host/support/fault_signal.h"

namespace host {

// Whether a SIGPIPE or SIGXFSZ is the system's own, for a write of this process.
inline bool SentForOwnWrite(const siginfo_t& info) noexcept {
  return !SentByProcess(info) || info.si_pid == 0 || info.si_pid == ::getpid();
}

// SIGPIPE and SIGXFSZ held on this thread for its lifetime, with every signal
// in `more` besides. One of the two already waiting as it starts (held by the
// thread's own mask) is not the write's, and is left as it is.
class WriteSignalsHeld {
 public:
  explicit WriteSignalsHeld(const sigset_t* more = nullptr) noexcept {
    const int error = errno;
    sigset_t held;
    if (more) held = *more;
    else sigemptyset(&held);
    for (const int sig : kWriteSignals) sigaddset(&held, sig);
    ::pthread_sigmask(SIG_BLOCK, &held, &old_);
    ::sigpending(&before_);
    errno = error;
  }
  ~WriteSignalsHeld() {
    const int error = errno;
    for (const int sig : kWriteSignals)
      if (sigismember(&before_, sig) != 1) TakeSystems(sig);
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    errno = error;
  }
  WriteSignalsHeld(const WriteSignalsHeld&) = delete;
  WriteSignalsHeld& operator=(const WriteSignalsHeld&) = delete;

 private:
  static constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

  // Takes `sig` where it waits: the thread's own is taken before the
  // process's, so the system's for the write comes first where there is one.
  static void TakeSystems(int sig) noexcept {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    siginfo_t info{};
    const timespec now{};
    int taken;
    while ((taken = ::sigtimedwait(&one, &info, &now)) < 0 && errno == EINTR) {
    }
    if (taken != sig || SentForOwnWrite(info)) return;
    // Sent again as it came: to this thread where it was sent to it, else to the process.
    if (info.si_code == SI_TKILL)
      ::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::syscall(SYS_gettid), sig, &info);
    else
      ::syscall(SYS_rt_sigqueueinfo, ::getpid(), sig, &info);
  }

  sigset_t old_;
  sigset_t before_;
};

}  // namespace host
