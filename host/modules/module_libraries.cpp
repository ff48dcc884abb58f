#include "host/modules/module_libraries.h"

#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "host/modules/module_file.h"
#include "host/modules/module_loading.h"
#include "host/support/fault_signal.h"
#include "host/support/unique_fd.h"

namespace host {

namespace {

// One mapping of /proc/self/maps, "FROM-TO PERMISSIONS OFFSET MAJOR:MINOR
// INODE NAME", its numbers hexadecimal but the inode's; false where the line
// is none. Read by hand: a scanf of every line cost more than the rest of the
// tool's start.
bool ReadMapping(std::string_view line, MappedFile& file) {
  // A number, then the character `end` (for the inode, a blank or the line's end).
  const auto number = [&](auto& value, int base, char end) {
    const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value, base);
    if (error != std::errc() || stop == line.data()) return false;
    line.remove_prefix(static_cast<std::size_t>(stop - line.data()));
    if (line.empty()) return end == '\n';
    if (line[0] != end && !(end == '\n' && line[0] == ' ')) return false;
    line.remove_prefix(1);
    return true;
  };
  const auto field = [&] {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    line.remove_prefix(blank + 1);
    return true;
  };
  return number(file.from, 16, '-') && number(file.to, 16, ' ') && field() && field() &&
         number(file.major, 16, ':') && number(file.minor, 16, ' ') && number(file.inode, 10, '\n');
}

}  // namespace

std::optional<MappedFile> MappedFileAt(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return std::nullopt;
  std::optional<MappedFile> found;
  char line[512];
  bool lineStart = true;
  while (!found && std::fgets(line, sizeof line, maps)) {
    const bool start = lineStart;
    lineStart = std::strchr(line, '\n') != nullptr;
    MappedFile file;
    if (start && ReadMapping(line, file) && file.from <= at && at < file.to && file.inode != 0)
      found = file;
  }
  std::fclose(maps);
  return found;
}

std::optional<MappedFile> MappedFileOf(int fd) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* at = ::mmap(nullptr, page, PROT_READ, MAP_PRIVATE, fd, 0);
  if (at == MAP_FAILED) return std::nullopt;
  std::optional<MappedFile> file = MappedFileAt(at);
  ::munmap(at, page);
  return file;
}

bool StillNamed(const char* full, const struct stat& looked) noexcept {
  struct stat now{};
  return ::stat(full, &now) == 0 && SameFileAndState(now, looked);
}

std::vector<LoadedObject> ObjectsLoadedNow() {
  std::vector<LoadedObject> objects;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* into) {
        LoadedObject object{info->dlpi_name ? info->dlpi_name : "", info->dlpi_addr, nullptr, 0};
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          if (!object.first) object.first = reinterpret_cast<const void*>(info->dlpi_addr + segment.p_vaddr);
          object.fileEnd = std::max<std::uint64_t>(object.fileEnd, segment.p_offset + segment.p_filesz);
        }
        static_cast<std::vector<LoadedObject>*>(into)->push_back(std::move(object));
        return 0;
      },
      &objects);
  return objects;
}

std::vector<LoadedObject> AddedSince(const std::vector<LoadedObject>& before, const std::vector<LoadedObject>& now,
                                     const void* module) {
  std::vector<LoadedObject> added;
  for (const LoadedObject& object : now) {
    if (object.name.empty() || object.first == nullptr) continue;  // the program itself, the system's vDSO
    const auto moduleAt = reinterpret_cast<std::uintptr_t>(module);
    if (object.base == moduleAt) continue;
    bool known = false;
    for (const LoadedObject& old : before) known = known || (old.base == object.base && old.name == object.name);
    if (!known) added.push_back(object);
  }
  return added;
}

namespace {
// The file the name `name` leads to, opened, where it is the file mapped as
// `mapped`; -1 where it is not (or no file).
UniqueFd OpenIfMapped(const std::string& name, const std::optional<MappedFile>& mapped) {
  UniqueFd file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file < 0 || !mapped) return file;
  const std::optional<MappedFile> named = MappedFileOf(file);
  return named && named->SameFile(*mapped) ? std::move(file) : UniqueFd(-1);
}

