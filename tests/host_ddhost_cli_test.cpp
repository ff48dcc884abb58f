// The command-line tools as a user runs them: exit codes, the JSON they print,
// and error messages that name what went wrong. Also the README's registry
// example: regsvr, then ddhost by programmatic identifier.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace {

using Json = nlohmann::json;

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

using qrvtest::Quote;

// What a run starts from: a current folder and environment settings, as
// shell text put before the tool.
std::string InFolder(const std::string& folder) { return "cd " + Quote(folder) + " && "; }
std::string Env(const std::string& name, const std::string& value) { return name + "=" + Quote(value) + " "; }

// Runs a tool with the given arguments, stdout and stderr apart. Every run has
// a registry store of its own, so no run reads the user's.
class HostCli : public ::testing::Test {
 protected:
  Outcome Run(const std::string& tool, const std::string& args, const std::string& context = "") {
    const auto run = qrvtest::RunCommand(context + Quote(tool) + " " + args, store_.Folder() + "/stderr.txt");
    return Outcome{run.exit_code, run.out, run.err};
  }
  Outcome Ddhost(const std::string& args, const std::string& context = "") {
    return Run(QRV_DDHOST_FILE, args, context);
  }
  Outcome Regsvr(const std::string& args, const std::string& context = "") {
    return Run(QRV_REGSVR_FILE, args, context);
  }

  qrvtest::TempRegistry store_;
};

TEST_F(HostCli, HelpExitsZero) {
  auto o = Ddhost("--help");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.out.find("info"), std::string::npos);
  EXPECT_NE(o.out.find("--module"), std::string::npos);
}

TEST_F(HostCli, InfoPrintsTheKernelInformationAsJson) {
  auto o = Ddhost("info");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  auto j = Json::parse(o.out);
  EXPECT_EQ(j.at("device_name"), "Kavelo Flow / XRV57 / V1.01.00");
  EXPECT_EQ(j.at("server_name"), "QRVTMB_HC9B30201.dll");
  EXPECT_EQ(j.at("server_path"), std::filesystem::absolute(qrvtest::ModuleFile()).parent_path().string());
}

TEST_F(HostCli, ItemsListsEveryRegisteredItem) {
  auto o = Ddhost("items");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  auto j = Json::parse(o.out);
  ASSERT_TRUE(j.is_array());
  EXPECT_EQ(j.size(), 635u);
  for (const auto& item : j) {
    ASSERT_TRUE(item.contains("name") && item.contains("kind")) << item.dump();
  }
  auto commands = Json::parse(Ddhost("items --kind command").out);
  EXPECT_FALSE(commands.empty());
  for (const auto& item : commands) EXPECT_EQ(item.at("kind"), "command");
}

std::set<std::string> Keys(const Json& j) {
  std::set<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.insert(key);
  return keys;
}

TEST_F(HostCli, ShowPrintsEveryKindWithItsFixedKeys) {
  struct Case {
    const char* name;
    std::set<std::string> keys;
  };
  const Case cases[] = {
      {"dynamic_variables", {"name", "kind", "help", "elements", "log"}},
      {"off_stream", {"name", "kind", "label", "members", "log"}},
      {"hot_key", {"name", "kind", "label", "items", "log"}},
      {"sensdatach1_display", {"name", "kind", "label", "pre_edit", "edit_items", "display_items", "log"}},
      {"header_status_update", {"name", "kind", "valid", "label", "help", "class", "log"}},
      {"unitvolflow_unitrelation", {"name", "kind", "unit_variable", "dependents", "log"}},
      {"unitvolflowdisplay_refresh1", {"name", "kind", "triggers", "refresh", "log"}},
  };
  std::string names;
  for (const auto& c : cases) names += std::string(" ") + c.name;
  auto o = Ddhost("--log show" + names);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  auto all = qrvtest::JsonValues(o.out);
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(all[i].at("name"), cases[i].name);
    EXPECT_EQ(Keys(all[i]), cases[i].keys);
  }
}

TEST_F(HostCli, ShowPrintsADataItemWhosePathFailedWithAnEmptyReferenceAndItsLines) {
  // Code 16 designates no device variable: the primary slot has no stream.
  auto o = Ddhost("--log --set primary_variable_code=16 show read_pv_current_and_percent_range");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  auto j = Json::parse(o.out);
  const auto& reply = j.at("transactions").at(0).at("reply");
  EXPECT_EQ(reply.at(0).at("ref"), "response_code");
  EXPECT_EQ(reply.at(0).at("ref_kind"), 0);
  for (int i : {2, 3}) {
    EXPECT_EQ(reply.at(i).at("ref"), "");
    EXPECT_TRUE(reply.at(i).at("ref_kind").is_null());
  }
  // Per data item: the slot's line while the host computes dynamic_variables,
  // then the command's own line twice (element and member step).
  const std::string slot = R"(C9\\B3\\0201\\57_2_1.ddl:9886, 30: reference evaluates to Nothing)";
  const std::string analog = R"(00\\02\\0501\\UNIV5.DDL: 694,131: reference evaluates to Nothing)";
  const std::string percent = R"(00\\02\\0501\\UNIV5.DDL: 694, 94: reference evaluates to Nothing)";
  EXPECT_EQ(j.at("log"), Json({slot, analog, analog, slot, percent, percent}));
}

