#include "host/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <stdlib.h>
#include <string.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "host/module_file.h"
#include "host/resource_reading.h"
#include "host/text.h"
#include "host/type_library.h"
#include "host/unique_fd.h"

namespace host {

// ---------------------------------------------------------------- GUID text

std::string GUID::ToString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3,
                data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
  return buf;
}

GUID GUID::Parse(const std::string& text) {
  std::string t = text;
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
    throw std::invalid_argument("not a GUID: " + text);
  std::string hex;
  for (char c : t)
    if (c != '-') {
      if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("not a GUID: " + text);
      hex += c;
    }
  // A dash in place of a digit would leave too few digits for the last group.
  if (hex.size() != 32) throw std::invalid_argument("not a GUID: " + text);
  auto part = [&](std::size_t at, std::size_t len) { return std::stoul(hex.substr(at, len), nullptr, 16); };
  GUID g;
  g.data1 = static_cast<std::uint32_t>(part(0, 8));
  g.data2 = static_cast<std::uint16_t>(part(8, 4));
  g.data3 = static_cast<std::uint16_t>(part(12, 4));
  for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<std::uint8_t>(part(16 + 2 * i, 2));
  return g;
}

// ---------------------------------------------------------------- error information

namespace {
thread_local std::optional<ErrorInfo> t_errorInfo;
}  // namespace

void SetErrorInfo(ErrorInfo info) { t_errorInfo = std::move(info); }

std::optional<ErrorInfo> TakeErrorInfo() {
  std::optional<ErrorInfo> info = std::move(t_errorInfo);
  t_errorInfo.reset();
  return info;
}

// ---------------------------------------------------------------- in-process servers