// A loaded object as the loader matches a needed name against it: its name,
// its soname and the names it needs in turn.
struct Linked {
  std::string name, soname;
  std::uintptr_t base = 0;
  std::vector<std::string> needs;
  // Whether the loader takes this object for the needed name `needed`: a
  // name with a slash is a file's name; a bare one is a soname, or the file
  // name of a library without one.
  bool Answers(const std::string& needed) const {
    if (needed.find('/') != std::string::npos) return name == needed;
    if (!soname.empty()) return soname == needed;
    const std::size_t slash = name.rfind('/');
    return (slash == std::string::npos ? name : name.substr(slash + 1)) == needed;
  }
};

// Every object loaded now, read while the loader holds them still. The
// loader has relocated the addresses in a dynamic section it could write;
// one it left as the file has them lies below the object's base.
std::vector<Linked> LinkedNow() {
  std::vector<Linked> objects;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* into) {
        Linked object{info->dlpi_name ? info->dlpi_name : "", "", info->dlpi_addr, {}};
        const ElfW(Dyn)* dynamic = nullptr;
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        std::uintptr_t strings = 0;
        for (const ElfW(Dyn)* d = dynamic; d && d->d_tag != DT_NULL; ++d)
          if (d->d_tag == DT_STRTAB) strings = d->d_un.d_ptr < info->dlpi_addr ? d->d_un.d_ptr + info->dlpi_addr : d->d_un.d_ptr;
        for (const ElfW(Dyn)* d = dynamic; strings && d && d->d_tag != DT_NULL; ++d) {
          const char* text = reinterpret_cast<const char*>(strings + d->d_un.d_val);
          if (d->d_tag == DT_NEEDED) object.needs.emplace_back(text);
          if (d->d_tag == DT_SONAME) object.soname = text;
        }
        static_cast<std::vector<Linked>*>(into)->push_back(std::move(object));
        return 0;
      },
      &objects);
  return objects;
}

}  // namespace

std::vector<LoadedObject> NeededLibraries(const void* module, const std::vector<LoadedObject>& added) {
  const std::vector<Linked> linked = LinkedNow();
  std::vector<const Linked*> reached;
  for (const Linked& object : linked)
    if (object.base == reinterpret_cast<std::uintptr_t>(module)) reached.push_back(&object);
  // Each needed name is taken by the first object loaded that answers it.
  for (std::size_t i = 0; i < reached.size(); ++i)
    for (const std::string& needed : reached[i]->needs)
      for (const Linked& object : linked)
        if (object.Answers(needed)) {
          if (std::find(reached.begin(), reached.end(), &object) == reached.end()) reached.push_back(&object);
          break;
        }
  std::vector<LoadedObject> needed;
  for (const LoadedObject& object : added)
    for (std::size_t i = 1; i < reached.size(); ++i)
      if (reached[i]->base == object.base && reached[i]->name == object.name) needed.push_back(object);
  return needed;
}

UniqueFd OpenMappedFile(const MappedFile& mapped, const std::string& name, int& limit) {
  const auto openFilesLimit = [](int error) { return error == EMFILE || error == ENFILE; };
  char through[64];
  std::snprintf(through, sizeof through, "/proc/self/map_files/%" PRIxPTR "-%" PRIxPTR, mapped.from, mapped.to);
  UniqueFd file(::open(through, O_RDONLY | O_CLOEXEC));
  if (file >= 0) return file;
  if (openFilesLimit(errno)) limit = errno;
  file = UniqueFd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file < 0 && openFilesLimit(errno)) limit = errno;
  struct stat st{};
  if (file < 0 || ::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) return UniqueFd(-1);
  const std::optional<MappedFile> named = MappedFileOf(file);
  return named && named->SameFile(mapped) ? std::move(file) : UniqueFd(-1);
}