TEST_F(HostCli, ShowResolvesThePrimaryVariablesStreamOnTheSimulatedInstrument) {
  auto o = Ddhost("--log show read_pv_current_and_percent_range");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  auto j = Json::parse(o.out);
  const auto& reply = j.at("transactions").at(0).at("reply");
  EXPECT_EQ(reply.at(2).at("ref"), "iout1actcur");
  EXPECT_EQ(reply.at(3).at("ref"), "flow_percent_range");
  EXPECT_TRUE(j.at("log").empty()) << j.at("log");
}

// On the simulated instrument only commands write lines: those naming stream
// members no stream defines, one per such data item, and none that reaches a
// member through the dynamic variables. Arrays and collections write none.
TEST_F(HostCli, DumpLogsOnlyTheMembersNoStreamDefines) {
  auto o = Ddhost("--log dump");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::map<std::string, std::size_t> lines;
  std::istringstream in(o.out);
  for (std::string line; std::getline(in, line);) {
    auto j = Json::parse(line);
    if (!j.at("log").empty()) {
      EXPECT_EQ(j.at("kind"), "command") << j.at("name");
      lines[j.at("name")] = j.at("log").size();
    }
  }
  EXPECT_EQ(lines["read_pv_sensor_info"], 5u);
  EXPECT_EQ(lines["write_pv_damping_value"], 2u);
  EXPECT_EQ(lines["write_pv_sensor_serial_number"], 2u);
  for (const char* resolved : {"read_pv_current_and_percent_range", "enter_exit_fixed_pv_current_mode",
                               "trim_pv_current_dac_zero", "trim_pv_current_dac_gain"})
    EXPECT_EQ(lines.count(resolved), 0u) << resolved;
}

TEST_F(HostCli, DynamicVariablesFollowTheCodes) {
  auto o = Ddhost("--set primary_variable_code=4 --set fourth_variable_code=21 show dynamic_variables");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const auto elements = Json::parse(o.out).at("elements");
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_EQ(elements.at(0).at("ref"), "volumeflow2_stream");
  EXPECT_EQ(elements.at(0).at("ref_kind"), 9);
  EXPECT_EQ(elements.at(3).at("ref"), "tot1ovl_stream");
}

TEST_F(HostCli, UnknownItemExitsTwoNamingIt) {
  auto o = Ddhost("show no_such_item");
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_NE(o.err.find("no item named 'no_such_item'"), std::string::npos) << o.err;
  EXPECT_TRUE(o.out.empty()) << o.out;
}

