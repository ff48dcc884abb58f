// The in-process server: the four exports, the class factories and the two
// classes. Nothing here runs at load time; every export catches what its work
// raises and answers with a result code instead.
#include <atomic>
#include <exception>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "frame/identity.h"
#include "frame/registration.h"
#include "host/com/memory.h"
#include "host/modules/platform.h"
#include "host/modules/type_library.h"
#include "host/registry/registry.h"

#define QRV_EXPORT extern "C" __attribute__((visibility("default")))

// Registration asks it for the classes its type library names.
QRV_EXPORT host::HRESULT DllGetClassObject(const host::GUID* clsid, const host::GUID* iid, void** out);

namespace frame {

namespace {

using namespace host;

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

struct ModuleLifetime {
  static void Increment() { ++g_objects; }
  static void Decrement() { --g_objects; }
};

template <class... I>
using ModuleObject = CountedObject<ModuleLifetime, I...>;

// Any address inside this module, for the services that locate its file.
const void* ModuleAddress() { return reinterpret_cast<const void*>(&ModuleAddress); }

// ---------------------------------------------------------------- KernelInformation

// Each class answers for its default interface, which also serves as its
// identity, and for the host's interface it implements.
class KernelInformation : public ModuleObject<identity::KernelInformationDefault, IKernelInformation> {
 public:
  ComPtr<IPicture> ManufacturerIcon() override { return LoadIconPicture(ModuleAddress(), identity::kManufacturerIcon); }
  std::string ManufacturerName() override { return std::string(identity::kManufacturerName); }
  ComPtr<IPicture> DeviceIcon() override { return LoadIconPicture(ModuleAddress(), identity::kDeviceIcon); }
  std::string DeviceName() override { return std::string(identity::kDeviceName); }
  std::string DeviceDescription() override { return std::string(identity::kDeviceDescription); }
  std::string ExternalHelpFile() override { return ""; }

  std::optional<std::string> StdMenuEntry(std::int32_t MenuId) override {
    static constexpr struct {
      std::int32_t id;
      std::string_view menu;
    } kEntries[] = {
        {1, "UPLOAD_MENU_DTM"}, {2, "UPLOAD_MENU_DTM"},         {3, "matrix_group_sel_menu"},
        {4, "menuObserveTrend"}, {5, "menuObserveTrend"},       {6, "__QRV__status_display"},
        {7, ""},                 {8, ""},                       {9, ""},
        {10, ""},                {11, "menu_Simulation"},       {12, "__QRV__connection_menu"},
    };
    for (const auto& e : kEntries)
      if (e.id == MenuId) return std::string(e.menu);
    return std::nullopt;  // no text at all
  }

  std::int32_t ExtMenuEntry(std::int32_t) override { return 0; }
  void GetExtMenuDescription(std::int32_t, std::int32_t&, std::string&, std::string&) override {}
  std::string ServerPath() override { return ModuleFolderOf(ModuleAddress()); }
  std::string ServerName() override { return std::string(identity::kServerName); }
  std::string GetLocalVersion() override { return std::string(identity::kLocalVersion); }
};

// ---------------------------------------------------------------- DDDataModel

class DDDataModel : public ModuleObject<identity::DDDataModelDefault, IDDDataModel> {
 public:
  ComPtr<ICollection> GetCompilerAttrs() override { return Create<ICollection>(HostClass::Collection); }

  void InitVariables(ComponentModel_t cm, ComPtr<IItemReferenceList> cl, ComPtr<IItemReferenceList> rl) override {
    RegisterVariables(cm, cl, rl);
  }
  void InitCommands(ComponentModel_t cm, ComPtr<IItemReferenceList> cl, ComPtr<IItemReferenceList> rl) override {
    RegisterCommands(cm, cl, rl);
  }
  void InitCollections(ComponentModel_t cm, ComPtr<IItemReferenceList> cl, ComPtr<IItemReferenceList> rl) override {
    RegisterCollections(cm, cl, rl);
  }
  void InitMenus(ComponentModel_t cm, ComPtr<IItemReferenceList> cl, ComPtr<IItemReferenceList> rl) override {
    RegisterMenus(cm, cl, rl);
  }
  void InitEditDisplays(ComponentModel_t cm, ComPtr<IItemReferenceList> cl, ComPtr<IItemReferenceList> rl) override {
    RegisterEditDisplays(cm, cl, rl);
  }
  void InitMethods(ComponentModel_t cm, ComPtr<IItemReferenceList> cl, ComPtr<IItemReferenceList> rl) override {
    RegisterMethods(cm, cl, rl);
  }
  void InitRelations(ComponentModel_t cm, ComPtr<IItemReferenceList> cl, ComPtr<IItemReferenceList> rl) override {
    RegisterRelations(cm, cl, rl);
  }
  void InitArrays(ComponentModel_t cm, ComPtr<IItemReferenceList> cl, ComPtr<IItemReferenceList> rl) override {
    RegisterArrays(cm, cl, rl);
  }