namespace {
// The full path of a file as named: a relative name is taken from the current
// folder. dlopen() would search the library path for a name without a slash
// and keep a relative name as given; neither is the file named. Only "."
// steps and doubled separators are dropped: symbolic links stay as named, and
// so does "..", which may lead elsewhere after a link.
std::string FullPath(const std::string& name) {
  const std::filesystem::path named(name);
  std::filesystem::path full("/");
  if (!named.is_absolute()) {
    std::error_code error;
    full = std::filesystem::current_path(error);
    if (error)
      throw std::runtime_error(name + ": cannot be loaded: the current folder, from which its relative name is taken, cannot be known: " +
                               error.message());
  }
  for (const auto& step : named.relative_path())
    if (!step.empty() && step != ".") full /= step;
  return full.string();
}

// Whether the full name `full` leads through the proc file system, as
// /dev/stdin, /dev/fd/3 and /proc/self/... do: such a name stands for what
// this process has open, and for another file, or none, in every other
// process (the trial load's, a host that finds the name in the registry).
// Its symbolic links are followed one step at a time, so that the proc file
// system is seen where a link leads into it, not only where the file ends.
bool LeadsThroughProc(const std::string& full) {
  std::vector<std::string> rest;  // the steps still to take, the next one last
  const auto push = [&rest](const std::filesystem::path& path) {
    std::vector<std::string> steps;
    for (const auto& step : path.relative_path()) steps.push_back(step.string());
    rest.insert(rest.end(), steps.rbegin(), steps.rend());
  };
  push(full);
  std::filesystem::path at("/");
  for (int links = 0; !rest.empty();) {
    const std::string step = rest.back();
    rest.pop_back();
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      at = at.parent_path();
      continue;
    }
    const std::filesystem::path next = at / step;
    struct stat st{};
    if (::lstat(next.c_str(), &st) != 0) return false;  // the loading that follows names what is missing
    if (S_ISLNK(st.st_mode) && links++ < 40) {
      std::error_code error;
      const std::filesystem::path target = std::filesystem::read_symlink(next, error);
      if (error) return false;
      if (target.is_absolute()) at = "/";
      push(target);
      continue;
    }
    at = next;
    struct statfs fs{};
    if (::statfs(at.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) return true;
  }
  return false;
}

// What makes a module an in-process server.
constexpr const char* kEntryPoints[] = {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                                        "DllUnregisterServer"};

// ---- the trial load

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

// How a trial child says how it ended, one byte on its own pipe: a module's
// code may end the process with any status, so no exit status can say it.
constexpr char kTrialThrough = 'T';     // loaded, looked up and unloaded
constexpr char kTrialFailed = 'F';      // failed, why written on its standard error
constexpr char kTrialOutOfMemory = 'M';  // memory ran out, which is no fault of the file
constexpr char kTrialNoServer = 'S';     // an entry point missing, its index in kEntryPoints next
constexpr char kTrialOpenFiles = 'O';    // a table of open files full, EMFILE or ENFILE next

// Ends the trial child, having said how on `done` first.
[[noreturn]] void EndTrial(int done, char how, int status, char detail = 0) noexcept {
  const char said[2] = {how, detail};
  [[maybe_unused]] const ssize_t ignored = ::write(done, said, how == kTrialNoServer || how == kTrialOpenFiles ? 2 : 1);
  ::_exit(status);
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

// The child of the trial: loads the file, unloads it and ends, reporting on
// `report` (its standard error too, where the loader writes) why it could not,
// and on `done` how it ended: a module's constructor or destructor may end
// the process itself, with any status, 0 included.
[[noreturn]] void TrialChild(const std::string& loadName, off_t size, int report, int done, pid_t parent,
                             const ModuleImports& imports) noexcept try {
  // The trial never outlives the tool, however the tool ends (killed
  // included): the system ends it with its parent. A parent that ended
  // before this was set is seen by the child's new parent's number.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(3);
  // A process group of its own: a module's code that signals its whole group
  // reaches the trial, not the tool.
  (void)::setpgid(0, 0);
  if (report != STDERR_FILENO && ::dup2(report, STDERR_FILENO) < 0) EndTrial(done, kTrialFailed, 2);
  // A module's constructors run here as well: they must not take the
  // caller's input or print its output twice.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (null > STDERR_FILENO) ::close(null);  // a descriptor fewer leaves the loader more
  }
  const auto fail = [done](const std::string& why) {
    const std::string text = why + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    EndTrial(done, kTrialFailed, 1);
  };
  const auto loaderFailed = [&](const char* call) {
    const char* why = dlerror();
    // A full table of open files (the loader could not open the file or a
    // library it needs) is no fault of the file.
    if (const int error = why ? OpenFilesLimitSaid(why) : 0) EndTrial(done, kTrialOpenFiles, 1, static_cast<char>(error));
    fail(why ? why : std::string(call) + " failed");
  };
  void* handle = dlopen(loadName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && NoRoomFor(size)) EndTrial(done, kTrialOutOfMemory, 1);
  if (!handle) loaderFailed("dlopen");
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
  for (std::size_t i = 0; i < std::size(kEntryPoints); ++i) {
    void* symbol = dlsym(handle, kEntryPoints[i]);
    if (!symbol) EndTrial(done, kTrialNoServer, 1, static_cast<char>(i));
    Dl_info info{};
    dladdr(symbol, &info);
  }
  // The resources are read by the caller straight from the mapped file, the
  // type library before any code of the module's runs: every byte is read
  // here once first.
  if (auto resources = reinterpret_cast<ModuleResourcesFn>(dlsym(handle, kModuleResourcesSymbol))) {
    const ResourceTable* table = resources();
    volatile unsigned char seen = 0;
    for (std::size_t i = 0; table && i < table->count; ++i) {
      const ResourceEntry& e = table->entries[i];
      seen = seen ^ static_cast<unsigned char>(std::strlen(e.type));
      for (std::size_t b = 0; b < e.size; ++b) seen = seen ^ e.data[b];
    }
  }
  if (dlclose(handle) != 0) loaderFailed("dlclose");
  // _exit, not exit: no handler of the caller's (atexit, the leak check of a
  // sanitizer, stdio's buffers of the caller's output) runs in the copy.
  EndTrial(done, kTrialThrough, 0);
} catch (const std::bad_alloc&) {
  EndTrial(done, kTrialOutOfMemory, 1);
} catch (...) {
  EndTrial(done, kTrialFailed, 2);
}

// How long the trial load may take. A loader stuck in a damaged file (a hash
// chain that leads back to itself makes it look a symbol up forever), a
// module constructor that never returns, or a sanitizer's report that blocks
// would otherwise hang the tool.
constexpr auto kTrialTime = std::chrono::seconds(10);

// The child's end as a descriptor poll() waits on; -1 where the system has
// none, and the wait then looks at the child every few milliseconds.
int ChildEndFd(pid_t child) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
#else
  (void)child;
  return -1;
#endif
}