TEST_F(HostCli, ModuleThatCannotBeLoadedIsNamedWithTheReason) {
  struct Case {
    std::string path, reason;
  };
  const Case cases[] = {
      {"/nonexistent", "no such file"},
      {QRV_HARTCOMPS_FILE, "not an in-process server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto o = Ddhost("--module " + Quote(c.path) + " info");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find(c.path), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
  }
}

// Every file built finds the libraries it needs beside itself and nowhere
// else: its run path (read with readelf, RUNPATH or RPATH) names $ORIGIN
// alone, never the build folder. The tools, the module and the tools'
// library carry one, to find each other.
TEST_F(HostCli, EveryBuiltFileLooksForLibrariesBesideItselfAlone) {
  namespace fs = std::filesystem;
  std::set<std::string> withRunPath;
  for (const auto& entry : fs::directory_iterator(fs::path(QRV_DDHOST_FILE).parent_path())) {
    char magic[4] = {};
    if (!entry.is_regular_file() || !std::ifstream(entry.path(), std::ios::binary).read(magic, 4) ||
        std::string(magic, 4) != "\x7f" "ELF")
      continue;
    const std::string file = entry.path().string();
    const auto dynamic = qrvtest::RunCommand("readelf -d " + Quote(file));
    ASSERT_EQ(dynamic.exit_code, 0) << file;
    std::istringstream lines(dynamic.out);
    for (std::string line; std::getline(lines, line);)
      if (line.find("(RUNPATH)") != std::string::npos || line.find("(RPATH)") != std::string::npos) {
        EXPECT_EQ(line.substr(line.find('[')), "[$ORIGIN]") << file;
        withRunPath.insert(file);
      }
  }
  for (const std::string file : {QRV_DDHOST_FILE, QRV_REGSVR_FILE, QRV_MODULE_FILE, QRV_HARTCOMPS_FILE})
    EXPECT_EQ(withRunPath.count(file), 1u) << file;
}

// A tool copied alone to another folder does not run: the system loader
// refuses it (127), naming the tools' library it finds nowhere, rather than
// loading the one in the build folder. With the library beside it, it runs.
TEST_F(HostCli, ACopiedToolFindsTheToolsLibraryOnlyBesideIt) {
  namespace fs = std::filesystem;
  const fs::path alone = fs::path(store_.Folder()) / "alone", beside = fs::path(store_.Folder()) / "beside";
  fs::create_directories(alone);
  fs::create_directories(beside);
  const std::string noPath = "env -u LD_LIBRARY_PATH ";
  for (const std::string tool : {QRV_DDHOST_FILE, QRV_REGSVR_FILE}) {
    SCOPED_TRACE(tool);
    const fs::path copy = alone / fs::path(tool).filename();
    fs::copy_file(tool, copy);
    const auto o = Run(copy.string(), "--help", noPath);
    EXPECT_EQ(o.exitCode, 127);
    EXPECT_NE(o.err.find("libqrvhartcomps.so"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
  fs::copy_file(QRV_DDHOST_FILE, beside / "ddhost");
  fs::copy_file(QRV_HARTCOMPS_FILE, beside / "libqrvhartcomps.so");
  const auto o = Run((beside / "ddhost").string(), "--module " + Quote(fs::absolute(qrvtest::ModuleFile()).string()) + " info", noPath);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(Json::parse(o.out).at("server_name"), "QRVTMB_HC9B30201.dll");
}

TEST_F(HostCli, RegisterThenLoadByProgIdThenUnregister) {
  const std::string module = qrvtest::ModuleFile();

  auto unknown = Ddhost("--progid QRVTMB_HC9B30201 info");
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("QRVTMB_HC9B30201.KernelInformation"), std::string::npos) << unknown.err;

  auto reg = Regsvr(Quote(module));
  ASSERT_EQ(reg.exitCode, 0) << reg.err;
  auto info = Ddhost("--progid QRVTMB_HC9B30201 info");
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(Json::parse(info.out).at("device_name"), "Kavelo Flow / XRV57 / V1.01.00");

  auto unreg = Regsvr("-u " + Quote(module));
  ASSERT_EQ(unreg.exitCode, 0) << unreg.err;
  auto gone = Ddhost("--progid QRVTMB_HC9B30201 info");
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_NE(gone.err.find("not registered"), std::string::npos) << gone.err;
}

TEST_F(HostCli, RegsvrFailsClearlyOnAFileThatIsNoServer) {
  const std::string missing = store_.Folder() + "/missing.dll";
  const std::pair<std::string, std::string> cases[] = {
      {missing, "no such file"},
      {QRV_HARTCOMPS_FILE, "not an in-process server"},
  };
  for (const auto& [path, reason] : cases) {
    for (const char* flag : {"", "-u "}) {
      SCOPED_TRACE(flag + path);
      auto o = Regsvr(flag + Quote(path));
      EXPECT_NE(o.exitCode, 0);
      EXPECT_NE(o.err.find(path), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(reason), std::string::npos) << o.err;
    }
  }
  auto usage = Regsvr("");
  EXPECT_NE(usage.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(store_.Path())) << "a failed run wrote the registry store";
}

// An error raised inside the module reaches ddhost as a host error, whether
// the module was loaded from its file or through the registry, and the module
// stays loaded until the error has been reported.
TEST_F(HostCli, AnErrorRaisedInsideTheModuleIsReportedAndExitsOne) {
  ASSERT_EQ(Regsvr(Quote(qrvtest::ModuleFile())).exitCode, 0);
  for (const std::string load : {"", "--progid QRVTMB_HC9B30201 "}) {
    SCOPED_TRACE(load);
    auto o = Ddhost(load + "--set hartaccesscode=1234 show primary_variable_code", Env("QRV_SERVICE_CODE", "12345"));
    EXPECT_EQ(o.exitCode, 1) << o.err;
    EXPECT_NE(o.err.find("ddhost: host error 0x80070057 from QRVTMB_HC9B30201.Variables: computing the attributes "
                         "of variable 'primary_variable_code': the setting QRV_SERVICE_CODE must be a number of 4 digits"),
              std::string::npos)
        << o.err;
  }
}

// primary_variable_code is writable only while hartaccesscode holds the
// service code, here 0123: the value given to --set decides.
TEST_F(HostCli, SetReadsDecimalAndHexadecimalNumbers) {
  const std::pair<std::string, bool> cases[] = {
      {"0123", true}, {"123", true}, {"0x7B", true}, {"0x007b", true}, {"83", false}, {"0124", false},
  };
  for (const auto& [value, writable] : cases) {
    SCOPED_TRACE(value);
    auto o = Ddhost("--set hartaccesscode=" + value + " show primary_variable_code", Env("QRV_SERVICE_CODE", "0123"));
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Json::parse(o.out).at("handling").at("write"), writable);
  }
}

// A module named by a relative file name, with or without a folder, is that
// file in the current folder, never one found on the library search path; a
// module reached through a symbolic link reports the link's folder.
TEST_F(HostCli, ModuleFileNamesAreTheFilesNamed) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::canonical(store_.Folder());
  fs::create_directories(folder / "sub");
  fs::copy_file(qrvtest::ModuleFile(), folder / "QRVTMB_HC9B30201.dll");
  fs::copy_file(qrvtest::ModuleFile(), folder / "renamed.dll");
  fs::create_symlink(fs::absolute(qrvtest::ModuleFile()), folder / "sub" / "linked.dll");
  const struct {
    std::string module;
    fs::path serverPath;
  } cases[] = {
      {"QRVTMB_HC9B30201.dll", folder},
      {"renamed.dll", folder},
      {"./renamed.dll", folder},
      {"sub/linked.dll", folder / "sub"},
      {(folder / "sub" / "linked.dll").string(), folder / "sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    auto o = Ddhost("--module " + Quote(c.module) + " info", InFolder(folder));
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Json::parse(o.out).at("server_path"), c.serverPath.string());
  }

  // regsvr registers the copy in the current folder, under the path it was loaded from.
  auto reg = Regsvr("QRVTMB_HC9B30201.dll", InFolder(folder));
  ASSERT_EQ(reg.exitCode, 0) << reg.err;
  const std::string clsid = "CLSID\\{6A3E1C21-9B7F-4C41-A2D5-0C9B30201001}\\InprocServer32";
  EXPECT_EQ(Json::parse(std::ifstream(store_.Path())).at(clsid).at(""), (folder / "QRVTMB_HC9B30201.dll").string());
  auto regLinked = Regsvr("linked.dll", InFolder(folder / "sub"));
  ASSERT_EQ(regLinked.exitCode, 0) << regLinked.err;
  EXPECT_EQ(Json::parse(std::ifstream(store_.Path())).at(clsid).at(""), (folder / "sub" / "linked.dll").string());
}

// A relative module name is judged by its full name, the current folder's
// name and its own, which the host shows (server_path) and the registry would
// hold: in a folder whose name is no UTF-8 both tools refuse it before
// anything loads, exactly as the same file named from the root, and nothing is
// registered.
TEST_F(HostCli, ARelativeModuleNameIsJudgedByItsFullName) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::canonical(store_.Folder()) / "d\xfe";
  fs::create_directories(folder);
  fs::copy_file(qrvtest::ModuleFile(), folder / "QRVTMB_HC9B30201.dll");
  const std::string full = Quote((folder / "QRVTMB_HC9B30201.dll").string());
  const std::string shown = fs::canonical(store_.Folder()).string() + "/d\\xfe/QRVTMB_HC9B30201.dll";
  for (const bool regsvr : {false, true}) {
    const auto run = [&](const std::string& module) {
      return regsvr ? Regsvr(module, InFolder(folder)) : Ddhost("--module " + module + " info", InFolder(folder));
    };
    const auto absolute = run(full);
    SCOPED_TRACE(regsvr ? "regsvr" : "ddhost");
    EXPECT_EQ(absolute.exitCode, 2) << absolute.err;
    EXPECT_EQ(absolute.err.substr(0, absolute.err.find('\n')),
              (regsvr ? "regsvr: module: '" : "ddhost: --module: '") + shown + "' is not valid UTF-8");
    for (const std::string relative : {"QRVTMB_HC9B30201.dll", "./QRVTMB_HC9B30201.dll"}) {
      const auto o = run(relative);
      EXPECT_EQ(o.exitCode, 2) << relative << o.err;
      EXPECT_EQ(o.err, absolute.err) << relative;
      EXPECT_TRUE(o.out.empty()) << relative << o.out;
    }
  }
  // The default module beside a ddhost in that folder is judged the same way.
  fs::copy_file(QRV_DDHOST_FILE, folder / "ddhost");
  fs::copy_file(QRV_HARTCOMPS_FILE, folder / "libqrvhartcomps.so");
  const auto o = Run((folder / "ddhost").string(), "info", "env -u LD_LIBRARY_PATH ");
  EXPECT_EQ(o.exitCode, 2) << o.err;
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "ddhost: --module: the default module beside ddhost, '" + shown +
                                                   "', is not valid UTF-8 (the host shows its folder as text); move "
                                                   "ddhost and the module to a folder whose name is, or name another module");
  EXPECT_FALSE(fs::exists(store_.Path())) << "a refused run wrote the registry store";
}

