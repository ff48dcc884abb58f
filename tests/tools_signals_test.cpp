// A fault signal another process sends (SIGSEGV or SIGBUS, with kill,
// sigqueue or tgkill), or a SIGXFSZ, ends a tool as the signal asks, at once,
// whatever the tool waits for: the tools catch SIGSEGV to tell a stack that
// runs out, and SIGXFSZ to report a write past a file-size limit as an error,
// but a signal sent is no fault of theirs and no write of theirs. Run as users run them, built without
// sanitizers (QRV_PLAIN_TOOLS): a sanitizer's runtime catches both signals
// itself and reports them as faults of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qrvtest::PlainTools;

// The tool `args` names, on the store `store`, its errors written to `err`,
// with nothing else in its environment and no core dump when a signal ends it.
pid_t Start(std::vector<std::string> args, const std::string& store, const std::string& err) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string storeVariable = "QRV_REGISTRY_FILE=" + store;
  char* envp[] = {storeVariable.data(), nullptr};
  const pid_t tool = ::fork();
  if (tool == 0) {
    const struct rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
  }
  return tool;
}

// Whether the process runs `program` (not the test's own code still, before
// it starts the program) and holds `file` open; both named as the system has them.
bool HoldsOpen(pid_t pid, const fs::path& program, const fs::path& file) {
  const fs::path process = "/proc/" + std::to_string(pid);
  std::error_code ec;
  if (fs::read_symlink(process / "exe", ec) != program) return false;
  for (fs::directory_iterator fd(process / "fd", ec), end; !ec && fd != end; fd.increment(ec))
    if (fs::read_symlink(fd->path(), ec) == file) return true;
  return false;
}

// A tool that waits up to 10 seconds (regsvr for a store another process
// holds locked, ddhost for a named pipe nothing comes through) and is sent a
// fault signal ends by that signal at once, the store as it was.
TEST(ToolsSignals, AFaultSentToAWaitingToolEndsItAtOnce) {
  if (PlainTools().empty()) GTEST_SKIP() << "QRV_PLAIN_TOOLS names no build without sanitizers";
  const qrvtest::TempFolder folder("qrv-signals");
  const std::string store = folder.Path() + "/store.json", pipe = folder.Path() + "/profile.json";
  const std::string text = R"({"Other\\Key": {"": "kept"}})";
  qrvtest::WriteBytes(store, text);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int held = ::open(store.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const struct {
    std::vector<std::string> args;
    std::string waitsOn;
  } waits[] = {
      {{PlainTools() + "/regsvr", PlainTools() + "/QRVTMB_HC9B30201.dll"}, store},
      {{PlainTools() + "/ddhost", "--profile", pipe, "show", "tag"}, pipe},
  };
  // Each way a process sends a signal, which the signal tells as its own.
  const struct {
    int sig;
    const char* how;
    int (*send)(pid_t, int);
  } sends[] = {
      {SIGSEGV, "kill", [](pid_t pid, int sig) { return ::kill(pid, sig); }},
      {SIGSEGV, "sigqueue", [](pid_t pid, int sig) { return ::sigqueue(pid, sig, sigval{}); }},
      {SIGSEGV, "tgkill", [](pid_t pid, int sig) { return static_cast<int>(::syscall(SYS_tgkill, pid, pid, sig)); }},
      {SIGBUS, "kill", [](pid_t pid, int sig) { return ::kill(pid, sig); }},
      // The tools pass over the system's own, for a write past a file-size limit.
      {SIGXFSZ, "kill", [](pid_t pid, int sig) { return ::kill(pid, sig); }},
  };
  const std::string err = folder.Path() + "/stderr.txt";
  for (const auto& w : waits) {
    for (const auto& s : sends) {
      SCOPED_TRACE(w.args[0] + ": " + strsignal(s.sig) + " by " + s.how);
      const pid_t tool = Start(w.args, store, err);
      ASSERT_GT(tool, 0);
      // Sent once the tool waits: it holds open what it waits on.
      const fs::path program = fs::canonical(w.args[0]), waitsOn = fs::canonical(w.waitsOn);
      bool waiting = false;
      for (const auto start = Clock::now(); !(waiting = HoldsOpen(tool, program, waitsOn)) && Clock::now() - start < 20s;)
        std::this_thread::sleep_for(5ms);
      EXPECT_TRUE(waiting) << "the tool never waited: " << qrvtest::ReadBytes(err);
      EXPECT_EQ(s.send(tool, s.sig), 0) << std::strerror(errno);
      // Well before the wait's 10 seconds are up.
      int status = 0;
      pid_t ended = 0;
      for (const auto sent = Clock::now(); (ended = ::waitpid(tool, &status, WNOHANG)) == 0 && Clock::now() - sent < 5s;)
        std::this_thread::sleep_for(5ms);
      if (ended == 0) {
        ::kill(tool, SIGKILL);
        ::waitpid(tool, &status, 0);
      }
      EXPECT_EQ(ended, tool) << "still waiting 5 seconds after the signal";
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == s.sig)
          << "status " << status << ": " << qrvtest::ReadBytes(err);
    }
  }
  ::close(held);
  EXPECT_EQ(qrvtest::ReadBytes(store), text);
}

}  // namespace
