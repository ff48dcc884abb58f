#include "host/modules/module_loading.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define QRV_KNOWS_VALGRIND 1
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/com/com.h"
#include "host/modules/module_file.h"
#include "host/modules/module_libraries.h"
#include "host/modules/platform.h"
#include "host/support/file_names.h"
#include "host/support/text.h"
#include "host/support/unique_fd.h"

namespace host {

namespace {
// The full path of a file as named (FullName); dlopen() would search the
// library path for a name without a slash and keep a relative name as given,
// and neither is the file named.
std::string FullPath(const std::string& name) {
  std::error_code error;
  std::string full = FullName(name, error);
  if (error)
    throw std::runtime_error(name + ": cannot be loaded: the current folder, from which its relative name is taken, cannot be known: " +
                             error.message());
  return full;
}

// ---- which file the loader mapped
//
// The loader opens the module by its name, which an installer may have put
// another file under since the check: what it mapped is the file checked
// where it is that very file, or a whole copy of it, byte for byte.

// Whether two files hold the same bytes.
bool SameBytes(int a, int b) {
  struct stat sa{}, sb{};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
  constexpr std::size_t kPiece = 64 * 1024;
  std::vector<char> left(kPiece), right(kPiece);
  for (off_t at = 0; at < sa.st_size;) {
    const ssize_t got = ::pread(a, left.data(), kPiece, at);
    if (got <= 0 || ::pread(b, right.data(), static_cast<std::size_t>(got), at) != got ||
        std::memcmp(left.data(), right.data(), static_cast<std::size_t>(got)) != 0)
      return false;
    at += got;
  }
  return true;
}

// Whether the object the loader loaded as `handle` (by the name `full`) is
// the file checked, or a whole copy of it: kHeld where it is, kOther where it
// is another file, or the error (EMFILE, ENFILE) with which the file it
// mapped could not be opened to be compared. `checked` is the checked file's
// own mapping, looked at before the load: the module's code, run by the
// load, may close descriptors it did not open, the checked file's among them.
constexpr int kHeld = 0, kOther = -1;
int HoldsTheFileChecked(void* handle, const std::string& full, const CheckedModuleFile& file,
                        const std::optional<MappedFile>& checked) {
  link_map* object = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &object) != 0 || !object || !object->l_ld) return kOther;
  // Its dynamic section lies in a segment mapped from its file.
  const std::optional<MappedFile> mapped = MappedFileAt(object->l_ld);
  // Without /proc: the name still leads to the file checked.
  if (!mapped) return StillNamed(full.c_str(), file.state) ? kHeld : kOther;
  if (checked && checked->SameFile(*mapped)) return kHeld;
  int limit = 0;
  const UniqueFd loaded = OpenMappedFile(*mapped, full, limit);
  if (loaded < 0 && limit != 0) return limit;
  return loaded >= 0 && SameBytes(loaded, file.fd) ? kHeld : kOther;
}

// Where the loader put the object `handle` names (its link map's base), which
// tells it among the objects loaded; none where the loader cannot say.
const void* BaseOf(void* handle) {
  link_map* object = nullptr;
  return dlinfo(handle, RTLD_DI_LINKMAP, &object) == 0 && object ? reinterpret_cast<const void*>(object->l_addr)
                                                                 : nullptr;
}
}  // namespace

bool InItsCode(void* handle, const void* address) {
  struct Look {
    std::uintptr_t base, at;
    bool inCode = false;
  } look{reinterpret_cast<std::uintptr_t>(BaseOf(handle)), reinterpret_cast<std::uintptr_t>(address)};
  if (look.base == 0) return false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& l = *static_cast<Look*>(data);
        if (info->dlpi_addr != l.base) return 0;
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          const std::uintptr_t from = info->dlpi_addr + segment.p_vaddr;
          if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) && l.at >= from && l.at - from < segment.p_memsz)
            l.inCode = true;
        }
        return 1;
      },
      &look);
  return look.inCode;
}

std::string EntryPointOutsideCode(const char* name) {
  return std::string("its symbol table gives its entry point '") + name +
         "' a place outside its code (its executable loadable segments), which the tools cannot call";
}