// A name that leads through /proc stands for what this process has open, and
// for another file in every other (the trial load's, a later host's): both
// tools refuse it before anything loads, naming the file, and nothing is
// registered. A relative name where the current folder is gone is refused
// naming the file too.
TEST_F(HostCli, ModuleNamesOfThisProcessAloneAreRefused) {
  namespace fs = std::filesystem;
  const std::string module = Quote(qrvtest::ModuleFile());
  const std::string through = Quote("/proc/self/cwd/" + fs::absolute(qrvtest::ModuleFile()).relative_path().string());
  const struct {
    std::string args, module;
  } cases[] = {
      {"/dev/stdin < " + module, "/dev/stdin"},
      {"/dev/fd/3 3< " + module, "/dev/fd/3"},
      {"/proc/self/fd/3 3< " + module, "/proc/self/fd/3"},
      {through, "/proc/self/cwd/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    for (const bool regsvr : {false, true}) {
      const auto o = regsvr ? Regsvr(c.args) : Ddhost("--module " + c.args + " info");
      EXPECT_EQ(o.exitCode, 1) << o.err;
      EXPECT_NE(o.err.find(c.module), std::string::npos) << o.err;
      EXPECT_NE(o.err.find("cannot be loaded: its name leads through /proc"), std::string::npos) << o.err;
    }
    EXPECT_FALSE(fs::exists(store_.Path()));
  }

  const std::string gone = Quote(store_.Folder() + "/gone");
  const std::string inGone = "mkdir " + gone + " && cd " + gone + " && rmdir " + gone + " && ";
  for (const bool regsvr : {false, true}) {
    const auto o = regsvr ? Regsvr("m.dll", inGone) : Ddhost("--module m.dll info", inGone);
    EXPECT_EQ(o.exitCode, 1) << o.err;
    EXPECT_NE(o.err.find("m.dll: cannot be loaded: the current folder, from which its relative name is taken, cannot be known"),
              std::string::npos)
        << o.err;
  }
}