// Loads the file once in a child process, which bears the damage when the
// system loader faults or gives up on it: the loader trusts a file's program
// headers and dynamic section, and a wrong value there makes it fault
// (SIGSEGV) or stop the whole process ("Inconsistency detected by ld.so",
// exit 127) instead of failing dlopen(). A child still running after
// kTrialTime is killed. Throws std::runtime_error naming the file and how the
// loader failed.
void TrialLoad(const std::string& path, const std::string& loadName, off_t size, const ModuleImports& imports) {
  const std::string refused = path + ": cannot be loaded: the system loader failed on it: ";
  int ends[2], doneEnds[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error(path + ": cannot be loaded: no pipe for its trial load: " + std::strerror(errno));
  UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
  if (::pipe2(doneEnds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(path + ": cannot be loaded: no pipe for its trial load: " + std::strerror(errno));
  UniqueFd doneRead(doneEnds[0]), doneWrite(doneEnds[1]);
  ChildrenKept kept;
  const pid_t parent = ::getpid();
  const auto deadline = std::chrono::steady_clock::now() + kTrialTime;
  // The tools load a module before they start any thread, so the child
  // inherits no lock that another thread held at the fork (of the allocator,
  // the loader, stdio) and may call dlopen() as this process would.
  const pid_t child = ::fork();
  if (child < 0 && errno == ENOMEM) throw std::bad_alloc();
  if (child < 0)
    throw std::runtime_error(path + ": cannot be loaded: no process for its trial load: " + std::strerror(errno));
  if (child == 0) {
    // The parent's ends are no use here, and each descriptor fewer leaves the loader one more.
    ::close(readEnd.Release());
    ::close(doneRead.Release());
    TrialChild(loadName, size, writeEnd, doneWrite, parent, imports);
  }
  ::close(writeEnd.Release());
  ::close(doneWrite.Release());
  UniqueFd childEnd(ChildEndFd(child));

  // Only the start of what the child writes is kept; the rest is read and
  // dropped, so a child that writes much never blocks on a full pipe. The
  // pipe may stay open after the child ended (a process the module started
  // holds it): the child's end, not the pipe's, ends the wait.
  constexpr std::size_t kKept = 4096;
  std::string text;
  char buf[1024];
  bool piped = true;
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended > 0) break;
    if (ended < 0 && errno != EINTR)
      throw std::runtime_error(refused + "its trial load was lost: " + std::strerror(errno));
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      throw std::runtime_error(path + ": cannot be loaded: loading it did not end within " +
                               std::to_string(kTrialTime.count()) + " seconds");
    }
    pollfd watched[2] = {{piped ? static_cast<int>(readEnd) : -1, POLLIN, 0}, {childEnd, POLLIN, 0}};
    // Without a descriptor for the child's end, the child is looked at again every few milliseconds.
    const int wait = static_cast<int>(childEnd >= 0 ? left.count() : std::min<long long>(left.count(), 20));
    if (::poll(watched, 2, wait) > 0 && piped && watched[0].revents != 0) {
      const ssize_t got = ::read(readEnd, buf, sizeof buf);
      if (got > 0)
        text.append(buf, std::min(static_cast<std::size_t>(got), kKept - std::min(kKept, text.size())));
      else if (got == 0 || errno != EINTR)
        piped = false;
    }
  }
  // What the child wrote before it ended is in the pipe now.
  if (piped && ::fcntl(readEnd, F_SETFL, O_NONBLOCK) == 0)
    for (ssize_t got; text.size() < kKept && (got = ::read(readEnd, buf, sizeof buf)) > 0;)
      text.append(buf, std::min(static_cast<std::size_t>(got), kKept - text.size()));
  char how[2] = {};
  const ssize_t saidBytes = ::read(doneRead, how, sizeof how);
  const bool said = saidBytes >= 1;
  if (said && how[0] == kTrialThrough && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  if (said && how[0] == kTrialOutOfMemory) throw std::bad_alloc();
  if (saidBytes == 2 && how[0] == kTrialOpenFiles) throw std::runtime_error(path + ": cannot be loaded: " + std::strerror(how[1]));
  if (saidBytes == 2 && how[0] == kTrialNoServer && static_cast<unsigned char>(how[1]) < std::size(kEntryPoints))
    throw std::runtime_error(path + ": not an in-process server (no " + kEntryPoints[static_cast<unsigned char>(how[1])] +
                             ")");

  // The loader names the file by the name it was given, the descriptor's
  // where there is one: the user's is said in its place.
  const std::string line = TellingLine(Renamed(text, loadName, path));
  if (WIFSIGNALED(status))
    throw std::runtime_error(refused + "it ended by signal " + SignalName(WTERMSIG(status)) +
                             (line.empty() ? "" : ": " + line));
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Ended without a word on its pipe, by the module's code unless the loader
  // (which stops the process with 127 and its message) or a sanitizer (which
  // catches a fault and reports it) did.
  if (!said && !(exitStatus == kLoaderStopped && !line.empty()) && !SanitizerReport(text))
    throw std::runtime_error(path + ": cannot be loaded: its code ended the process while it was loaded (exit status " +
                             std::to_string(exitStatus) + ")" + (line.empty() ? "" : ": " + line));
  throw std::runtime_error(refused + (line.empty() ? "it exited with status " + std::to_string(exitStatus) : line));
}

// ---- loading the very file that was checked
//
// The file is checked through a descriptor, and the system loader (in the
// trial and in this process) is handed a name for that descriptor,
// /proc/self/fd/N, which opens the file checked, whatever has been renamed
// over its name or written anew under it since. The loader knows a loaded
// object by every name it was given, and /proc/self/fd/N names another file
// once N is closed and taken again: a name is handed out for one file only,
// and a descriptor whose name stood for another is duplicated to a number whose
// name is free. The name the user gave the file is kept with it, as what the
// file loaded is called (ModuleFileOf).
struct LoadName {
  dev_t device;
  ino_t inode;
  std::string named;  // the full name the user gave the file, when it was loaded through this name
};
std::mutex g_loadNamesLock;
std::map<std::string, LoadName> g_loadNames;  // by the name the loader was given

std::string DescriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Whether /proc/self/fd names this process's descriptors: not in a chroot or
// sandbox that mounts no /proc.
bool DescriptorsHaveNames() {
  struct statfs fs{};
  return ::statfs("/proc/self/fd", &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Where the user's name no longer leads to the file checked: without /proc the
// loader has that name alone, and a file put in its place is refused, not loaded.
void RequireStillNamed(const std::string& path, const std::string& full, const struct stat& checked) {
  struct stat now{};
  if (::stat(full.c_str(), &now) != 0 || !SameFileAndState(now, checked))
    throw std::runtime_error(path + ": cannot be loaded: it was replaced or changed while it was loaded");
}

// The file checked through `file`, as the system loader is to be given it.
class LoadThrough {
 public:
  LoadThrough(const std::string& path, const std::string& full, const CheckedModuleFile& file)
      : path_(path), full_(full), file_(file) {
    if (!DescriptorsHaveNames()) {
      name_ = full;
      return;
    }
    const std::lock_guard<std::mutex> lock(g_loadNamesLock);
    for (int fd = file.fd;;) {
      const std::string name = DescriptorName(fd);
      const auto found = g_loadNames.find(name);
      if (found == g_loadNames.end() || (found->second.device == file.state.st_dev && found->second.inode == file.state.st_ino)) {
        if (found == g_loadNames.end()) g_loadNames[name] = {file.state.st_dev, file.state.st_ino, ""};
        name_ = name;
        return;
      }
      // That name stood for another file: the next free number above it.
      fd = ::fcntl(file.fd, F_DUPFD_CLOEXEC, fd + 1);
      if (fd < 0) throw std::runtime_error(path + ": cannot be loaded: " + std::strerror(errno));
      duplicates_.emplace_back(fd);
    }
  }
  const std::string& Name() const { return name_; }
  // Before each step that hands the loader the name.
  void Verify() const {
    if (name_ == full_) RequireStillNamed(path_, full_, file_.state);
  }
  // The object just loaded through the name is the file the user named `full`.
  void Loaded() const {
    if (name_ == full_) return;
    const std::lock_guard<std::mutex> lock(g_loadNamesLock);
    g_loadNames[name_].named = full_;
  }

 private:
  const std::string& path_;
  const std::string& full_;
  const CheckedModuleFile& file_;
  std::string name_;
  std::vector<UniqueFd> duplicates_;
};

// The file handed to the system loader, checked first: the loader takes a
// damaged file's word for what to map and faults on it. The check names the
// faults of the headers it reads; the trial load catches any other the loader
// meets while it maps, relocates and unloads the file. A file this process
// has loaded already is mapped and relocated: dlopen() only counts another
// reference to it, and no trial is needed.
void* OpenModuleFile(const std::string& path) {
  // The loader opens a module by its full name, which the system takes only
  // below PATH_MAX bytes: a file in a folder nested deeper is refused by its
  // length, not by a loader's message its long name would crowd out.
  const std::string full = FullPath(path);
  if (full.size() >= PATH_MAX)
    throw std::runtime_error(path + ": cannot be loaded: its full name is " + std::to_string(full.size()) +
                             " bytes, and the system loader takes no name of more than " +
                             std::to_string(PATH_MAX - 1) + " (move it to a folder nearer the root)");
  if (LeadsThroughProc(full))
    throw std::runtime_error(path + ": cannot be loaded: its name leads through /proc, which names what this process has open: "
                             "another file, or none, for any other process (its trial load, a host reading the registry); "
                             "name the module file itself");
  const CheckedModuleFile file = OpenCheckedModuleFile(path);
  const LoadThrough through(path, full, file);
  through.Verify();
  const bool loadedBefore = [&] {
    void* loaded = dlopen(through.Name().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (loaded) dlclose(loaded);
    return loaded != nullptr;
  }();
  if (!loadedBefore) {
    TrialLoad(path, through.Name(), file.state.st_size, file.imports);
    through.Verify();
  }
  void* handle = dlopen(through.Name().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    const int error = why ? OpenFilesLimitSaid(why) : 0;
    throw std::runtime_error(path + ": cannot be loaded: " +
                             (error ? std::strerror(error) : why ? Renamed(why, through.Name(), path) : "unknown reason"));
  }
  if (!loadedBefore) through.Loaded();
  return handle;
}

// The name the system loader has for the loaded file holding `address`.
std::string LoadedNameOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname)
    throw AutomationError(E_FAIL, "Module", "the file of the module cannot be found");
  return info.dli_fname;
}
}  // namespace

std::shared_ptr<LoadedModule> LoadedModule::Load(const std::string& path) {
  void* handle = OpenModuleFile(path);
  std::shared_ptr<LoadedModule> m(new LoadedModule);
  m->path_ = path;
  m->handle_ = handle;
  for (const char* sym : kEntryPoints)
    if (!m->Symbol(sym)) {
      // Close here: the destructor would ask the missing DllCanUnloadNow.
      m->handle_ = nullptr;
      dlclose(handle);
      throw std::runtime_error(path + ": not an in-process server (no " + sym + ")");
    }
  return m;
}

LoadedModule::~LoadedModule() {
  if (handle_ && CanUnloadNow()) dlclose(handle_);
}

void* LoadedModule::Symbol(const char* name) const { return dlsym(handle_, name); }

// The module's registration code calls the registry once per value; the
// module and this library share one copy of the registry (the module links
// the host library, it does not carry it), so the calls join the transaction
// opened here on the same thread.
HRESULT LoadedModule::RunRegistration(const char* entry, bool* changed) const {
  // A store that cannot be changed is refused before the entry point runs, and
  // one that cannot be written at the end leaves nothing changed.
  registry::Transaction all;
  try {
    registry::RequireWritable();
    const HRESULT hr = reinterpret_cast<DllSimpleFn>(Symbol(entry))();
    if (Failed(hr)) return hr;
    const bool wrote = all.Commit();
    if (changed) *changed = wrote;
    return hr;
  } catch (const AutomationError& e) {
    SetErrorInfo({e.Source(), e.Description()});
    return SELFREG_E_CLASS;
  }
}

HRESULT LoadedModule::RegisterServer(bool* changed) const { return RunRegistration("DllRegisterServer", changed); }
HRESULT LoadedModule::UnregisterServer(bool* changed) const { return RunRegistration("DllUnregisterServer", changed); }
bool LoadedModule::CanUnloadNow() const {
  return reinterpret_cast<DllSimpleFn>(Symbol("DllCanUnloadNow"))() == S_OK;
}

ComPtr<IUnknown> LoadedModule::CreateInstance(const GUID& clsid) const {
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(Symbol("DllGetClassObject"));
  void* out = nullptr;
  HRESULT hr = getClassObject(&clsid, &IClassFactory::IID, &out);
  if (Failed(hr) || !out)
    throw AutomationError(hr, "ClassFactory", "no class " + clsid.ToString() + " in " + path_);
  auto factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(out));
  out = nullptr;
  hr = factory->CreateInstance(nullptr, IUnknown::IID, &out);
  if (Failed(hr) || !out) throw AutomationError(hr, "ClassFactory", "creating " + clsid.ToString() + " failed");
  return ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(out));
}

