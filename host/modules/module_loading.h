// Loading a module file into this process: the check of the file, a trial
// load in a child process that bears whatever the system loader does to a
// damaged file, the load itself by the full name the user gave, and what the
// loaded file is called afterwards.
#pragma once

#include <chrono>
#include <string>

namespace host {

// What makes a module an in-process server.
inline constexpr const char* kServerEntryPoints[] = {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                                                     "DllUnregisterServer"};

// The system loader's handle of the module file `path`: a relative name, with
// or without a folder, is taken from the current folder, never searched for
// on the library path. The loader is given the file's full name as the user
// gave it (symbolic links kept), so that it finds the libraries that lie
// beside the module, and lists it, for debuggers, sanitizers and the module's
// own code, by that name. The file is checked first and tried in a child
// process, within LoadBound(); what the loader maps, in the trial and here,
// is the file checked or a whole copy of it, or the load is refused. The load
// here is as any program's: nothing of the tool's runs around the module's
// code. Throws std::runtime_error naming the file and the reason.
void* LoadModuleFile(const std::string& path);

// How long a module's trial load may run, in whole seconds of its running:
// the setting QRV_LOAD_SECONDS, 1 to 3600, else 10 where it is unset or
// empty. Read and judged at the first call, and kept: a module's code that
// sets it as it is loaded changes nothing. Throws std::runtime_error naming
// the setting where it is malformed, at every call.
std::chrono::seconds LoadBound();

// A trial load runs in a copy of the tool, under the stack limit of the
// tool's: where its stack runs out, the tool's would as well. A tool's handler
// of its stack running out calls TellTrialStackRanOut() first, which in a
// trial tells the tool (true), and `end`, set here, is then called in the tool
// to end it as its own stack running out would; none set, the module is
// refused. Only calls a signal handler may make, in the handler.
void WhenATrialsStackRunsOut(void (*end)() noexcept);
bool TellTrialStackRanOut() noexcept;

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
