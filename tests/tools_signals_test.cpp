// A fault signal another process sends (SIGSEGV or SIGBUS, with kill,
// sigqueue or tgkill), or a SIGXFSZ, ends a tool as the signal asks, at once,
// whatever the tool waits for: the tools catch SIGSEGV to tell a stack that
// runs out, and SIGXFSZ to report a write past a file-size limit as an error,
// but a signal sent is no fault of theirs and no write of theirs. Run as users run them, built without
// sanitizers (QRV_PLAIN_TOOLS): a sanitizer's runtime catches both signals
// itself and reports them as faults of its own. The system's own SIGPIPE or
// SIGXFSZ, for a write of a tool's own that fails, ends no tool, whatever a
// module set it to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qrvtest::PlainTools;

// Where a tool started writes, what it has in its environment besides the
// store, and the file-size limit it runs under.
struct Setting {
  std::string err{};                 // its standard error, a file; none: a pipe whose reader is gone
  std::string out = "/dev/null";     // its standard output, likewise
  std::vector<std::string> variables{};  // NAME=VALUE
  rlim_t fileSize = RLIM_INFINITY;
};

// The tool `args` names, on the store `store`, set as `setting` says, with
// nothing else in its environment and no core dump when a signal ends it.
pid_t Start(std::vector<std::string> args, const std::string& store, const Setting& setting) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = setting.variables;
  variables.push_back("QRV_REGISTRY_FILE=" + store);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const pid_t tool = ::fork();
  if (tool == 0) {
    const struct rlimit noCore{0, 0}, fileSize{setting.fileSize, setting.fileSize};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const std::pair<int, const std::string*> streams[] = {{STDOUT_FILENO, &setting.out}, {STDERR_FILENO, &setting.err}};
    for (const auto& [fd, name] : streams) {
      int ends[2] = {-1, -1};
      if (name->empty() && ::pipe(ends) == 0) ::close(ends[0]);
      ::dup2(name->empty() ? ends[1] : ::open(name->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), fd);
    }
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    ::execve(argv[0], argv.data(), envp.data());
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
      const pid_t tool = Start(w.args, store, {.err = err});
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

// A module's own code, as it is loaded, sets SIGPIPE and SIGXFSZ back to
// their default disposition, which ends a process: still no write of the
// tools' own ends a tool by the system's signal for it. A reader gone and a
// file-size limit fail the write, said where it can be, and the tool exits 1,
// the store as it was and nothing left beside it. The sanitizers' runtimes leave both
// signals alone, so the tools of either build are run.
TEST(ToolsSignals, AFailedWriteEndsNoToolByASignalWhateverAModuleSetItTo) {
  struct Build {
    std::string ddhost, regsvr, module;
  };
  std::vector<Build> builds = {{QRV_DDHOST_FILE, QRV_REGSVR_FILE, QRV_MODULE_FILE}};
  if (!PlainTools().empty())
    builds.push_back({PlainTools() + "/ddhost", PlainTools() + "/regsvr", PlainTools() + "/QRVTMB_HC9B30201.dll"});
  const qrvtest::TempFolder folder("qrv-signals");
  const std::string store = folder.Path() + "/store.json", err = folder.Path() + "/stderr.txt",
                    out = folder.Path() + "/out.json", module = QRV_DEFAULT_SIGNALS_FILE;
  const std::string text = R"({"Other\\Key": {"": "kept"}})";
  qrvtest::WriteBytes(store, text);
  const struct {
    const char* what;
    bool regsvr;
    std::vector<std::string> args;
    Setting setting;
    std::string says;  // on standard error, where it is a file
  } rows[] = {
      {"ddhost's output to a reader gone", false, {"--module", module, "info"}, {.err = err, .out = ""}, ""},
      {"ddhost's error to a reader gone", false, {"--module", module, "info"}, {.err = "", .out = "/dev/full"}, ""},
      {"ddhost's output past a file-size limit", false, {"--module", module, "dump"},
       {.err = err, .out = out, .fileSize = 4096}, "ddhost: cannot write standard output: File too large"},
      {"regsvr's store past a file-size limit", true, {module}, {.err = err, .fileSize = 1024},
       "cannot write the registry store " + store + ": File too large"},
  };
  for (const Build& build : builds) {
    for (const auto& row : rows) {
      SCOPED_TRACE((row.regsvr ? build.regsvr : build.ddhost) + ": " + row.what);
      std::vector<std::string> args{row.regsvr ? build.regsvr : build.ddhost};
      args.insert(args.end(), row.args.begin(), row.args.end());
      Setting setting = row.setting;
      setting.variables = {"QRV_FORWARD_TO=" + build.module};
      const pid_t tool = Start(args, store, setting);
      ASSERT_GT(tool, 0);
      int status = 0;
      ASSERT_EQ(::waitpid(tool, &status, 0), tool);
      const std::string said = setting.err.empty() ? "" : qrvtest::ReadBytes(setting.err);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << ": " << said;
      if (setting.err.empty()) continue;
      if (row.says.empty()) EXPECT_EQ(said, "");
      else EXPECT_NE(said.find(row.says), std::string::npos) << said;
    }
  }
  EXPECT_EQ(qrvtest::ReadBytes(store), text);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.Path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"out.json", "stderr.txt", "store.json"}));
}

}  // namespace