ProgIdInstance CreateInstanceByProgId(const std::string& progId) {
  // Every lookup from one read of the store: a registration another process
  // changes meanwhile is found whole or not at all, never half of each.
  registry::Snapshot store;
  auto clsidText = registry::GetValue(progId + "\\CLSID");
  if (!clsidText)
    throw AutomationError(REGDB_E_CLASSNOTREG, "Registry", "the programmatic identifier " + progId + " is not registered");
  GUID clsid;
  try {
    clsid = GUID::Parse(*clsidText);
  } catch (const std::invalid_argument&) {
    throw AutomationError(REGDB_E_CLASSNOTREG, "Registry",
                          "the programmatic identifier " + progId + " names the class '" +
                              Excerpt(*clsidText, registry::kShownCharacters) + "', which is no class identifier");
  }
  auto path = registry::GetValue("CLSID\\" + *clsidText + "\\InprocServer32");
  if (!path) throw AutomationError(REGDB_E_CLASSNOTREG, "Registry", "class " + *clsidText + " has no in-process server");
  // No file name is this long: such a value is named by its size and its start, not loaded.
  if (path->size() >= PATH_MAX)
    throw AutomationError(REGDB_E_CLASSNOTREG, "Registry",
                          "class " + *clsidText + " names an in-process server of " + std::to_string(path->size()) +
                              " bytes ('" + Excerpt(*path, registry::kShownCharacters) + "'), longer than any file name");
  // A registered server is a whole file name from the root: a relative one
  // would load whatever file the current folder holds under that name, and a
  // NUL would cut the name the loader sees.
  if (!path->starts_with('/') || path->find('\0') != std::string::npos)
    throw AutomationError(REGDB_E_CLASSNOTREG, "Registry",
                          "class " + *clsidText + " names the in-process server '" +
                              Excerpt(*path, registry::kShownCharacters) +
                              "': a registered server must be an absolute file name without NUL bytes");
  ProgIdInstance result;
  // The file name came from the store, not from the user: where from is
  // said, and the name, which may be long, cut as all text from the store.
  const auto named = [&](const std::string& what) {
    const std::string rest = what.starts_with(*path) ? what.substr(path->size()) : ": " + what;
    return "the in-process server of class " + *clsidText + " (" + progId + ") in the registry store: " +
           Excerpt(*path, registry::kShownCharacters) + rest;
  };
  try {
    result.module = LoadedModule::Load(*path);
    ReadTypeLibrary(*result.module);  // judged whole, as for a module named directly
  } catch (const AutomationError& e) {
    throw AutomationError(e.Number(), e.Source(), named(e.Description()));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(named(e.what()));
  }
  result.object = result.module->CreateInstance(clsid);
  return result;
}