  ComPtr<IItemArrayAttrs> ComputeArrayAttrs(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                            ComPtr<IItemArrayAttrs>& Obj) override {
    return DispatchArrayAttrs(k, cm, Name, Obj);
  }
  ComPtr<ICommandAttrs> ComputeCmdAttrs(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                        ComPtr<ICommandAttrs>& Obj) override {
    return DispatchCmdAttrs(k, cm, Name, Obj);
  }
  ComPtr<ICollectionAttrs> ComputeCollectionAttrs(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                                  ComPtr<ICollectionAttrs>& Obj) override {
    return DispatchCollectionAttrs(k, cm, Name, Obj);
  }
  ComPtr<IEditDisplayAttrs> ComputeEditDisplayAttrs(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                                    ComPtr<IEditDisplayAttrs>& Obj) override {
    return DispatchEditDisplayAttrs(k, cm, Name, Obj);
  }
  ComPtr<IMenuAttrs> ComputeMenuAttrs(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                      ComPtr<IMenuAttrs>& Obj) override {
    return DispatchMenuAttrs(k, cm, Name, Obj);
  }
  ComPtr<IMethodAttrs> ComputeMethodAttrs(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                          ComPtr<IMethodAttrs>& Obj) override {
    return DispatchMethodAttrs(k, cm, Name, Obj);
  }
  ComPtr<IRefreshRelationAttrs> ComputeRefreshSpecifier(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                                        ComPtr<IRefreshRelationAttrs>& Obj) override {
    return DispatchRefreshSpecifier(k, cm, Name, Obj);
  }
  ComPtr<IUnitRelationAttrs> ComputeUnitSpecifier(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                                  ComPtr<IUnitRelationAttrs>& Obj) override {
    return DispatchUnitSpecifier(k, cm, Name, Obj);
  }
  ComPtr<IVariableAttrs> ComputeVarAttrs(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                         ComPtr<IVariableAttrs>& Obj) override {
    return DispatchVarAttrs(k, cm, Name, Obj);
  }
  ComPtr<IWriteAsOneRelationAttrs> ComputeWriteAsOneSpecifier(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                                              ComPtr<IWriteAsOneRelationAttrs>& Obj) override {
    return DispatchWriteAsOneSpecifier(k, cm, Name, Obj);
  }
  void ExecuteMethodBody(Kernel_t k, ComponentModel_t cm, std::string& Name, ComPtr<IUnknown>& Obj,
                         std::int16_t& InAbort) override {
    DispatchMethodBody(k, cm, Name, Obj, InAbort);
  }
  std::int16_t ComputeMethodValidity(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                     ComPtr<IMethodAttrs>& Obj) override {
    return DispatchMethodValidity(k, cm, Name, Obj) ? VARIANT_TRUE : VARIANT_FALSE;
  }
  ComPtr<IVariableAttrs> ComputeVarType(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                        ComPtr<IVariableAttrs>& Obj) override {
    return ComputeVarAttrs(k, cm, Name, Obj);
  }
  std::int16_t ComputeVarValidity(Kernel_t k, ComponentModel_t cm, std::string& Name,
                                  ComPtr<IVariableAttrs>& Obj) override {
    return DispatchVarValidity(k, cm, Name, Obj) ? VARIANT_TRUE : VARIANT_FALSE;
  }
};

// ---------------------------------------------------------------- class factories

template <class T>
class Factory : public ModuleObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      auto object = Make<T>();
      return object->QueryInterface(iid, out);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT LockServer(bool lock) override {
    lock ? ++g_locks : --g_locks;
    return S_OK;
  }
};

// ---------------------------------------------------------------- self-registration

// Judged as the tools judge it, whole and against the classes this module
// serves, a damaged one refused naming this module's file: registration would
// otherwise write classes a host cannot create.
host::TypeLibrary TypeLibrary() {
  const auto bytes = LoadResource(ModuleAddress(), "TYPELIB", 1);
  const std::string file = ModuleFileOf(ModuleAddress());
  auto lib = ParseTypeLibraryOf(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  RequireServed(lib, file, &DllGetClassObject);
  return lib;
}

// One value that registration writes: its key, its name ("" for the key's
// default value) and the text.
struct RegistryValue {
  std::string key, name, value;
};

// Everything registration writes, derived from the module's own type library
// and its file; unregistration removes exactly these values again.
std::vector<RegistryValue> RegistrationValues() {
  const std::string file = ModuleFileOf(ModuleAddress());
  const auto lib = TypeLibrary();
  const std::string& libid = lib.libid;
  const std::string& version = lib.version;
  const std::string& project = lib.name;
  const std::string typeLib = "TypeLib\\" + libid + "\\" + version;
  std::vector<RegistryValue> values = {
      {typeLib, "", project},
      {typeLib + "\\0\\linux", "", file},
      {typeLib + "\\FLAGS", "", "0"},
      {typeLib + "\\HELPDIR", "", ModuleFolderOf(ModuleAddress())},
  };
  for (const auto& cls : lib.classes) {
    const std::string& name = cls.name;
    const std::string& clsid = cls.clsid;
    const std::string clsidKey = "CLSID\\" + clsid;
    const std::string progId = project + "." + name;
    const std::string iidKey = "Interface\\" + cls.iid;
    values.insert(values.end(), {
        {clsidKey, "", name},
        {clsidKey + "\\InprocServer32", "", file},
        {clsidKey + "\\InprocServer32", "ThreadingModel", std::string(identity::kThreadingModel)},
        {clsidKey + "\\ProgID", "", progId},
        {clsidKey + "\\TypeLib", "", libid},
        {clsidKey + "\\Version", "", version},
        {progId, "", name},
        {progId + "\\CLSID", "", clsid},
        {iidKey, "", cls.interface_name},
        {iidKey + "\\TypeLib", "", libid},
        {iidKey + "\\TypeLib", "Version", version},
    });
  }
  return values;
}

// Every value in one transaction: the store is written once, with all of
// them or, when a step fails, with none.
HRESULT Register() {
  const auto values = RegistrationValues();
  registry::Transaction all;
  for (const auto& v : values) registry::SetValue(v.key, v.name, v.value);
  all.Commit();
  return S_OK;
}

// Other versions of the type library and other owners' values under the same
// keys stay; a key goes only when nothing is left in it.
HRESULT Unregister() {
  const auto values = RegistrationValues();
  registry::Transaction all;
  for (const auto& v : values) registry::DeleteValue(v.key, v.name);
  all.Commit();
  return S_OK;
}

// What an export answers when its work raised: the failure code, with the
// reason left as the calling thread's error information for the caller.
HRESULT FailedWith(HRESULT code) noexcept {
  try {
    try {
      throw;
    } catch (const std::bad_alloc& e) {
      // Memory that ran out is said as such, with what was being done where that is known.
      code = E_OUTOFMEMORY;
      SetErrorInfo({std::string(identity::kProjectName),
                    dynamic_cast<const OutOfMemory*>(&e) ? e.what() : "memory ran out"});
    } catch (const std::exception& e) {
      SetErrorInfo({std::string(identity::kProjectName), e.what()});
    }
  } catch (...) {
    // No reason to give, or no room to keep it: the code alone must do.
  }
  return code;
}

}  // namespace

long OutstandingObjects() { return g_objects.load(); }

}  // namespace frame

