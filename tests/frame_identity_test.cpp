// The kernel information as the host reads it through the loaded module: names,
// icons, version, folder, menu entries, and the module's version resources.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>

#include "frame/identity.h"
#include "frame/vocabulary.h"
#include "tests/test_support.h"

namespace {

using host::ComPtr;
namespace fs = std::filesystem;

// Loads the device module through qrvtest::LoadDevice before each test and checks the kernel
// information the host reads from it: maker and device names, standard and extension menu entries,
// the local version, the module's folder and help file, and its icons. The fixture keeps the
// loaded device and clears its info and model pointers in TearDown. The copy and symlink tests
// load a second instance from a temporary folder to show that the folder comes from the file as it
// was loaded. Two tests without the fixture read the version resources and the embedded type
// library straight from the file.
class FrameIdentity : public ::testing::Test {
 protected:
  void SetUp() override { device_ = qrvtest::LoadDevice(); }
  void TearDown() override {
    device_.info = nullptr;
    device_.model = nullptr;
  }
  host::IKernelInformation& Info() { return *device_.info; }

  qrvtest::LoadedDevice device_;
};

TEST_F(FrameIdentity, NamesTheDeviceAndItsMaker) {
  // These names match CompanyName, ProductName and OriginalFilename in the version resources
  // checked at the end of the file.
  EXPECT_EQ(Info().ManufacturerName(), "Vornexa");
  EXPECT_EQ(Info().DeviceName(), "Kavelo Flow / XRV57 / V1.01.00");
  EXPECT_EQ(Info().DeviceDescription(), "Flow (Ultrasonic)");
  EXPECT_EQ(Info().ServerName(), "QRVTMB_HC9B30201.dll");
}

TEST_F(FrameIdentity, StdMenuEntryNamesTheMenuBehindEachEntry) {
  const struct {
    std::int32_t id;
    // std::nullopt means no string at all, which differs from an empty string.
    std::optional<std::string> menu;
  } cases[] = {
      {1, "UPLOAD_MENU_DTM"},
      {2, "UPLOAD_MENU_DTM"},
      {3, "matrix_group_sel_menu"},
      {4, "menuObserveTrend"},
      {5, "menuObserveTrend"},
      {6, "__QRV__status_display"},
      {7, ""},
      {8, ""},
      {9, ""},
      {10, ""},
      {11, "menu_Simulation"},
      {12, "__QRV__connection_menu"},
      // Outside 1..12 there is no text at all, which the host tells apart from "".
      {0, std::nullopt},
      {13, std::nullopt},
      {-1, std::nullopt},
      {INT_MIN, std::nullopt},
      {INT_MAX, std::nullopt},
  };
  // Ids 7 to 10 give an empty name, while 0, 13, -1 and the int limits give nothing; both ends of
  // the range 1..12 are covered.
  for (const auto& c : cases) {
    SCOPED_TRACE("MenuId " + std::to_string(c.id));
    EXPECT_EQ(Info().StdMenuEntry(c.id), c.menu);
  }
}

TEST_F(FrameIdentity, StdMenuEntriesNameRegisteredMenusExceptTheStatusDisplay) {
  // Registration is checked against the vocabulary's menu list, not by asking the host.
  auto registered = [](const std::string& name) {
    return std::find(frame::kMenuNames.begin(), frame::kMenuNames.end(), name) != frame::kMenuNames.end();
  };
  // These are the ids whose entries name a menu: 7 to 10 are empty, and 6 is checked separately
  // below.
  for (std::int32_t id : {1, 2, 3, 4, 5, 11, 12}) {
    auto menu = Info().StdMenuEntry(id);
    ASSERT_TRUE(menu.has_value());
    EXPECT_TRUE(registered(*menu)) << "entry " << id << ": " << *menu;
  }
  // Entry 6 names a menu the host cannot find; requests for it come back untouched.
  EXPECT_FALSE(registered(*Info().StdMenuEntry(6)));
}

TEST_F(FrameIdentity, LocalVersionIsTheProductVersionAfterABlank) {
  const std::string local = Info().GetLocalVersion();
  EXPECT_EQ(local, " 1.4.188.39");
  // One blank plus the ten characters of the product version makes 11.
  ASSERT_EQ(local.size(), 11u);
  EXPECT_EQ(local.front(), ' ');
  // The text after the blank must equal the ProductVersion resource read from the module file.
  EXPECT_EQ(local.substr(1), host::ReadVersionInfo(qrvtest::ModuleFile()).at("ProductVersion"));
}

TEST_F(FrameIdentity, HasNoExtensionMenuEntries) {
  // Every index, including 0 and the int limits, yields 0.
  for (std::int32_t index : {INT_MIN, -1, 0, 1, 2, 12, INT_MAX}) EXPECT_EQ(Info().ExtMenuEntry(index), 0) << index;
}

TEST_F(FrameIdentity, GetExtMenuDescriptionLeavesItsArgumentsAsPassed) {
  const struct {
    std::int32_t index, application;
    std::string name, description;
  } cases[] = {
      {0, 0, "", ""},
      {1, 4711, "Trend", "Observe the trend"},
      {-1, -1, "  ", "|de|Beschreibung"},
      {INT_MAX, INT_MIN, std::string(300, 'x'), "\xC3\xA4"},
  };
  // Each case passes extreme values: zeros, int limits, blanks, a 300-character name and a
  // non-ASCII description.
  for (const auto& c : cases) {
    std::int32_t application = c.application;
    std::string name = c.name, description = c.description;
    // The application, name and description arguments must come back exactly as they were passed.
    Info().GetExtMenuDescription(c.index, application, name, description);
    EXPECT_EQ(application, c.application) << c.index;
    EXPECT_EQ(name, c.name) << c.index;
    EXPECT_EQ(description, c.description) << c.index;
  }
}

TEST_F(FrameIdentity, ServerPathIsTheFolderOfTheModuleFile) {
  // fs::absolute does not resolve links; the symlink test below relies on the same rule.
  const std::string folder = fs::absolute(qrvtest::ModuleFile()).parent_path().string();
  EXPECT_EQ(Info().ServerPath(), folder);
  // The module has no help file, wherever it lies.
  EXPECT_FALSE(Info().ServerPath().empty());
  // An empty string means no help file.
  EXPECT_EQ(Info().ExternalHelpFile(), "");
}

TEST_F(FrameIdentity, ServerPathFollowsACopyOfTheModule) {
  // The process id keeps concurrent runs apart, and remove_all first clears anything left over
  // from an earlier run.
  const fs::path dir = fs::temp_directory_path() / ("qrv-frame-copy-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path copy = dir / "QRVTMB_HC9B30201.dll";
  fs::copy_file(qrvtest::ModuleFile(), copy);
  {
    // A second loaded instance that lives alongside the fixture's own.
    auto moved = qrvtest::LoadDevice(copy.string());
    EXPECT_EQ(moved.info->ServerPath(), dir.string());
    EXPECT_EQ(moved.info->ServerName(), "QRVTMB_HC9B30201.dll");
    // The module that stayed put still reports its own folder.
    EXPECT_EQ(Info().ServerPath(), fs::absolute(qrvtest::ModuleFile()).parent_path().string());
  }
  // Cleaned up after the copy's device has gone out of scope with its block.
  fs::remove_all(dir);
}

// The folder of the file as it was loaded, as the platform names a module's own
// file: a symbolic link on the way is not resolved.
TEST_F(FrameIdentity, ServerPathIsTheFolderTheModuleWasLoadedFrom) {
  const fs::path dir = fs::temp_directory_path() / ("qrv-frame-link-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "installed");
  fs::copy_file(qrvtest::ModuleFile(), dir / "installed" / "QRVTMB_HC9B30201.dll");
  // "current" is a link to "installed", and the module is loaded through the link.
  fs::create_directory_symlink(dir / "installed", dir / "current");
  {
    // The path has a "." segment and runs through the link; the expected folder keeps "current"
    // but has no ".", so the path is tidied without following the link.
    auto linked = qrvtest::LoadDevice((dir / "current" / "." / "QRVTMB_HC9B30201.dll").string());
    EXPECT_EQ(linked.info->ServerPath(), (dir / "current").string());
  }
  fs::remove_all(dir);
}

TEST_F(FrameIdentity, IconsAreNewPicturesOfTheirSizeEveryCall) {
  const struct {
    const char* which;
    ComPtr<host::IPicture> (host::IKernelInformation::*member)();
    std::int32_t size;
  } cases[] = {
      {"ManufacturerIcon", &host::IKernelInformation::ManufacturerIcon, 32},
      {"DeviceIcon", &host::IKernelInformation::DeviceIcon, 48},
  };
  // Each icon is asked for twice and must be a distinct object with the same pixels.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    auto first = (Info().*c.member)();
    auto second = (Info().*c.member)();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(host::SameObject(first, second));
    for (const auto& picture : {first, second}) {
      EXPECT_EQ(picture->GetKind(), host::kPictureKindIcon);
      EXPECT_EQ(picture->GetWidth(), c.size);
      EXPECT_EQ(picture->GetHeight(), c.size);
      EXPECT_EQ(picture->GetBitsPerPixel(), 24);
      // Three bytes per pixel at 24 bits: 32*32*3 = 3072 bytes for the maker icon, 48*48*3 = 6912
      // for the device icon.
      EXPECT_EQ(picture->GetPixels().size(), static_cast<std::size_t>(c.size * c.size * 3));
    }
    EXPECT_EQ(first->GetPixels(), second->GetPixels());
  }
}

TEST(FrameResources, VersionInformation) {
  // Compared as a whole map, so an extra or missing key fails as well, and empty values are
  // compared too.
  const std::map<std::string, std::string> expected = {
      {"Translation", "0x0409 0x04B0"},
      {"FixedFileVersion", "1.4.188.39"},
      {"FixedProductVersion", "1.4.0.188"},
      {"FileOS", "32-bit Windows"},
      {"FileType", "dynamic library"},
      {"FileFlags", ""},
      {"CompanyName", "Vornexa"},
      {"ProductName", "Kavelo Flow / XRV57 / V1.01.00"},
      {"FileVersion", "1.04.0188"},
      {"ProductVersion", "1.4.188.39"},
      {"InternalName", "QRVTMB_HC9B30201"},
      {"OriginalFilename", "QRVTMB_HC9B30201.dll"},
      // Present and empty: the key alone marks the file as self-registering.
      {"OLESelfRegister", ""},
  };
  EXPECT_EQ(host::ReadVersionInfo(qrvtest::ModuleFile()), expected);
}

TEST(FrameResources, MakerNameStringAndTypeLibrary) {
  // String resource 1000 must hold the maker name in capitals.
  const auto text = host::ReadModuleResource(qrvtest::ModuleFile(), "STRING", 1000);
  EXPECT_EQ(std::string(text.begin(), text.end()), "VORNEXA");

  const auto bytes = host::ReadModuleResource(qrvtest::ModuleFile(), "TYPELIB", 1);
  // The type library resource is parsed as JSON and checked field by field.
  const auto lib = nlohmann::json::parse(bytes.begin(), bytes.end());
  EXPECT_EQ(lib.at("name"), "QRVTMB_HC9B30201");
  EXPECT_EQ(lib.at("version"), "1.0");
  EXPECT_EQ(host::GUID::Parse(lib.at("libid")), frame::identity::kLibId);
  EXPECT_EQ(lib.at("imports"), nlohmann::json({"stdole", "QRVHartComps"}));
  const struct {
    const char* name;
    host::GUID clsid;
    const char* defaultInterface;
    const char* implements;
  } classes[] = {
      {"KernelInformation", frame::identity::kClsidKernelInformation, "_KernelInformation", "IKernelInformation"},
      {"DDDataModel", frame::identity::kClsidDDDataModel, "_DDDataModel", "IDDDataModel"},
  };
  // Exactly two classes in this order, each creatable, with a default interface that has no
  // members and a single implemented interface.
  ASSERT_EQ(lib.at("classes").size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& cls = lib.at("classes").at(i);
    SCOPED_TRACE(classes[i].name);
    EXPECT_EQ(cls.at("name"), classes[i].name);
    EXPECT_EQ(host::GUID::Parse(cls.at("clsid")), classes[i].clsid);
    EXPECT_EQ(cls.at("creatable"), true);
    EXPECT_EQ(cls.at("default_interface").at("name"), classes[i].defaultInterface);
    EXPECT_TRUE(cls.at("default_interface").at("members").empty());
    EXPECT_EQ(cls.at("implements"), nlohmann::json({classes[i].implements}));
  }
}

}  // namespace
