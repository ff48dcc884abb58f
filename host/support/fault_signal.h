// A handler of a fault signal (SIGSEGV, SIGBUS) that takes some faults and
// leaves every other to the disposition it replaced. A fault of an
// instruction comes again by itself: the handler returns, the instruction
// runs again and faults again, and the disposition put back takes it. The
// same signal sent by another process (kill, sigqueue, tgkill) comes once,
// so it is sent again, and ends the process as it asks. Only what a signal
// handler may call is called here.
#pragma once

#include <signal.h>

namespace host {

// Whether a fault signal was sent by a process, not raised by the system for
// an instruction that faulted: a sent one carries its sender's process and
// user where a fault carries its address, so its address means nothing.
inline bool SentByProcess(const siginfo_t& info) noexcept { return info.si_code <= 0; }

// Puts `previous` back for `sig` and, where `info` says the signal was sent,
// sends it again: it is delivered to `previous` as the handler returns (a
// signal waits while its own handler runs), as it would have been without
// the handler.
inline void LeaveToPrevious(int sig, const siginfo_t& info, const struct sigaction& previous) noexcept {
  ::sigaction(sig, &previous, nullptr);
  if (SentByProcess(info)) ::raise(sig);
}

}  // namespace host
