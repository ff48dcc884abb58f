// A module of one's own, as small as the tools take it: the two classes a
// host creates (KernelInformation, DDDataModel), their factories, and the four
// entry points of an in-process server. Its resources come from the files
// beside it, turned into the table QrvModuleResources answers by the project's
// resources/embed.cmake (CMakeLists.txt here shows how). docs/module-files.md,
// "A module of your own", walks through it.
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "host/com/com.h"                   // GUID, ComPtr, CountedObject, result codes
#include "host/modules/platform.h"          // ModuleFileOf, LoadIconPicture
#include "host/reference_host/hartcomps.h"  // IKernelInformation, IDDDataModel, the host's classes
#include "host/registry/registry.h"         // what registration writes to

// Every other symbol stays hidden (-fvisibility=hidden): the tools look up
// only these, by their C names.
#define EXAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace host;

// The identifiers, each also in typelib.json: the tools ask this module for
// every class the type library names, under its identifier and for its default
// interface, and refuse the module where the two disagree.
constexpr GUID kClsidKernelInformation{0x3F1B7A41, 0x5C2E, 0x4D8B, {0x9E, 0x61, 0x7A, 0x2C, 0x4B, 0x0E, 0x5D, 0x10}};
constexpr GUID kClsidDDDataModel{0x3F1B7A42, 0x5C2E, 0x4D8B, {0x9E, 0x61, 0x7A, 0x2C, 0x4B, 0x0E, 0x5D, 0x10}};

// Each class's default interface (_KernelInformation, _DDDataModel in the type
// library): an IDispatch with no members of its own, whose IID is the one
// thing that makes it an interface the object can be asked for. Base lets
// the object answer for IDispatch through it as well.
struct KernelInformationDefault : IDispatch {
  using Base = IDispatch;
  static constexpr GUID IID{0x3F1B7A43, 0x5C2E, 0x4D8B, {0x9E, 0x61, 0x7A, 0x2C, 0x4B, 0x0E, 0x5D, 0x10}};
};
struct DDDataModelDefault : IDispatch {
  using Base = IDispatch;
  static constexpr GUID IID{0x3F1B7A44, 0x5C2E, 0x4D8B, {0x9E, 0x61, 0x7A, 0x2C, 0x4B, 0x0E, 0x5D, 0x10}};
};

// The live objects, so that DllCanUnloadNow keeps the module loaded while a
// host still holds one of them.
std::atomic<long> g_objects{0};
struct Lifetime {
  static void Increment() { ++g_objects; }
  static void Decrement() { --g_objects; }
};
// The first interface listed is the object's identity: its default one.
template <class... I>
using ExampleObject = CountedObject<Lifetime, I...>;

// An address in this module's code, for the services that find its file.
const void* ModuleAddress() { return reinterpret_cast<const void*>(&ModuleAddress); }

class KernelInformation : public ExampleObject<KernelInformationDefault, IKernelInformation> {
 public:
  // ICON 100 is the manufacturer's, ICON 101 the device's (embed.cmake's numbers).
  ComPtr<IPicture> ManufacturerIcon() override { return LoadIconPicture(ModuleAddress(), 100); }
  std::string ManufacturerName() override { return "Example Maker"; }
  ComPtr<IPicture> DeviceIcon() override { return LoadIconPicture(ModuleAddress(), 101); }
  std::string DeviceName() override { return "Example device"; }
  std::string DeviceDescription() override { return "A module of one's own"; }
  std::string ExternalHelpFile() override { return ""; }
  std::optional<std::string> StdMenuEntry(std::int32_t) override { return std::nullopt; }
  std::int32_t ExtMenuEntry(std::int32_t) override { return 0; }
  void GetExtMenuDescription(std::int32_t, std::int32_t&, std::string&, std::string&) override {}
  std::string ServerPath() override { return ModuleFolderOf(ModuleAddress()); }
  std::string ServerName() override { return "example.dll"; }
  std::string GetLocalVersion() override { return "1.0.0"; }
};

// One variable, registered with the host and given a label when computed;
// the device's real content goes where it is.
class DDDataModel : public ExampleObject<DDDataModelDefault, IDDDataModel> {
 public:
  ComPtr<ICollection> GetCompilerAttrs() override { return Create<ICollection>(HostClass::Collection); }

  void InitVariables(ComponentModel_t model, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>) override {
    auto variable = Create<IVariableAttrs>(HostClass::VariableAttrs);
    auto ref = Create<IItemReference>(HostClass::ItemReference);
    ref->SetNameAndKind("example_value", kVariable);
    variable->SetID(ref);
    model->GetItems()->Add(variable->GetItem());
  }
  ComPtr<IVariableAttrs> ComputeVarAttrs(Kernel_t, ComponentModel_t, std::string& name,
                                         ComPtr<IVariableAttrs>& attrs) override {
    if (name == "example_value") attrs->SetLabel("Example value");
    return attrs;
  }

