// Platform services of the stand-in: the registry store, loading an in-process
// server, the module's own file, and resources (icons, version information,
// type library) embedded in a module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com.h"
#include "host/hartcomps.h"
#include "host/module_loading.h"

namespace host {

// ---------------------------------------------------------------- registry

// A file-backed registry: keys with named string values ("" is the default
// value). The file is named by the environment variable QRV_REGISTRY_FILE,
// else it is .qrv_registry.json in $HOME, else in the home folder the user
// database names for the user. Every call outside a transaction reads the
// file and, when it changed something, writes it. A file that is no store (not
// one JSON object of keys holding objects of text values, larger than 16 MiB,
// a folder or another kind of file, a name that leads to a folder, a path
// that cannot lead to a file) raises AutomationError naming the file, and no
// call changes it.
namespace registry {
// Registry keys run to about 60 characters; a name or value from the store
// that is longer is cut in a message, which would otherwise repeat megabytes.
constexpr std::size_t kShownCharacters = 64;

// Throws AutomationError when there is no home folder to keep the store in,
// and for a name that leads through /proc or a relative one whose current
// folder cannot be known: every tool refuses such a store, reading or writing.
std::string StorePath();

// Judges the store's name as StorePath() does and keeps it for the rest of
// the process: taken from the environment and the current folder as they are
// now, before a module's code runs, which may set either as it likes. A
// relative name is taken from the current folder of now even where the
// module's code has changed folder since (then named in full from it).
void PinStorePath();

// The calling thread's registry calls from here to Commit reach the store
// together, in one write, or not at all: the store is read at the first call,
// every call sees the changes before it, and a transaction that ends without
// Commit leaves the store as it was. Inside an open transaction a new one
// joins it: its Commit writes nothing, and ending without Commit takes back
// only its own changes. A call costs what it reads or changes, not what the
// store holds: a transaction keeps the keys its calls changed as they were
// before, to take them back or to tell whether anything changed, never a copy
// of the whole store.
class QRV_HOST_EXPORT Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // True when the transaction's calls changed the store; the outermost one
  // writes it then. Throws AutomationError when the write fails, and the
  // store stays as it was.
  bool Commit();

 private:
  bool committed_ = false;
};

// One state of the store for a caller that looks several things up: the store
// is read now, once, under its lock, which is released right after the read,
// and every registry call of the calling thread until the snapshot ends
// answers from that read, whatever other processes write meanwhile. It is a
// transaction that is never committed: a change made inside it (by a call or
// by a transaction inside it, whose Commit then writes nothing) is seen until
// its end and then discarded, never written. Inside an open transaction it
// answers from that transaction's store, keeps its lock and leaves its changes
// as they were. Throws AutomationError as any read does.
class QRV_HOST_EXPORT Snapshot {
 public:
  Snapshot();
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
};

// For a caller about to change the store, inside a transaction: reads it now
// and raises AutomationError, as a write would, when it is no store or this
// user may not write it, so that even a call that would change nothing is refused.
void RequireWritable();

void SetValue(const std::string& key, const std::string& name, const std::string& value);
std::optional<std::string> GetValue(const std::string& key, const std::string& name = "");
bool KeyExists(const std::string& key);
// Removes the key and every key below it; true when something was removed.
bool DeleteTree(const std::string& key);
// Removes one value; a key left with no value and no subkey goes with it.
// True when the value was there.
bool DeleteValue(const std::string& key, const std::string& name);
std::vector<std::string> SubKeys(const std::string& key);
}  // namespace registry

// ---------------------------------------------------------------- error information

// The reason behind a failure that a function can answer only with a result
// code (an exported function of a module): the function leaves it as the
// calling thread's error information, and its caller takes it from there.
struct ErrorInfo {
  std::string source;
  std::string description;
};
void SetErrorInfo(ErrorInfo info);
// The calling thread's error information, which is cleared; empty when none was left.
std::optional<ErrorInfo> TakeErrorInfo();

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
  // left as error information). `changed`, when given, tells whether the
  // store changed.
  HRESULT RegisterServer(bool* changed = nullptr) const;
  HRESULT UnregisterServer(bool* changed = nullptr) const;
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
  HRESULT RunRegistration(const char* entry, bool* changed) const;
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
// A 24-bit binary PPM image ("P6 WIDTH HEIGHT 255", one byte of white space,
// the pixels); any other bytes raise AutomationError (E_INVALIDARG,
// "Resources") saying what is wrong: "it is not a 24-bit image: ...", "its
// image is truncated: ...".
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
