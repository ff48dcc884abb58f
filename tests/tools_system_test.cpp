// The tools where the system gives less than it usually does: no /proc (a
// chroot, or a sandbox that mounts none), a module at the root of its file
// system, a table of open files nearly full, a module replaced while they start. Run as users run them, built
// without sanitizers (QRV_PLAIN_TOOLS): a sanitizer's runtime needs /proc and
// descriptors of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using qrvtest::PlainTools;
using qrvtest::Quote;

class ToolsSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PlainTools().empty()) GTEST_SKIP() << "QRV_PLAIN_TOOLS names no build without sanitizers";
  }
  qrvtest::CommandOutcomeWithErrors Run(const std::string& line) {
    return qrvtest::RunCommand(line, scratch_.Path() + "/stderr.txt");
  }
  std::string Tool(const std::string& name) const { return Quote(PlainTools() + "/" + name); }

  // An installer that puts a new copy of `target` in place of the old one
  // while tools start, alternately a whole copy and one cut short, through
  // `install(name, bytes)`, and each of `commands` run side by side with it
  // again and again. Each ends with exit 0, or is refused in one line naming
  // `named`: a fault of the loader in a file put in place while the trial
  // loads (the loader faults on a file cut short that it maps unchecked) is
  // a refusal too. Only the tool's own load, which is as any program's, may
  // end by the signal of such a fault, SIGBUS or SIGSEGV. Returns the
  // outcomes, so that the caller can see both copies were met.
  struct RaceOutcomes {
    int loaded = 0, refused = 0, faulted = 0;
    std::vector<std::string> refusals;
  };
  RaceOutcomes RaceTheInstaller(const std::string& target, const std::string& good, std::size_t cutTo,
                                const std::vector<std::string>& commands, const std::string& named,
                                const std::function<void(const std::string&, const std::string&)>& install) {
    const std::string folder = scratch_.Path();
    const std::string cut = good.substr(0, cutTo);
    qrvtest::WriteBytes(target, good);
    const std::string env = "QRV_REGISTRY_FILE=" + Quote(folder + "/store.json") + " ";
    std::atomic<bool> stop{false};
    std::thread installer([&] {
      for (unsigned n = 1; !stop; ++n) install(target, n % 2 ? cut : good);
    });
    constexpr int kRuns = 60;
    std::vector<int> runs(commands.size() * kRuns);
    for (std::size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<int>(i);
    std::mutex said;
    RaceOutcomes outcomes;
    qrvtest::EachRowSideBySide(runs, [&](int run, std::size_t) {
      const std::string& command = commands[static_cast<std::size_t>(run) % commands.size()];
      SCOPED_TRACE(command);
      const std::string tool = command.substr(0, command.find(' '));
      const auto o = qrvtest::RunCommand(env + Tool(tool) + command.substr(tool.size()),
                                         folder + "/stderr" + std::to_string(run) + ".txt");
      const std::lock_guard<std::mutex> one(said);
      if (o.exit_code == 0) {
        ++outcomes.loaded;
        if (command.ends_with(" info")) {
          EXPECT_EQ(Json::parse(o.out).at("server_path").get<std::string>(), folder);
        }
        return;
      }
      if (o.exit_code == 128 + SIGBUS || o.exit_code == 128 + SIGSEGV) {
        ++outcomes.faulted;
        return;
      }
      ++outcomes.refused;
      outcomes.refusals.push_back(o.err);
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
    });
    stop = true;
    installer.join();
    return outcomes;
  }

  // The module itself replaced while tools start: each run loads a whole
  // copy, reporting the folder it was named in, or refuses naming the file
  // (one cut short, or one replaced while it was loaded).
  void RaceTheModulesInstaller(const std::function<void(const std::string&, const std::string&)>& install) {
    const std::string folder = scratch_.Path(), module = folder + "/m.dll";
    const std::string good = qrvtest::ReadBytes(PlainTools() + "/QRVTMB_HC9B30201.dll");
    ASSERT_GT(good.size(), 1'200'000u);
    qrvtest::WriteBytes(module, good);
    ASSERT_EQ(Run("QRV_REGISTRY_FILE=" + Quote(folder + "/store.json") + " " + Tool("regsvr") + " " + Quote(module) +
                  " >/dev/null")
                  .exit_code,
              0);
    const RaceOutcomes o = RaceTheInstaller(module, good, 1'200'000,
                                            {"ddhost --module " + Quote(module) + " info",
                                             "ddhost --module " + Quote(module) + " show tag",
                                             "ddhost --progid QRVTMB_HC9B30201 info", "regsvr " + Quote(module)},
                                            module, install);
    // Both copies were met: the runs raced the installer.
    EXPECT_GT(o.loaded, 0);
    EXPECT_GT(o.refused, 0);
  }

  qrvtest::TempFolder scratch_{"tools-system"};
};