// A usage error names the option and exits 2, whatever code the parser has
// for it; asking for help is no error.
TEST_F(HostCli, RegsvrUsageErrorsExitTwoNamingTheOption) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "the module file is missing"},
      {"--bogus x.dll", "'--bogus' is no option"},
      // A name starting with '-' before -- is an option regsvr does not have, even one the parser takes for a file.
      {"-x", "'-x' is no option; a module file whose name starts with '-' goes after -- (regsvr -- -x)"},
      {"-1", "'-1' is no option; a module file whose name starts with '-' goes after --"},
      {"-u -1", "'-1' is no option"},
      {"a.dll b.dll", "b.dll"},
      {"--unregister=maybe a.dll", "--unregister"},
      {"''", "module: an empty name names no file"},
      {"-u ''", "module: an empty name names no file"},
      {"\"/bad$(printf '\\377').dll\"", "module: '/bad\\xff.dll' is not valid UTF-8"},
      {"-u \"/bad$(printf '\\377').dll\"", "module: '/bad\\xff.dll' is not valid UTF-8"},
      {"-u=1 a.dll", "-u takes no value, not '1'"},
      {"--unregister=-1 a.dll", "--unregister takes no value, not '-1'"},
      {"--unregister= a.dll", "--unregister takes no value"},
  };
  for (const auto& [args, named] : cases) {
    SCOPED_TRACE(args);
    auto o = Regsvr(args);
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
  }
  auto help = Regsvr("--help");
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_NE(help.out.find("--unregister"), std::string::npos) << help.out;
  EXPECT_FALSE(std::filesystem::exists(store_.Path())) << "a refused run wrote the registry store";
}

// A failing registration names the file, the failure code and the reason.
TEST_F(HostCli, RegsvrNamesTheReasonOfAFailure) {
  namespace fs = std::filesystem;
  const std::string unreadable = store_.Folder() + "/unreadable.json";
  std::ofstream(unreadable) << "{ not json";
  const std::string blocker = store_.Folder() + "/plain-file";
  std::ofstream(blocker) << "a file where a folder belongs";
  const std::string unwritable = blocker + "/registry.json";
  const struct {
    std::string flag, store, reason;
  } cases[] = {
      {"", unreadable, "the registry store " + unreadable + " is unreadable"},
      {"-u ", unreadable, "the registry store " + unreadable + " is unreadable"},
      {"", unwritable, "the registry store " + unwritable + " is unreadable: Not a directory"},
  };
  const std::string module = qrvtest::ModuleFile();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag + c.store);
    auto o = Regsvr(c.flag + Quote(module), Env("QRV_REGISTRY_FILE", c.store));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find(module), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("failed with 0x80040201"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
  }
}

