// What a module file must be before the system loader sees it. The loader maps
// a file's segments as its program headers describe them and trusts the file:
// a library cut short faults inside dlopen (a bus error) instead of failing it.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

#include "host/support/unique_fd.h"

namespace host {

// A symbol the file takes, weakly bound, from a library it needs, with the
// version it names there: the loader sets it to 0 without a word when the
// name is not found, so only a load can tell that a damaged name is missing.
struct WeakImport {
  std::string name, version;
};

// A name the file takes from other files both with a version and without.
// The loader binds both to whichever definition it finds first, so only a
// load can tell a real one, where a library without versions stands in for
// the versioned library's function (as a sanitizer's runtime does), from a
// symbol renamed to another the module takes: the versioned name must be in
// the library its version names, and the unversioned one found in a library
// without versions.
struct MixedImport {
  std::string name, version, library;
};

struct ModuleImports {
  std::vector<WeakImport> weak;
  std::vector<MixedImport> mixed;
};

// A module file opened and checked: the descriptor it was checked through,
// which stays the file checked whatever is renamed over its name or unlinked,
// its state then, and its imports only a load can judge.
struct CheckedModuleFile {
  UniqueFd fd;
  struct stat state;
  ModuleImports imports;
};

// Opens the file `path` names and checks it through that descriptor. Throws
// std::runtime_error naming the file and what is wrong with it unless it is
// an ELF shared object of this process's class, byte order and architecture
// whose headers, program headers and segments all lie within it and whose
// symbols the loader finds. A file found sound is checked once in a process:
// again only once it has changed (its size, its times or the file itself),
// and on a file system whose change times cannot show every change after the
// check (times kept to the second), every time.
CheckedModuleFile OpenCheckedModuleFile(const std::string& path);
// The same, for a caller that wants the verdict alone.
ModuleImports CheckModuleFile(const std::string& path);

// Whether two looks at a file found the same file (device and inode) in the
// same state (size, and the times of its last modification and last change).
bool SameFileAndState(const struct stat& a, const struct stat& b);

// Whether a file whose last change is dated `changed` would show any change
// made after `checkBegan` by a later change time. The system dates a change
// by its coarse clock cut to the file system's granularity, which the time
// itself bounds: a granularity divides the nanoseconds of every time it gives,
// so it is at most the largest power of ten that divides them; a time with none
// may come from a file system that keeps whole seconds or two, and cannot.
bool ChangeTimeShowsChangesAfter(const timespec& changed, const timespec& checkBegan);

}  // namespace host
