#include "host/platform.h"

#include <dlfcn.h>
#include <unistd.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "host/module_file.h"
#include "host/text.h"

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
  std::filesystem::path full = named.is_absolute() ? std::filesystem::path("/") : std::filesystem::current_path();
  for (const auto& step : named.relative_path())
    if (!step.empty() && step != ".") full /= step;
  return full.string();
}

// The file handed to the system loader, checked first: the loader takes a
// damaged file's word for what to map and faults on it.
void* OpenModuleFile(const std::string& path) {
  CheckModuleFile(path);
  void* handle = dlopen(FullPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    throw std::runtime_error(path + ": cannot be loaded: " + (why ? why : "unknown reason"));
  }
  return handle;
}
}  // namespace

std::shared_ptr<LoadedModule> LoadedModule::Load(const std::string& path) {
  void* handle = OpenModuleFile(path);
  std::shared_ptr<LoadedModule> m(new LoadedModule);
  m->path_ = path;
  m->handle_ = handle;
  for (const char* sym : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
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
  auto clsidText = registry::GetValue(progId + "\\CLSID");
  if (!clsidText)
    throw AutomationError(REGDB_E_CLASSNOTREG, "Registry", "the programmatic identifier " + progId + " is not registered");
  auto path = registry::GetValue("CLSID\\" + *clsidText + "\\InprocServer32");
  if (!path) throw AutomationError(REGDB_E_CLASSNOTREG, "Registry", "class " + *clsidText + " has no in-process server");
  // A registered server is a whole file name from the root: a relative one
  // would load whatever file the current folder holds under that name, and a
  // NUL would cut the name the loader sees.
  if (!path->starts_with('/') || path->find('\0') != std::string::npos)
    throw AutomationError(REGDB_E_CLASSNOTREG, "Registry",
                          "class " + *clsidText + " names the in-process server '" + Printable(*path) +
                              "': a registered server must be an absolute file name without NUL bytes");
  ProgIdInstance result;
  result.module = LoadedModule::Load(*path);
  result.object = result.module->CreateInstance(GUID::Parse(*clsidText));
  return result;
}

std::string ModuleFileOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname)
    throw AutomationError(E_FAIL, "Module", "the file of the module cannot be found");
  // The name the file was loaded by, as the platform reports a module's own
  // file name: a symbolic link on the way is kept, not resolved.
  return FullPath(info.dli_fname);
}

std::string ModuleFolderOf(const void* address) {
  std::string file = ModuleFileOf(address);
  auto slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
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
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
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
  std::string header(ppm.begin(), ppm.begin() + std::min<std::size_t>(ppm.size(), 64));
  std::istringstream in(header);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  if (magic != "P6" || w <= 0 || h <= 0 || maxval != 255)
    throw AutomationError(E_INVALIDARG, "Resources", "the icon is not a 24-bit image");
  std::size_t offset = static_cast<std::size_t>(in.tellg()) + 1;
  std::size_t need = static_cast<std::size_t>(w) * h * 3;
  if (ppm.size() < offset + need) throw AutomationError(E_INVALIDARG, "Resources", "the icon image is truncated");
  return Make<Picture>(w, h, std::vector<std::uint8_t>(ppm.begin() + offset, ppm.begin() + offset + need));
}

ComPtr<IPicture> LoadIconPicture(const void* addressInModule, std::int32_t id) {
  return PictureFromPpm(LoadResource(addressInModule, "ICON", id));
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
  auto bytes = ReadModuleResource(path, "VERSION", 1);
  std::map<std::string, std::string> out;
  auto j = nlohmann::json::parse(bytes.begin(), bytes.end());
  for (auto& [k, v] : j.items()) out[k] = v.get<std::string>();
  return out;
}

}  // namespace host
