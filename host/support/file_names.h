// Names of files as the tools take them from the user: a relative name stands
// for a file in the current folder, under its full name, and a name may lead
// through the proc file system, where it stands for what this process has
// open. Module names and the registry store's name are judged alike by these.
#pragma once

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

// Whether the full name `full` leads through the proc file system, as
// /dev/stdin, /dev/fd/3 and /proc/self/... do: such a name stands for what
// this process has open, and for another file, or none, in every other
// process (a module's trial load, a host that reads the registry). Its
// symbolic links are followed one step at a time, so that the proc file system
// is seen where a link leads into it, not only where the file ends.
bool LeadsThroughProc(const std::string& full);

}  // namespace host