namespace {

// ---- the trial load

// Whether a line is one of the loader's traces, which LD_DEBUG has it write
// to standard error among its messages: the process number, right-aligned,
// a colon and a tab ("     3232:\tfind library=...").
bool LoaderTraceLine(std::string_view line) {
  const std::size_t digits = line.find_first_not_of(' ');
  if (digits == std::string_view::npos) return false;
  const std::size_t colon = line.find_first_not_of("0123456789", digits);
  return colon != digits && colon != std::string_view::npos && line[colon] == ':' &&
         (colon + 1 == line.size() || line[colon + 1] == '\t');
}

// What the trial child writes to standard error, as it comes: the start of
// it is kept, up to kKept bytes, without the loader's traces, so that the
// loader's own message is found however much it traced before it; the rest
// is dropped, and a line longer than that is cut.
class ReportText {
 public:
  static constexpr std::size_t kKept = 4096;
  void Add(std::string_view chunk) {
    if (text_.size() >= kKept) return;
    for (const char c : chunk) {
      if (c != '\n') {
        if (line_.size() < kKept) line_ += c;
        continue;
      }
      TakeLine();
    }
  }
  // Everything kept, a last line without its end included.
  const std::string& Text() {
    if (!line_.empty()) TakeLine();
    return text_;
  }

 private:
  void TakeLine() {
    if (!LoaderTraceLine(line_) && text_.size() < kKept) text_.append(line_).append(1, '\n');
    line_.clear();
  }
  std::string text_, line_;
};

// The line of what the trial load wrote that says what went wrong: the
// loader's message ("Inconsistency detected by ld.so: ..."), dlerror()'s
// text, or, in a build with AddressSanitizer, which catches the fault itself,
// its report's first line ("==PID==ERROR: AddressSanitizer: SEGV on ..."),
// without the banner lines around it and the process number.
std::string TellingLine(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.size() > 4 && line.starts_with("==")) {
      const std::size_t close = line.find("==", 2);
      if (close != std::string_view::npos && close > 2 &&
          line.substr(2, close - 2).find_first_not_of("0123456789") == std::string_view::npos)
        line.remove_prefix(close + 2);
    }
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    if (line.empty() || line.find_first_not_of('=') == std::string_view::npos ||
        line == "AddressSanitizer:DEADLYSIGNAL")
      continue;
    // The loader's own messages are one line, but a file's damage may put
    // anything in them: shown printable and cut.
    return Excerpt(line, 200);
  }
  return "";
}

// `text` with every `name` in it said as `as`.
std::string Renamed(std::string text, const std::string& name, const std::string& as) {
  if (name == as) return text;
  for (std::size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += as.size()) text.replace(at, name.size(), as);
  return text;
}

// The exit status with which the loader stops a process it cannot go on in
// ("Inconsistency detected by ld.so").
constexpr int kLoaderStopped = 127;

// Whether the text holds a sanitizer's report ("==PID==ERROR: ..."), which
// ends the process itself after a fault.
bool SanitizerReport(std::string_view text) {
  for (std::size_t at = text.find("=="); at != std::string_view::npos; at = text.find("==", at + 2)) {
    if (at != 0 && text[at - 1] != '\n') continue;
    const std::size_t close = text.find("==", at + 2);
    if (close != std::string_view::npos && close > at + 2 &&
        text.substr(at + 2, close - at - 2).find_first_not_of("0123456789") == std::string_view::npos &&
        text.substr(close + 2).starts_with("ERROR:"))
      return true;
  }
  return false;
}

std::string SignalName(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  const char* description = strsignal(sig);
  std::string name = abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
  return description ? name + " (" + description + ")" : name;
}

// While the trial runs, a child of this process is reaped by waitpid() alone:
// a SIGCHLD that the process inherited as ignored would have the system reap
// it, and its end would be lost. The disposition is put back afterwards.
class ChildrenKept {
 public:
  ChildrenKept() {
    if (sigaction(SIGCHLD, nullptr, &old_) == 0 &&
        (old_.sa_handler == SIG_IGN || (old_.sa_flags & SA_NOCLDWAIT) != 0)) {
      struct sigaction keep{};
      keep.sa_handler = SIG_DFL;
      sigemptyset(&keep.sa_mask);
      changed_ = sigaction(SIGCHLD, &keep, nullptr) == 0;
    }
  }
  ~ChildrenKept() {
    if (changed_) sigaction(SIGCHLD, &old_, nullptr);
  }
  ChildrenKept(const ChildrenKept&) = delete;
  ChildrenKept& operator=(const ChildrenKept&) = delete;

 private:
  struct sigaction old_{};
  bool changed_ = false;
};

// How a trial child says how it ended, in its word (TrialWord): a module's
// code may end the process with any status, so no exit status can say it.
constexpr char kTrialThrough = 'T';     // loaded, looked up and unloaded
constexpr char kTrialFailed = 'F';      // failed, why in its word
constexpr char kTrialOutOfMemory = 'M';  // memory ran out, which is no fault of the file
constexpr char kTrialNoServer = 'S';     // an entry point missing, its index in kServerEntryPoints its detail
constexpr char kTrialOpenFiles = 'O';    // a table of open files full, EMFILE or ENFILE its detail
constexpr char kTrialOtherFile = 'R';    // the name led to another file than the one checked
constexpr char kTrialJudged = 'J';       // what the module answered is refused, why in its word

