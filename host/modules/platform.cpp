#include "host/modules/platform.h"
#include "host/registry/registry.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "host/modules/module_loading.h"
#include "host/modules/resource_reading.h"
#include "host/modules/type_library.h"
#include "host/support/text.h"

namespace host {

// ---------------------------------------------------------------- in-process servers
std::shared_ptr<LoadedModule> LoadedModule::Load(const std::string& path) {
  void* handle = LoadModuleFile(path);
  std::shared_ptr<LoadedModule> m(new LoadedModule);
  m->path_ = path;
  m->handle_ = handle;
  for (const char* sym : kServerEntryPoints) {
    void* entry = m->Symbol(sym);
    if (entry && InItsCode(handle, entry)) continue;
    // Close here: the destructor would ask the missing DllCanUnloadNow.
    m->handle_ = nullptr;
    dlclose(handle);
    if (!entry) throw std::runtime_error(path + ": not an in-process server (no " + sym + ")");
    throw std::runtime_error(path + ": cannot be loaded: " + EntryPointOutsideCode(sym));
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
HRESULT LoadedModule::RunRegistration(const char* entry, Outcome* outcome) const {
  // A store that cannot be changed is refused before the entry point runs, and
  // one that cannot be written at the end leaves nothing changed.
  registry::Transaction all;
  try {
    registry::RequireWritable();
    const HRESULT hr = reinterpret_cast<DllSimpleFn>(Symbol(entry))();
    if (Failed(hr)) return hr;
    const bool wrote = all.Commit();
    if (outcome) *outcome = {wrote, all.Asked()};
    return hr;
  } catch (const AutomationError& e) {
    SetErrorInfo({e.Source(), e.Description()});
    return SELFREG_E_CLASS;
  }
}

HRESULT LoadedModule::RegisterServer(Outcome* outcome) const { return RunRegistration("DllRegisterServer", outcome); }
HRESULT LoadedModule::UnregisterServer(Outcome* outcome) const {
  return RunRegistration("DllUnregisterServer", outcome);
}
bool LoadedModule::CanUnloadNow() const {
  return reinterpret_cast<DllSimpleFn>(Symbol("DllCanUnloadNow"))() == S_OK;
}

ComPtr<IUnknown> CreateInstanceThrough(DllGetClassObjectFn getClassObject, const GUID& clsid) {
  // What the module's `call` answered, judged: memory that ran out is said as
  // such, a failure told with its code, and a success that gives nothing is
  // no error code of the module's own to tell.
  const auto judge = [](HRESULT hr, const void* out, const std::string& refused, const char* call) {
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
    if (Failed(hr))
      throw AutomationError(hr, "ClassFactory", refused + " (its " + call + " answers " + HexResult(hr) + ")");
    if (!out)
      throw AutomationError(E_POINTER, "ClassFactory", refused + " (its " + call + " answers success, but gives no object)");
  };
  void* out = nullptr;
  HRESULT hr = getClassObject(&clsid, &IClassFactory::IID, &out);
  judge(hr, out, "the module serves no such class", "DllGetClassObject");
  auto factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(out));
  out = nullptr;
  hr = factory->CreateInstance(nullptr, IUnknown::IID, &out);
  judge(hr, out, "the class's factory makes no object", "CreateInstance");
  return ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(out));
}

ComPtr<IUnknown> LoadedModule::CreateInstance(const GUID& clsid) const {
  try {
    return CreateInstanceThrough(ClassObjectEntry(), clsid);
  } catch (const AutomationError& e) {
    throw AutomationError(e.Number(), e.Source(), path_ + ": class " + clsid.ToString() + ": " + e.Description());
  }
}

DllGetClassObjectFn LoadedModule::ClassObjectEntry() const {
  return reinterpret_cast<DllGetClassObjectFn>(Symbol("DllGetClassObject"));
}

ProgIdInstance CreateInstanceByProgId(const std::string& progId) {
  // Every lookup from one read of the store: a registration another process
  // changes meanwhile is found whole or not at all, never half of each.
  registry::Snapshot store;
  auto clsidText = registry::GetValue(progId + "\\CLSID");
  if (!clsidText)
    throw AutomationError(REGDB_E_CLASSNOTREG, "Registry", "the programmatic identifier " + progId + " is not registered in the registry store " + registry::StorePath());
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

// ---------------------------------------------------------------- resources

namespace {

// The memory a module's answer points to is read through the system, never
// touched: an address no mapping holds (a null or cut table, a count past its
// entries) makes the read fail, not the process. Where the system refuses
// such reads to this process altogether, the memory is read as it stands.
// `self` is this process's number, asked once for all the reads of a table.
bool ReadOwnMemory(pid_t self, const void* from, void* into, std::size_t size) {
  if (size == 0) return true;
  iovec local{into, size}, remote{const_cast<void*>(from), size};
  const ssize_t got = ::process_vm_readv(self, &local, 1, &remote, 1, 0);
  if (got == static_cast<ssize_t>(size)) return true;
  if (got < 0 && errno != EFAULT && errno != ENOMEM) {
    std::memcpy(into, from, size);
    return true;
  }
  return false;
}

// No resource table holds more entries, a longer type or a larger resource:
// a count or size past these is damage, not something to make room for.
constexpr std::size_t kMostEntries = 1 << 16;
constexpr std::size_t kLongestType = 64;
constexpr std::size_t kLargestResource = std::size_t{1} << 30;

// A resource's type read up to its end into `type`: a page at a time, no
// more than kLongestType bytes and its end, so that one ending where a
// mapping ends is read whole and one that does not end is not read on.
enum class TypeRead { kWhole, kNone, kCut, kTooLong };
TypeRead ReadType(pid_t self, const char* at, std::string& type) {
  if (!at) return TypeRead::kNone;
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  char piece[kLongestType + 1];
  for (std::size_t read = 0; read < sizeof piece;) {
    const auto from = reinterpret_cast<std::uintptr_t>(at) + read;
    const std::size_t size = std::min<std::size_t>(sizeof piece - read, page - from % page);
    if (!ReadOwnMemory(self, at + read, piece + read, size)) return TypeRead::kCut;
    if (const void* end = std::memchr(piece + read, '\0', size)) {
      type.assign(piece, static_cast<const char*>(end) - piece);
      return TypeRead::kWhole;
    }
    read += size;
  }
  return TypeRead::kTooLong;
}

// What a module answered for its resources: whether it exports the function
// and it answered a table, what is wrong with that table ("" where nothing
// is), and the data of the resource asked for, where the table holds it (of
// use only where nothing is).
struct TableJudged {
  bool exported = false, answered = false;
  std::string damage;
  std::optional<std::vector<unsigned char>> found;
};

// Judges the table the module `handle` answers, every entry read whole (none
// where it exports no QrvModuleResources or answers no table), and keeps the
// data of the resource of type `type` and number `id`, where `type` is given.
void ReadResources(void* handle, TableJudged& judged, std::string_view type = {}, std::int32_t id = 0) {
  const ModuleResourcesFn fn = ModuleResourcesEntry(handle);
  judged.exported = fn != nullptr;
  if (!fn) return;
  if (!InItsCode(handle, reinterpret_cast<const void*>(fn))) {
    judged.answered = true;
    judged.damage = EntryPointOutsideCode(kModuleResourcesSymbol);
    return;
  }
  const ResourceTable* answered = fn();
  judged.answered = answered != nullptr;
  if (!answered) return;
  // Said only for damage: the words are made then.
  const auto damaged = [&](const std::string& what) {
    judged.damage = std::string("its resource table (") + kModuleResourcesSymbol + ") is damaged: " + what;
  };
  const pid_t self = ::getpid();
  ResourceTable head{};
  if (!ReadOwnMemory(self, answered, &head, sizeof head)) return damaged("it lies outside the memory of the process");
  const std::string counts = "it counts " + std::to_string(head.count) + (head.count == 1 ? " entry, " : " entries, ");
  if (head.count > kMostEntries) return damaged(counts + "more than any table holds");
  std::vector<ResourceEntry> entries(head.count);
  if (head.count > 0 && !ReadOwnMemory(self, head.entries, entries.data(), head.count * sizeof(ResourceEntry)))
    return damaged(counts + (head.entries ? "past those it holds" : "but points to none"));
  std::vector<std::pair<std::string, std::int32_t>> seen;  // each entry's type and number
  std::vector<unsigned char> bytes;  // an entry's data, read to judge it
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ResourceEntry& e = entries[i];
    const auto entry = [&] { return "its entry " + std::to_string(i) + " "; };
    std::string entryType;
    const TypeRead read = ReadType(self, e.type, entryType);
    if (read != TypeRead::kWhole)
      return damaged(entry() + (read == TypeRead::kTooLong ? "has a type of more than " + std::to_string(kLongestType) + " bytes"
                                : read == TypeRead::kCut   ? "has a type that runs out of the memory of the process"
                                                           : "has no type"));
    if (e.size > kLargestResource)
      return damaged(entry() + "(" + Excerpt(entryType) + " " + std::to_string(e.id) + ") has a size of " +
                     std::to_string(e.size) + " bytes, more than any resource takes");
    bytes.resize(e.size);
    if (e.size > 0 && (!e.data || !ReadOwnMemory(self, e.data, bytes.data(), e.size)))
      return damaged(entry() + "(" + Excerpt(entryType) + " " + std::to_string(e.id) + ") " +
                     (e.data ? "has data past the memory of the process" : "has no data"));
    // Two entries of one type and number: which one a reader takes would
    // depend on how it looks.
    for (std::size_t j = 0; j < seen.size(); ++j)
      if (seen[j].first == entryType && seen[j].second == e.id)
        return damaged("its entries " + std::to_string(j) + " and " + std::to_string(i) + " are both " +
                       Excerpt(entryType) + " " + std::to_string(e.id));
    if (!type.empty() && entryType == type && e.id == id) judged.found = bytes;
    seen.emplace_back(std::move(entryType), e.id);
  }
}

std::vector<unsigned char> Find(void* handle, const std::string& type, std::int32_t id, const std::string& where) {
  TableJudged judged;
  ReadResources(handle, judged, type, id);
  if (!judged.exported) throw AutomationError(E_FAIL, "Resources", where + " carries no resources");
  if (!judged.answered)
    throw AutomationError(E_FAIL, "Resources",
                          where + " carries no resources: its " + kModuleResourcesSymbol + " answers no table");
  if (!judged.damage.empty()) throw AutomationError(E_FAIL, "Resources", where + ": " + judged.damage);
  if (judged.found) return std::move(*judged.found);
  throw AutomationError(E_INVALIDARG, "Resources", where + " has no " + type + " resource " + std::to_string(id));
}

}  // namespace

ModuleResourcesFn ModuleResourcesEntry(void* handle) {
  return reinterpret_cast<ModuleResourcesFn>(dlsym(handle, kModuleResourcesSymbol));
}

std::string ResourceTableDamage(void* handle) {
  TableJudged judged;
  ReadResources(handle, judged);
  return judged.damage;
}

namespace {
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
    auto bytes = Find(handle, type, id, file);
    dlclose(handle);
    return bytes;
  } catch (...) {
    dlclose(handle);
    throw;
  }
}