QRV_EXPORT host::HRESULT DllRegisterServer() {
  try {
    return frame::Register();
  } catch (...) {
    return frame::FailedWith(host::SELFREG_E_CLASS);
  }
}

QRV_EXPORT host::HRESULT DllUnregisterServer() {
  try {
    return frame::Unregister();
  } catch (...) {
    return frame::FailedWith(host::SELFREG_E_CLASS);
  }
}

QRV_EXPORT host::HRESULT DllGetClassObject(const host::GUID* clsid, const host::GUID* iid, void** out) {
  if (!out) return host::E_POINTER;
  *out = nullptr;
  if (!clsid || !iid) return host::E_INVALIDARG;
  try {
    host::ComPtr<host::IClassFactory> factory;
    if (*clsid == frame::identity::kClsidKernelInformation)
      factory = host::Make<frame::Factory<frame::KernelInformation>>();
    else if (*clsid == frame::identity::kClsidDDDataModel)
      factory = host::Make<frame::Factory<frame::DDDataModel>>();
    else
      return host::CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(*iid, out);
  } catch (...) {
    return host::E_OUTOFMEMORY;
  }
}

QRV_EXPORT host::HRESULT DllCanUnloadNow() {
  return frame::g_objects.load() == 0 && frame::g_locks.load() == 0 ? host::S_OK : host::S_FALSE;
}