// Without /proc nothing names the folder ddhost runs from: the default module
// is refused in one line naming --module, and no file of the current folder
// is loaded in its place, though one by the module's name lies there. A
// module at the root of its file system is in the folder "/", loaded by its
// file name or through the registry; with /proc, the default module beside a
// ddhost at the root is that one, not the current folder's.
TEST_F(ToolsSystem, AChrootWithoutProcAndAModuleAtTheRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "a chroot needs the superuser";
  if (Run("unshare -m true").exit_code != 0) GTEST_SKIP() << "no mount namespace here";
  const fs::path root = fs::path(scratch_.Path()) / "root";
  fs::create_directories(root / "work");
  fs::create_directories(root / "proc");
  for (const char* file : {"ddhost", "regsvr", "libqrvhartcomps.so", "QRVTMB_HC9B30201.dll"})
    fs::copy_file(fs::path(PlainTools()) / file, root / file);
  fs::copy_file(root / "QRVTMB_HC9B30201.dll", root / "work" / "QRVTMB_HC9B30201.dll");
  // The system's programs and libraries as this system has them: a link
  // where it has one (a merged /usr), else the folder mounted.
  std::string mounts = "true";
  for (const std::string top : {"usr", "bin", "lib", "lib64"}) {
    const fs::path system = "/" + top;
    if (fs::is_symlink(system)) {
      fs::create_symlink(fs::read_symlink(system), root / top);
    } else if (fs::is_directory(system)) {
      fs::create_directory(root / top);
      mounts += " && mount --rbind " + system.string() + " " + Quote((root / top).string());
    }
  }
  // In a mount namespace of its own, /proc mounted in the root only where a
  // row says so. Without /proc the system loader finds the tools' library
  // on the library path alone.
  const auto inRoot = [&](const std::string& command, bool proc) {
    const std::string setUp = mounts + (proc ? " && mount --rbind /proc " + Quote((root / "proc").string()) : "");
    return Run("unshare -m sh -c " +
               Quote(setUp + " && LD_LIBRARY_PATH=/ QRV_REGISTRY_FILE=/store.json chroot " + Quote(root.string()) +
                     " /bin/sh -c " + Quote(command)));
  };
  const struct {
    const char* command;
    bool proc;
    const char* serverPath;  // nullptr: refused
  } cases[] = {
      {"cd /work && /ddhost info", false, nullptr},
      {"cd /work && /ddhost --module QRVTMB_HC9B30201.dll info", false, "/work"},
      {"/ddhost --module /QRVTMB_HC9B30201.dll info", false, "/"},
      {"/regsvr /QRVTMB_HC9B30201.dll >/registered.txt && /ddhost --progid QRVTMB_HC9B30201 info", false, "/"},
      {"cd /work && /ddhost info", true, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.proc ? " (with /proc)" : ""));
    const auto o = inRoot(c.command, c.proc);
    if (!c.serverPath) {
      EXPECT_EQ(o.exit_code, 1);
      EXPECT_EQ(o.err,
                "ddhost: the folder of ddhost cannot be known (/proc/self/exe: No such file or directory), so there "
                "is no default module: name the module file with --module\n");
      EXPECT_EQ(o.out, "");
      continue;
    }
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(Json::parse(o.out).at("server_path").get<std::string>(), c.serverPath);
  }
}