  // No items of the other kinds: each computation hands back what it was given.
  using RefList = ComPtr<IItemReferenceList>;
  void InitCommands(ComponentModel_t, RefList, RefList) override {}
  void InitCollections(ComponentModel_t, RefList, RefList) override {}
  void InitMenus(ComponentModel_t, RefList, RefList) override {}
  void InitEditDisplays(ComponentModel_t, RefList, RefList) override {}
  void InitMethods(ComponentModel_t, RefList, RefList) override {}
  void InitRelations(ComponentModel_t, RefList, RefList) override {}
  void InitArrays(ComponentModel_t, RefList, RefList) override {}
  ComPtr<IItemArrayAttrs> ComputeArrayAttrs(Kernel_t, ComponentModel_t, std::string&,
                                             ComPtr<IItemArrayAttrs>& attrs) override {
    return attrs;
  }
  ComPtr<ICommandAttrs> ComputeCmdAttrs(Kernel_t, ComponentModel_t, std::string&,
                                         ComPtr<ICommandAttrs>& attrs) override {
    return attrs;
  }
  ComPtr<ICollectionAttrs> ComputeCollectionAttrs(Kernel_t, ComponentModel_t, std::string&,
                                                   ComPtr<ICollectionAttrs>& attrs) override {
    return attrs;
  }
  ComPtr<IEditDisplayAttrs> ComputeEditDisplayAttrs(Kernel_t, ComponentModel_t, std::string&,
                                                     ComPtr<IEditDisplayAttrs>& attrs) override {
    return attrs;
  }
  ComPtr<IMenuAttrs> ComputeMenuAttrs(Kernel_t, ComponentModel_t, std::string&, ComPtr<IMenuAttrs>& attrs) override {
    return attrs;
  }
  ComPtr<IMethodAttrs> ComputeMethodAttrs(Kernel_t, ComponentModel_t, std::string&,
                                           ComPtr<IMethodAttrs>& attrs) override {
    return attrs;
  }
  ComPtr<IRefreshRelationAttrs> ComputeRefreshSpecifier(Kernel_t, ComponentModel_t, std::string&,
                                                         ComPtr<IRefreshRelationAttrs>& attrs) override {
    return attrs;
  }
  ComPtr<IUnitRelationAttrs> ComputeUnitSpecifier(Kernel_t, ComponentModel_t, std::string&,
                                                   ComPtr<IUnitRelationAttrs>& attrs) override {
    return attrs;
  }
  ComPtr<IWriteAsOneRelationAttrs> ComputeWriteAsOneSpecifier(Kernel_t, ComponentModel_t, std::string&,
                                                               ComPtr<IWriteAsOneRelationAttrs>& attrs) override {
    return attrs;
  }
  void ExecuteMethodBody(Kernel_t, ComponentModel_t, std::string&, ComPtr<IUnknown>&, std::int16_t&) override {}
  std::int16_t ComputeMethodValidity(Kernel_t, ComponentModel_t, std::string&, ComPtr<IMethodAttrs>&) override {
    return VARIANT_TRUE;
  }
  ComPtr<IVariableAttrs> ComputeVarType(Kernel_t kernel, ComponentModel_t model, std::string& name,
                                         ComPtr<IVariableAttrs>& attrs) override {
    return ComputeVarAttrs(kernel, model, name, attrs);
  }
  std::int16_t ComputeVarValidity(Kernel_t, ComponentModel_t, std::string&, ComPtr<IVariableAttrs>&) override {
    return VARIANT_TRUE;
  }
};

template <class T>
class Factory : public ExampleObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      return Make<T>()->QueryInterface(iid, out);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  // A lock keeps the module loaded as a live object does.
  HRESULT LockServer(bool lock) override {
    lock ? ++g_objects : --g_objects;
    return S_OK;
  }
};

// What `ddhost --progid EXAMPLE` reads for each class: EXAMPLE.CLASS\CLSID
// names the class, CLSID\{...}\InprocServer32 this file. Registration writes
// them and unregistration removes them, each all in one transaction, so that
// the store holds all of them or none. (frame/server.cpp writes a full
// registration: type library, interfaces, threading model.)
template <class Change>
HRESULT ForEachValue(Change change) {
  try {
    const std::string file = ModuleFileOf(ModuleAddress());
    registry::Transaction all;
    for (const auto& [name, clsid] : {std::pair{"KernelInformation", kClsidKernelInformation},
                                      std::pair{"DDDataModel", kClsidDDDataModel}}) {
      change("EXAMPLE." + std::string(name) + "\\CLSID", clsid.ToString());
      change("CLSID\\" + clsid.ToString() + "\\InprocServer32", file);
    }
    all.Commit();
    return S_OK;
  } catch (const std::exception& e) {
    // regsvr shows the reason after the code.
    SetErrorInfo({"EXAMPLE", e.what()});
    return SELFREG_E_CLASS;
  }
}

}  // namespace

// No exception may leave an entry point: each answers with a result code.
EXAMPLE_EXPORT HRESULT DllGetClassObject(const GUID* clsid, const GUID* iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!clsid || !iid) return E_INVALIDARG;
  try {
    ComPtr<IClassFactory> factory;
    if (*clsid == kClsidKernelInformation)
      factory = Make<Factory<KernelInformation>>();
    else if (*clsid == kClsidDDDataModel)
      factory = Make<Factory<DDDataModel>>();
    else
      return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(*iid, out);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

EXAMPLE_EXPORT HRESULT DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

EXAMPLE_EXPORT HRESULT DllRegisterServer() {
  return ForEachValue([](const std::string& key, const std::string& value) { registry::SetValue(key, "", value); });
}

EXAMPLE_EXPORT HRESULT DllUnregisterServer() {
  return ForEachValue([](const std::string& key, const std::string&) { registry::DeleteValue(key, ""); });
}
