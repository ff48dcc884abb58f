// Running the command-line tools as a user does, through the shell, and
// reading the JSON values they print one after another.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qrvtest {

struct CommandOutcome {
  int exit_code = -1;  // -1 when the command did not exit normally
  std::string out;     // standard output
};

inline CommandOutcome RunCommand(const std::string& command) {
  CommandOutcome o;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return o;
  }
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) o.out.append(buf, n);
  const int status = pclose(pipe);
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// The processor time taken by what `who` names (RUSAGE_SELF, this process;
// RUSAGE_CHILDREN, the children it has waited for and theirs): a bound on what
// a command or a check costs that holds however loaded the machine is, where
// its time on the clock grows with the load.
inline std::chrono::microseconds ProcessorTime(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Standard error apart: through a file, which the shell names after the command.
struct CommandOutcomeWithErrors : CommandOutcome {
  std::string err;
};
inline CommandOutcomeWithErrors RunCommand(const std::string& command, const std::string& err_file) {
  CommandOutcomeWithErrors o;
  static_cast<CommandOutcome&>(o) = RunCommand(command + " 2>'" + err_file + "'");
  std::ifstream in(err_file);
  std::stringstream s;
  s << in.rdbuf();
  o.err = s.str();
  return o;
}

// A file's bytes (none when it cannot be read), and a file made of them.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A process's line in /proc, "PID (COMMAND) STATE PPID ...", or "" once it
// has gone: any process may end between its listing and the read, which then
// fails (ESRCH). A line read fails quietly where a whole-file read would throw.
inline std::string StatLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  return line;
}

// A process that still runs: neither gone nor ended and waiting to be reaped.
// Its command may hold blanks and parentheses; its state follows the last ')'.
inline bool Running(pid_t pid) {
  const std::string stat = StatLine(pid);
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// A word the shell takes as it stands.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The folder of the tools built without sanitizers, which a test runs under a
// limit (scripts/test.sh builds them and names the folder in QRV_PLAIN_TOOLS;
// a sanitizer's runtime needs more of everything); empty without it.
inline std::string PlainTools() {
  const char* dir = std::getenv("QRV_PLAIN_TOOLS");
  return dir && *dir ? dir : "";
}

// `run` for every row, four rows side by side: each row runs tools, which
// spend their time waiting for the system.
template <class Rows, class Run>
void EachRowSideBySide(const Rows& rows, Run run) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < std::size(rows);) run(rows[i], i);
    });
  for (auto& worker : workers) worker.join();
}

inline std::vector<nlohmann::json> JsonValues(const std::string& out) {
  std::vector<nlohmann::json> all;
  std::istringstream in(out);
  while ((in >> std::ws).peek() != EOF) {
    nlohmann::json j;
    in >> j;
    all.push_back(std::move(j));
  }
  return all;
}

}  // namespace qrvtest
