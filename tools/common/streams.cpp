#include "tools/common/streams.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "host/support/fault_signal.h"
#include "host/support/text.h"
#include "host/support/unique_fd.h"
#include "host/support/write_signals.h"

namespace tools {

namespace {

// Standard output and error as the tool found them, once GuardStandardStreams
// has looked: a module's code, as it is loaded, may close either or put a
// file of its own under its number (as code that daemonizes does), and the
// tool never writes into a file of the module's.
host::OwnDescriptor g_streams[3];
bool g_streamsKnown = false;
// The standard streams the caller closed, which hold the tool's stand-in.
bool g_closed[3] = {};

bool StillTheTools(int fd) { return !g_streamsKnown || fd < 0 || fd > 2 || g_streams[fd].StillOurs(); }

// What WriteAll answers where the stream is no longer the tool's before it
// wrote any of the text: no errno.
constexpr int kNotTheTools = -1;

// Writes everything or answers the errno of the write that failed (0: none).
// A stream its reader made non-blocking (the flag belongs to the pipe, which
// the tool shares, so it stays as it is) refuses a write it cannot take yet:
// the tool waits until it can, as a blocking write would. A reader gone or a
// file-size limit fails the write and never ends the tool by the system's
// signal for it, whatever a module's code set that signal to.
int WriteAll(int fd, std::string_view text) {
  for (bool first = true;; first = false) {
    if (!StillTheTools(fd)) return first ? kNotTheTools : EBADF;
    if (text.empty()) return 0;
    ssize_t n;
    {
      const host::WriteSignalsHeld held;
      n = ::write(fd, text.data(), text.size());
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Whatever poll finds ready (the reader gone, an error), the next write says it.
      pollfd ready{fd, POLLOUT, 0};
      int polled;
      while ((polled = ::poll(&ready, 1, -1)) < 0 && errno == EINTR) {
      }
      if (polled < 0) return errno;
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
    if (text.empty()) return 0;
  }
}

// A write past a file-size limit (prlimit --fsize) fails, EFBIG, and is
// reported as the error it is; the system also sends the process a SIGXFSZ
// of its own for it, which would end the tool unreported, and which is passed
// over. The tools' own writes take theirs themselves (host::WriteSignalsHeld);
// this passes over the one for any other write, a module's. One another
// process sends ends the tool as it asks.
void OnFileSizeSignal(int sig, siginfo_t* info, void*) {
  if (host::SentForOwnWrite(*info)) return;
  struct sigaction ends{};
  ends.sa_handler = SIG_DFL;
  sigemptyset(&ends.sa_mask);
  host::LeaveToPrevious(sig, *info, ends);
}

}  // namespace

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    g_closed[fd] = true;
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  // The tools' own writes take the system's signals for them themselves;
  // these keep a write of other code the tool runs (a module's) from ending
  // the tool so, unless that code sets them otherwise.
  for (int fd = 0; fd <= 2; ++fd) g_streams[fd] = host::OwnDescriptor::Of(fd);
  g_streamsKnown = true;
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction fileSize{};
  fileSize.sa_sigaction = OnFileSizeSignal;
  fileSize.sa_flags = SA_SIGINFO;
  sigemptyset(&fileSize.sa_mask);
  ::sigaction(SIGXFSZ, &fileSize, nullptr);
}

std::optional<std::string> ClosedStream(int fd) {
  static constexpr const char* kNames[] = {"standard input", "standard output", "standard error"};
  if (fd < 0 || fd > 2 || !g_closed[fd] || !StillTheTools(fd)) return std::nullopt;
  return kNames[fd];
}

void WriteOut(std::string_view text) {
  const int why = WriteAll(STDOUT_FILENO, text);
  if (why == kNotTheTools)
    throw OutputError("cannot write standard output: it is no longer the file the tool was given (code it ran, as the "
                      "module was loaded, closed it or put a file of its own in its place)",
                      false);
  if (why)
    throw OutputError("cannot write standard output: " + std::string(std::strerror(why)), why == EPIPE);
}

void Report(std::string_view tool, std::string_view message, std::string_view hint) {
  std::string line(tool);
  line += ": ";
  line += host::Printable(host::OpenFilesLimitNamed(message));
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

namespace {

// The operands after `--` as the parser sees them: a NUL, the operand's
// index, a NUL. No argument can hold a NUL, so no argument typed reads as a
// mask, and a mask is told, and its operand found, by its own few bytes.
std::vector<std::string>& TheOperands() {
  static std::vector<std::string> operands;
  return operands;
}

std::string Mask(std::size_t index) { return '\0' + std::to_string(index) + '\0'; }

// The operand of the mask at the start of `text`, and the mask's length.
std::optional<std::pair<const std::string*, std::size_t>> MaskAt(std::string_view text) {
  const std::vector<std::string>& operands = TheOperands();
  if (text.size() < 3 || text[0] != '\0') return std::nullopt;
  std::size_t index = 0, at = 1;
  for (; at < text.size() && at < 21 && text[at] >= '0' && text[at] <= '9'; ++at) index = index * 10 + (text[at] - '0');
  if (at == 1 || at >= text.size() || text[at] != '\0' || index >= operands.size()) return std::nullopt;
  return std::make_pair(&operands[index], at + 1);
}

// Where the options end: the index of the `--` that ends them (the end of
// `args` when none does), whether a command came before it, and which
// arguments before it are options' values. An option that takes a value
// takes the next argument whatever it is, as the parser does, so a `--`
// there is that value, and so is a flag or anything else that reads as an
// option; after the command its own options count, then the tool's.
struct OptionsEnd {
  std::size_t at;
  bool command;
  std::vector<bool> value;
};

OptionsEnd FindOptionsEnd(const CLI::App& app, const std::vector<std::string>& args) {
  const CLI::App* command = nullptr;
  std::vector<bool> value(args.size(), false);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return {i, command != nullptr, std::move(value)};
    if (arg.size() > 1 && arg[0] == '-') {
      if (arg.find('=') != std::string::npos) continue;  // its value joined to it
      const CLI::Option* option = command ? command->get_option_no_throw(arg) : nullptr;
      if (!option) option = app.get_option_no_throw(arg);
      if (option && option->get_items_expected_min() > 0 && ++i < args.size()) value[i] = true;
      continue;
    }
    if (!command)
      for (const CLI::App* sub : app.get_subcommands(std::function<bool(const CLI::App*)>()))
        if (sub->check_name(arg)) command = sub;
  }
  return {args.size(), command != nullptr, std::move(value)};
}

bool NamesCommand(const CLI::App& app, const std::string& word) {
  for (const CLI::App* sub : app.get_subcommands(std::function<bool(const CLI::App*)>()))
    if (sub->check_name(word)) return true;
  return false;
}

// Every value of `app` and its commands, operands included, gets an
// operand's own text back before it is checked and stored.
void UnmaskValues(CLI::App& app) {
  for (CLI::Option* option : app.get_options())
    if (option->get_positional() || option->get_items_expected_min() > 0)
      option->transform([](std::string value) { return Unmasked(value); });
  for (CLI::App* sub : app.get_subcommands(std::function<bool(CLI::App*)>())) UnmaskValues(*sub);
}

}  // namespace

std::vector<std::string> CommandLine(const CLI::App& app, int argc, char** argv,
                                     std::initializer_list<std::string_view> flags) {
  const std::vector<std::string> given(argv, argv + argc);
  const OptionsEnd end = FindOptionsEnd(app, given);
  std::vector<std::string> operands;
  if (end.at < given.size()) operands.assign(given.begin() + static_cast<std::ptrdiff_t>(end.at) + 1, given.end());
  std::vector<std::string> args(given.begin(), given.begin() + std::min<std::ptrdiff_t>(argc, 1));
  for (std::size_t i = 1; i < end.at; ++i) {
    const std::string& arg = given[i];
    // An option's value is taken as it stands, whatever it reads as (`--value -hx`).
    if (end.value[i] || !arg.starts_with("-")) {
      args.push_back(arg);
      continue;
    }
    // A short flag with anything joined to it (-u1, -hx) is no flag and no
    // file name: the parser would split it and take the rest for an argument.
    if (arg.size() > 2 && arg[1] != '-' && arg[2] != '=')
      for (std::string_view flag : flags)
        if (std::string_view(arg).substr(0, 2) == flag)
          throw std::invalid_argument("'" + arg + "': the flag " + std::string(flag) + " takes nothing joined to it");
    const auto eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (eq != std::string::npos)
      for (std::string_view flag : flags)
        if (name == flag) throw std::invalid_argument(name + " takes no value, not '" + arg.substr(eq + 1) + "'");
    if (arg.starts_with("--") && eq + 1 == arg.size()) {
      args.push_back(name);
      args.emplace_back();
    } else {
      args.push_back(arg);
    }
  }
  if (end.at == static_cast<std::size_t>(argc)) return args;
  // The parser has no way to take an argument as an operand whatever it
  // reads as (an option, a command, a second `--`): it gets a mask that reads
  // as nothing but an operand, and the operand's text comes back in its place.
  std::size_t first = 0;
  if (!end.command && !operands.empty() && NamesCommand(app, operands.front())) args.push_back(operands[first++]);
  for (std::size_t i = first; i < operands.size(); ++i) {
    TheOperands().push_back(std::move(operands[i]));
    args.push_back(Mask(TheOperands().size() - 1));
  }
  return args;
}

void Parse(CLI::App& app, int argc, char** argv, std::initializer_list<std::string_view> flags) {
  std::vector<std::string> args = CommandLine(app, argc, argv, flags);
  if (!TheOperands().empty()) UnmaskValues(app);
  // Given as texts, not C strings: a mask holds NUL bytes. The parser takes
  // them last first, without the program's name.
  if (!args.empty()) {
    if (app.get_name().empty()) app.name(args.front());
    args.erase(args.begin());
  }
  std::reverse(args.begin(), args.end());
  app.parse(std::move(args));
}

std::optional<std::string> Operand(std::string_view arg) {
  const auto mask = MaskAt(arg);
  if (!mask || mask->second != arg.size()) return std::nullopt;
  return *mask->first;
}

std::string Unmasked(std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return std::string(text);
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (const auto mask = MaskAt(text.substr(at))) {
      out += *mask->first;
      at += mask->second;
    } else {
      out += text[at++];
    }
  }
  return out;
}

