// The module as an in-process server, through its shared-library file only:
// the four exports, the class factories, self-registration and unloading.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>

#include "frame/identity.h"
#include "host/reference_host/reference_host.h"
#include "host/registry/registry.h"
#include "tests/command_support.h"
#include "tests/test_support.h"

namespace {

using host::ComPtr;
using host::GUID;
using host::HRESULT;
namespace fs = std::filesystem;

// The raw exports of the loaded module file.
class Exports {
 public:
  // RTLD_NOLOAD returns a handle only when the file is already loaded, here by LoadedModule, so
  // Exports never loads the module itself; the handle it gets adds a reference that the
  // destructor's dlclose gives back.
  explicit Exports(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    if (!handle_) throw std::runtime_error(path + " is not loaded");
    // Only two of the exports are looked up here; registration goes through LoadedModule.
    get_class_object_ = reinterpret_cast<host::DllGetClassObjectFn>(dlsym(handle_, "DllGetClassObject"));
    can_unload_now_ = reinterpret_cast<host::DllSimpleFn>(dlsym(handle_, "DllCanUnloadNow"));
    if (!get_class_object_ || !can_unload_now_) throw std::runtime_error(path + " lacks the server exports");
  }
  ~Exports() { dlclose(handle_); }
  Exports(const Exports&) = delete;
  Exports& operator=(const Exports&) = delete;

  HRESULT GetClassObject(const GUID& clsid, const GUID& iid, void** out) const {
    return get_class_object_(&clsid, &iid, out);
  }
  // Attach adopts the reference GetClassObject took, without adding another, so dropping the
  // ComPtr releases the factory.
  ComPtr<host::IClassFactory> Factory(const GUID& clsid) const {
    void* out = nullptr;
    EXPECT_EQ(GetClassObject(clsid, host::IClassFactory::IID, &out), host::S_OK);
    return ComPtr<host::IClassFactory>::Attach(static_cast<host::IClassFactory*>(out));
  }
  HRESULT CanUnloadNow() const { return can_unload_now_(); }