// A table of open files nearly full stops a tool at whichever step meets the
// limit first, and the message names the limit, never the file or input as
// at fault: exit 0, or exit 1 and one line naming the step and the limit.
// A tool needs 6 descriptors, its standard streams included. With its
// standard input closed a tool puts /dev/null in its place, which takes the
// last descriptor of 3: the first file it opens meets the limit. No
// descriptor of the test's own reaches the tool to take a place.
TEST_F(ToolsSystem, TheLimitOnOpenFilesIsNamedWhicheverStepMeetsIt) {
  const std::string module = PlainTools() + "/QRVTMB_HC9B30201.dll";
  const std::string store = scratch_.Path() + "/store.json", profile = scratch_.Path() + "/profile.json";
  std::ofstream(profile) << R"({"transconf": 4})";
  const std::string env = "QRV_REGISTRY_FILE=" + Quote(store) + " ";
  ASSERT_EQ(Run(env + Tool("regsvr") + " " + Quote(module) + " >/dev/null").exit_code, 0);
  const std::string loading = module + ": cannot be loaded: ";
  const std::string reading = "--profile " + profile + ": cannot be read: ";
  const struct {
    std::string command;
    std::string firstOpen;  // the step that meets the limit where no descriptor is left
  } commands[] = {
      {"ddhost info", loading},
      {"ddhost show tag", loading},
      {"ddhost dump", loading},
      {"ddhost run test_assigncalc", loading},
      {"ddhost edit tag --value 1", loading},
      {"ddhost --progid QRVTMB_HC9B30201 info", "the registry store " + store + " cannot be opened: "},
      {"ddhost --profile " + Quote(profile) + " show tag", reading},
      {"ddhost --progid QRVTMB_HC9B30201 --profile " + Quote(profile) + " dump", reading},
      // Removed and registered again, so the rows after them find it registered.
      {"regsvr -u " + Quote(module), loading},
      {"regsvr " + Quote(module), loading},
  };
  const struct {
    int limit;
    std::string input;
  } limits[] = {{3, " <&-"}, {5, ""}, {6, ""}};
  for (const auto& l : limits) {
    const std::string reached = "the limit of " + std::to_string(l.limit) + " open files (ulimit -n) is reached\n";
    for (const auto& c : commands) {
      SCOPED_TRACE(std::to_string(l.limit) + l.input + ": " + c.command);
      const std::string tool = c.command.substr(0, c.command.find(' '));
      const auto o = Run(env + "prlimit --nofile=" + std::to_string(l.limit) + " " + Tool(tool) +
                         c.command.substr(tool.size()) + " >/dev/null 3>&- 4>&- 5>&- 6>&-" + l.input);
      if (l.limit == 6) {
        EXPECT_EQ(o.exit_code, 0) << o.err;
        continue;
      }
      EXPECT_EQ(o.exit_code, 1);
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      EXPECT_TRUE(o.err.ends_with(reached)) << o.err;
      const std::string step = l.limit == 3 ? c.firstOpen : loading + "no pipe for its trial load: ";
      EXPECT_NE(o.err.find(step + reached), std::string::npos) << o.err;
    }
  }
  // With no descriptor free beyond its standard streams, the system loader
  // cannot open a tool's library: its refusal, before the tool runs.
  for (const char* tool : {"ddhost", "regsvr"}) {
    SCOPED_TRACE(tool);
    const auto o = Run("prlimit --nofile=3 " + Tool(tool) + " --help 3>&-");
    EXPECT_EQ(o.exit_code, 127);
    EXPECT_NE(o.err.find("error while loading shared libraries"), std::string::npos) << o.err;
  }
}

// Renamed over the old one.
TEST_F(ToolsSystem, AModuleReplacedWhileAToolStartsIsLoadedAsItWasChecked) {
  RaceTheModulesInstaller([](const std::string& module, const std::string& bytes) {
    const std::string next = module + ".next";
    qrvtest::WriteBytes(next, bytes);
    std::rename(next.c_str(), module.c_str());
  });
}

// The old one unlinked, and the new one written under its name in pieces, as
// a copy over a slow link arrives, then left there a while, whole: longer
// than a tool takes to start on a loaded machine, so that some starts meet
// one copy from their check to their own load, and others a new one.
TEST_F(ToolsSystem, AModuleUnlinkedAndWrittenAnewWhileAToolStartsIsLoadedAsItWasChecked) {
  RaceTheModulesInstaller([](const std::string& module, const std::string& bytes) {
    std::remove(module.c_str());
    std::ofstream out(module, std::ios::binary);
    constexpr std::size_t kPiece = 256 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(kPiece, bytes.size() - at)));
      out.flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    out.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  });
}

// A library the module needs, beside it, renamed over by a copy cut short
// and by a whole one while tools start. Each run is refused in one line
// naming the module (the module is no real server, so none goes further),
// and those whose load met a copy put in place while it loaded name the
// library as replaced; or, where the tool's own load met it, it may end by
// the fault's signal, as any program would.
TEST_F(ToolsSystem, ALibraryBesideTheModuleReplacedWhileAToolStartsIsRefusedAsReplaced) {
  const std::string folder = scratch_.Path(), module = folder + "/own_handlers.dll",
                    library = folder + "/libqrv_extra.so";
  fs::copy_file(std::string(QRV_OWN_HANDLERS_FOLDER) + "/own_handlers.dll", module);
  const std::string good = qrvtest::ReadBytes(std::string(QRV_OWN_HANDLERS_FOLDER) + "/libqrv_extra.so");
  ASSERT_GT(good.size(), 2'000'000u);
  const RaceOutcomes o = RaceTheInstaller(library, good, good.size() / 2,
                                          {"ddhost --module " + Quote(module) + " info", "regsvr " + Quote(module)},
                                          module, [](const std::string& name, const std::string& bytes) {
                                            const std::string next = name + ".next";
                                            qrvtest::WriteBytes(next, bytes);
                                            std::rename(next.c_str(), name.c_str());
                                          });
  const auto replaced = std::count_if(o.refusals.begin(), o.refusals.end(), [&](const std::string& err) {
    return err.find("a library it needs, " + library + ", was replaced or changed while it was loaded") != std::string::npos;
  });
  EXPECT_GT(replaced, 0);
}

}  // namespace