// A damaged module file is refused before the system loader maps it (which
// faults on a file cut short), by both tools, with the reason and exit 1.
TEST_F(HostCli, DamagedModuleFilesAreRefusedBeforeLoading) {
  namespace fs = std::filesystem;
  const std::string module = qrvtest::ModuleFile();
  const auto size = fs::file_size(module);
  std::string whole(size, '\0');
  std::ifstream(module, std::ios::binary).read(whole.data(), static_cast<std::streamsize>(size));
  // The module's first page with one field of its ELF header changed.
  auto patched = [&](std::size_t at, std::string bytes) { return whole.substr(0, 4096).replace(at, bytes.size(), bytes); };
  const struct {
    std::string name, content, reason;
  } cases[] = {
      {"empty.dll", "", "the file is empty"},
      {"cut-40.dll", whole.substr(0, 40), "less than its ELF header"},
      {"cut-100.dll", whole.substr(0, 100), "program headers end beyond"},
      {"cut-4096.dll", whole.substr(0, 4096), "loadable segment"},
      {"cut-half.dll", whole.substr(0, size / 2), "cut short"},
      {"cut-last-byte.dll", whole.substr(0, size - 1), "section headers end beyond"},
      {"text.dll", "plain text, long enough to hold an ELF header if it were one.......", "not an ELF file"},
      {"class32.dll", patched(EI_CLASS, std::string(1, ELFCLASS32)), "32-bit"},
      {"executable.dll", patched(16, std::string("\x02\x00", 2)), "not a shared library but an executable"},
      {"machine.dll", patched(18, std::string("\x02\x00", 2)), "another architecture"},
  };
  const fs::path folder = store_.Folder();
  fs::create_directory(folder / "folder.dll");
  ASSERT_EQ(::mkfifo((folder / "fifo.dll").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder / "socket.dll").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  std::vector<std::pair<std::string, std::string>> files = {
      {(folder / "folder.dll").string(), "it is a folder, not a file"},
      {(folder / "fifo.dll").string(), "it is a named pipe (FIFO), not a file"},
      {socketPath, "it is a socket, not a file"},
      {"/dev/null", "it is a character device, not a file"},
  };
  for (const auto& c : cases) {
    std::ofstream(folder / c.name, std::ios::binary) << c.content;
    files.emplace_back((folder / c.name).string(), c.reason);
  }
  whole.clear();
  for (const auto& [file, reason] : files) {
    const std::pair<std::string, std::string> runs[] = {{QRV_DDHOST_FILE, "--module " + Quote(file) + " info"},
                                                         {QRV_REGSVR_FILE, Quote(file)}};
    for (const auto& [tool, args] : runs) {
      SCOPED_TRACE(tool + " " + args);
      auto o = Run(tool, args);
      EXPECT_EQ(o.exitCode, 1) << o.err;
      EXPECT_NE(o.err.find(file + ": cannot be loaded: "), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(reason), std::string::npos) << o.err;
    }
  }
  EXPECT_FALSE(fs::exists(store_.Path())) << "a refused module wrote the registry store";
}

// ---------------------------------------------------------------- bad registry stores

namespace fs = std::filesystem;

// Every entry of a folder as lstat sees it: kind, mode, link target, bytes.
struct Entry {
  std::string kind;  // type and permission bits, or the link target
  std::string bytes;
  bool operator==(const Entry&) const = default;
};
std::map<std::string, Entry> Snapshot(const fs::path& folder) {
  std::map<std::string, Entry> all;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st{};
    EXPECT_EQ(::lstat(e.path().c_str(), &st), 0) << e.path();
    Entry entry;
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode));
    entry.kind = S_ISLNK(st.st_mode) ? "link to " + fs::read_symlink(e.path()).string() : mode;
    if (S_ISREG(st.st_mode)) {
      std::stringstream bytes;
      bytes << std::ifstream(e.path(), std::ios::binary).rdbuf();
      entry.bytes = bytes.str();
    }
    all[e.path().lexically_relative(folder).string()] = entry;
  }
  return all;
}

