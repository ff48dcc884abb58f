// A module runs only with the tools' library of the interface it was built
// against: every tool refuses one built against another interface version, or
// against a library that carried none, before any of its code runs, in one
// line and with the registry store as it was, wherever the module lies: alone,
// in the tools' own folder beside today's library, or beside the library it
// was built with. One built against this interface loads, whichever linker
// made it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/modules/interface_version.h"
#include "tests/command_support.h"
#include "tests/damaged_copies.h"
#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using qrvtest::Quote;
using qrvtest::ReadBytes;
using qrvtest::RunCommand;

const std::string kModuleName = "QRVTMB_HC9B30201.dll";

std::string Interface(int version) { return std::string(host::kInterfaceVersionPrefix) + std::to_string(version); }

TEST(InterfaceVersion, AModuleIsJudgedByWhatItTakesFromTheToolsLibrary) {
  const std::string ours = Interface(host::InterfaceVersion()), next = Interface(host::InterfaceVersion() + 1);
  const std::string these = "; these tools have interface version " + std::to_string(host::InterfaceVersion()) + ")";
  const std::string built = "it was built against another version of the tools' library, libqrvhartcomps.so (";
  const std::string none = built + "one that carried no interface version" + these;
  // The names a module records (the check sees them where the file holds them).
  const std::string lib = "libqrvhartcomps.so", libc = "libc.so.6", libAt = "/opt/q/" + lib, libIn = "lib/" + lib,
                    libAlike = lib + ".old", zero = Interface(0);
  // A function of this library's, which a module built against one without
  // versions takes without a version.
  const std::string function = "_ZN4host16InterfaceVersionEv";
  using V = host::BuiltAgainst::Version;
  const struct {
    const char* what;
    host::BuiltAgainst module;
    std::string says;  // "" where it may load
  } kCases[] = {
      {"this interface", {{lib, libc}, {V{libc, "GLIBC_2.2.5"}, V{lib, ours}}, {"__gmon_start__"}}, ""},
      {"the library named by a path", {{libAt}, {V{libAt, ours}}, {}}, ""},
      {"no need of the library", {{libc}, {V{libc, "GLIBC_2.2.5"}}, {"__asan_report_load8"}}, ""},
      {"no library at all", {}, ""},
      {"a library without versions", {{lib, libc}, {V{libc, "GLIBC_2.2.5"}}, {function}}, none},
      {"a library of that name in a folder, taking nothing", {{libIn}, {}, {}}, none},
      {"the library's function taken without needing it", {{libc}, {}, {function}}, none},
      {"the library's function taken without a version beside others with", {{lib}, {V{lib, ours}}, {function}}, none},
      {"the next interface", {{lib}, {V{lib, next}}, {}}, built + "interface version " + std::to_string(host::InterfaceVersion() + 1) + these},
      {"two interfaces, this one among them", {{lib}, {V{lib, ours}, V{lib, zero}}, {}}, built + "the version 'QRVHARTCOMPS_0'" + these},
      {"a version of no number", {{lib}, {V{lib, "QRVHARTCOMPS_X"}}, {}}, built + "the version 'QRVHARTCOMPS_X'" + these},
      {"another name of a version from the library", {{lib}, {V{lib, "FOO_1"}}, {}}, built + "the version 'FOO_1'" + these},
      {"the library's version from another file", {{libc}, {V{libc, next}}, {}}, built + "interface version " + std::to_string(host::InterfaceVersion() + 1) + these},
      {"another library's name alike", {{libAlike}, {}, {}}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string defect = host::InterfaceDefect(c.module);
    if (c.says.empty())
      EXPECT_EQ(defect, "");
    else
      EXPECT_EQ(defect, c.says + ": rebuild it against the library of these tools");
  }
}

// The modules of the other interfaces, each in the three places, run by every
// command that loads a module file, the store naming the module.
TEST(InterfaceVersion, AModuleOfAnotherInterfaceIsRefusedByEveryToolWhereverItLies) {
  qrvtest::TempFolder scratch("interface-version");
  // The tools' own folder: copies of the tools and today's library.
  const fs::path tools = fs::path(scratch.Path()) / "tools";
  fs::create_directory(tools);
  for (const char* file : {QRV_DDHOST_FILE, QRV_REGSVR_FILE, QRV_HARTCOMPS_FILE})
    fs::copy_file(file, tools / fs::path(file).filename());
  const struct {
    const char* name;
    std::string built, version;  // the module as built beside its library; its interface, as said
  } kModules[] = {
      {"none", QRV_INTERFACE_MODULE_NONE, "one that carried no interface version"},
      {"next", QRV_INTERFACE_MODULE_NEXT, "interface version " + std::to_string(host::InterfaceVersion() + 1)},
  };
  struct Place {
    std::string says, module, bin;  // where; the module file; the folder of the tools that run it
  };
  std::vector<Place> places;
  for (const auto& m : kModules) {
    ASSERT_TRUE(fs::exists(fs::path(m.built).parent_path() / "libqrvhartcomps.so")) << m.built;
    const fs::path alone = fs::path(scratch.Path()) / m.name;
    fs::create_directory(alone);
    fs::copy_file(m.built, alone / kModuleName);
    fs::copy_file(m.built, tools / (std::string(m.name) + ".dll"));
    const std::string bin = fs::path(QRV_DDHOST_FILE).parent_path().string();
    places.push_back({m.version, (alone / kModuleName).string(), bin});
    places.push_back({m.version, (tools / (std::string(m.name) + ".dll")).string(), tools.string()});
    places.push_back({m.version, m.built, bin});
  }
  // The store as registering this interface's module writes it.
  const qrvtest::RegisteredStore registered = qrvtest::RegisterCopy(scratch.Path());
  ASSERT_FALSE(registered.text.empty());
  struct Run {
    std::size_t place;
    int command;
  };
  std::vector<Run> runs;
  for (std::size_t p = 0; p < places.size(); ++p)
    for (int c = 0; c < 4; ++c) runs.push_back({p, c});
  qrvtest::EachRowSideBySide(runs, [&](const Run& run, std::size_t index) {
    const Place& place = places[run.place];
    const std::string& module = place.module;
    const std::string commands[] = {
        "ddhost --module " + Quote(module) + " info",
        "ddhost --progid QRVTMB_HC9B30201 info",
        "regsvr " + Quote(module),
        "regsvr -u " + Quote(module),
    };
    const std::string command = Quote(place.bin) + "/" + commands[run.command];
    SCOPED_TRACE(command);
    // A store that names the module, as one registered before the tools were updated does.
    const std::string store = scratch.Path() + "/store" + std::to_string(index) + ".json";
    const std::string stored = registered.Naming(module);
    qrvtest::WriteBytes(store, stored);
    const auto o = RunCommand("QRV_REGISTRY_FILE=" + Quote(store) + " " + command, store + ".stderr");
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_EQ(o.out, "");
    const std::string says = ": cannot be loaded: it was built against another version of the tools' library, "
                             "libqrvhartcomps.so (" +
                             place.says + "; these tools have interface version " +
                             std::to_string(host::InterfaceVersion()) + "): rebuild it against the library of these tools\n";
    if (run.command == 1) {
      // The file the store names, as ddhost names every module it finds there (a long name cut).
      const std::string found = "ddhost: the in-process server of class ";
      EXPECT_EQ(o.err.substr(0, found.size()), found);
      EXPECT_TRUE(o.err.ends_with(says)) << o.err;
      EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    } else {
      EXPECT_EQ(o.err, (run.command == 0 ? "ddhost: " : "regsvr: ") + module + says);
    }
    EXPECT_EQ(ReadBytes(store), stored);
  });
}

TEST(InterfaceVersion, AModuleOfThisInterfaceLoadsWhicheverLinkerMadeIt) {
  const auto expected = RunCommand("'" QRV_DDHOST_FILE "' --module '" QRV_MODULE_FILE "' show tag dynamic_variables");
  ASSERT_EQ(expected.exit_code, 0);
  for (const std::string module : {QRV_INTERFACE_MODULE_LLD, QRV_INTERFACE_MODULE_GOLD}) {
    SCOPED_TRACE(module);
    qrvtest::TempRegistry registry;
    const auto shown = RunCommand("'" QRV_DDHOST_FILE "' --module " + Quote(module) + " show tag dynamic_variables");
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_EQ(shown.out, expected.out);
    const auto registered = RunCommand("'" QRV_REGSVR_FILE "' " + Quote(module) + " >/dev/null && '" QRV_DDHOST_FILE
                                       "' --progid QRVTMB_HC9B30201 show tag dynamic_variables");
    EXPECT_EQ(registered.exit_code, 0);
    EXPECT_EQ(registered.out, expected.out);
  }
}

}  // namespace