 private:
  void* handle_;
  host::DllGetClassObjectFn get_class_object_ = nullptr;
  host::DllSimpleFn can_unload_now_ = nullptr;
};

template <class I>
ComPtr<I> Create(host::IClassFactory& factory) {
  void* out = nullptr;
  EXPECT_EQ(factory.CreateInstance(nullptr, I::IID, &out), host::S_OK);
  return ComPtr<I>::Attach(static_cast<I*>(out));
}

// Loading the library runs none of the module's own code: no file-scope
// object of the module needs a constructor run at load time (the compiler
// gathers such constructors in one initialiser per file).
TEST(FrameServer, LoadingTheModuleRunsNoCodeOfItsOwn) {
  // nm lists the defined symbols; with 2>&1 any error text lands in the output shown on failure.
  const auto o = qrvtest::RunCommand(std::string("nm --defined-only ") + QRV_MODULE_FILE + " 2>&1");
  ASSERT_EQ(o.exit_code, 0) << o.out;
  // Finding the export shows that nm really read the module's symbols, so an empty or wrong
  // listing cannot pass the loop below.
  ASSERT_NE(o.out.find("DllGetClassObject"), std::string::npos) << o.out.substr(0, 500);
  std::istringstream lines(o.out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.find("_GLOBAL__sub_I_") == std::string::npos && line.find("_GLOBAL__I_") == std::string::npos)
        << line;
}

TEST(FrameServer, ObjectsAndLocksKeepTheModuleLoaded) {
  // module keeps the library loaded for Exports' RTLD_NOLOAD open; with nothing outstanding
  // CanUnloadNow starts at S_OK.
  auto module = host::LoadedModule::Load(qrvtest::ModuleFile());
  Exports exports(qrvtest::ModuleFile());
  ASSERT_EQ(exports.CanUnloadNow(), host::S_OK);

  // An object of either class, alive after its factory is gone, keeps the module loaded.
  const std::pair<host::GUID, host::GUID> classes[] = {
      {frame::identity::kClsidKernelInformation, host::IKernelInformation::IID},
      {frame::identity::kClsidDDDataModel, host::IDDDataModel::IID}};
  for (const auto& [clsid, iid] : classes) {
    auto factory = exports.Factory(clsid);
    ASSERT_TRUE(factory);
    auto object = Create<host::IUnknown>(*factory);
    ASSERT_TRUE(object);
    void* view = nullptr;
    ASSERT_EQ(object->QueryInterface(iid, &view), host::S_OK);
    // The extra interface reference is released at once, so only object holds the instance.
    static_cast<host::IUnknown*>(view)->Release();
    // Dropping the factory first shows that the object alone keeps the module from unloading.
    factory = nullptr;
    EXPECT_EQ(exports.CanUnloadNow(), host::S_FALSE);
    object = nullptr;
    EXPECT_EQ(exports.CanUnloadNow(), host::S_OK);
  }

  {
    auto factory = exports.Factory(frame::identity::kClsidDDDataModel);
    ASSERT_TRUE(factory);
    // The lock holds the module after the factory is released; it is undone through a second
    // factory, so the lock is not tied to the factory that took it.
    EXPECT_EQ(factory->LockServer(true), host::S_OK);
    factory = nullptr;
    EXPECT_EQ(exports.CanUnloadNow(), host::S_FALSE);
    factory = exports.Factory(frame::identity::kClsidDDDataModel);
    EXPECT_EQ(factory->LockServer(false), host::S_OK);
  }
  EXPECT_EQ(exports.CanUnloadNow(), host::S_OK);
}

TEST(FrameServer, FactoriesCreateAnyNumberOfNewObjects) {
  auto module = host::LoadedModule::Load(qrvtest::ModuleFile());
  Exports exports(qrvtest::ModuleFile());
  {
    auto infoFactory = exports.Factory(frame::identity::kClsidKernelInformation);
    auto modelFactory = exports.Factory(frame::identity::kClsidDDDataModel);
    ASSERT_TRUE(infoFactory && modelFactory);

    // Two objects of each class from one factory must be distinct instances.
    auto a = Create<host::IKernelInformation>(*infoFactory);
    auto b = Create<host::IKernelInformation>(*infoFactory);
    auto c = Create<host::IDDDataModel>(*modelFactory);
    auto d = Create<host::IDDDataModel>(*modelFactory);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_FALSE(host::SameObject(a, b));
    EXPECT_FALSE(host::SameObject(c, d));

    // Neither class answers for the other class's host interface.
    EXPECT_TRUE(a.As<host::IDispatch>());
    EXPECT_FALSE(a.As<host::IDDDataModel>());
    EXPECT_TRUE(c.As<host::IDispatch>());
    EXPECT_FALSE(c.As<host::IKernelInformation>());

    // out starts non-null so the test can see the refused call set it to null.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(infoFactory->CreateInstance(nullptr, host::IDDDataModel::IID, &out), host::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(1);
    // A non-null outer object asks for aggregation, which the factory refuses.
    EXPECT_EQ(modelFactory->CreateInstance(a.Get(), host::IUnknown::IID, &out), host::CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
  }
  // The refused requests left no object behind.
  EXPECT_EQ(exports.CanUnloadNow(), host::S_OK);
}

TEST(FrameServer, UnknownClassIsNotAvailable) {
  auto module = host::LoadedModule::Load(qrvtest::ModuleFile());
  Exports exports(qrvtest::ModuleFile());
  // Neither a foreign class nor the module's other identifiers name a class.
  const GUID notClasses[] = {
      GUID{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}},
      GUID{},
      frame::identity::kLibId,
      frame::identity::kIidKernelInformationDefault,
      host::IKernelInformation::IID,
  };
  for (const auto& clsid : notClasses) {
    // Starts non-null, so the null check below proves the failing call cleared it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(exports.GetClassObject(clsid, host::IClassFactory::IID, &out), host::CLASS_E_CLASSNOTAVAILABLE)
        << clsid.ToString();
    EXPECT_EQ(out, nullptr);
  }
  // The failed lookups left no factory alive.
  EXPECT_EQ(exports.CanUnloadNow(), host::S_OK);
}

// Each class answers for the default interface its type library declares,
// as the same object, and not for the other class's.
TEST(FrameServer, ClassesAnswerForTheirDefaultInterfaces) {
  auto module = host::LoadedModule::Load(qrvtest::ModuleFile());
  Exports exports(qrvtest::ModuleFile());
  // Resource TYPELIB 1 is parsed as JSON; its "classes" array must name exactly two classes.
  const auto bytes = host::ReadModuleResource(qrvtest::ModuleFile(), "TYPELIB", 1);
  const auto classes = nlohmann::json::parse(bytes.begin(), bytes.end()).at("classes");
  ASSERT_EQ(classes.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(classes[i].at("name").get<std::string>());
    const GUID iid = GUID::Parse(classes[i].at("default_interface").at("iid"));
    // 1 - i picks the other class: index 0 is paired with 1 and index 1 with 0.
    const GUID otherIid = GUID::Parse(classes[1 - i].at("default_interface").at("iid"));
    auto factory = exports.Factory(GUID::Parse(classes[i].at("clsid")));
    ASSERT_TRUE(factory);
    auto object = Create<host::IUnknown>(*factory);
    ASSERT_TRUE(object);

    void* view = nullptr;
    ASSERT_EQ(object->QueryInterface(iid, &view), host::S_OK);
    // Adopted, so the reference QueryInterface took is released with the ComPtr.
    auto defaultInterface = ComPtr<host::IUnknown>::Attach(static_cast<host::IUnknown*>(view));
    // SameObject compares identity, so the default interface must belong to the same object, not
    // to a separate one.
    EXPECT_TRUE(host::SameObject(defaultInterface, object));
    EXPECT_TRUE(defaultInterface.As<host::IDispatch>());
    // Created for its default interface directly, too.
    view = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid, &view), host::S_OK);
    // Released at once; only the S_OK result matters.
    static_cast<host::IUnknown*>(view)->Release();

