// Which files the system loader mapped for a module: the module itself and
// the libraries it brings with it (found beside it through its run path, or
// anywhere the loader looks). A tool loads a module twice, in a trial child
// and then in its own process, and an installer may put another file under
// any of those names in between: what the trial loaded is told to the tool,
// which loads the same files or refuses.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A file's device and inode as the mappings of this process show them, and
// the range of the mapping. On an overlay file system (on older kernels) or
// in some containers a mapping shows the file beneath, whose device differs
// from what stat() says of the name: so a file the loader mapped is compared
// with a file mapped here, never with what stat() says.
struct MappedFile {
  unsigned major = 0, minor = 0;
  std::uint64_t inode = 0;
  std::uintptr_t from = 0, to = 0;
  bool SameFile(const MappedFile& other) const {
    return major == other.major && minor == other.minor && inode == other.inode;
  }
};

// The file mapped at `address`, from /proc/self/maps; none where that cannot be read.
std::optional<MappedFile> MappedFileAt(const void* address);
// The file the descriptor `fd` reads, as a mapping of it shows it.
std::optional<MappedFile> MappedFileOf(int fd);

// Whether the file named `full` is still the file looked at, as it was: the
// same file, size and times. Only calls a signal handler may make.
bool StillNamed(const char* full, const struct stat& looked) noexcept;

// An object the loader has loaded in this process: its name, as the loader
// found it (a full path for a library found through a run path), and an
// address within its first loaded segment.
struct LoadedObject {
  std::string name;
  std::uintptr_t base = 0;
  const void* first = nullptr;
};
std::vector<LoadedObject> ObjectsLoadedNow();
// Those of `now` that were not loaded `before`, the one loaded at `module` left out.
std::vector<LoadedObject> AddedSince(const std::vector<LoadedObject>& before, const std::vector<LoadedObject>& now,
                                     const void* module);

// A library the trial loaded for the module: its name and the state of the file it mapped.
struct TrialLibrary {
  std::string name;
  struct stat state {};
};

// What the trial child tells the tool on its pipe, besides how it ended.
struct TrialTold {
  std::vector<TrialLibrary> libraries;
  bool libraryListCut = false;   // more libraries than the pipe had room for
  std::string changedLibrary;    // a library whose name led to another file than the one the trial loaded
  std::optional<MappedFile> faultIn;  // the file mapped where the trial faulted, and its name there
  std::string faultName;
  std::optional<struct stat> faultNamed;  // the file that name led to as the fault came
  std::string end;  // how it ended: a code byte and its detail, empty where it said nothing
};

// In the trial child: tells on `done` the libraries the load of the module
// added, each the file its name leads to, as mapped. Where a library's name
// no longer leads to the file the loader mapped, that name alone is told and
// returned; else "".
std::string TellTrialLibraries(int done, const std::vector<LoadedObject>& added);
// In the trial child: from here on a fault (not a signal another process
// sends) first tells on `done` the file mapped where it happened, then goes
// to the disposition there was.
void TellTrialFaults(int done);
// Whether threads other than the calling one run in this process (a module's
// code started them); false where /proc cannot tell.
bool OtherThreadsRun();
// In the tool: reads what the ended trial child told, its end code last.
TrialTold ReadTrialTold(int done);

// The first of the trial's libraries whose name no longer leads to the file
// the trial loaded, as it was; "" where each still does.
std::string ChangedTrialLibrary(const std::vector<TrialLibrary>& libraries);
// The first of `added`, the libraries this process's load of the module
// added, that is not a file the trial loaded, as it was then (one the trial
// did not load at all, unless the trial's list was cut); "" where each is.
std::string UncheckedLibrary(const std::vector<LoadedObject>& added, const TrialTold& trial);
// The library, other than the module mapped as `module`, in which the trial
// faulted; "" where it faulted elsewhere, or not at all.
std::string FaultedLibrary(const TrialTold& trial, const std::optional<MappedFile>& module);
// Whether the trial faulted in a library, other than the module mapped as
// `module`, that its name no longer leads to: that library's name; else "".
std::string LibraryReplacedUnderFault(const TrialTold& trial, const std::optional<MappedFile>& module);

}  // namespace host