namespace {

// The parser's "NAME is required" for an operand, in the tools' words: the
// operand by what it names, with the command that wants it.
std::optional<std::string> OperandMissing(const std::string& message) {
  static const std::regex operand(R"(^(\w+) is required$)");
  static const std::map<std::string, std::string> operands = {
      {"NAMES", "show: the names of the items to show are missing"},
      {"METHOD", "run: the name of the method to run is missing"},
      {"NAME", "edit: the name of the variable or edit display to edit is missing"},
      {"MODULE", "the module file is missing"},
  };
  std::smatch m;
  if (std::regex_match(message, m, operand))
    if (const auto known = operands.find(m[1].str()); known != operands.end()) return known->second;
  return std::nullopt;
}

// The parser's other messages in the tools' own words; none of its own
// phrasings reaches a user. What no rule here words (nothing the tools'
// options can meet) is said plainly as a command line not taken.
std::string Worded(const CLI::ParseError& e) {
  static const std::regex missing(R"(^(-\S+): \d+ required .+ missing$)");
  static const std::regex repeated(R"(^(-\S+): At Most \d+ required but received (\d+)$)");
  static const std::regex excludes(R"(^(-\S+) excludes (-\S+)$)");
  const std::string message = e.what();
  if (auto operand = OperandMissing(message)) return *operand;
  std::smatch m;
  if (std::regex_match(message, m, missing)) return m[1].str() + ": its value is missing";
  if (std::regex_match(message, m, repeated)) return m[1].str() + ": given " + m[2].str() + " times, but it is taken once";
  if (std::regex_match(message, m, excludes))
    return m[1].str() + " and " + m[2].str() + " exclude each other: give one of them";
  // The options' own checks (OneOf) say "OPTION: why" in the tools' words already.
  if (dynamic_cast<const CLI::ValidationError*>(&e)) return message;
  return "the command line cannot be taken as given";
}

// The parser's message in the tools' words. Arguments left over are listed in
// the order given (the parser's own message lists them last first); they and
// a missing operand follow the option that took a word meant otherwise.
std::string Said(const CLI::App& app, const CLI::ParseError& e, const std::optional<ValueTaken>& taken) {
  const std::vector<std::string> extras = app.remaining(true);
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr && !extras.empty()) {
    std::string message;
    for (const auto& extra : extras) message += (message.empty() ? "'" : ", '") + extra + "'";
    message += extras.size() == 1 ? " is not expected" : " are not expected";
    return taken ? taken->Said() + ", and " + message : message;
  }
  if (const auto operand = OperandMissing(e.what()); operand && taken) return taken->Said() + ", so " + *operand;
  return Worded(e);
}