std::string ModuleFileOf(const void* address) {
  const std::string loaded = LoadedNameOf(address);
  {
    // Loaded through its descriptor: the name the user gave it.
    const std::lock_guard<std::mutex> lock(g_loadNamesLock);
    if (const auto found = g_loadNames.find(loaded); found != g_loadNames.end() && !found->second.named.empty())
      return found->second.named;
  }
  // The name the file was loaded by, as the platform reports a module's own
  // file name: a symbolic link on the way is kept, not resolved.
  return FullPath(loaded);
}

std::string ModuleFolderOf(const void* address) {
  // The file's full name, from the root: a file at the root is in the folder "/".
  return std::filesystem::path(ModuleFileOf(address)).parent_path().string();
}

// ---------------------------------------------------------------- resources

namespace {
const ResourceTable* TableOf(void* handle, const std::string& where) {
  auto fn = reinterpret_cast<ModuleResourcesFn>(dlsym(handle, kModuleResourcesSymbol));
  if (!fn) throw AutomationError(E_FAIL, "Resources", where + " carries no resources");
  return fn();
}

std::vector<unsigned char> Find(const ResourceTable* table, const std::string& type, std::int32_t id,
                                const std::string& where) {
  for (std::size_t i = 0; i < table->count; ++i) {
    const auto& e = table->entries[i];
    if (type == e.type && id == e.id) return {e.data, e.data + e.size};
  }
  throw AutomationError(E_INVALIDARG, "Resources", where + " has no " + type + " resource " + std::to_string(id));
}

class Picture : public Object<IPicture> {
 public:
  Picture(std::int32_t w, std::int32_t h, std::vector<std::uint8_t> pixels)
      : width_(w), height_(h), pixels_(std::move(pixels)) {}
  std::int32_t GetKind() override { return kPictureKindIcon; }
  std::int32_t GetWidth() override { return width_; }
  std::int32_t GetHeight() override { return height_; }
  std::int32_t GetBitsPerPixel() override { return 24; }
  const std::vector<std::uint8_t>& GetPixels() override { return pixels_; }

