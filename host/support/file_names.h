// Names of files as the tools take them from the user: a relative name stands
// for a file in the current folder, under its full name, and a name may lead
// through the proc file system, where it stands for what this process has
// open. Module names and the registry store's name are judged alike by these.
#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace host {

// The full name of a file as named: a relative name is taken from the current
// folder. Only "." steps and doubled separators are dropped: symbolic links
// stay as named, and so does "..", which may lead elsewhere after a link.
// Empty, with `error` set, where the current folder cannot be known.
std::string FullName(const std::string& name, std::error_code& error);

// The name a check of a file's name judges: its full name, or the name as
// given where the current folder cannot be known (whatever then uses the name
// says so).
std::string JudgedName(const std::string& name);

// Where the full name `full` leads through the proc file system, as
// /dev/stdin, /dev/fd/3 and /proc/self/... do: such a name stands for what
// this process has open, and for another file, or none, in every other
// process (a module's trial load, a host that reads the registry). Its
// symbolic links are followed one step at a time, so that the proc file
// system is seen where a link leads into it, not only where the file ends;
// /proc, /dev/fd and /dev/stdin, /dev/stdout and /dev/stderr are known by
// their names too, so such a name is told where no proc file system is
// mounted as well. The answer is the place reached there, with the rest of
// the name after it (`/dev/stdin`, `/proc/self/fd/7`); nothing where the
// name leads elsewhere.
std::optional<std::string> ThroughProc(const std::string& full);
bool LeadsThroughProc(const std::string& full);

// The standard stream (0 to 2) the full name `full` names through the proc
// file system, as /dev/stdin and /proc/self/fd/0 name standard input.
std::optional<int> StandardStreamNamed(const std::string& full);

}  // namespace host
