// Running the command-line tools as a user does, through the shell, and
// reading the JSON values they print one after another.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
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

// `s` as one word of a shell command line, whatever it holds.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The folder of the tools built without sanitizers, as users run them
// (scripts/test.sh builds them and names it in QRV_PLAIN_TOOLS); "" without one.
inline std::string PlainTools() {
  const char* dir = std::getenv("QRV_PLAIN_TOOLS");
  return dir && *dir ? dir : "";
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