std::string CutLibrary(const std::vector<LoadedObject>& needed) {
  for (const LoadedObject& object : needed) {
    const std::optional<MappedFile> mapped = MappedFileAt(object.first);
    if (!mapped) continue;
    int limit = 0;
    const UniqueFd file = OpenMappedFile(*mapped, object.name, limit);
    if (file < 0 && limit != 0)
      throw std::runtime_error("a library it needs, " + object.name + ", cannot be opened to be looked at: " +
                               std::strerror(limit));
    struct stat state{};
    if (file >= 0 && ::fstat(file, &state) == 0 && static_cast<std::uint64_t>(state.st_size) < object.fileEnd)
      return object.name;
  }
  return "";
}

// ---- what the trial child tells

namespace {

constexpr char kLibraryRecord = 'L';  // a library loaded: its state (struct stat), its name
constexpr char kFaultRecord = 'B';    // a fault in a mapped file: device, inode, what its name led to then, its name

}  // namespace

// Laid out in the shared mapping. The libraries are records one after
// another, each a kind byte, its state and its name, whole records only; the
// fault has a place of its own, as its handler may come at any time.
struct TrialWord::Shared {
  static constexpr std::size_t kMessageRoom = 4096;
  static constexpr std::size_t kFaultRoom = PATH_MAX + 256;
  // Room for hundreds of libraries by long names.
  static constexpr std::size_t kRecordsRoom = 1 << 20;
  char end = 0, detail = 0;
  bool stackRanOut = false;
  std::uint32_t messageSize = 0, faultSize = 0, recordsSize = 0;
  char message[kMessageRoom];
  char fault[kFaultRoom];
  char records[kRecordsRoom];
};