// Ends the trial child, having said how first. _exit, not exit: no handler
// of the caller's (atexit, the leak check of a sanitizer, stdio's buffers of
// the caller's output) runs in the copy.
[[noreturn]] void EndTrial(TrialWord& word, char how, char detail = 0) noexcept {
  word.End(how, detail);
  ::_exit(0);
}

// Whether the address space this process may still take lacks room for
// another copy of the file: the loader says only that it could not map it.
bool NoRoomFor(off_t size) {
  if (size <= 0) return false;
  void* probe = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return errno == ENOMEM;
  ::munmap(probe, static_cast<std::size_t>(size));
  return false;
}

// Whether the definition at `address` has a version in the object that
// defines it (its symbol's entry of DT_VERSYM names one; indexes 0 and 1 do not).
bool DefinedWithAVersion(const void* address) {
  Dl_info info{};
  void* entry = nullptr;
  if (!dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry) return true;
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  link_map* object = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) || !object || !object->l_ld)
    return true;
  const ElfW(Sym)* symbols = nullptr;
  const std::uint16_t* versions = nullptr;
  // The loader has relocated the addresses of the dynamic section it mapped.
  for (const ElfW(Dyn)* d = object->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_SYMTAB) symbols = reinterpret_cast<const ElfW(Sym)*>(d->d_un.d_ptr);
    if (d->d_tag == DT_VERSYM) versions = reinterpret_cast<const std::uint16_t*>(d->d_un.d_ptr);
  }
  if (!versions) return false;
  if (!symbols || symbol < symbols) return true;
  return (versions[symbol - symbols] & 0x7fff) >= 2;
}

