// The signals the system sends for a write of the process's own that fails
// (SIGPIPE for a reader gone, SIGXFSZ for a file-size limit) are passed over
// by a write held in host::WriteSignalsHeld, with their dispositions at the
// default, which ends a process; the same signal another process sends
// meanwhile (kill, or tgkill to the writing thread) still ends it. Each case
// runs in a process of its own, which a signal may end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "host/support/write_signals.h"

namespace {

enum class Sent { kNone, kKill, kTgkill };

// How a process ends that writes one byte while the signals are held, where
// the write fails as `sig` asks (or, where it does not, to /dev/null), with
// `sent` sending it `sig` meanwhile from another process: its wait status.
int WriteHeld(int sig, bool fails, Sent sent) {
  const pid_t writer = ::fork();
  if (writer != 0) {
    int status = -1;
    ::waitpid(writer, &status, 0);
    return status;
  }
  const struct rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
  int fd = -1;
  if (!fails) {
    fd = ::open("/dev/null", O_WRONLY);
  } else if (sig == SIGPIPE) {
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(90);
    ::close(ends[0]);
    fd = ends[1];
  } else {
    const struct rlimit none{0, RLIM_INFINITY};
    fd = ::memfd_create("store", 0);
    if (::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(90);
  }
  if (fd < 0) ::_exit(90);
  {
    const host::WriteSignalsHeld held;
    if (sent != Sent::kNone) {
      const pid_t self = ::getpid();
      const pid_t sender = ::fork();
      if (sender == 0)
        ::_exit(sent == Sent::kKill ? ::kill(self, sig) : static_cast<int>(::syscall(SYS_tgkill, self, self, sig)));
      int status = -1;
      if (::waitpid(sender, &status, 0) != sender || status != 0) ::_exit(91);
    }
    const ssize_t n = ::write(fd, "x", 1);
    if ((n < 0) != fails) ::_exit(92);
  }
  ::_exit(0);
}

TEST(HostWriteSignals, TheSystemsSignalForAFailedWriteIsPassedOverAndOneSentStillEnds) {
  const struct {
    int sig;
    bool fails;
    Sent sent;
    int endsBy;  // the signal that ends the process; 0: it exits 0
  } cases[] = {
      {SIGPIPE, true, Sent::kNone, 0},      {SIGXFSZ, true, Sent::kNone, 0},
      {SIGPIPE, true, Sent::kKill, SIGPIPE}, {SIGXFSZ, true, Sent::kKill, SIGXFSZ},
      {SIGPIPE, true, Sent::kTgkill, SIGPIPE}, {SIGXFSZ, true, Sent::kTgkill, SIGXFSZ},
      {SIGPIPE, false, Sent::kKill, SIGPIPE}, {SIGXFSZ, false, Sent::kTgkill, SIGXFSZ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(sigabbrev_np(c.sig)) + (c.fails ? ", the write failing" : ", the write done") +
                 (c.sent == Sent::kNone ? "" : c.sent == Sent::kKill ? ", sent with kill" : ", sent with tgkill"));
    const int status = WriteHeld(c.sig, c.fails, c.sent);
    if (c.endsBy == 0)
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    else
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endsBy) << "status " << status;
  }
}

}  // namespace