namespace {

// The word of the trial this process is, from the fault handler; none outside a trial.
TrialWord::Shared* g_trial = nullptr;

template <typename T>
void Append(std::string& record, const T& value) {
  record.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void AppendName(std::string& record, std::string_view name) {
  Append(record, static_cast<std::uint32_t>(name.size()));
  record.append(name);
}

// Reads `T` at `at` of `bytes`, moving on past it; false where too few are left.
template <typename T>
bool Take(std::string_view bytes, std::size_t& at, T& value) {
  if (bytes.size() - at < sizeof value) return false;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  at += sizeof value;
  return true;
}

bool TakeName(std::string_view bytes, std::size_t& at, std::string& name) {
  std::uint32_t size = 0;
  if (!Take(bytes, at, size) || bytes.size() - at < size) return false;
  name.assign(bytes.substr(at, size));
  at += size;
  return true;
}

// ---- a fault in the trial child, told from its signal handler
//
// The handler may only make system calls that are safe there: it reads
// /proc/self/maps with open() and read() into buffers of its own, and finds
// the line of the mapping that holds the faulting address.

bool g_faultToTell = false;
struct sigaction g_previousSegv{}, g_previousBus{};
char g_mapsChunk[4096];
char g_mapsLine[PATH_MAX + 256];
char g_faultPath[PATH_MAX];

// Reads a number in base `base` at `p`, moving past it.
std::uint64_t Number(const char*& p, const char* end, unsigned base) noexcept {
  std::uint64_t value = 0;
  for (; p < end; ++p) {
    const char c = *p;
    const unsigned digit = c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0')
                           : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                                  : 99;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

void SkipSpaces(const char*& p, const char* end) noexcept {
  while (p < end && *p == ' ') ++p;
}
void SkipWord(const char*& p, const char* end) noexcept {
  while (p < end && *p != ' ') ++p;
  SkipSpaces(p, end);
}

// Tells the fault record where the maps line `line` holds `address` in a file.
bool TellIfHolds(const char* line, std::size_t size, std::uintptr_t address) noexcept {
  const char* p = line;
  const char* end = line + size;
  const std::uint64_t from = Number(p, end, 16);
  if (p < end && *p == '-') ++p;
  const std::uint64_t to = Number(p, end, 16);
  if (address < from || address >= to) return false;
  SkipSpaces(p, end);
  SkipWord(p, end);  // permissions
  SkipWord(p, end);  // offset
  const auto major = static_cast<std::uint32_t>(Number(p, end, 16));
  if (p < end && *p == ':') ++p;
  const auto minor = static_cast<std::uint32_t>(Number(p, end, 16));
  SkipSpaces(p, end);
  const std::uint64_t inode = Number(p, end, 10);
  SkipSpaces(p, end);
  if (inode == 0) return true;
  const auto nameSize = static_cast<std::uint32_t>(end - p);
  // What the name led to as the fault came: the number of a file deleted
  // since may be given to the next one made, so the number alone cannot tell
  // the tool later whether it is the file that faulted.
  struct stat named{};
  if (nameSize >= PATH_MAX) return true;
  std::memcpy(g_faultPath, p, nameSize);
  g_faultPath[nameSize] = '\0';
  const std::uint8_t stated = ::stat(g_faultPath, &named) == 0 ? 1 : 0;
  char* const record = g_trial->fault;
  std::size_t at = 0;
  record[at++] = kFaultRecord;
  const auto put = [&at, record](const void* value, std::size_t size) {
    std::memcpy(record + at, value, size);
    at += size;
  };
  put(&major, sizeof major);
  put(&minor, sizeof minor);
  put(&inode, sizeof inode);
  put(&stated, sizeof stated);
  put(&named, sizeof named);
  put(&nameSize, sizeof nameSize);
  if (at + nameSize > TrialWord::Shared::kFaultRoom) return true;
  put(p, nameSize);
  g_trial->faultSize = static_cast<std::uint32_t>(at);
  return true;
}

void TellFaultAt(std::uintptr_t address) noexcept {
  const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  std::size_t lineSize = 0;
  bool tooLong = false, told = false;
  for (ssize_t got; !told && (got = ::read(maps, g_mapsChunk, sizeof g_mapsChunk)) > 0;) {
    for (ssize_t i = 0; i < got && !told; ++i) {
      const char c = g_mapsChunk[i];
      if (c != '\n') {
        if (lineSize < sizeof g_mapsLine) g_mapsLine[lineSize++] = c;
        else tooLong = true;
        continue;
      }
      if (!tooLong) told = TellIfHolds(g_mapsLine, lineSize, address);
      lineSize = 0;
      tooLong = false;
    }
  }
  ::close(maps);
}

void OnTrialFault(int sig, siginfo_t* info, void*) {
  if (!SentByProcess(*info) && g_faultToTell && g_trial) {
    TellFaultAt(reinterpret_cast<std::uintptr_t>(info->si_addr));
    g_faultToTell = false;  // told once: the fault that comes again goes to the disposition there was
  }
  LeaveToPrevious(sig, *info, sig == SIGBUS ? g_previousBus : g_previousSegv);
}

}  // namespace

TrialWord::TrialWord() {
  void* at = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
  shared_ = new (at) Shared;
}

TrialWord::~TrialWord() { ::munmap(shared_, sizeof(Shared)); }

void TrialWord::BeTheTrials() noexcept {
  (void)::madvise(shared_, sizeof(Shared), MADV_DONTFORK);
  g_trial = shared_;
}

void TrialWord::End(char how, char detail) noexcept {
  shared_->detail = detail;
  shared_->end = how;
}

void TrialWord::Say(std::string_view message) noexcept {
  const std::size_t size = std::min(message.size(), Shared::kMessageRoom);
  std::memcpy(shared_->message, message.data(), size);
  shared_->messageSize = static_cast<std::uint32_t>(size);
}

void TrialWord::TellLibraries(const std::vector<LoadedObject>& needed) {
  for (const LoadedObject& object : needed) {
    // The state of the file mapped, where the name still leads to it; where
    // it leads elsewhere by now (or nowhere, or cannot be opened), no state:
    // no file found under the name then is the one the trial loaded.
    struct stat state{};
    const UniqueFd file = OpenIfMapped(object.name, MappedFileAt(object.first));
    if (file < 0 || ::fstat(file, &state) != 0) state = {};
    std::string record(1, kLibraryRecord);
    Append(record, state);
    AppendName(record, object.name);
    if (record.size() > Shared::kRecordsRoom - shared_->recordsSize) break;
    std::memcpy(shared_->records + shared_->recordsSize, record.data(), record.size());
    shared_->recordsSize += static_cast<std::uint32_t>(record.size());
  }
}

void TrialWord::TellFaults() {
  g_faultToTell = true;
  struct sigaction tell{};
  tell.sa_sigaction = OnTrialFault;
  tell.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&tell.sa_mask);
  ::sigaction(SIGSEGV, &tell, &g_previousSegv);
  ::sigaction(SIGBUS, &tell, &g_previousBus);
}

bool TellTrialStackRanOut() noexcept {
  if (!g_trial) return false;
  g_trial->stackRanOut = true;
  return true;
}

bool OtherThreadsRun() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return false;
  char line[256];
  long threads = 1;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "Threads: %ld", &threads) == 1) break;
  std::fclose(status);
  return threads > 1;
}

