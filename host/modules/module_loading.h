// Loading a module file into this process: the check of the file, a trial
// load in a child process that bears whatever the system loader does to a
// damaged file, the load itself by the full name the user gave, and what the
// loaded file is called afterwards.
#pragma once

#include <functional>
#include <string>

namespace host {

// What makes a module an in-process server.
inline constexpr const char* kServerEntryPoints[] = {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                                                     "DllUnregisterServer"};

// How a refusal is put to the one who asked for the load: given the refusal
// ("FILE: cannot be loaded: ..."), the line to show. A module the registry
// names is said to be that; an empty one shows the refusal as it is.
using LoadWording = std::function<std::string(const std::string&)>;

// The system loader's handle of the module file `path`: a relative name, with
// or without a folder, is taken from the current folder, never searched for
// on the library path. The loader is given the file's full name as the user
// gave it (symbolic links kept), so that it finds the libraries that lie
// beside the module, and lists it, for debuggers, sanitizers and the module's
// own code, by that name. The file is checked first and tried in a child
// process; what the loader maps, in the trial and here, is the file checked
// or a whole copy of it, or the load is refused: a file replaced while it is
// loaded (renamed over, or unlinked and written anew) by another is refused
// in one line, also where the replacement makes the loader fault: the
// refusal, put by `wording`, is then written to standard error after the
// tool's name and the process ends with exit status 1. Throws
// std::runtime_error naming the file and the reason.
void* LoadModuleFile(const std::string& path, const LoadWording& wording = {});

// Whether `address`, an entry point the loaded module `handle` answered for
// a name, lies in the module's own code (one of its executable loadable
// segments): a damaged symbol table can give a thread-local variable's
// place, a value the loader does not move with the module, or its data,
// which a caller would jump to.
bool InItsCode(void* handle, const void* address);
// What a refusal of the entry point `name` for that says, after the file's name.
std::string EntryPointOutsideCode(const char* name);

// From now on every module this process loads stays mapped until the process
// ends, whatever its host releases: for a tool, which ends soon after, so
// that a module's code still running then (a thread it started) is never
// taken away under it. Its destructors run as the process ends.
void KeepModulesLoadedUntilTheProcessEnds();

// The name the system loader has for the loaded file that holds `address`.
// Throws AutomationError when no loaded file holds it.
std::string LoadedNameOf(const void* address);

}  // namespace host