    view = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(otherIid, &view), host::E_NOINTERFACE);
    EXPECT_EQ(view, nullptr);
  }
  EXPECT_EQ(exports.CanUnloadNow(), host::S_OK);
}

// An error raised inside the module stays whole after the module that raised
// it is unloaded: the error object holds nothing of the module's.
TEST(FrameServer, AnErrorRaisedInsideTheModuleOutlivesTheModule) {
  const std::string file = std::filesystem::absolute(qrvtest::ModuleFile()).string();
  ::setenv("QRV_SERVICE_CODE", "12345", 1);  // malformed: the access check raises
  // held keeps the exception alive after the block below has destroyed the device and the host.
  std::exception_ptr held;
  {
    auto device = qrvtest::LoadDevice();
    host::ReferenceHost host;
    host.RegisterAll(*device.model);
    host.SetValue("hartaccesscode", host::Variant::Long(1234));
    try {
      // Computing the attributes runs the access check that reads QRV_SERVICE_CODE; "12345" has
      // five digits, so it raises.
      host.ComputeVarAttrs(*device.model, "primary_variable_code");
    } catch (...) {
      held = std::current_exception();
    }
  }
  ::unsetenv("QRV_SERVICE_CODE");
  ASSERT_TRUE(held) << "no error was raised";

  // The device and host were destroyed at the block end; with nothing else holding the module, it
  // must no longer be mapped.
  void* still = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr) << "the module stayed loaded";
  if (still) dlclose(still);

  try {
    // The error is read only now, after the unload, so its number, source and text must all live
    // in the exception object itself.
    std::rethrow_exception(held);
  } catch (const host::AutomationError& e) {
    EXPECT_EQ(e.Number(), host::E_INVALIDARG);
    EXPECT_EQ(e.Source(), "QRVTMB_HC9B30201.Variables");
    EXPECT_EQ(e.Description(), "the setting QRV_SERVICE_CODE must be a number of 4 digits");
    EXPECT_STREQ(e.what(), "the setting QRV_SERVICE_CODE must be a number of 4 digits");
  } catch (...) {
    ADD_FAILURE() << "not an automation error";
  }
  held = nullptr;  // the last reference: the error is destroyed here
}