TrialTold TrialWord::Read() const {
  // Each size as the trial left it, within its room, whatever wrote there.
  const Shared& shared = *shared_;
  TrialTold told;
  if (shared.end != 0) told.end = {shared.end, shared.detail};
  told.stackRanOut = shared.stackRanOut;
  told.message.assign(shared.message, std::min<std::size_t>(shared.messageSize, Shared::kMessageRoom));
  const std::string_view records(shared.records, std::min<std::size_t>(shared.recordsSize, Shared::kRecordsRoom));
  for (std::size_t at = 0; at < records.size() && records[at] == kLibraryRecord;) {
    ++at;
    TrialLibrary library;
    if (!Take(records, at, library.state) || !TakeName(records, at, library.name)) break;
    told.libraries.push_back(std::move(library));
  }
  const std::string_view fault(shared.fault, std::min<std::size_t>(shared.faultSize, Shared::kFaultRoom));
  std::size_t at = 1;
  MappedFile file;
  std::uint32_t major = 0, minor = 0;
  std::uint8_t stated = 0;
  struct stat named{};
  if (!fault.empty() && fault[0] == kFaultRecord && Take(fault, at, major) && Take(fault, at, minor) &&
      Take(fault, at, file.inode) && Take(fault, at, stated) && Take(fault, at, named) &&
      TakeName(fault, at, told.faultName)) {
    file.major = major;
    file.minor = minor;
    told.faultIn = file;
    if (stated) told.faultNamed = named;
  }
  return told;
}

std::string ChangedTrialLibrary(const std::vector<TrialLibrary>& libraries) {
  for (const TrialLibrary& library : libraries)
    if (!StillNamed(library.name.c_str(), library.state)) return library.name;
  return "";
}

std::string FaultedLibrary(const TrialTold& trial, const std::optional<MappedFile>& module) {
  if (!trial.faultIn || (module && module->SameFile(*trial.faultIn))) return "";
  std::string name = trial.faultName;
  // The system marks a mapped file that is no longer in its folder.
  constexpr std::string_view kDeleted = " (deleted)";
  if (name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
  return name.starts_with('/') ? name : "";
}

std::string LibraryReplacedUnderFault(const TrialTold& trial, const std::optional<MappedFile>& module) {
  const std::string name = FaultedLibrary(trial, module);
  if (name.empty()) return "";
  // The name led to no file as the fault came, or leads to another now, or
  // to the same file changed.
  const auto& then = trial.faultNamed;
  if (!then || !StillNamed(name.c_str(), *then)) return name;
  // And where the name led to another file than the one mapped then, the
  // file it leads to now is that one only where a mapping of it says so (on
  // an overlay a mapping shows another device than stat() does).
  if (then->st_ino != trial.faultIn->inode && OpenIfMapped(name, trial.faultIn) < 0) return name;
  return "";
}

}  // namespace host