 private:
  std::int32_t width_, height_;
  std::vector<std::uint8_t> pixels_;
};
}  // namespace

std::vector<unsigned char> LoadResource(const void* addressInModule, const std::string& type, std::int32_t id) {
  const std::string file = ModuleFileOf(addressInModule);
  // By the loader's own name for it: the user's may lead to another file by now.
  void* handle = dlopen(LoadedNameOf(addressInModule).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) throw AutomationError(E_FAIL, "Resources", file + " is not loaded");
  try {
    auto bytes = Find(TableOf(handle, file), type, id, file);
    dlclose(handle);
    return bytes;
  } catch (...) {
    dlclose(handle);
    throw;
  }
}

ComPtr<IPicture> PictureFromPpm(const std::vector<unsigned char>& ppm) {
  // The header: "P6", the width, the height and the maximum value 255, each
  // after white space, and one byte of white space before the pixels. A field
  // is read up to a length no field of a header reaches, so that bytes that
  // are no image are never copied whole into a message.
  constexpr std::size_t kLongestField = 12;
  const auto space = [&](std::size_t at) { return std::isspace(ppm[at]) != 0; };
  std::size_t at = 0;
  std::string fields[4];
  for (std::string& field : fields) {
    while (at < ppm.size() && space(at)) ++at;
    for (; at < ppm.size() && !space(at) && field.size() < kLongestField; ++at) field += static_cast<char>(ppm[at]);
  }
  const auto positive = [](const std::string& field, std::int32_t& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() && value > 0;
  };
  std::int32_t w = 0, h = 0;
  if (fields[0] != "P6" || !positive(fields[1], w) || !positive(fields[2], h) || fields[3] != "255") {
    // A field is empty only where the bytes ended: so are all after it.
    std::string header = fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
    header.erase(header.find_last_not_of(' ') + 1);
    throw AutomationError(E_INVALIDARG, "Resources",
                          "it is not a 24-bit image: its header is " + QuotedExcerpt(header) +
                              ", not 'P6 WIDTH HEIGHT 255'");
  }
  const std::size_t offset = std::min(at + 1, ppm.size());
  const std::size_t need = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
  if (ppm.size() - offset < need)
    throw AutomationError(E_INVALIDARG, "Resources",
                          "its image is truncated: " + std::to_string(w) + " x " + std::to_string(h) + " pixels take " +
                              std::to_string(need) + " bytes, it holds " + std::to_string(ppm.size() - offset));
  return Make<Picture>(w, h, std::vector<std::uint8_t>(ppm.begin() + offset, ppm.begin() + offset + need));
}