// A name taken with a version and without, as the loader binds it for the
// loaded module `handle`: the versioned one is the version's library's, the
// unversioned one found first (in the process's global scope, then the
// module's) without a version, in a library that stands in for the other.
bool RealMixedImport(void* handle, const MixedImport& m) {
  void* library = dlopen(m.library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return false;
  const bool versioned = dlvsym(library, m.name.c_str(), m.version.c_str()) != nullptr;
  dlclose(library);
  void* unversioned = dlsym(RTLD_DEFAULT, m.name.c_str());
  if (!unversioned) unversioned = dlsym(handle, m.name.c_str());
  return versioned && unversioned && !DefinedWithAVersion(unversioned);
}

// The child of the trial: loads the file, unloads it and ends, telling in
// `word` how it ended and why it could not, its standard error (`report`)
// left to the loader's messages: a module's constructor or destructor may
// end the process itself, with any status, 0 included.
[[noreturn]] void TrialChild(const std::string& loadName, const CheckedModuleFile& file, int report, TrialWord& word,
                             pid_t parent) noexcept {
  word.BeTheTrials();
  // The trial never outlives the tool, however the tool ends (killed
  // included): the system ends it with its parent. A parent that ended
  // before this was set is seen by the child's new parent's number.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(3);
  try {
    // A process group of its own: a module's code that signals its whole group
    // reaches the trial, not the tool. A group in the terminal's background,
    // which the terminal stops where it reads or sets the terminal: here it
    // reads nothing (EIO) and sets what it sets, as it does in the tool.
    (void)::setpgid(0, 0);
    ::signal(SIGTTIN, SIG_IGN);
    ::signal(SIGTTOU, SIG_IGN);
    if (report != STDERR_FILENO) {
      if (::dup2(report, STDERR_FILENO) < 0) EndTrial(word, kTrialFailed);
      ::close(report);  // a descriptor fewer leaves the loader more
    }
    // A module's constructors run here as well: they must not take the
    // caller's input or print its output twice.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      if (null > STDERR_FILENO) ::close(null);
    }
    const auto fail = [&word](const std::string& why, char how = kTrialFailed) {
      word.Say(why);
      EndTrial(word, how);
    };
    const auto loaderFailed = [&](const char* call) {
      const char* why = dlerror();
      // A full table of open files (the loader could not open the file or a
      // library it needs) is no fault of the file.
      if (const int error = why ? OpenFilesLimitSaid(why) : 0) EndTrial(word, kTrialOpenFiles, static_cast<char>(error));
      fail(why ? why : std::string(call) + " failed");
    };
    // A fault while the loader maps the module or a library it needs tells
    // the tool which file it was in: one that was replaced meanwhile is no
    // fault of the module's.
    word.TellFaults();
    const std::vector<LoadedObject> before = ObjectsLoadedNow();
    const std::optional<MappedFile> checked = MappedFileOf(file.fd);
    void* handle = dlopen(loadName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && NoRoomFor(file.state.st_size)) EndTrial(word, kTrialOutOfMemory);
    if (!handle) loaderFailed("dlopen");
    // What is tried is what the tool is to load: the file checked, not another
    // the name led to by the time the loader opened it.
    if (const int held = HoldsTheFileChecked(handle, loadName, file, checked); held != kHeld)
      held == kOther ? EndTrial(word, kTrialOtherFile) : EndTrial(word, kTrialOpenFiles, static_cast<char>(held));
    // And the libraries the loader found for it, by which the tool judges a
    // failure of its own load: told to the tool, each with the file its name leads to.
    word.TellLibraries(NeededLibraries(BaseOf(handle), AddedSince(before, ObjectsLoadedNow(), BaseOf(handle))));
    const ModuleImports& imports = file.imports;
    // A weak import the loader did not find is 0 without a word; one of the C
    // library's (__cxa_finalize, which runs the module's destructors when it is
    // unloaded) the module needs all the same.
    for (const WeakImport& w : imports.weak)
      if (!dlvsym(handle, w.name.c_str(), w.version.c_str()))
        fail("its weakly bound symbol '" + Excerpt(w.name) + "' (" + Excerpt(w.version) +
             ") is not found in the libraries it needs");
    for (const MixedImport& m : imports.mixed)
      if (!RealMixedImport(handle, m))
        fail("its symbol table (DT_SYMTAB) names two of the symbols it takes from other files '" + Excerpt(m.name) +
             "', one with a version and one without");
    // A library that is no in-process server is refused here, before the tool
    // loads it and runs its code in its own process (a library's constructors
    // and destructors may print, or do worse). The loader's look-ups in the
    // file's symbol tables that come next in the caller (the entry points, and
    // dladdr() when the module asks for its own file) walk tables the loader
    // took on trust as well.
    for (std::size_t i = 0; i < std::size(kServerEntryPoints); ++i) {
      void* symbol = dlsym(handle, kServerEntryPoints[i]);
      if (!symbol) EndTrial(word, kTrialNoServer, static_cast<char>(i));
      if (!InItsCode(handle, symbol)) fail(EntryPointOutsideCode(kServerEntryPoints[i]), kTrialJudged);
      Dl_info info{};
      dladdr(symbol, &info);
    }
    if (void* resources = dlsym(handle, kModuleResourcesSymbol); resources && !InItsCode(handle, resources))
      fail(EntryPointOutsideCode(kModuleResourcesSymbol), kTrialJudged);
    // The resources are read by the caller from what the module answers, the
    // type library before any other code of the module's runs: judged here
    // as the caller judges them.
    if (const std::string damaged = ResourceTableDamage(handle); !damaged.empty()) fail(damaged, kTrialJudged);
    // A thread the module's code started would go on running that code as
    // the unload takes it away, and fault through no fault of the file's: such
    // a module is not unloaded here (the tools never unload a module they
    // loaded; its destructors run as the process ends).
    if (!OtherThreadsRun() && dlclose(handle) != 0) loaderFailed("dlclose");
    EndTrial(word, kTrialThrough);
  } catch (const std::bad_alloc&) {
    EndTrial(word, kTrialOutOfMemory);
  } catch (const std::exception& e) {
    word.Say(e.what());
    EndTrial(word, kTrialFailed);
  } catch (...) {
    EndTrial(word, kTrialFailed);
  }
}

// How a tool ends where a trial's stack ran out.
void (*g_stackRanOut)() noexcept = nullptr;

// The refusal of the module `path` because a library it needs, `library`, was
// replaced while it was loaded.
std::string LibraryReplaced(const std::string& path, const std::string& library) {
  return path + ": cannot be loaded: a library it needs, " + library + ", was replaced or changed while it was loaded";
}

// ---- time a load runs
//
// The bound on a trial load counts only the time the load could run: a
// process stopped (at a debugger's breakpoint, by SIGSTOP or Ctrl-Z) is not
// loading, however long it stays so, or however often. The time is counted
// by looks a little apart (20 milliseconds at most). A look that finds the
// trial stopped adds nothing; and since the tool may have been stopped too, a
// look that comes kLongestBetweenLooks or more after the last adds nothing
// either: the tool was stopped between them.
constexpr auto kLongestBetweenLooks = std::chrono::milliseconds(250);