// A registry store of this test's own, removed afterwards.
class FrameSelfRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    // The earlier setting is kept so TearDown can restore it rather than just remove it.
    const char* previous = std::getenv("QRV_REGISTRY_FILE");
    if (previous) previous_ = previous;
    // The process id in the file name keeps concurrent test processes from sharing one store.
    store_ = fs::temp_directory_path() / ("qrv-frame-registry-" + std::to_string(::getpid()) + ".json");
    // The test starts with no store file, so only what it writes is in it.
    fs::remove(store_);
    ::setenv("QRV_REGISTRY_FILE", store_.c_str(), 1);
  }
  void TearDown() override {
    fs::remove(store_);
    if (previous_)
      ::setenv("QRV_REGISTRY_FILE", previous_->c_str(), 1);
    else
      ::unsetenv("QRV_REGISTRY_FILE");
  }
  nlohmann::json Store() const {
    std::ifstream in(store_);
    // Reads the whole store as JSON; the file must exist and parse.
    return nlohmann::json::parse(in);
  }

  fs::path store_;
  std::optional<std::string> previous_;
};

TEST_F(FrameSelfRegistration, RegistersCreatesReleasesUnregistersAndReloads) {
  namespace registry = host::registry;
  const std::string file = fs::absolute(qrvtest::ModuleFile()).string();
  // A value under a key the module does not own; it must survive unregistration.
  registry::SetValue("Software\\Other", "", "kept");  // what others wrote stays

  auto module = host::LoadedModule::Load(qrvtest::ModuleFile());
  ASSERT_EQ(module->RegisterServer(), host::S_OK);

  const struct {
    const char* progId;
    GUID clsid;
  } classes[] = {
      {"QRVTMB_HC9B30201.KernelInformation", frame::identity::kClsidKernelInformation},
      {"QRVTMB_HC9B30201.DDDataModel", frame::identity::kClsidDDDataModel},
  };
  for (const auto& c : classes) {
    SCOPED_TRACE(c.progId);
    // For each class: the ProgID maps to the class id, whose key names the server file, its
    // threading model, the ProgID and the type library.
    const std::string key = "CLSID\\" + c.clsid.ToString();
    EXPECT_EQ(registry::GetValue(std::string(c.progId) + "\\CLSID"), c.clsid.ToString());
    EXPECT_EQ(registry::GetValue(key + "\\InprocServer32"), file);
    EXPECT_EQ(registry::GetValue(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(registry::GetValue(key + "\\ProgID"), c.progId);
    EXPECT_EQ(registry::GetValue(key + "\\TypeLib"), frame::identity::kLibId.ToString());
  }
  // The type library is registered under version 1.0.
  EXPECT_TRUE(registry::KeyExists("TypeLib\\" + frame::identity::kLibId.ToString() + "\\1.0"));

  {
    auto info = host::CreateInstanceByProgId("QRVTMB_HC9B30201.KernelInformation");
    auto model = host::CreateInstanceByProgId("QRVTMB_HC9B30201.DDDataModel");
    ASSERT_TRUE(info.object.As<host::IKernelInformation>());
    // ServerPath is the directory holding the registered module file.
    EXPECT_EQ(info.object.As<host::IKernelInformation>()->ServerPath(), fs::path(file).parent_path().string());
    EXPECT_TRUE(model.object.As<host::IDDDataModel>());
    // The objects created through their ProgIDs keep the module loaded until both are released.
    EXPECT_FALSE(module->CanUnloadNow());
    info.object = nullptr;
    model.object = nullptr;
  }
  EXPECT_TRUE(module->CanUnloadNow());

  ASSERT_EQ(module->UnregisterServer(), host::S_OK);
  // Unregistering removes every key that registration wrote, leaving only the foreign value.
  EXPECT_EQ(Store(), nlohmann::json({{"Software\\Other", {{"", "kept"}}}}));
  try {
    // With the ProgID gone, creating the class must fail with REGDB_E_CLASSNOTREG.
    host::CreateInstanceByProgId("QRVTMB_HC9B30201.KernelInformation");
    ADD_FAILURE() << "an unregistered class was created";
  } catch (const host::AutomationError& e) {
    EXPECT_EQ(e.Number(), host::REGDB_E_CLASSNOTREG);
  }

  // Unload (nothing of the module stays mapped once everything is released),
  // then load and use the module again.
  module.reset();
  void* still = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr) << "the module stayed loaded";
  if (still) dlclose(still);
  // After the unload the module loads again and works.
  auto again = qrvtest::LoadDevice();
  EXPECT_EQ(again.info->DeviceName(), "Kavelo Flow / XRV57 / V1.01.00");
}

}  // namespace