// The tools against each kind of bad store: a store that is no registry is
// refused by all three runs, named, and left exactly as it was; the others
// are used where they are, the way they are. Permission rows run the tools as
// an unprivileged user, for whom permissions hold even when the tests run as
// the superuser.
TEST_F(HostCli, BadRegistryStoresAreRefusedUnchangedOrUsedInPlace) {
  const std::string module = qrvtest::ModuleFile();
  const std::string clsidKey = "CLSID\\{6A3E1C21-9B7F-4C41-A2D5-0C9B30201001}";
  const std::string others = R"({"Other\\Key": {"": "kept"}})";
  auto file = [](const fs::path& path, const std::string& text, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    fs::permissions(path, mode);
    return path;
  };
  const struct {
    std::string name;
    std::function<fs::path(const fs::path&)> make;  // builds the case in its folder, gives the store path
    std::string refusal;                            // "" for a store the tools use
    bool unprivileged = false;
    bool writers_only = false;  // refused by regsvr and regsvr -u alone: ddhost only reads it
  } cases[] = {
      {"NUL and more text",
       [&](const fs::path& d) { return file(d / "s.json", others + std::string(1, '\0') + "more"); },
       "it holds a NUL byte at byte " + std::to_string(others.size())},
      {"text after the JSON", [&](const fs::path& d) { return file(d / "s.json", others + " x"); },
       "parse error at line 1, column " + std::to_string(others.size() + 2)},
      {"key twice", [&](const fs::path& d) { return file(d / "s.json", R"({"Other":{"a":"1"},"Other":{"b":"2"}})"); },
       "the key \"Other\" occurs twice"},
      {"value twice", [&](const fs::path& d) { return file(d / "s.json", R"({"Other":{"a":"1","a":"2"}})"); },
       "the value \"a\" of the key \"Other\" occurs twice"},
      {"key with a NUL", [&](const fs::path& d) { return file(d / "s.json", R"({"O\u0000":{"a":"1"},"O\u0000":{}})"); },
       "the key \"O\\u0000\" occurs twice"},
      {"trailing slash",
       [&](const fs::path& d) {
         fs::create_directories(d);
         return fs::path((d / "missing.json").string() + "/");
       },
       "the name is a folder's, not a file's"},
      {"read-only store", [&](const fs::path& d) { return file(d / "s.json", others, fs::perms(0444)); },
       "Permission denied (the file is not writable for this user)", true, true},
      // The superuser, whom the kernel would let write it, keeps it read-only too.
      {"read-only store, this user", [&](const fs::path& d) { return file(d / "s.json", others, fs::perms(0444)); },
       ::geteuid() == 0 ? "the file is read-only (no write permission for anyone)" : "Permission denied", false, true},
      {"a name of 250 bytes", [&](const fs::path& d) { return file(d / std::string(250, 'n'), others); }, ""},
      {"array", [&](const fs::path& d) { return file(d / "s.json", "[1,2,3]"); }, "it holds a JSON array"},
      {"text", [&](const fs::path& d) { return file(d / "s.json", "\"text\""); }, "it holds a JSON string"},
      {"number", [&](const fs::path& d) { return file(d / "s.json", "42"); }, "it holds a JSON number"},
      {"null", [&](const fs::path& d) { return file(d / "s.json", "null\n"); }, "it holds a JSON null"},
      {"key holding text",
       [&](const fs::path& d) { return file(d / "s.json", Json{{clsidKey, "x"}}.dump()); },
       "the key \"" + clsidKey + "\" holds a JSON string"},
      {"value not text",
       [&](const fs::path& d) { return file(d / "s.json", R"({"Other": {"": "x", "n": 5}})"); },
       "the value \"n\" of the key \"Other\" is a JSON number"},
      {"folder",
       [&](const fs::path& d) {
         fs::create_directories(d / "s.json");
         return d / "s.json";
       },
       "it is a folder"},
      {"path through a file",
       [&](const fs::path& d) { return file(d / "plain", "a file where a folder belongs") / "s.json"; },
       "Not a directory"},
      {"unreadable", [&](const fs::path& d) { return file(d / "s.json", others, fs::perms::none); },
       "Permission denied", true},
      {"no store yet",
       [&](const fs::path& d) {
         fs::create_directories(d);
         return d / "s.json";
       },
       ""},
      {"mode 600", [&](const fs::path& d) { return file(d / "s.json", others, fs::perms(0600)); }, ""},
      {"symbolic link",
       [&](const fs::path& d) {
         file(d / "real" / "s.json", others);
         fs::create_symlink("real/s.json", d / "link.json");
         return d / "link.json";
       },
       ""},
      {"link to no store yet",
       [&](const fs::path& d) {
         fs::create_directories(d / "real");
         fs::create_symlink(d / "real" / "s.json", d / "link.json");
         return d / "link.json";
       },
       ""},
      {"read-only folder",
       [&](const fs::path& d) {
         const auto store = file(d / "ro" / "s.json", others, fs::perms(0666));
         fs::permissions(d / "ro", fs::perms(0555));
         return store;
       },
       "", true},
  };

  // Unprivileged: as nobody when the tests run as the superuser, else as the user.
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  fs::permissions(store_.Folder(), fs::perms(0755));
  const bool nobodyCanRun = !root || qrvtest::RunCommand(asNobody + "test -r " + Quote(module)).exit_code == 0;

  std::string skipped;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unprivileged && !nobodyCanRun) {
      skipped += " '" + c.name + "'";
      continue;
    }
    const fs::path folder = fs::path(store_.Folder()) / "case";
    const fs::path store = c.make(folder);
    if (c.unprivileged && root) {
      ASSERT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0);
      for (const auto& e : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
    }
    const std::string context = Env("QRV_REGISTRY_FILE", store.string()) + (c.unprivileged && root ? asNobody : "");
    const auto before = Snapshot(folder);
    const bool existed = fs::exists(store);
    auto regsvr = [&](const std::string& flag) { return Regsvr(flag + Quote(module), context); };
    auto byProgId = [&] { return Ddhost("--progid QRVTMB_HC9B30201 info", context); };

    if (!c.refusal.empty()) {
      const std::string says = c.writers_only ? "cannot write the registry store " + store.string() + ": "
                                              : "the registry store " + store.string() + " is unreadable: ";
      std::vector<Outcome> runs{regsvr(""), regsvr("-u ")};
      if (!c.writers_only) runs.push_back(byProgId());
      for (const auto& o : runs) {
        EXPECT_EQ(o.exitCode, 1) << o.err;
        EXPECT_NE(o.err.find(says + c.refusal), std::string::npos) << o.err;
      }
      EXPECT_EQ(Snapshot(folder), before);
    } else {
      auto reg = regsvr("");
      EXPECT_EQ(reg.exitCode, 0) << reg.err;
      EXPECT_NE(reg.out.find("DllRegisterServer in " + module + " succeeded (registry store " + store.string()),
                std::string::npos)
          << reg.out;
      auto loaded = byProgId();
      EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
      const Json registered = Json::parse(std::ifstream(store));
      EXPECT_TRUE(registered.contains(clsidKey)) << registered.dump();
      EXPECT_EQ(registered.contains("Other\\Key"), existed) << "what others wrote stays";
      auto unreg = regsvr("-u ");
      EXPECT_EQ(unreg.exitCode, 0) << unreg.err;
      auto again = regsvr("-u ");
      EXPECT_EQ(again.exitCode, 0) << again.err;
      EXPECT_NE(again.out.find("succeeded: nothing was registered"), std::string::npos) << again.out;
      auto gone = byProgId();
      EXPECT_EQ(gone.exitCode, 1);
      EXPECT_NE(gone.err.find("not registered"), std::string::npos) << gone.err;
      // Every entry there before is still the same kind with the same mode (a
      // link still a link), and the only new entry is a store written through.
      const auto after = Snapshot(folder);
      for (const auto& [path, entry] : before) {
        ASSERT_TRUE(after.count(path)) << path;
        EXPECT_EQ(after.at(path).kind, entry.kind) << path;
      }
      for (const auto& [path, entry] : after) {
        if (!before.count(path)) {
          EXPECT_EQ(fs::weakly_canonical(folder / path), fs::weakly_canonical(store));
        }
      }
    }
    std::error_code ignored;
    for (const auto& e : fs::recursive_directory_iterator(folder, ignored))
      if (!fs::is_symlink(e.symlink_status())) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
  }
  if (!skipped.empty())
    GTEST_SKIP() << "rows not run, setpriv cannot run the tools as an unprivileged user here:" << skipped;
}