class RunningTime {
 public:
  // Counts what passed since the last look where `running`.
  void Look(bool running) {
    const auto now = std::chrono::steady_clock::now();
    if (running && now - last_ < kLongestBetweenLooks) counted_ += now - last_;
    last_ = now;
  }
  // How long is left of `bound`, in whole milliseconds, none below 0.
  std::chrono::milliseconds Left(std::chrono::seconds bound) const {
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(bound - counted_));
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration counted_{};
};

// Whether the process `pid` is stopped: by a signal, or by a debugger that
// traces it. None where no descriptor is left to read /proc with; where
// /proc cannot tell otherwise, it is taken as running.
std::optional<bool> StoppedNow(pid_t pid) {
  char name[64];
  std::snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(pid));
  const UniqueFd stat(::open(name, O_RDONLY | O_CLOEXEC));
  if (stat < 0 && (errno == EMFILE || errno == ENFILE)) return std::nullopt;
  // "PID (NAME) STATE ...": the name may hold anything, a ')' too, but it
  // ends within what is read here, and nothing after it holds a ')'.
  char line[128];
  const ssize_t got = stat >= 0 ? ::read(stat, line, sizeof line) : -1;
  if (got <= 0) return false;
  const std::string_view text(line, static_cast<std::size_t>(got));
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos || close + 2 >= text.size()) return false;
  return text[close + 2] == 'T' || text[close + 2] == 't';
}

// Whether the trial child `child` is stopped by one who may continue it: a
// debugger that traces it, or SIGSTOP. A stop of the terminal's job control
// (SIGTSTP, or SIGTTIN and SIGTTOU where its code set them back), which only
// the tool could end, counts as running, so the bound ends it. None where no
// descriptor is left to tell.
std::optional<bool> Stopped(pid_t child) {
  const std::optional<bool> stopped = StoppedNow(child);
  if (stopped != true) return stopped;
  siginfo_t stop{};
  if (::waitid(P_PID, static_cast<id_t>(child), &stop, WSTOPPED | WNOHANG | WNOWAIT) != 0 || stop.si_pid != child)
    return true;  // traced: the debugger takes its stops
  return stop.si_code != CLD_STOPPED || stop.si_status == SIGSTOP;
}