ComPtr<IPicture> LoadIconPicture(const void* addressInModule, std::int32_t id) {
  const std::vector<unsigned char> ppm = LoadResource(addressInModule, "ICON", id);
  try {
    return PictureFromPpm(ppm);
  } catch (const AutomationError& e) {
    throw AutomationError(e.Number(), e.Source(),
                          ModuleFileOf(addressInModule) + ": " + ResourceDamaged("icon", "ICON", id) + e.Description());
  }
}

std::vector<unsigned char> LoadedModule::Resource(const std::string& type, std::int32_t id) const {
  return Find(TableOf(handle_, path_), type, id, path_);
}

std::vector<unsigned char> ReadModuleResource(const std::string& path, const std::string& type, std::int32_t id) {
  void* handle = OpenModuleFile(path);
  try {
    auto bytes = Find(TableOf(handle, path), type, id, path);
    dlclose(handle);
    return bytes;
  } catch (...) {
    dlclose(handle);
    throw;
  }
}

std::map<std::string, std::string> ReadVersionInfo(const std::string& path) {
  const auto bytes = ReadModuleResource(path, "VERSION", 1);
  const auto damaged = [&](const std::string& what) {
    return std::runtime_error(path + ": " + ResourceDamaged("version information", "VERSION", 1) + what);
  };
  nlohmann::json j;
  try {
    j = ParseResourceJson({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  } catch (const std::invalid_argument& e) {
    throw damaged(e.what());
  }
  if (!j.is_object()) throw damaged("it is " + JsonTypeName(j) + ", not a JSON object");
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : j.items()) {
    if (!v.is_string()) throw damaged(QuotedExcerpt(k) + " is " + JsonTypeName(v) + ", not text");
    out[k] = v.get<std::string>();
  }
  return out;
}

}  // namespace host