ComPtr<IPicture> PictureFromPpm(const std::vector<unsigned char>& ppm) {
  // The header as netpbm defines it: "P6", the width, the height and the
  // maximum value 255 in ASCII decimal, each after white space. Before the
  // maximum value a '#' starts a comment that runs to the end of its line (an
  // image editor writes one after "P6"); the comment ends a field as white
  // space does. After the maximum value one byte of white space, then the pixels.
  const std::string_view bytes(reinterpret_cast<const char*>(ppm.data()), ppm.size());
  // White space as netpbm counts it, whatever the process's locale says.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  std::size_t at = 0;
  // "P6" stands first, before any white space or comment.
  const bool magicFirst = !bytes.empty() && !space(bytes[0]) && bytes[0] != '#';
  bool commented = false;
  std::string_view fields[4];
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    const bool maximum = i == std::size(fields) - 1;
    while (at < bytes.size() && (space(bytes[at]) || bytes[at] == '#')) {
      if (bytes[at] == '#') {
        commented = true;
        at = std::min(bytes.find_first_of("\r\n", at), bytes.size());
      } else {
        ++at;
      }
    }
    const std::size_t from = at;
    while (at < bytes.size() && !space(bytes[at]) && (maximum || bytes[at] != '#')) ++at;
    fields[i] = bytes.substr(from, at - from);
  }
  const auto positive = [](std::string_view field, std::int32_t& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() && value > 0;
  };
  std::int32_t w = 0, h = 0;
  if (!magicFirst || fields[0] != "P6" || !positive(fields[1], w) || !positive(fields[2], h) || fields[3] != "255") {
    // Where white space alone separates the fields, which white space says
    // nothing: the fields, each whole, one blank between them, as the
    // message writes the header it wants. A header with a comment is quoted
    // as it stands: left out, the comment would hide why a field ended where it did.
    // Either is cut where the quote ends, after 40 characters of at most 4
    // bytes each, so that bytes that are no image are never copied whole.
    constexpr std::size_t kQuotedBytes = 4 * 40 + 4;
    std::string header;
    if (commented || !magicFirst) {
      header = bytes.substr(0, std::min(at, kQuotedBytes + 1));
    } else {
      // A field is empty only where the bytes ended: so are all after it.
      for (const std::string_view field : fields) {
        if (field.empty() || header.size() > kQuotedBytes) break;
        if (!header.empty()) header += ' ';
        header += field.substr(0, kQuotedBytes + 1);
      }
    }
    // A header is ASCII: any other byte is written \xHH, so that one a
    // terminal shows as nothing (a byte-order mark) is seen.
    std::string ascii;
    for (const char c : header) {
      if (static_cast<unsigned char>(c) < 0x80) {
        ascii += c;
      } else {
        static constexpr char kHex[] = "0123456789abcdef";
        ascii += {'\\', 'x', kHex[static_cast<unsigned char>(c) >> 4], kHex[static_cast<unsigned char>(c) & 15]};
      }
    }
    throw AutomationError(E_INVALIDARG, "Resources",
                          "it is not a 24-bit image: its header is " + QuotedExcerpt(ascii) +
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
  return Find(handle_, type, id, path_);
}

std::vector<unsigned char> ReadModuleResource(const std::string& path, const std::string& type, std::int32_t id) {
  void* handle = LoadModuleFile(path);
  try {
    auto bytes = Find(handle, type, id, path);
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