// Whether the process runs on valgrind's synthetic processor. Its request
// is a few instructions that do nothing on a real one. A build without
// valgrind's header cannot tell.
bool UnderValgrind() {
#ifdef QRV_KNOWS_VALGRIND
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

// A descriptor of the process `pid` that becomes readable as it ends, so a
// wait learns of the end from the end itself; -1 where the system gives none
// (a kernel before 5.3, a sandbox that refuses the call, no descriptor left).
// Under valgrind none is asked for: a valgrind that does not know the call
// answers it as the system would, but warns on every start of a tool that
// its user did not ask it to be quiet about, and the looks do as well there.
int EndDescriptorOf(pid_t pid) {
#ifdef SYS_pidfd_open
  if (UnderValgrind()) return -1;
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Loads the file once in a child process, which bears the damage when the
// system loader faults or gives up on it: the loader trusts a file's program
// headers and dynamic section, and a wrong value there makes it fault
// (SIGSEGV) or stop the whole process ("Inconsistency detected by ld.so",
// exit 127) instead of failing dlopen(). A child still running after
// LoadBound() is killed. Throws std::runtime_error naming the file and how the
// loader failed, or `replaced` where the name led the loader to another file.
TrialTold TrialLoad(const std::string& path, const std::string& loadName, const CheckedModuleFile& file,
                    const std::string& replaced) {
  const std::string refused = path + ": cannot be loaded: the system loader failed on it: ";
  const std::chrono::seconds bound = LoadBound();
  TrialWord word;
  // Its standard error, for what the loader or a sanitizer writes there.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error(path + ": cannot be loaded: no pipe for its trial load: " + std::strerror(errno));
  UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
  ChildrenKept kept;
  const pid_t parent = ::getpid();
  // The tools load a module before they start any thread, so the child
  // inherits no lock that another thread held at the fork (of the allocator,
  // the loader, stdio) and may call dlopen() as this process would.
  const pid_t child = ::fork();
  if (child < 0 && errno == ENOMEM) throw std::bad_alloc();
  if (child < 0)
    throw std::runtime_error(path + ": cannot be loaded: no process for its trial load: " + std::strerror(errno));
  if (child == 0) {
    // The parent's end is no use here, and each descriptor fewer leaves the loader one more.
    ::close(readEnd.Release());
    TrialChild(loadName, file, writeEnd.Release(), word, parent);
  }
  ::close(writeEnd.Release());
  // The child's end wakes the wait where the system gives a descriptor of
  // it. The pipe closes as the child's descriptors do, a moment before the
  // system marks it ended, and a process the module started may hold the
  // pipe open, or the module's code close it early; so where there is no such
  // descriptor, the child is looked at every few milliseconds once the pipe
  // has closed. Either way its end, not the pipe's, ends the wait, and a look
  // at least every 20 milliseconds counts the time it ran.
  UniqueFd ended(EndDescriptorOf(child));

  // Only the start of what the child writes is kept; the rest is read and
  // dropped, so a child that writes much never blocks on a full pipe.
  ReportText report;
  char buf[1024];
  bool piped = true;
  int status = 0;
  RunningTime ran;
  // A process the module's code started in the trial (in the trial's process
  // group, unless it left it) is ended with it, while the child, not yet
  // reaped, keeps the group's number from being given to another.
  const auto endTrial = [&] {
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  };
  for (;;) {
    siginfo_t end{};
    const int looked = ::waitid(P_PID, static_cast<id_t>(child), &end, WEXITED | WNOHANG | WNOWAIT);
    if (looked == 0 && end.si_pid == child) {
      endTrial();
      break;
    }
    if (looked < 0 && errno != EINTR)
      throw std::runtime_error(refused + "its trial load was lost: " + std::strerror(errno));
    std::optional<bool> stopped = Stopped(child);
    // The descriptor of the trial's process took the last one the limit on
    // open files leaves: it gives way to the looks, which tell a stop.
    if (!stopped && ended >= 0) {
      ended = UniqueFd(-1);
      stopped = Stopped(child);
    }
    ran.Look(!stopped.value_or(false));
    const auto left = ran.Left(bound);
    if (left.count() <= 0) {
      endTrial();
      throw std::runtime_error(path + ": cannot be loaded: loading it did not end within " + std::to_string(bound.count()) +
                               (bound.count() == 1 ? " second" : " seconds"));
    }
    pollfd watched[2]{{piped ? static_cast<int>(readEnd) : -1, POLLIN, 0}, {ended, POLLIN, 0}};
    const int wait = static_cast<int>(std::min<long long>(left.count(), piped || ended >= 0 ? 20 : 2));
    if (::poll(watched, 2, wait) <= 0) continue;
    // Ended, but not yet the tool's to see where a debugger traces it and
    // takes its end first: looked at every few milliseconds from here.
    if (watched[1].revents != 0) ended = UniqueFd(-1);
    if (piped && watched[0].revents != 0) {
      const ssize_t got = ::read(readEnd, buf, sizeof buf);
      if (got > 0)
        report.Add({buf, static_cast<std::size_t>(got)});
      else if (got == 0 || errno != EINTR)
        piped = false;
    }
  }
  // What the child wrote before it ended is in the pipe now, at most what a
  // pipe holds; a process the module started may write on.
  constexpr std::size_t kDrained = 1 << 20;
  if (piped && ::fcntl(readEnd, F_SETFL, O_NONBLOCK) == 0)
    for (std::size_t drained = 0; drained < kDrained;) {
      const ssize_t got = ::read(readEnd, buf, sizeof buf);
      if (got <= 0) break;
      report.Add({buf, static_cast<std::size_t>(got)});
      drained += static_cast<std::size_t>(got);
    }
  TrialTold told = word.Read();
  // Its stack ran out where the tool's has the same limit: the tool's own
  // end, as though its own had.
  if (told.stackRanOut) {
    if (g_stackRanOut) g_stackRanOut();
    throw std::runtime_error(refused + "its stack ran out");
  }
  const std::string text = report.Text();
  const bool said = !told.end.empty();
  const char how = said ? told.end[0] : 0;
  const auto detail = static_cast<unsigned char>(said ? told.end[1] : 0);
  // Through: whatever ends the child after it said so (a thread the module
  // started, still running) is no fault of the file's.
  if (how == kTrialThrough) return told;
  if (how == kTrialOutOfMemory) throw std::bad_alloc();
  if (how == kTrialOtherFile) throw std::runtime_error(replaced);
  // A fault in a library whose name now leads to another file: that file was
  // put in its place while the loader mapped it.
  const std::optional<MappedFile> module = MappedFileOf(file.fd);
  if (const std::string library = LibraryReplacedUnderFault(told, module); !library.empty())
    throw std::runtime_error(LibraryReplaced(path, library));
  const std::string faultedLibrary = FaultedLibrary(told, module);
  const std::string where = faultedLibrary.empty() ? "" : " in a library it needs, " + faultedLibrary;
  if (how == kTrialOpenFiles) throw std::runtime_error(path + ": cannot be loaded: " + std::strerror(detail));
  if (how == kTrialNoServer && detail < std::size(kServerEntryPoints))
    throw std::runtime_error(path + ": not an in-process server (no " + kServerEntryPoints[detail] + ")");
  // The loader names the file by its full name: the user's is said in its
  // place. Why the trial failed, in its own words where it said them, else
  // what the loader or a sanitizer wrote.
  const std::string line = TellingLine(Renamed(told.message.empty() ? text : told.message, loadName, path));
  if (how == kTrialJudged)
    throw std::runtime_error(path + ": cannot be loaded: " + (line.empty() ? "what its code answered is refused" : line));
  if (WIFSIGNALED(status))
    throw std::runtime_error(refused + "it ended by signal " + SignalName(WTERMSIG(status)) + where +
                             (line.empty() ? "" : ": " + line));
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Ended without a word, by the module's code unless the loader
  // (which stops the process with 127 and its message) or a sanitizer (which
  // catches a fault and reports it) did.
  if (!said && !(exitStatus == kLoaderStopped && !line.empty()) && !SanitizerReport(text))
    throw std::runtime_error(path + ": cannot be loaded: its code ended the process while it was loaded (exit status " +
                             std::to_string(exitStatus) + ")" + (line.empty() ? "" : ": " + line));
  throw std::runtime_error(refused + (line.empty() ? "it exited with status " + std::to_string(exitStatus) : line));
}


// Whether a module loaded stays mapped until the process ends.
std::atomic<bool> g_keepLoaded{false};

// The module loaded by the name `full` kept mapped until the process ends,
// where that is asked for: no release unloads it then.
void* KeptIfAsked(void* handle, const std::string& full) {
  if (g_keepLoaded)
    if (void* kept = dlopen(full.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(kept);
  return handle;
}

// The handle of a module this process has loaded already by this name or as
// this file: mapped and relocated, dlopen() only counts another reference to
// it, so it is not tried again. None where it is not loaded: the loader then
// reads no more of the file than its headers, and maps nothing.
void* AlreadyLoaded(const std::string& full) {
  return dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
}

// Where the full name `full` holds one of the loader's own tokens ($ORIGIN,
// $LIB, $PLATFORM), which it would replace by a folder of its own choosing:
// that token as it stands there; else "". The loader reads "$NAME" where no
// letter, digit or underscore follows, and "${NAME}".
std::string LoaderTokenIn(const std::string& full) {
  for (std::size_t at = full.find('$'); at != std::string::npos; at = full.find('$', at + 1)) {
    const bool braced = at + 1 < full.size() && full[at + 1] == '{';
    const std::size_t from = at + 1 + (braced ? 1 : 0);
    for (const std::string_view token : {"ORIGIN", "LIB", "PLATFORM"}) {
      if (full.compare(from, token.size(), token) != 0) continue;
      const std::size_t after = from + token.size();
      const bool ends = braced ? after < full.size() && full[after] == '}'
                               : after == full.size() || !(std::isalnum(static_cast<unsigned char>(full[after])) || full[after] == '_');
      if (ends) return full.substr(at, after + (braced ? 1 : 0) - at);
    }
  }
  return "";
}
}  // namespace

// The file handed to the system loader, checked first: the loader takes a
// damaged file's word for what to map and faults on it. The check names the
// faults of the headers it reads; the trial load catches any other the loader
// meets while it maps, relocates and unloads the file.
void* LoadModuleFile(const std::string& path) {
  // The loader opens a module by its full name, which the system takes only
  // below PATH_MAX bytes: a file in a folder nested deeper is refused by its
  // length, not by a loader's message its long name would crowd out.
  const std::string full = FullPath(path);
  if (full.size() >= PATH_MAX)
    throw std::runtime_error(path + ": cannot be loaded: its full name is " + std::to_string(full.size()) +
                             " bytes, and the system loader takes no name of more than " +
                             std::to_string(PATH_MAX - 1) + " (move it to a folder nearer the root)");
  if (const std::string token = LoaderTokenIn(full); !token.empty())
    throw std::runtime_error(path + ": cannot be loaded: its full name" + (full == path ? "" : " " + full) + " holds '" + token +
                             "', which the system loader reads as a folder of its own choosing, so it would open "
                             "another file than the one named; rename the folder");
  if (LeadsThroughProc(full))
    throw std::runtime_error(path + ": cannot be loaded: its name leads through /proc, which names what this process has open: "
                             "another file, or none, for any other process (its trial load, a host reading the registry); "
                             "name the module file itself");
  const CheckedModuleFile file = OpenCheckedModuleFile(path);
  const std::string replaced = path + ": cannot be loaded: it was replaced or changed while it was loaded";
  if (void* loaded = AlreadyLoaded(full)) return KeptIfAsked(loaded, full);

  TrialTold trial;
  try {
    trial = TrialLoad(path, full, file, replaced);
  } catch (const std::runtime_error&) {
    // The trial met whatever the name led to then: where that was no longer
    // the file checked, its failure says nothing of it.
    if (!StillNamed(full.c_str(), file.state)) throw std::runtime_error(replaced);
    throw;
  }

  // The tool's own load is as any program's: nothing of the tool's (no
  // thread, timer or signal handler) runs around the module's code. The
  // trial has shown that the file checked loads, and ends its constructors
  // in time; what the loader mapped is judged once it returns.
  const std::vector<LoadedObject> before = ObjectsLoadedNow();
  const std::optional<MappedFile> checked = MappedFileOf(file.fd);
  void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    const int error = why ? OpenFilesLimitSaid(why) : 0;
    if (!StillNamed(full.c_str(), file.state)) throw std::runtime_error(replaced);
    if (NoRoomFor(file.state.st_size)) throw std::bad_alloc();
    if (const std::string changed = ChangedTrialLibrary(trial.libraries); !changed.empty())
      throw std::runtime_error(LibraryReplaced(path, changed));
    throw std::runtime_error(path + ": cannot be loaded: " +
                             (error ? std::strerror(error) : why ? Renamed(why, full, path) : "unknown reason"));
  }
  // Another file loaded as the module, none of whose code the tool calls:
  // unloaded again, so that no name stands for an unchecked file in this
  // process. The libraries the loader found for it are loaded as any
  // program loads them, another copy or version too: one it faulted on was
  // judged at the fault, and one whose file is cut short, which the module's
  // code would fault on, is refused here.
  if (const int held = HoldsTheFileChecked(handle, full, file, checked); held != kHeld) {
    dlclose(handle);
    if (held == kOther) throw std::runtime_error(replaced);
    throw std::runtime_error(path + ": cannot be loaded: the file loaded cannot be opened to be compared with the file "
                                    "checked: " + std::string(std::strerror(held)));
  }
  std::string cut;
  try {
    cut = CutLibrary(NeededLibraries(BaseOf(handle), AddedSince(before, ObjectsLoadedNow(), BaseOf(handle))));
  } catch (const std::runtime_error& e) {
    dlclose(handle);
    throw std::runtime_error(path + ": cannot be loaded: " + e.what());
  }
  if (!cut.empty()) {
    dlclose(handle);
    // Cut short as the trial found it already, or put in place since.
    for (const TrialLibrary& library : trial.libraries)
      if (library.name == cut && StillNamed(cut.c_str(), library.state))
        throw std::runtime_error(path + ": cannot be loaded: a library it needs, " + cut +
                                 ", is cut short: its file ends before its loaded segments do");
    throw std::runtime_error(LibraryReplaced(path, cut));
  }
  return KeptIfAsked(handle, full);
}

void KeepModulesLoadedUntilTheProcessEnds() { g_keepLoaded = true; }

// How long the trial load may take. A loader stuck in a damaged file (a hash
// chain that leads back to itself makes it look a symbol up forever), a
// module constructor that never returns, or a sanitizer's report that blocks
// would otherwise hang the tool; a module whose constructors take longer on
// a slow machine may be given more.
std::chrono::seconds LoadBound() {
  static const std::optional<std::string> said = [] {
    const char* value = std::getenv("QRV_LOAD_SECONDS");
    return value && *value ? std::optional<std::string>(value) : std::nullopt;
  }();
  constexpr long kMost = 3600;
  if (!said) return std::chrono::seconds(10);
  // Digits alone, no sign or blank, and few enough to be read whole.
  const std::string& text = *said;
  const bool digits = text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
  const long seconds = digits ? std::stol(text) : 0;
  if (seconds < 1 || seconds > kMost)
    throw std::runtime_error("QRV_LOAD_SECONDS is '" + Excerpt(text) + "', not a whole number of seconds from 1 to " +
                             std::to_string(kMost));
  return std::chrono::seconds(seconds);
}

void WhenATrialsStackRunsOut(void (*end)() noexcept) { g_stackRanOut = end; }

std::string LoadedNameOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname)
    throw AutomationError(E_FAIL, "Module", "the file of the module cannot be found");
  return info.dli_fname;
}

std::string ModuleFileOf(const void* address) {
  // The name the file was loaded by, as the platform reports a module's own
  // file name: a symbolic link on the way is kept, not resolved.
  return FullPath(LoadedNameOf(address));
}

std::string ModuleFolderOf(const void* address) {
  // The file's full name, from the root: a file at the root is in the folder "/".
  return std::filesystem::path(ModuleFileOf(address)).parent_path().string();
}

}  // namespace host
