// Platform services of the stand-in: loading an in-process server, the
// module's own file, and resources (icons, version information, type library)
// embedded in a module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/com.h"
#include "host/modules/module_loading.h"
#include "host/reference_host/hartcomps.h"

namespace host {

// ---------------------------------------------------------------- in-process servers

using DllGetClassObjectFn = HRESULT (*)(const GUID* clsid, const GUID* iid, void** out);
using DllSimpleFn = HRESULT (*)();

// A new object of the class `clsid`, asked of a module's DllGetClassObject as
// a host asks when it creates one: for the class's factory, then the factory
// for an object through IUnknown. Throws AutomationError ("ClassFactory", the
// module's answer) saying which of the two the module refused, and
// std::bad_alloc when it answers E_OUTOFMEMORY: memory ran out, the class may
// well be there.
ComPtr<IUnknown> CreateInstanceThrough(DllGetClassObjectFn getClassObject, const GUID& clsid);

class LoadedModule {
 public:
  // Loads the file named, as LoadModuleFile does. Throws std::runtime_error
  // naming the file and the reason.
  static std::shared_ptr<LoadedModule> Load(const std::string& path);
  ~LoadedModule();  // unloads when the module answers that it may be unloaded

  const std::string& Path() const { return path_; }
  // The module's DllRegisterServer / DllUnregisterServer inside one registry
  // transaction: the store is written once when the entry point succeeds, and
  // not at all when it fails or the write does (SELFREG_E_CLASS, the reason
  // left as error information). `outcome`, when given, tells whether the
  // store changed and whether the module asked for any change at all.
  struct Outcome {
    bool changed = false;
    bool asked = false;
  };
  HRESULT RegisterServer(Outcome* outcome = nullptr) const;
  HRESULT UnregisterServer(Outcome* outcome = nullptr) const;
  bool CanUnloadNow() const;
  // Through DllGetClassObject and the class factory (CreateInstanceThrough);
  // throws AutomationError naming the file and the class.
  ComPtr<IUnknown> CreateInstance(const GUID& clsid) const;
  DllGetClassObjectFn ClassObjectEntry() const;
  // A resource of the file loaded, whatever its name leads to by now; throws
  // AutomationError when there is none.
  std::vector<unsigned char> Resource(const std::string& type, std::int32_t id) const;

 private:
  LoadedModule() = default;
  void* Symbol(const char* name) const;
  HRESULT RunRegistration(const char* entry, Outcome* outcome) const;
  std::string path_;
  void* handle_ = nullptr;
};

// The module registered for a programmatic identifier, loaded from the file the
// registry names. Throws AutomationError (REGDB_E_CLASSNOTREG) when unknown.
struct ProgIdInstance {
  std::shared_ptr<LoadedModule> module;
  ComPtr<IUnknown> object;
};
ProgIdInstance CreateInstanceByProgId(const std::string& progId);

// The full path of the loaded file that holds the given address, as it was
// loaded (symbolic links on the way are not resolved), and its folder (the path
// without the file name and the separator before it; "/" for a file at the root).
std::string ModuleFileOf(const void* address);
std::string ModuleFolderOf(const void* address);

// ---------------------------------------------------------------- resources

struct ResourceEntry {
  const char* type;  // "ICON", "STRING", "VERSION", "TYPELIB"
  std::int32_t id;
  const unsigned char* data;
  std::size_t size;
};
struct ResourceTable {
  const ResourceEntry* entries;
  std::size_t count;
};
// A module with resources exports this, with C linkage.
using ModuleResourcesFn = const ResourceTable* (*)();
constexpr const char* kModuleResourcesSymbol = "QrvModuleResources";

// The loaded module's resource function, or nullptr where it exports none.
// Its table's layout is the module's as much as the tools': the library
// exports it, so that the check of its exported interface compares it too.
ModuleResourcesFn ModuleResourcesEntry(void* handle);

// What is wrong with the resource table the loaded module `handle` answers,
// every byte of it read through the system rather than touched, so that a
// table cut or pointing nowhere fails the read, not the process: "" where it
// is whole, answers none or the module exports no QrvModuleResources.
std::string ResourceTableDamage(void* handle);

// The resource of the given type and number in the module that holds the
// address; throws AutomationError when the module or the resource is missing.
std::vector<unsigned char> LoadResource(const void* addressInModule, const std::string& type, std::int32_t id);

// Loads an icon resource (a binary PPM image) as a new picture object. A
// damaged one raises AutomationError (E_INVALIDARG, "Resources") naming the
// module file and the icon: "FILE: its icon (resource ICON 101) is damaged: "
// and what PictureFromPpm says.
ComPtr<IPicture> LoadIconPicture(const void* addressInModule, std::int32_t id);
// A 24-bit binary PPM image ("P6 WIDTH HEIGHT 255", the fields separated by
// white space and, before the 255, comments from '#' to the end of a line; one
// byte of white space, the pixels); any other bytes raise AutomationError
// (E_INVALIDARG, "Resources") saying what is wrong: "it is not a 24-bit image:
// ...", quoting the header, "its image is truncated: ...".
ComPtr<IPicture> PictureFromPpm(const std::vector<unsigned char>& ppm);

// The file-properties service: the version information of a module file, as
// the keys of its string table plus "FixedFileVersion", "FixedProductVersion",
// "FileOS", "FileType", "Translation": a JSON object of text values. A damaged
// one raises std::runtime_error, "FILE: its version information (resource
// VERSION 1) is damaged: " and what is wrong; a missing one AutomationError,
// as ReadModuleResource.
std::map<std::string, std::string> ReadVersionInfo(const std::string& path);

// Any resource of a module file (loads the file for the read; a relative name
// is taken from the current folder, as Load takes it).
std::vector<unsigned char> ReadModuleResource(const std::string& path, const std::string& type, std::int32_t id);

}  // namespace host