// A write that fails (here at a file-size limit, set in bytes by prlimit)
// leaves the store exactly as it was, its length included, and leaves behind
// no file or folder the run created, whichever way the store is written.
TEST_F(HostCli, AFailedWriteLeavesTheStoreAsItWas) {
  const std::string module = qrvtest::ModuleFile();
  Json others = Json::object();
  for (int i = 0; i < 40; ++i) others["Other\\" + std::to_string(i)][""] = std::string(50, 'x');
  const std::string text = others.dump(2) + "\n";
  auto write = [](const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const struct {
    std::string name;
    std::function<fs::path(const fs::path&)> make;  // builds the case in its folder, gives the store path
    std::size_t limit;  // bytes a file may hold (standard error, a file here, too)
    std::string reason = "File too large";
  } cases[] = {
      {"rewritten in place (hard link)",
       [&](const fs::path& d) {
         write(d / "s.json", text);
         fs::create_hard_link(d / "s.json", d / "other-name.json");
         return d / "s.json";
       },
       text.size() + 100},
      {"replaced by a new file", [&](const fs::path& d) { return write(d / "s.json", text); }, text.size() + 100},
      {"new store", [&](const fs::path& d) {
         fs::create_directories(d);
         return d / "s.json";
       }, 1024},
      {"new store in new folders", [&](const fs::path& d) {
         fs::create_directories(d);
         return d / "a" / "b" / "s.json";
       }, 1024},
      {"name too long in new folders", [&](const fs::path& d) {
         fs::create_directories(d);
         return d / "a" / "b" / std::string(256, 'n');
       }, 1u << 20, "File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = fs::path(store_.Folder()) / "case";
    const fs::path store = c.make(folder);
    const auto before = Snapshot(folder);
    const auto o = Regsvr(Quote(module), Env("QRV_REGISTRY_FILE", store.string()) + "prlimit --fsize=" +
                                              std::to_string(c.limit) + " ");
    EXPECT_EQ(o.exitCode, 1) << o.err;
    EXPECT_NE(o.err.find("cannot write the registry store " + store.string() + ": " + c.reason), std::string::npos)
        << o.err;
    EXPECT_EQ(Snapshot(folder), before);
    fs::remove_all(folder);
  }
}

// The file a store names for a class is loaded only when it is a whole file
// name from the root: an empty, relative or NUL-cut name is refused, named;
// one that cannot be loaded is said to come from the store.
TEST_F(HostCli, ARegisteredServerMustBeAnAbsoluteFileName) {
  ASSERT_EQ(Regsvr(Quote(qrvtest::ModuleFile())).exitCode, 0);
  const Json registered = Json::parse(std::ifstream(store_.Path()));
  const std::string notAbsolute = ": a registered server must be an absolute file name without NUL bytes";
  const std::pair<std::string, std::string> cases[] = {
      {qrvtest::ModuleFile() + std::string(1, '\0') + "junk", "\\u0000junk'" + notAbsolute},
      {"QRVTMB_HC9B30201.dll", "'QRVTMB_HC9B30201.dll'" + notAbsolute},
      {"", "''" + notAbsolute},
      {"/nonexistent.dll", "(QRVTMB_HC9B30201.KernelInformation) in the registry store: /nonexistent.dll: no such file"},
      // A long name from the store is cut, as all its text in a message.
      {"rel" + std::string(200, 'r'), "'rel" + std::string(61, 'r') + "…'" + notAbsolute},
      {"/" + std::string(200, 'z'), "in the registry store: /" + std::string(63, 'z') + "…: no such file"},
  };
  for (const auto& [server, shown] : cases) {
    SCOPED_TRACE(shown);
    Json store = registered;
    for (auto& [key, values] : store.items())
      if (key.ends_with("\\InprocServer32")) values[""] = server;
    std::ofstream(store_.Path()) << store.dump();
    const auto o = Ddhost("--progid QRVTMB_HC9B30201 info", InFolder(fs::path(qrvtest::ModuleFile()).parent_path()));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find(shown), std::string::npos) << o.err;
  }
}

}  // namespace
