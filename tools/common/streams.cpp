#include "tools/common/streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "host/text.h"

namespace tools {

namespace {

// Writes everything or answers the errno of the write that failed (0: none).
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void WriteOut(std::string_view text) {
  if (const int why = WriteAll(STDOUT_FILENO, text))
    throw OutputError("cannot write standard output: " + std::string(std::strerror(why)), why == EPIPE);
}

void Report(std::string_view tool, std::string_view message, std::string_view hint) {
  std::string line(tool);
  line += ": ";
  line += host::Printable(message);
  line += '\n';
  if (!hint.empty()) {
    line += hint;
    line += '\n';
  }
  // Nowhere left to report a failure of the report itself: the exit code tells.
  (void)WriteAll(STDERR_FILENO, line);
}

int ReportOutputError(std::string_view tool, const OutputError& e) {
  if (!e.ReaderGone()) Report(tool, e.what());
  return 1;
}

std::vector<std::string> CommandLine(int argc, char** argv, std::initializer_list<std::string_view> flags) {
  std::vector<std::string> args(argv, argv + argc);
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--") break;
    // A short flag with anything joined to it (-u1, -hx) is no flag and no
    // file name: the parser would split it and take the rest for an argument.
    if (args[i].size() > 2 && args[i][0] == '-' && args[i][1] != '-' && args[i][2] != '=')
      for (std::string_view flag : flags)
        if (std::string_view(args[i]).substr(0, 2) == flag)
          throw std::invalid_argument("'" + args[i] + "': the flag " + std::string(flag) +
                                      " takes nothing joined to it");
    const auto eq = args[i].find('=');
    if (!args[i].starts_with("-") || eq == std::string::npos) continue;
    const std::string name = args[i].substr(0, eq);
    for (std::string_view flag : flags)
      if (name == flag) throw std::invalid_argument(name + " takes no value, not '" + args[i].substr(eq + 1) + "'");
    if (args[i].starts_with("--") && eq + 1 == args[i].size()) {
      args[i] = name;
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, "");
      ++i;
    }
  }
  return args;
}

void Parse(CLI::App& app, int argc, char** argv, std::initializer_list<std::string_view> flags) {
  std::vector<std::string> args = CommandLine(argc, argv, flags);
  std::vector<char*> pointers;
  for (auto& a : args) pointers.push_back(a.data());
  app.parse(static_cast<int>(pointers.size()), pointers.data());
}

int ParseFailure(std::string_view tool, const CLI::App& app, const CLI::ParseError& e) {
  constexpr int kExitUsage = 2;
  if (e.get_exit_code() != 0) {
    Report(tool, e.what(), kHelpHint);
    return kExitUsage;
  }
  std::ostringstream out, err;
  app.exit(e, out, err);
  try {
    WriteOut(out.str());
  } catch (const OutputError& failed) {
    return ReportOutputError(tool, failed);
  }
  return 0;
}

CLI::Validator OneOf(std::vector<std::string> names) {
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  return CLI::Validator(
      [names, list](std::string& value) -> std::string {
        if (std::find(names.begin(), names.end(), value) != names.end()) return "";
        return "'" + value + "' is not one of " + list;
      },
      "{" + list + "}");
}

}  // namespace tools
