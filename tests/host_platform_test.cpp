// Platform services of the stand-in: identifier text, the registry store, and
// the module's life through the registry: registration, creation by
// programmatic identifier, unloading and unregistration.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/identity.h"
#include "host/modules/platform.h"
#include "host/registry/registry.h"
#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace {

using namespace host;
namespace identity = frame::identity;

// ---------------------------------------------------------------- GUID text

TEST(HostGuid, TextRoundTrip) {
  const GUID guids[] = {
      GUID{},
      GUID{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      GUID{0x0000000A, 0x00B0, 0x0C00, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
      identity::kClsidKernelInformation,
      IUnknown::IID,
  };
  for (const auto& g : guids) {
    const std::string text = g.ToString();
    SCOPED_TRACE(text);
    ASSERT_EQ(text.size(), 38u);
    EXPECT_EQ(GUID::Parse(text), g);
    EXPECT_EQ(GUID::Parse(text.substr(1, 36)), g);
  }
  EXPECT_EQ(identity::kClsidDDDataModel.ToString(), "{6A3E1C22-9B7F-4C41-A2D5-0C9B30201001}");
  EXPECT_EQ(GUID::Parse("{6a3e1c22-9b7f-4c41-a2d5-0c9b30201001}"), identity::kClsidDDDataModel);
}

TEST(HostGuid, MalformedTextIsRefused) {
  const char* texts[] = {
      "",
      "{}",
      "6A3E1C22-9B7F-4C41-A2D5-0C9B3020100",    // a digit short
      "6A3E1C22-9B7F-4C41-A2D5-0C9B302010011",  // a digit over
      "{6A3E1C22-9B7F-4C41-A2D5-0C9B30201001",  // no closing brace
      "(6A3E1C22-9B7F-4C41-A2D5-0C9B30201001)",
      "6A3E1C22-9B7F-4C41-A2D5-0C9B-0201001",   // a dash where a digit belongs
      "6A3E1C229-B7F-4C41-A2D5-0C9B30201001",   // a dash out of place
      "6A3E1C22-9B7F-4C41-A2D5-0C9B3020100G",   // not hexadecimal
      "6A3E1C22 9B7F 4C41 A2D5 0C9B30201001",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    EXPECT_THROW(GUID::Parse(t), std::invalid_argument);
  }
}

// ---------------------------------------------------------------- the registry store

class HostRegistryStore : public ::testing::Test {
 protected:
  qrvtest::TempRegistry store_;
};

TEST_F(HostRegistryStore, LivesInTheFileNamedByTheEnvironment) {
  EXPECT_EQ(registry::StorePath(), store_.Path());
  EXPECT_FALSE(std::filesystem::exists(store_.Path()));
  registry::SetValue("Key", "", "value");
  ASSERT_TRUE(std::filesystem::exists(store_.Path()));
  std::ifstream in(store_.Path());
  auto j = nlohmann::json::parse(in);
  EXPECT_EQ(j["Key"][""], "value");
}

TEST_F(HostRegistryStore, DefaultsToTheHomeFolder) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", store_.Folder().c_str(), 1);
  unsetenv("QRV_REGISTRY_FILE");
  EXPECT_EQ(registry::StorePath(), store_.Folder() + "/.qrv_registry.json");
  if (home)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
  // The fixture puts QRV_REGISTRY_FILE back when it ends.
}

// A service or `env -i` runs without HOME: the store is still the user's own,
// in the home folder the user database names, never the current folder.
TEST_F(HostRegistryStore, WithoutHomeTheUserDatabaseNamesTheFolder) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  unsetenv("QRV_REGISTRY_FILE");
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_TRUE(user && user->pw_dir && *user->pw_dir);
  const std::string expected = std::string(user->pw_dir) + "/.qrv_registry.json";
  for (const char* unsetOrEmpty : {static_cast<const char*>(nullptr), ""}) {
    if (unsetOrEmpty)
      setenv("HOME", unsetOrEmpty, 1);
    else
      unsetenv("HOME");
    EXPECT_EQ(registry::StorePath(), expected);
  }
  if (home)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

// A location that names no store is refused, never read as the user's own
// store or one in the current folder.
TEST_F(HostRegistryStore, ALocationThatNamesNoStoreIsRefused) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  const struct {
    const char* file;  // QRV_REGISTRY_FILE, nullptr for unset
    const char* home;
    const char* says;
  } cases[] = {
      {"", "/tmp", "QRV_REGISTRY_FILE is set but empty: it names no store"},
      {nullptr, "relative", "HOME is 'relative', not an absolute folder for the registry store"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    if (c.file)
      setenv("QRV_REGISTRY_FILE", c.file, 1);
    else
      unsetenv("QRV_REGISTRY_FILE");
    setenv("HOME", c.home, 1);
    try {
      registry::StorePath();
      ADD_FAILURE() << "taken";
    } catch (const AutomationError& e) {
      EXPECT_NE(e.Description().find(c.says), std::string::npos) << e.Description();
    }
  }
  if (home)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

// Inside a transaction every call sees the changes before it, the file stays
// as it was until the outermost Commit writes them all, and a transaction
// that ends without Commit takes back its own changes and no others.
TEST_F(HostRegistryStore, ATransactionWritesOnceAtCommitOrNotAtAll) {
  registry::SetValue("Kept", "", "before");
  auto text = [&] {
    std::stringstream s;
    s << std::ifstream(store_.Path()).rdbuf();
    return s.str();
  };
  const std::string before = text();
  {
    registry::Transaction abandoned;
    registry::SetValue("A", "", "1");
    EXPECT_TRUE(registry::DeleteValue("Kept", ""));
    EXPECT_EQ(registry::GetValue("A"), "1");
    EXPECT_FALSE(registry::KeyExists("Kept"));
    EXPECT_EQ(text(), before) << "written before Commit";
  }
  EXPECT_EQ(text(), before);
  {
    registry::Transaction outer;
    registry::SetValue("A", "", "1");
    {
      registry::Transaction joined;
      registry::SetValue("B", "", "2");
      EXPECT_TRUE(joined.Commit());
    }
    {
      registry::Transaction joinedAbandoned;
      registry::SetValue("C", "", "3");
      registry::DeleteValue("A", "");
    }
    EXPECT_EQ(text(), before) << "written before the outermost Commit";
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(registry::GetValue("A"), "1");
  EXPECT_EQ(registry::GetValue("B"), "2");
  EXPECT_FALSE(registry::KeyExists("C"));
  EXPECT_EQ(registry::GetValue("Kept"), "before");
  const std::string committed = text();
  {
    registry::Transaction unchanged;
    registry::SetValue("A", "", "1");
    EXPECT_FALSE(unchanged.Commit()) << "setting a value to what it is changes nothing";
  }
  EXPECT_EQ(text(), committed);
}

// Transactions inside one another and snapshots inside them: each one ended
// without Commit takes back exactly its own changes, including those of the
// transactions it holds that were committed, and leaves those of the
// transactions around it; a key changed at several levels goes back to what
// it was at each.
TEST_F(HostRegistryStore, NestedTransactionsTakeBackTheirOwnChangesOnly) {
  registry::SetValue("Kept", "", "before");
  registry::SetValue("A\\B", "", "b");
  registry::SetValue("A\\B", "x", "1");
  {
    registry::Transaction outer;
    registry::SetValue("A\\B", "x", "outer");
    registry::SetValue("Outer", "", "o");
    {
      registry::Transaction middle;
      registry::SetValue("A\\B", "x", "middle");
      {
        registry::Transaction inner;
        registry::SetValue("A\\B", "x", "inner");
        EXPECT_TRUE(registry::DeleteTree("A"));
        EXPECT_TRUE(registry::DeleteValue("Kept", ""));
        EXPECT_TRUE(registry::DeleteValue("Outer", ""));
        registry::SetValue("New", "", "n");
        EXPECT_TRUE(inner.Commit());
      }
      EXPECT_FALSE(registry::KeyExists("A"));
      {
        registry::Snapshot view;
        registry::SetValue("A\\B", "x", "seen in the snapshot");
        registry::SetValue("Viewed", "", "v");
        {
          registry::Transaction joined;
          EXPECT_TRUE(registry::DeleteValue("New", ""));
          EXPECT_TRUE(joined.Commit());
        }
      }
      EXPECT_FALSE(registry::KeyExists("A"));
      EXPECT_FALSE(registry::KeyExists("Viewed"));
      EXPECT_EQ(registry::GetValue("New"), "n");
    }
    EXPECT_EQ(registry::GetValue("A\\B", "x"), "outer");
    EXPECT_EQ(registry::GetValue("A\\B"), "b");
    EXPECT_EQ(registry::GetValue("Kept"), "before");
    EXPECT_EQ(registry::GetValue("Outer"), "o");
    EXPECT_FALSE(registry::KeyExists("New"));
    EXPECT_EQ(registry::SubKeys("A"), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(outer.Commit());
  }
  const auto written = nlohmann::json::parse(std::ifstream(store_.Path()));
  EXPECT_EQ(written, nlohmann::json::parse(R"({"A\\B": {"": "b", "x": "outer"}, "Kept": {"": "before"},
                                               "Outer": {"": "o"}})"));
}

// A transaction has changed the store when a key ends up other than it was,
// not when a call was made: what is set back or made again as it was is no
// change, and the store is not written.
TEST_F(HostRegistryStore, ATransactionChangedTheStoreOnlyWhereAKeyEndsUpOtherwise) {
  const std::string before = R"({"Empty": {}, "K": {"": "k", "x": "1"}, "K\\Sub": {"": "s"}})";
  struct Case {
    const char* what;
    std::function<void()> calls;
    bool changed;
  };
  const Case cases[] = {
      {"a value set to the text it has", [] { registry::SetValue("K", "x", "1"); }, false},
      {"a value set to other text and back",
       [] {
         registry::SetValue("K", "x", "2");
         registry::SetValue("K", "x", "1");
       },
       false},
      {"a value removed and set again",
       [] {
         registry::DeleteValue("K", "x");
         registry::SetValue("K", "x", "1");
       },
       false},
      {"a tree removed and made again",
       [] {
         registry::DeleteTree("K");
         registry::SetValue("K\\Sub", "", "s");
         registry::SetValue("K", "x", "1");
         registry::SetValue("K", "", "k");
       },
       false},
      {"a new key made and removed",
       [] {
         registry::SetValue("New", "", "n");
         registry::DeleteTree("New");
       },
       false},
      {"a change taken back by an inner transaction",
       [] {
         registry::Transaction inner;
         registry::SetValue("K", "x", "2");
       },
       false},
      {"lookups only",
       [] {
         registry::GetValue("K");
         registry::KeyExists("K\\Sub");
         registry::SubKeys("K");
         registry::DeleteValue("K", "none");
         registry::DeleteTree("None");
       },
       false},
      {"a value set to other text", [] { registry::SetValue("K", "x", "2"); }, true},
      {"a value added", [] { registry::SetValue("K", "y", "1"); }, true},
      {"a value removed", [] { registry::DeleteValue("K", "x"); }, true},
      {"a subkey removed", [] { registry::DeleteTree("K\\Sub"); }, true},
      // Keys exist through their values: one without any is gone once emptied.
      {"a key without values given one and emptied",
       [] {
         registry::SetValue("Empty", "v", "1");
         registry::DeleteValue("Empty", "v");
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(store_.Path(), std::ios::trunc) << before;
    {
      registry::Transaction t;
      c.calls();
      EXPECT_EQ(t.Commit(), c.changed);
    }
    std::stringstream now;
    now << std::ifstream(store_.Path()).rdbuf();
    EXPECT_EQ(now.str() != before, c.changed);
  }
}

// Writers that read, change and write the store at the same time each keep
// their change: none writes over another's (threads here, each opening the
// store as a process of its own would).
TEST_F(HostRegistryStore, ConcurrentWritersLoseNoChange) {
  constexpr int kWriters = 4, kValues = 25;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([w] {
      for (int v = 0; v < kValues; ++v) registry::SetValue("W" + std::to_string(w), std::to_string(v), "x");
    });
  for (auto& t : writers) t.join();
  for (int w = 0; w < kWriters; ++w)
    for (int v = 0; v < kValues; ++v)
      EXPECT_EQ(registry::GetValue("W" + std::to_string(w), std::to_string(v)), "x") << w << " " << v;
}

TEST_F(HostRegistryStore, ValuesAreSetReadAndOverwritten) {
  EXPECT_FALSE(registry::GetValue("A\\B"));
  registry::SetValue("A\\B", "", "default");
  registry::SetValue("A\\B", "Named", "one");
  registry::SetValue("A\\B", "Named", "two");
  EXPECT_EQ(registry::GetValue("A\\B"), "default");
  EXPECT_EQ(registry::GetValue("A\\B", "Named"), "two");
  EXPECT_FALSE(registry::GetValue("A\\B", "Other"));
  EXPECT_FALSE(registry::GetValue("A"));  // a key above holds no values of its own
  EXPECT_TRUE(registry::KeyExists("A"));
  EXPECT_TRUE(registry::KeyExists("A\\B"));
  EXPECT_FALSE(registry::KeyExists("A\\B\\C"));
  EXPECT_FALSE(registry::KeyExists("A\\"));
}

TEST_F(HostRegistryStore, DeleteTreeRemovesTheKeyAndBelowButNoNeighbourSharingItsPrefix) {
  registry::SetValue("Root\\Prog", "", "1");
  registry::SetValue("Root\\Prog\\CLSID", "", "2");
  registry::SetValue("Root\\Prog\\CLSID\\Deep", "", "3");
  registry::SetValue("Root\\Prog.Other", "", "4");
  registry::SetValue("Root\\ProgX", "", "5");

  EXPECT_TRUE(registry::DeleteTree("Root\\Prog"));
  EXPECT_FALSE(registry::KeyExists("Root\\Prog"));
  EXPECT_FALSE(registry::GetValue("Root\\Prog\\CLSID\\Deep"));
  EXPECT_EQ(registry::GetValue("Root\\Prog.Other"), "4");
  EXPECT_EQ(registry::GetValue("Root\\ProgX"), "5");
  EXPECT_FALSE(registry::DeleteTree("Root\\Prog"));  // nothing left to remove
}

TEST_F(HostRegistryStore, SubKeysListsEachChildOnce) {
  // "1.0.1" sorts between "1.0" and the keys below "1.0": each child still counts once.
  registry::SetValue("TypeLib\\{L}\\1.0", "", "a");
  registry::SetValue("TypeLib\\{L}\\1.0\\0\\linux", "", "b");
  registry::SetValue("TypeLib\\{L}\\1.0.1", "", "c");
  registry::SetValue("TypeLib\\{L}\\1.0\\FLAGS", "", "d");
  registry::SetValue("TypeLib\\{L}\\2.0\\HELPDIR", "", "e");
  registry::SetValue("TypeLib\\{L}X", "", "f");
  EXPECT_EQ(registry::SubKeys("TypeLib\\{L}"), (std::vector<std::string>{"1.0", "1.0.1", "2.0"}));
  EXPECT_EQ(registry::SubKeys("TypeLib\\{L}\\1.0"), (std::vector<std::string>{"0", "FLAGS"}));
  EXPECT_TRUE(registry::SubKeys("TypeLib\\{L}\\1.0.1").empty());
  EXPECT_TRUE(registry::SubKeys("Nowhere").empty());
}

TEST_F(HostRegistryStore, DeleteValueRemovesOneValueAndAKeyLeftEmpty) {
  registry::SetValue("A", "", "a");
  registry::SetValue("A", "x", "1");
  registry::SetValue("A\\B", "", "b");
  EXPECT_TRUE(registry::DeleteValue("A", "x"));
  EXPECT_EQ(registry::GetValue("A", "x"), std::nullopt);
  EXPECT_EQ(registry::GetValue("A"), "a");
  EXPECT_FALSE(registry::DeleteValue("A", "x")) << "nothing was left to remove";
  EXPECT_FALSE(registry::DeleteValue("No\\Such\\Key", ""));

  EXPECT_TRUE(registry::DeleteValue("A", ""));
  EXPECT_TRUE(registry::KeyExists("A")) << "its subkey keeps it";
  EXPECT_TRUE(registry::DeleteValue("A\\B", ""));
  EXPECT_FALSE(registry::KeyExists("A\\B"));
  EXPECT_FALSE(registry::KeyExists("A"));
}

TEST_F(HostRegistryStore, AnEmptyStoreFileIsAnEmptyRegistry) {
  // As `mktemp` leaves it.
  std::ofstream(store_.Path()).close();
  EXPECT_FALSE(registry::GetValue("Key"));
  registry::SetValue("Key", "", "v");
  EXPECT_EQ(registry::GetValue("Key"), "v");
}

TEST_F(HostRegistryStore, AnUnreadableStoreRaisesNamingTheFile) {
  std::ofstream(store_.Path()) << "{ not json";
  try {
    registry::GetValue("Key");
    FAIL() << "no error raised";
  } catch (const AutomationError& e) {
    EXPECT_NE(e.Description().find(store_.Path()), std::string::npos) << e.Description();
  }
}

// A store that is there but cannot be opened is not taken for an empty one,
// which the next write would put in its place.
TEST_F(HostRegistryStore, AStoreThatCannotBeOpenedIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser opens any file";
  registry::SetValue("Key", "", "kept");
  std::filesystem::permissions(store_.Path(), std::filesystem::perms::none);
  EXPECT_THROW(registry::SetValue("Other", "", "v"), AutomationError);
  std::filesystem::permissions(store_.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(registry::GetValue("Key"), "kept");
}

// ---------------------------------------------------------------- the module through the registry

std::string ModulePathOnDisk() { return std::filesystem::absolute(qrvtest::ModuleFile()).string(); }

TEST(HostModuleRegistration, RegisterCreateByProgIdUnloadAndUnregister) {
  qrvtest::TempRegistry store;
  auto module = LoadedModule::Load(qrvtest::ModuleFile());
  ASSERT_EQ(module->RegisterServer(), S_OK);

  const std::string libid = identity::kLibId.ToString();
  const std::string project(identity::kProjectName);
  struct Class {
    GUID clsid;
    std::string_view progId, name;
  };
  const Class classes[] = {
      {identity::kClsidKernelInformation, identity::kKernelInformationProgId, "KernelInformation"},
      {identity::kClsidDDDataModel, identity::kDDDataModelProgId, "DDDataModel"},
  };
  for (const auto& c : classes) {
    const std::string clsidKey = "CLSID\\" + c.clsid.ToString();
    const std::string progId(c.progId);
    SCOPED_TRACE(progId);
    EXPECT_EQ(progId, project + "." + std::string(c.name));
    EXPECT_EQ(registry::GetValue(clsidKey), std::string(c.name));
    EXPECT_EQ(registry::GetValue(clsidKey + "\\InprocServer32"), ModulePathOnDisk());
    EXPECT_EQ(registry::GetValue(clsidKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(registry::GetValue(clsidKey + "\\ProgID"), progId);
    EXPECT_EQ(registry::GetValue(clsidKey + "\\TypeLib"), libid);
    EXPECT_EQ(registry::GetValue(clsidKey + "\\Version"), "1.0");
    EXPECT_EQ(registry::GetValue(progId + "\\CLSID"), c.clsid.ToString());
  }
  EXPECT_EQ(registry::GetValue("TypeLib\\" + libid + "\\1.0"), project);
  EXPECT_EQ(registry::SubKeys("TypeLib\\" + libid), std::vector<std::string>{"1.0"});
  EXPECT_EQ(registry::GetValue("TypeLib\\" + libid + "\\1.0\\0\\linux"), ModulePathOnDisk());
  EXPECT_EQ(registry::GetValue("Interface\\" + identity::kIidKernelInformationDefault.ToString() + "\\TypeLib",
                               "Version"),
            "1.0");

  // Registering twice leaves the same keys, not a second set.
  const auto before = registry::SubKeys("CLSID");
  ASSERT_EQ(module->RegisterServer(), S_OK);
  EXPECT_EQ(registry::SubKeys("CLSID"), before);

  EXPECT_TRUE(module->CanUnloadNow());
  {
    auto info = CreateInstanceByProgId(std::string(identity::kKernelInformationProgId));
    auto model = CreateInstanceByProgId(std::string(identity::kDDDataModelProgId));
    ASSERT_TRUE(info.object.As<IKernelInformation>());
    ASSERT_TRUE(model.object.As<IDDDataModel>());
    EXPECT_EQ(info.object.As<IKernelInformation>()->DeviceName(), identity::kDeviceName);
    EXPECT_FALSE(module->CanUnloadNow()) << "objects of the module are alive";
    info.object = nullptr;
    EXPECT_FALSE(module->CanUnloadNow()) << "the data model is still alive";
    model.object = nullptr;
    EXPECT_TRUE(module->CanUnloadNow());
  }

  ASSERT_EQ(module->UnregisterServer(), S_OK);
  for (const auto& c : classes) {
    SCOPED_TRACE(std::string(c.progId));
    EXPECT_FALSE(registry::KeyExists("CLSID\\" + c.clsid.ToString()));
    EXPECT_FALSE(registry::KeyExists(std::string(c.progId)));
  }
  EXPECT_FALSE(registry::KeyExists("TypeLib\\" + libid));
  EXPECT_FALSE(registry::KeyExists("Interface\\" + identity::kIidDDDataModelDefault.ToString()));
  try {
    CreateInstanceByProgId(std::string(identity::kKernelInformationProgId));
    FAIL() << "created after unregistration";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), REGDB_E_CLASSNOTREG);
  }
}

TEST(HostModuleRegistration, UnregisteringLeavesOtherServersKeys) {
  qrvtest::TempRegistry store;
  registry::SetValue("CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32", "", "/other.dll");
  registry::SetValue("Other.Class\\CLSID", "", "{00000000-0000-0000-0000-000000000001}");
  auto module = LoadedModule::Load(qrvtest::ModuleFile());
  ASSERT_EQ(module->RegisterServer(), S_OK);
  ASSERT_EQ(module->UnregisterServer(), S_OK);
  EXPECT_EQ(registry::GetValue("CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32"), "/other.dll");
  EXPECT_EQ(registry::GetValue("Other.Class\\CLSID"), "{00000000-0000-0000-0000-000000000001}");
}

// Other versions of the type library and other owners' values under the
// same keys survive: unregistration takes back only what registration wrote.
TEST(HostModuleRegistration, UnregisteringRemovesExactlyWhatRegistrationWrote) {
  qrvtest::TempRegistry store;
  const std::string typeLib = "TypeLib\\" + identity::kLibId.ToString();
  const std::string clsidKey = "CLSID\\" + identity::kClsidKernelInformation.ToString();
  const std::string interfaceKey = "Interface\\" + identity::kIidDDDataModelDefault.ToString();
  registry::SetValue(typeLib + "\\2.0", "", "a later version");
  registry::SetValue(typeLib + "\\2.0\\0\\linux", "", "/elsewhere/QRVTMB_HC9B30201.dll");
  registry::SetValue(typeLib + "\\1.0\\0\\win32", "", "C:\\Drivers\\QRVTMB_HC9B30201.dll");
  registry::SetValue(clsidKey, "AppID", "{00000000-0000-0000-0000-0000000000A1}");
  registry::SetValue(clsidKey + "\\Implemented Categories\\{00000000-0000-0000-0000-0000000000C1}", "", "");
  registry::SetValue(interfaceKey + "\\ProxyStubClsid32", "", "{00020424-0000-0000-C000-000000000046}");
  auto read = [&] { return nlohmann::json::parse(std::ifstream(store.Path())); };
  const auto before = read();

  auto module = LoadedModule::Load(qrvtest::ModuleFile());
  ASSERT_EQ(module->RegisterServer(), S_OK);
  EXPECT_EQ(registry::GetValue(typeLib + "\\1.0"), "QRVTMB_HC9B30201");
  ASSERT_EQ(module->UnregisterServer(), S_OK);
  EXPECT_EQ(read(), before);
  // Unregistering again finds nothing of its own to remove and still succeeds.
  ASSERT_EQ(module->UnregisterServer(), S_OK);
  EXPECT_EQ(read(), before);
}

TEST(HostModuleRegistration, AnUnknownProgIdRaisesClassNotRegistered) {
  qrvtest::TempRegistry store;
  try {
    CreateInstanceByProgId("No.Such.Class");
    FAIL() << "no error raised";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(e.Description(), "the programmatic identifier No.Such.Class is not registered in the registry store " +
                                   store.Path());
  }
}

// A class factory whose CreateInstance answers `answer` and gives nothing.
class EmptyFactory : public CountedObject<NoLifetimeCounter, IClassFactory> {
 public:
  static inline HRESULT answer = S_OK;
  HRESULT CreateInstance(IUnknown*, const GUID&, void** out) override {
    *out = nullptr;
    return answer;
  }
  HRESULT LockServer(bool) override { return S_OK; }
};

// What DllGetClassObject answers and gives in the cases below.
HRESULT g_classAnswer = S_OK;
bool g_classGivesFactory = false;
HRESULT AnswerClass(const GUID*, const GUID*, void** out) {
  *out = nullptr;
  if (g_classGivesFactory) {
    auto* factory = new EmptyFactory;
    factory->AddRef();
    *out = static_cast<IClassFactory*>(factory);
  }
  return g_classAnswer;
}

// A success code is never told as an error: an entry point that answers
// success and gives no object says so, raised with an error code of the
// host's own; a failure is told with the module's code.
TEST(HostModuleRegistration, ASuccessWithoutAnObjectIsNoErrorCode) {
  const struct {
    HRESULT classAnswer;
    bool givesFactory;
    HRESULT factoryAnswer, raised;
    std::string says;
  } cases[] = {
      {S_OK, false, S_OK, E_POINTER,
       "the module serves no such class (its DllGetClassObject answers success, but gives no object)"},
      {S_FALSE, false, S_OK, E_POINTER,
       "the module serves no such class (its DllGetClassObject answers success, but gives no object)"},
      {CLASS_E_CLASSNOTAVAILABLE, false, S_OK, CLASS_E_CLASSNOTAVAILABLE,
       "the module serves no such class (its DllGetClassObject answers 0x80040111)"},
      {S_OK, true, S_OK, E_POINTER,
       "the class's factory makes no object (its CreateInstance answers success, but gives no object)"},
      {S_OK, true, E_NOINTERFACE, E_NOINTERFACE,
       "the class's factory makes no object (its CreateInstance answers 0x80004002)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    g_classAnswer = c.classAnswer;
    g_classGivesFactory = c.givesFactory;
    EmptyFactory::answer = c.factoryAnswer;
    try {
      CreateInstanceThrough(AnswerClass, GUID{});
      ADD_FAILURE() << "no error raised";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Number(), c.raised);
      EXPECT_EQ(e.Description(), c.says);
    }
  }
}

// ---------------------------------------------------------------- loading module files

TEST(HostModuleLoading, FilesThatAreNoServerAreRefusedNamingFileAndReason) {
  qrvtest::TempRegistry scratch;
  const std::string text = scratch.Folder() + "/not_a_library.dll";
  std::ofstream(text) << "plain text";
  struct Case {
    std::string path, reason;
  };
  const Case cases[] = {
      {scratch.Folder() + "/missing.dll", "no such file"},
      {text, "cannot be loaded"},
      {QRV_HARTCOMPS_FILE, "not an in-process server"},  // a shared library without the exports
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      LoadedModule::Load(c.path);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.path), std::string::npos) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
  }
}

TEST(HostModuleLoading, AnUnknownClassRaises) {
  auto module = LoadedModule::Load(qrvtest::ModuleFile());
  try {
    module->CreateInstance(GUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}});
    FAIL() << "no error raised";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), CLASS_E_CLASSNOTAVAILABLE);
  }
  EXPECT_TRUE(module->CanUnloadNow());
}

// Each module file is loaded as the file its name led to when it was
// checked, and reports the folder it was named in: a second copy, whose
// descriptor may take the number the first one's had, is a module of its own,
// and the first still reports its folder once another file is renamed over it.
TEST(HostModuleLoading, EachCopyLoadedIsItsOwnAndKeepsTheNameItWasGiven) {
  qrvtest::TempRegistry scratch;
  const std::string folders[] = {scratch.Folder() + "/first", scratch.Folder() + "/second"};
  std::vector<std::shared_ptr<LoadedModule>> modules;
  std::vector<ComPtr<IKernelInformation>> infos;
  for (const auto& folder : folders) {
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(qrvtest::ModuleFile(), folder + "/m.dll");
    modules.push_back(LoadedModule::Load(folder + "/m.dll"));
    infos.push_back(modules.back()->CreateInstance(identity::kClsidKernelInformation).As<IKernelInformation>());
    ASSERT_TRUE(infos.back());
  }
  std::filesystem::copy_file(qrvtest::ModuleFile(), folders[0] + "/new.dll");
  std::filesystem::rename(folders[0] + "/new.dll", folders[0] + "/m.dll");
  for (std::size_t i = 0; i < std::size(folders); ++i) {
    SCOPED_TRACE(folders[i]);
    EXPECT_EQ(infos[i]->ServerPath(), folders[i]);
    EXPECT_EQ(infos[i]->DeviceIcon()->GetWidth(), 48);  // its resources found where it was loaded from
  }
}

// A module's own code that asks the loader where it lives (dladdr on one of its
// functions) is told the file's name as it was loaded, through a link to its
// folder, and finds the file that lies beside it there.
TEST(HostModuleLoading, AModulesOwnCodeFindsItsFile) {
  qrvtest::TempRegistry scratch;
  const std::filesystem::path real = scratch.Folder() + "/real", link = scratch.Folder() + "/link";
  std::filesystem::create_directory(real);
  std::filesystem::copy_file(QRV_OWN_FILE_FILE, real / "own.dll");
  std::ofstream(real / "beside.txt") << "found beside\n";
  std::filesystem::create_directory_symlink(real, link);
  const std::string named = (link / "own.dll").string();
  const auto module = LoadedModule::Load(named);
  void* handle = dlopen(named.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr) << dlerror();
  const auto ownFile = reinterpret_cast<const char* (*)()>(dlsym(handle, "QrvOwnFile"));
  ASSERT_NE(ownFile, nullptr);
  EXPECT_EQ(std::string(ownFile()), named + "|found beside");
  EXPECT_EQ(ModuleFileOf(reinterpret_cast<const void*>(ownFile)), named);
  dlclose(handle);
}

}  // namespace
