// The standard streams of the command-line tools. Every write of their output
// is checked: output that cannot be written is a failure, never a silent
// success, and a message never shows a raw invalid byte or control character.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// First thing in main. A standard stream the caller closed gets /dev/null,
// opened for reading only, in its place: no file the tool opens later takes
// its number (a store or a profile must never receive the output), and a
// write to it fails instead of vanishing. A reader that closes a pipe and a
// file-size limit make a write fail instead of ending the tool by a signal
// (the tool's own writes so whatever a module's code sets the signals to).
void GuardStandardStreams();

// The standard stream `fd` by its name ("standard input") where the caller
// had closed it and it still holds the tool's stand-in: a name that leads to
// it (/dev/stdin) names no file the caller gave.
std::optional<std::string> ClosedStream(int fd);

// Standard output could not be written; `ReaderGone()` when the reader closed
// the pipe (`ddhost dump | head`), which ends a tool quietly.
class OutputError : public std::runtime_error {
 public:
  OutputError(const std::string& what, bool reader_gone) : std::runtime_error(what), reader_gone_(reader_gone) {}
  bool ReaderGone() const { return reader_gone_; }

 private:
  bool reader_gone_;
};

// All of `text` to standard output, or OutputError.
void WriteOut(std::string_view text);

// "TOOL: MESSAGE" on standard error, the message on one line, shown printable
// (a line break a name holds included), then the hint, if any, on a line of its own.
// A message whose reason is the system's "Too many open files", whatever step
// met it, names the limit on open files instead (host::OpenFilesLimitNamed).
void Report(std::string_view tool, std::string_view message, std::string_view hint = "");

// The hint after a usage error.
constexpr std::string_view kHelpHint = "Run with --help for more information.";

// How a tool ends on an OutputError: quietly for a reader gone, else with the
// reason on standard error. The exit code, 1.
int ReportOutputError(std::string_view tool, const OutputError& e);

// The command line as the parser should see it, argv[0] first. `--NAME=` with
// nothing after the sign gives the option the empty value (the parser would
// take the next argument for it, even another option), and a flag takes no
// value: `--NAME=...` or `-N=...` of one of `flags` throws std::invalid_argument
// naming it, and so does a short flag with anything joined to it (`-u1`).
// `app` says which options take a value: the argument after one is its value
// as it stands, whatever it reads as (`--value -hx`, `--value --log=1`), and a
// lone `--` given as one is that value; any other ends the options. What
// follows it is an operand, never an option or a command, but the command
// where none came before it; each operand reaches the parser masked (see
// Operand) and the `--` itself not at all.
std::vector<std::string> CommandLine(const CLI::App& app, int argc, char** argv,
                                     std::initializer_list<std::string_view> flags);

// Parses the command line through CommandLine; throws what it or the parser
// throws. Every option and operand of `app` gets an operand's text back, not its mask.
void Parse(CLI::App& app, int argc, char** argv, std::initializer_list<std::string_view> flags);

// The operand after `--` that `arg` masks, as typed; nothing when `arg` is no mask.
std::optional<std::string> Operand(std::string_view arg);

// `text` (a parser's message, which may quote masked operands) with every
// mask replaced by its operand.
std::string Unmasked(std::string_view text);

// An option that took as its value a word meant otherwise: the option that
// value, and how a message says so ("--set took 'tag' as its value").
struct ValueTaken {
  std::string option;
  std::string value;
  std::string Said() const { return option + " took '" + value + "' as its value"; }
};

// An option of `app`, or of the command given, that took such a word, as the
// parser takes the next argument for an option's value whatever it is: a
// command's name (`--module info`) or, for one of `name_value` (options whose
// value is NAME=VALUE), a word without '=' (`--set tag`). An empty value was
// meant as none.
std::optional<ValueTaken> ValueTakenAmiss(const CLI::App& app, std::initializer_list<std::string_view> name_value = {});

// An option of `app`, or of the command given, that took the last argument of
// the command line as its value, given after it (`show --profile tag`): where
// an operand is then missing, that word was likely meant as one.
std::optional<ValueTaken> LastWordTaken(const CLI::App& app, int argc, char** argv);

// How a tool ends when its command line could not be parsed: CLI11's help on
// standard output (exit 0, or 1 when it cannot be written), or its message on
// standard error, which names the option, as a usage error (exit 2, whatever
// CLI11's own code: those reach 100 and more, where a caller looks for a signal).
// With `taken`, arguments left over and a missing operand are said after it:
// the word the option took is likely the one meant there.
int ParseFailure(std::string_view tool, const CLI::App& app, const CLI::ParseError& e,
                 const std::optional<ValueTaken>& taken = std::nullopt);

// An option's value must be one of `names`; the message quotes the value
// given, so an empty one shows as ''.
CLI::Validator OneOf(std::vector<std::string> names);

// The settings both tools read, for the end of their --help.
inline constexpr std::string_view kSettingsHelp =
    "The registry store is the file QRV_REGISTRY_FILE names (default: $HOME/.qrv_registry.json); "
    "QRV_LOAD_SECONDS bounds a module's trial load (default: 10 seconds).";

}  // namespace tools