bool TakesNameValue(const CLI::Option& option, std::initializer_list<std::string_view> name_value) {
  for (std::string_view name : name_value)
    if (option.check_name(std::string(name))) return true;
  return false;
}

}  // namespace

namespace {
// The options that take a value, of `app` and of the command given.
std::vector<const CLI::Option*> ValueOptions(const CLI::App& app) {
  std::vector<const CLI::App*> apps{&app};
  for (const CLI::App* sub : app.get_subcommands()) apps.push_back(sub);
  std::vector<const CLI::Option*> options;
  for (const CLI::App* owner : apps)
    for (const CLI::Option* option : owner->get_options())
      if (!option->get_positional() && option->get_items_expected_min() > 0) options.push_back(option);
  return options;
}
}  // namespace

std::optional<ValueTaken> ValueTakenAmiss(const CLI::App& app, std::initializer_list<std::string_view> name_value) {
  for (const CLI::Option* option : ValueOptions(app))
    for (const std::string& value : option->results())
      if (!value.empty() && (NamesCommand(app, value) ||
                             (TakesNameValue(*option, name_value) && value.find('=') == std::string::npos)))
        return ValueTaken{option->get_name(), value};
  return std::nullopt;
}

std::optional<ValueTaken> LastWordTaken(const CLI::App& app, int argc, char** argv) {
  if (argc < 3) return std::nullopt;
  const std::string name = argv[argc - 2], word = argv[argc - 1];
  if (!name.starts_with("-") || name.find('=') != std::string::npos) return std::nullopt;
  for (const CLI::Option* option : ValueOptions(app)) {
    const auto& values = option->results();
    if (option->check_name(name) && std::find(values.begin(), values.end(), word) != values.end())
      return ValueTaken{option->get_name(), word};
  }
  return std::nullopt;
}

int ParseFailure(std::string_view tool, const CLI::App& app, const CLI::ParseError& e,
                 const std::optional<ValueTaken>& taken) {
  constexpr int kExitUsage = 2;
  if (e.get_exit_code() != 0) {
    Report(tool, Unmasked(Said(app, e, taken)), kHelpHint);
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
