// Which files the system loader mapped for a module: the module itself and
// the libraries it brings with it (found beside it through its run path, or
// anywhere the loader looks). A tool loads a module twice, in a trial child
// and then in its own process, and an installer may put another file under
// any of those names in between: what the trial found is told to the tool,
// which judges a failure of its own load by it. A library replaced by a whole
// copy, or by another the loader takes without a fault, is loaded, as any
// program would load it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/support/unique_fd.h"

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

// The file mapped as `mapped`, opened: through the mapping itself where the
// system lets this process (/proc/self/map_files, for a process with the
// right to restore others), else through the name `name` where it still
// leads to that file; -1 where neither does, with `limit` set where an
// opening failed for a full table of open files (EMFILE, ENFILE).
UniqueFd OpenMappedFile(const MappedFile& mapped, const std::string& name, int& limit);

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
  std::uint64_t fileEnd = 0;  // where the last of its loaded segments ends in its file
};
std::vector<LoadedObject> ObjectsLoadedNow();
// Those of `now` that were not loaded `before`, the one loaded at `module` left out.
std::vector<LoadedObject> AddedSince(const std::vector<LoadedObject>& before, const std::vector<LoadedObject>& now,
                                     const void* module);

// The libraries the loader found by name for the module loaded as `module`
// (the base of its link map): those it needs, and those they need, each
// found as the loader finds a needed name (through a run path, the library
// path or the system's folders). A library the module's own code opened as
// it was loaded (from memory, from a file it made) is the module's, and none
// of them. Of `added`, those; in the order of `added`.
std::vector<LoadedObject> NeededLibraries(const void* module, const std::vector<LoadedObject>& added);

// The first of `needed`, libraries loaded here, whose file mapped ends before
// its segments do (a copy cut short, or one cut while it was loaded): the
// module's code would fault on the first touch past its end. "" where each is
// whole, or where it cannot be told (no /proc). Throws std::runtime_error
// where a file cannot be opened to be looked at for a full table of open
// files ("...: Too many open files").
std::string CutLibrary(const std::vector<LoadedObject>& needed);

// A library the trial loaded for the module: its name and the state of the file it led to.
struct TrialLibrary {
  std::string name;
  struct stat state {};
};

// What the trial child told the tool.
struct TrialTold {
  std::vector<TrialLibrary> libraries;
  std::optional<MappedFile> faultIn;  // the file mapped where the trial faulted, and its name there
  std::string faultName;
  std::optional<struct stat> faultNamed;  // the file that name led to as the fault came
  std::string end;      // how it ended: a code byte and its detail, empty where it said nothing
  std::string message;  // why it failed, where it said so itself (not the loader on its standard error)
  bool stackRanOut = false;  // its stack ran out, which the tool's would too
};

// What a trial child tells the tool, in memory the two share, made before
// the fork and written by the trial alone: a module's code neither closes it
// nor writes to it by mistake, as it may a descriptor it did not open, and
// nothing it writes elsewhere reads as the trial's word. A process the
// module's code starts in the trial does not share it. The tool reads it
// once the trial has ended. Pages are taken only as they are written.
class TrialWord {
 public:
  // In the tool, before the fork. Throws std::bad_alloc where there is no memory for it.
  TrialWord();
  ~TrialWord();
  TrialWord(const TrialWord&) = delete;
  TrialWord& operator=(const TrialWord&) = delete;

  // In the trial child, first of all: the word is this process's, and not
  // shared with the processes it starts.
  void BeTheTrials() noexcept;
  // How it ended, said last: a code byte and its detail.
  void End(char how, char detail = 0) noexcept;
  // Why it failed, in its own words.
  void Say(std::string_view message) noexcept;
  // The libraries the loader found for the module, each with the state of
  // the file mapped, or none where its name no longer leads to that file; as
  // many as there is room for.
  void TellLibraries(const std::vector<LoadedObject>& needed);
  // From here on a fault (not a signal another process sends) first tells
  // the file mapped where it happened, then goes to the disposition there was.
  void TellFaults();

  // In the tool, once the trial has ended.
  TrialTold Read() const;

  struct Shared;  // its layout

 private:
  Shared* shared_;
};

// Whether threads other than the calling one run in this process (a module's
// code started them); false where /proc cannot tell.
bool OtherThreadsRun();

// The first of the trial's libraries whose name no longer leads to the file
// the trial found, as it was; "" where each still does.
std::string ChangedTrialLibrary(const std::vector<TrialLibrary>& libraries);
// The library, other than the module mapped as `module`, in which the trial
// faulted; "" where it faulted elsewhere, or not at all.
std::string FaultedLibrary(const TrialTold& trial, const std::optional<MappedFile>& module);
// Whether the trial faulted in a library, other than the module mapped as
// `module`, that its name no longer leads to: that library's name; else "".
std::string LibraryReplacedUnderFault(const TrialTold& trial, const std::optional<MappedFile>& module);

}  // namespace host
