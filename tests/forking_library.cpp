// A shared library whose code, when it is loaded, starts a process that waits
// for ever, and writes that process's number to the file QRV_FORKED_PID_FILE
// names: a tool that tries it in a child process must not leave that process
// running.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {
__attribute__((constructor)) void Loaded() {
  const pid_t forked = ::fork();
  if (forked == 0)
    for (;;) ::pause();
  // Written by the loading process, before the load goes on: the started one
  // may not be given the time to write anything before the trial ends.
  if (const char* file = ::getenv("QRV_FORKED_PID_FILE"); file && forked > 0) {
    char text[32];
    const int size = ::snprintf(text, sizeof text, "%d\n", static_cast<int>(forked));
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      (void)!::write(fd, text, static_cast<size_t>(size));
      ::close(fd);
    }
  }
}
}  // namespace
