// How the tools load a module, as a module's developer sees it: the system
// loader is given the module by the name the user gave, so the libraries that
// lie beside the module are found, and debuggers, valgrind and the loader's
// own trace name the module's file; a name the loader would read its own
// tokens in is refused, and a refusal quotes the loader's reason, not its trace.
#include <elf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using qrvtest::Quote;

// The command that loads `file` with `tool`, ddhost or regsvr.
std::string Loading(const std::string& tool, const std::string& file) {
  return Quote(tool) + (fs::path(tool).filename() == "ddhost" ? " --module " + Quote(file) + " info" : " " + Quote(file));
}

// Both tools, as tested and, where the tests are given them, built without sanitizers.
std::vector<std::string> EveryTool() {
  std::vector<std::string> tools = {QRV_DDHOST_FILE, QRV_REGSVR_FILE};
  if (!qrvtest::PlainTools().empty())
    for (const char* tool : {"ddhost", "regsvr"}) tools.push_back(qrvtest::PlainTools() + "/" + tool);
  return tools;
}

class ModuleLoading : public ::testing::Test {
 protected:
  qrvtest::CommandOutcomeWithErrors Run(const std::string& line) {
    return qrvtest::RunCommand(line, store_.Folder() + "/stderr.txt");
  }
  // A copy of the folder `from` at `real`, named through the link `link`.
  void CopyBehindLink(const fs::path& from, const fs::path& real, const fs::path& link) {
    fs::copy(from, real, fs::copy_options::recursive);
    fs::create_directory_symlink(real, link);
  }
  static bool Have(const std::string& program) {
    return qrvtest::RunCommand("command -v " + program + " >/dev/null 2>&1").exit_code == 0;
  }

  qrvtest::TempRegistry store_;
};

// A module linked with a library of its own that lies beside it (or in a
// folder below it), whichever kind of run path names it and whether or not
// the library has a soname: loaded by --module, registered by regsvr and
// loaded again through the registry, all through a link to its folder, which
// the module reports as its own.
TEST_F(ModuleLoading, AModuleFindsTheLibrariesBesideIt) {
  const std::string folders[] = {QRV_BESIDE_FOLDERS};
  for (const fs::path from : folders) {
    SCOPED_TRACE(from.filename().string());
    const fs::path real = fs::path(store_.Folder()) / ("real-" + from.filename().string());
    const fs::path link = fs::path(store_.Folder()) / from.filename();
    CopyBehindLink(from, real, link);
    const std::string module = Quote((link / "QRVTMB_HC9B30201.dll").string());

    auto o = Run(Quote(QRV_DDHOST_FILE) + " --module " + module + " info");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(Json::parse(o.out).at("server_path"), link.string());
    o = Run(Quote(QRV_REGSVR_FILE) + " " + module);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    o = Run(Quote(QRV_DDHOST_FILE) + " --progid QRVTMB_HC9B30201 info");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(Json::parse(o.out).at("server_path"), link.string());
  }
}

// The loader reads $ORIGIN, $LIB and $PLATFORM (braced too) in a name it is
// given as folders of its own choosing, and would open another file than the
// one checked: such a name is refused by both tools before anything loads or
// is registered. A dollar sign that starts no token is a letter like any other.
TEST_F(ModuleLoading, AFullNameWithALoaderTokenIsRefused) {
  const struct {
    std::string folder;
    bool refused;
  } cases[] = {
      {"$ORIGIN", true},      {"${ORIGIN}", true},  {"a$LIB", true},  {"${PLATFORM}x", true},
      {"$ORIGINAL", false},   {"$origin", false},   {"${LIB", false}, {"$", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = fs::path(store_.Folder()) / c.folder;
    fs::create_directory(folder);
    fs::copy_file(qrvtest::ModuleFile(), folder / "m.dll");
    const std::string module = Quote((folder / "m.dll").string());
    for (const std::string& line : {Quote(QRV_DDHOST_FILE) + " --module " + module + " info",
                                    Quote(QRV_REGSVR_FILE) + " " + module}) {
      const auto o = Run(line);
      if (!c.refused) {
        EXPECT_EQ(o.exit_code, 0) << o.err;
        continue;
      }
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_NE(o.err.find((folder / "m.dll").string() + ": cannot be loaded: its full name holds '$"), std::string::npos)
          << o.err;
    }
  }
  fs::remove(store_.Path());  // what the loaded ones registered
  EXPECT_EQ(Run(Quote(QRV_REGSVR_FILE) + " " + Quote(store_.Folder() + "/${ORIGIN}/m.dll")).exit_code, 1);
  EXPECT_FALSE(fs::exists(store_.Path()));
}

// With the loader's trace on (LD_DEBUG), the trace names the module's file,
// and a module whose library is missing is refused with the loader's reason,
// not the trace's first line.
TEST_F(ModuleLoading, TheLoadersTraceNamesTheModuleAndARefusalQuotesItsReason) {
  const std::string module = fs::absolute(qrvtest::ModuleFile()).string();
  auto o = Run("LD_DEBUG=files " + Quote(QRV_DDHOST_FILE) + " --module " + Quote(module) + " info");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.err.find("file=" + module), std::string::npos);
  EXPECT_EQ(o.err.find("/proc/self/fd"), std::string::npos);

  const fs::path lonely = fs::path(store_.Folder()) / "lonely";
  fs::create_directory(lonely);
  const std::string folders[] = {QRV_BESIDE_FOLDERS};
  fs::copy_file(fs::path(folders[0]) / "QRVTMB_HC9B30201.dll", lonely / "m.dll");
  for (const std::string debug : {"", "LD_DEBUG=libs,files "}) {
    SCOPED_TRACE(debug);
    o = Run(debug + Quote(QRV_DDHOST_FILE) + " --module " + Quote((lonely / "m.dll").string()) + " info");
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.err.find("ddhost: " + (lonely / "m.dll").string() +
                         ": cannot be loaded: the system loader failed on it: libqrvbeside.so: cannot open shared object file"),
              std::string::npos)
        << o.err.substr(0, 2000);
  }
}

// A debugger run on a tool stops in the module, where the module's own file
// is named, and ends; valgrind's runs of both tools, ddhost with its default
// module found beside it, say what they say without it. Both on the tools
// built without sanitizers, whose runtime neither debugger nor valgrind takes.
TEST_F(ModuleLoading, ADebuggerAndValgrindSeeTheModulesFile) {
  if (qrvtest::PlainTools().empty()) GTEST_SKIP() << "QRV_PLAIN_TOOLS names no build without sanitizers";
  const std::string tools = fs::canonical(qrvtest::PlainTools()).string();
  const std::string module = tools + "/QRVTMB_HC9B30201.dll";
  if (Have("gdb")) {
    const std::string gdb = "timeout -s KILL 120 gdb -q -batch -nx -ex 'set breakpoint pending on' -ex ";
    const struct {
      std::string breakAt, tool;
    } runs[] = {
        {"DllGetClassObject", Quote(tools + "/ddhost") + " info"},
        {"DllRegisterServer", Quote(tools + "/regsvr") + " " + Quote(module)},
    };
    for (const auto& r : runs) {
      SCOPED_TRACE(r.tool);
      const auto o = Run(gdb + "'break " + r.breakAt + "' -ex run -ex bt -ex kill --args " + r.tool);
      EXPECT_EQ(o.exit_code, 0) << o.err;
      EXPECT_NE(o.out.find("in " + r.breakAt + " () from " + module), std::string::npos) << o.out;
      EXPECT_EQ(o.out.find("/proc/self/fd"), std::string::npos) << o.out;
    }
  }
  if (!Have("valgrind")) return;
  // Each tool says under valgrind what it says without, and valgrind, told
  // to be quiet, says nothing of its own: no call it does not know, no error.
  // The same sequence from the same empty store, once without and once with.
  const std::string ddhost = Quote(tools + "/ddhost"), regsvr = Quote(tools + "/regsvr");
  const std::string lines[] = {ddhost + " info", ddhost + " dump", regsvr + " " + Quote(module),
                               ddhost + " --progid QRVTMB_HC9B30201 info", regsvr + " -u " + Quote(module)};
  std::vector<qrvtest::CommandOutcomeWithErrors> plain;
  for (const std::string& line : lines) plain.push_back(Run(line));
  fs::remove(store_.Path());
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto o = Run("timeout -s KILL 300 valgrind -q --error-exitcode=99 " + lines[i]);
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, plain[i].out);
    EXPECT_EQ(plain[i].exit_code, 0) << plain[i].err;
  }
  EXPECT_EQ(Json::parse(plain[0].out).at("server_path"), tools);
}

// A process the code of a file started while the file was tried in a child
// process ends with the trial: the file is refused (it is no in-process
// server), and nothing of it is left running.
TEST_F(ModuleLoading, AProcessAFileStartsInItsTrialEndsWithTheTrial) {
  const std::string pids = store_.Folder() + "/forked.txt";
  const auto o = Run("QRV_FORKED_PID_FILE=" + Quote(pids) + " " + Quote(QRV_DDHOST_FILE) + " --module " +
                     Quote(QRV_FORKING_FILE) + " info");
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_NE(o.err.find("not an in-process server"), std::string::npos) << o.err;
  std::ifstream in(pids);
  int pid = 0;
  ASSERT_TRUE(in >> pid) << "the library's code started no process";
  // Ended, or ended and not yet reaped by whoever took it over.
  for (int i = 0; i < 100 && qrvtest::Running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(qrvtest::Running(pid));
  if (qrvtest::Running(pid)) ::kill(pid, SIGKILL);
}

// Another file put in the module's place once the module has been checked
// and tried, just before the tool's own load, which is by the module's name:
// a whole copy is loaded as the file checked; a copy with one byte of its data
// changed, which the loader loads without a word, is refused in one line as
// replaced, and so is a named pipe, whose opening by the loader waits for a
// writer as any program's would: here the test opens it and closes it again,
// and the loader reads nothing. The opening to wait for is the module's
// third: the check's, the look whether it is loaded already, the trial's.
TEST_F(ModuleLoading, AFilePutInTheModulesPlaceBeforeTheToolLoadsIt) {
  const std::string good = qrvtest::ReadBytes(qrvtest::ModuleFile());
  // The last byte of the file's part of its last writable segment.
  std::string changed = good;
  Elf64_Ehdr header{};
  std::memcpy(&header, good.data(), sizeof header);
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    std::memcpy(&segment, good.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) && segment.p_filesz > 0)
      changed[segment.p_offset + segment.p_filesz - 1] ^= 0x5a;
  }
  ASSERT_NE(changed, good);
  const std::string replaced = ": cannot be loaded: it was replaced or changed while it was loaded\n";
  const struct {
    std::string put;  // "pipe", or the bytes of a file
    bool loaded;
  } cases[] = {{good, true}, {changed, false}, {"pipe", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.put == "pipe" ? "pipe" : c.loaded ? "whole copy" : "changed copy");
    const fs::path module = fs::path(store_.Folder()) / "m.dll", next = fs::path(store_.Folder()) / "next";
    qrvtest::WriteBytes(module.string(), good);
    if (c.put == "pipe")
      ASSERT_EQ(::mkfifo(next.c_str(), 0600), 0);
    else
      qrvtest::WriteBytes(next.string(), c.put);
    // The module's openings are held (fanotify, for the superuser) until the
    // test lets them go on, so the new file is put in place at the third,
    // the trial's, whatever the load on the machine: that opening has found
    // the old file by then, and the tool's own is the next. Without that,
    // they are watched (inotify), and the new file put in place as soon as
    // the third is seen.
    const int held = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
    const bool holding = held >= 0 && ::fanotify_mark(held, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, module.c_str()) == 0;
    const int watch = holding ? -1 : ::inotify_init1(IN_CLOEXEC);
    if (!holding) {
      ASSERT_GE(watch, 0);
      ASSERT_GE(::inotify_add_watch(watch, module.c_str(), IN_OPEN), 0);
    }
    qrvtest::CommandOutcomeWithErrors o;
    const auto started = std::chrono::steady_clock::now();
    std::thread tool([&] {
      o = Run("timeout -s KILL 60 " + Quote(QRV_DDHOST_FILE) + " --module " + Quote(module.string()) + " info");
    });
    for (int opened = 0; opened < 3;) {
      pollfd ready{holding ? held : watch, POLLIN, 0};
      alignas(fanotify_event_metadata) char events[4096];
      const ssize_t got = ::poll(&ready, 1, 30'000) == 1 ? ::read(ready.fd, events, sizeof events) : -1;
      if (got <= 0) {
        ADD_FAILURE() << "the openings of the module cannot be watched";
        break;
      }
      for (ssize_t at = 0; at < got;) {
        if (holding) {
          const auto* event = reinterpret_cast<const fanotify_event_metadata*>(events + at);
          if (event->mask & FAN_OPEN_PERM && ++opened == 3) fs::rename(next, module);
          const fanotify_response go{event->fd, FAN_ALLOW};
          (void)!::write(held, &go, sizeof go);
          ::close(event->fd);
          at += event->event_len;
        } else {
          const auto* event = reinterpret_cast<const inotify_event*>(events + at);
          if (event->mask & IN_OPEN) ++opened;
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
    }
    if (!holding) fs::rename(next, module);
    if (held >= 0) ::close(held);
    // The tool's load waits in its opening of the pipe, however long, until
    // a writer comes.
    for (int tries = 0; c.put == "pipe" && tries < 3000; ++tries) {
      const int writer = ::open(module.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) {
        ::close(writer);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    tool.join();
    if (watch >= 0) ::close(watch);
    if (c.loaded) {
      EXPECT_EQ(o.exit_code, 0) << o.err;
    } else {
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_EQ(o.err, "ddhost: " + module.string() + replaced);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  }
}

// A module whose own code, as it is loaded, installs handlers for the signals
// a fault raises (SIGSEGV, SIGBUS) and for SIGALRM, and blocks a signal
// finds them as it set them once the tool has loaded it: the module says so
// as it is unloaded, and its own alarm, raised then, ends nothing. (It is no
// real server: the tools refuse it after the load, with exit 1.)
TEST_F(ModuleLoading, AModulesOwnSignalHandlersAndMaskStayAsItSetThem) {
  const std::string module = std::string(QRV_OWN_HANDLERS_FOLDER) + "/own_handlers.dll";
  const std::vector<std::string> tools = EveryTool();
  for (const std::string& tool : tools) {
    SCOPED_TRACE(tool);
    const auto o = Run("QRV_SAY_OWN_HANDLERS=1 " + Loading(tool, module));
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find("own handlers: kept"), std::string::npos) << o.err;
  }
}

// The loader takes $ORIGIN as the folder of the name it is given: a module
// named through a link to its file in another folder does not find the
// library that lies beside the file, and is refused with the loader's reason.
TEST_F(ModuleLoading, AModuleNamedThroughALinkToItsFileLooksBesideTheLink) {
  const fs::path real = fs::path(store_.Folder()) / "real";
  fs::copy(QRV_OWN_HANDLERS_FOLDER, real);
  const fs::path link = fs::path(store_.Folder()) / "link.dll";
  fs::create_symlink(real / "own_handlers.dll", link);
  const auto o = Run(Quote(QRV_DDHOST_FILE) + " --module " + Quote(link.string()) + " info");
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_NE(o.err.find(link.string() + ": cannot be loaded: the system loader failed on it: libqrv_extra.so: cannot open shared object file"),
            std::string::npos)
      << o.err;
}

// A module's code goes on running as it chooses: a thread its constructor
// started, spinning in its code, never ends a tool by a signal (the tool
// never unloads a module it loaded, and the trial's unload is not judged by
// that thread); a constructor that never returns in the tool's own load,
// though it did in the trial, holds the tool as it would any program, past
// the bound of the trial, until the user ends it.
TEST_F(ModuleLoading, AModulesOwnCodeRunsAsItChoosesAndNeverHoldsOrEndsATool) {
  const std::string module = std::string(QRV_OWN_HANDLERS_FOLDER) + "/own_handlers.dll";
  const std::vector<std::string> tools = EveryTool();
  const auto command = [&](const std::string& tool) { return Loading(tool, module); };
  for (const std::string& tool : tools) {
    SCOPED_TRACE(tool);
    for (int run = 0; run < 5; ++run) {
      const auto o = Run("QRV_OWN_THREAD=1 timeout -s KILL 60 " + command(tool));
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      EXPECT_EQ(o.err.find("cannot be loaded"), std::string::npos) << o.err;
    }
  }
  // Held in the tool's own load twice the trial's bound of 1 second, still
  // running, then ended as a user ends it (SIGTERM, status 143; a job the
  // shell runs in the background ignores SIGINT); a SIGALRM another process
  // sends ends it as it asks (status 142).
  const std::string count = store_.Folder() + "/loads";
  for (const char* sig : {"TERM", "ALRM"}) {
    SCOPED_TRACE(sig);
    fs::remove(count);
    const auto o = Run("QRV_LOAD_SECONDS=1 QRV_OWN_HANG_AFTER=" + Quote(count) + " " + command(tools.back()) +
                       " & tool=$!; while [ \"$(stat -c %s " + Quote(count) + " 2>/dev/null)\" != 2 ]; do sleep 0.05; done; " +
                       "sleep 2; kill -0 $tool && echo held; kill -" + sig + " $tool; wait $tool; echo \"status $?\"");
    EXPECT_NE(o.out.find("held\nstatus " + std::string(*sig == 'T' ? "143" : "142")), std::string::npos) << o.out << o.err;
    EXPECT_EQ(o.err, "") << o.err;
  }
  // Descriptors the module's code closes in the trial, its report's pipe
  // among them, leave the trial's word as it was: the module loads.
  fs::remove(count);
  const auto o = Run("QRV_OWN_CLOSE_FIRST=" + Quote(count) + " " + command(tools.back()));
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_EQ(o.err.find("cannot be loaded"), std::string::npos) << o.err;
}

// The tool's own load runs the module's code as a program that loads a
// library does: the module's constructor finds one thread in the process,
// in the trial and in the tool, none of the tools' watching it.
TEST_F(ModuleLoading, AModulesConstructorFindsItsProcessRunningOneThread) {
  const std::string module = std::string(QRV_OWN_HANDLERS_FOLDER) + "/own_handlers.dll";
  const std::vector<std::string> tools = EveryTool();
  for (const std::string& tool : tools) {
    SCOPED_TRACE(tool);
    const std::string threads = store_.Folder() + "/threads";
    fs::remove(threads);
    const auto o = Run("QRV_OWN_THREADS=" + Quote(threads) + " " + Loading(tool, module));
    EXPECT_EQ(o.exit_code, 1) << o.err;  // no real server, refused once loaded
    EXPECT_EQ(o.err.find("cannot be loaded"), std::string::npos) << o.err;
    EXPECT_EQ(qrvtest::ReadBytes(threads), "1\n1\n");  // the trial's load, the tool's own
  }
}

// QRV_LOAD_SECONDS bounds the trial load: a module whose constructor runs
// for a second and a half loads within 5 seconds and is refused within 1.
TEST_F(ModuleLoading, TheBoundOfALoadIsTheUsersToRaise) {
  const std::string module = std::string(QRV_OWN_HANDLERS_FOLDER) + "/own_handlers.dll";
  const auto command = Loading;
  const std::vector<std::pair<std::string, std::string>> bounds = {
      {QRV_DDHOST_FILE, "5"}, {QRV_DDHOST_FILE, "1"}, {QRV_REGSVR_FILE, "5"}, {QRV_REGSVR_FILE, "1"}};
  qrvtest::EachRowSideBySide(bounds, [&](const std::pair<std::string, std::string>& row, std::size_t i) {
    const auto& [tool, seconds] = row;
    SCOPED_TRACE(tool + " within " + seconds);
    const auto o = qrvtest::RunCommand("QRV_OWN_BUSY_MS=1500 QRV_LOAD_SECONDS=" + seconds + " " + command(tool, module),
                                       store_.Folder() + "/bound" + std::to_string(i) + ".txt");
    EXPECT_EQ(o.exit_code, 1) << o.err;  // no real server: refused once loaded, or by the bound
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.find("cannot be loaded: loading it did not end within 1 second\n") != std::string::npos, seconds == "1")
        << o.err;
  });
}

// A malformed QRV_LOAD_SECONDS is refused by both tools in one line naming
// it, before any module's code runs or the store is touched; an empty one
// counts as unset.
TEST_F(ModuleLoading, AMalformedBoundOfALoadIsRefusedBeforeAnythingRuns) {
  const std::string module = std::string(QRV_OWN_HANDLERS_FOLDER) + "/own_handlers.dll";
  const auto command = Loading;
  ASSERT_EQ(Run(Quote(QRV_REGSVR_FILE) + " " + Quote(qrvtest::ModuleFile())).exit_code, 0);
  const std::string registered = qrvtest::ReadBytes(store_.Path());
  const std::string ran = store_.Folder() + "/ran";
  const std::string malformed[] = {"0", "3601", "-1", "1.5", " 5", "5 ", "5s", "abc", "+5", "0x10", "99999999999999999999"};
  const std::string commands[] = {
      command(QRV_DDHOST_FILE, module), Quote(QRV_DDHOST_FILE) + " --progid QRVTMB_HC9B30201 info",
      command(QRV_REGSVR_FILE, module), Quote(QRV_REGSVR_FILE) + " -u " + Quote(qrvtest::ModuleFile())};
  for (const std::string& value : malformed)
    for (const std::string& line : commands) {
      SCOPED_TRACE("'" + value + "': " + line);
      const auto o = Run("QRV_OWN_THREADS=" + Quote(ran) + " QRV_LOAD_SECONDS=" + Quote(value) + " " + line);
      const std::string tool = line.find("regsvr") != std::string::npos ? "regsvr" : "ddhost";
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_EQ(o.err, tool + ": QRV_LOAD_SECONDS is '" + value + "', not a whole number of seconds from 1 to 3600\n");
      EXPECT_FALSE(fs::exists(ran)) << "the module's code ran";
      EXPECT_EQ(qrvtest::ReadBytes(store_.Path()), registered);
    }
  for (const std::string value : {"", "3600", "0010"}) {
    SCOPED_TRACE("'" + value + "'");
    EXPECT_EQ(Run("QRV_LOAD_SECONDS=" + Quote(value) + " " + commands[1]).exit_code, 0);
  }
}

// A stop in a module's constructor (a debugger's breakpoint, SIGSTOP, Ctrl-Z)
// is no time of the load, however long it lasts: stopped past the bound of
// 10 seconds, in the trial or in the tool's own load (which has no bound),
// and continued, the tool ends as it would have without the stop; so too
// where the limit on open files leaves the tool no descriptor to spare.
TEST_F(ModuleLoading, AStopInAModulesConstructorIsNoTimeOfItsLoad) {
  const std::string module = Quote(std::string(QRV_OWN_HANDLERS_FOLDER) + "/own_handlers.dll");
  struct Stop {
    std::string load;  // the trial's, the tool's own
    std::string limit;  // on open files, where the tool has no descriptor to spare
  };
  std::vector<Stop> stops = {{"1", ""}, {"2", ""}};
  // The tool without sanitizers, whose runtime would take descriptors of its own.
  // Descriptors the test was started with (by ctest, by make) are closed
  // below that limit, so the tool has just the 6 it needs.
  if (!qrvtest::PlainTools().empty()) stops.push_back({"1", "3>&- 4>&- 5>&- prlimit --nofile=6 "});
  qrvtest::EachRowSideBySide(stops, [&](const Stop& stop, std::size_t i) {
    SCOPED_TRACE("stopped in load " + stop.load + (stop.limit.empty() ? "" : " under " + stop.limit));
    const std::string ddhost = stop.limit.empty() ? QRV_DDHOST_FILE : qrvtest::PlainTools() + "/ddhost";
    const std::string pid = store_.Folder() + "/stopped" + std::to_string(i);
    const auto o = qrvtest::RunCommand(
        "(QRV_OWN_STOP=" + stop.load + ":" + Quote(pid) + " " + stop.limit + "timeout -s KILL 60 " + Quote(ddhost) +
            " --module " + module + " info & tool=$!; while [ ! -s " + Quote(pid) +
            " ] && kill -0 $tool; do sleep 0.05; done; sleep 13; kill -CONT $(cat " + Quote(pid) +
            "); wait $tool; echo \"status $?\")",
        pid + ".stderr");
    EXPECT_NE(o.out.find("status 1"), std::string::npos) << o.out << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.find("cannot be loaded"), std::string::npos) << o.err;
  });
  // A trial its own code stops by the terminal's job control, which only the
  // tool could continue, is not waited for past the bound.
  const std::string pid = store_.Folder() + "/stopped-by-terminal";
  const auto started = std::chrono::steady_clock::now();
  const auto o = Run("QRV_OWN_STOP_BY_TERMINAL=1 QRV_OWN_STOP=1:" + Quote(pid) + " timeout -s KILL 60 " +
                     Quote(QRV_DDHOST_FILE) + " --module " + module + " info");
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_NE(o.err.find("own_handlers.dll: cannot be loaded: loading it did not end within 10 seconds\n"), std::string::npos)
      << o.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

// Where the system gives no descriptor of the trial's process (a kernel
// before 5.3 answers ENOSYS, a sandbox's filter may answer EPERM), the tools
// learn of the trial's end by looking at it, and load, register and serve
// the module as they do elsewhere.
TEST_F(ModuleLoading, ALoadWhereTheSystemGivesNoDescriptorOfTheTrialEndsAsAnyOther) {
  const std::string module = Quote(qrvtest::ModuleFile());
  const std::string steps[] = {Quote(QRV_DDHOST_FILE) + " info", Quote(QRV_REGSVR_FILE) + " " + module,
                               Quote(QRV_DDHOST_FILE) + " --progid QRVTMB_HC9B30201 show tag",
                               Quote(QRV_REGSVR_FILE) + " -u " + module};
  struct Step {
    qrvtest::CommandOutcomeWithErrors outcome;
    std::string store;  // as the step left it
  };
  // Every step in turn, from no store, each run behind `before`.
  const auto run = [&](const std::string& before) {
    fs::remove(store_.Path());
    std::vector<Step> ran;
    for (const std::string& step : steps) {
      ran.push_back({Run(before + step), ""});
      if (fs::exists(store_.Path())) ran.back().store = qrvtest::ReadBytes(store_.Path());
    }
    return ran;
  };
  const std::vector<Step> expected = run("");
  for (const Step& step : expected) ASSERT_EQ(step.outcome.exit_code, 0) << step.outcome.err;
  for (const std::string answer : {"ENOSYS", "EPERM"}) {
    const std::vector<Step> ran = run(Quote(QRV_WITHOUT_PROCESS_DESCRIPTORS) + " " + answer + " ");
    if (ran[0].outcome.exit_code == 3 || ran[0].outcome.exit_code == 77)
      GTEST_SKIP() << "no seccomp filter here: " << ran[0].outcome.err;
    for (std::size_t i = 0; i < ran.size(); ++i) {
      SCOPED_TRACE(answer + ": " + steps[i]);
      EXPECT_EQ(ran[i].outcome.exit_code, 0) << ran[i].outcome.err;
      EXPECT_EQ(ran[i].outcome.out, expected[i].outcome.out);
      EXPECT_EQ(ran[i].outcome.err, expected[i].outcome.err);
      EXPECT_EQ(ran[i].store, expected[i].store);
    }
  }
}

// What a module's code does with its own things, as it is loaded, stays its
// own and refuses nothing: a library it makes and loads (from memory, from a
// file it removes or keeps), the library it needs replaced by a whole copy
// between the trial and the tool's own load, descriptors it closes and log
// files it opens in their place (which the trial never writes), descriptors
// it closes and /dev/null put on 0 to 2 as a daemon does (the trial's word
// is in memory, not on a descriptor), and a signal it unblocks.
TEST_F(ModuleLoading, AModulesOwnLibrariesDescriptorsAndMaskStayItsOwn) {
  const std::vector<std::string> tools = EveryTool();
  struct Case {
    std::string name, environment;  // FOLDER stands for the case's own folder
  };
  const std::vector<Case> cases = {
      {"a library from memory", "QRV_OWN_HELPER=memfd"},
      {"a library from a file it removes", "QRV_OWN_HELPER=temp"},
      {"a library from a file it keeps", "QRV_OWN_HELPER=kept"},
      {"its library replaced by a whole copy", "QRV_OWN_RECOPY_FIRST=FOLDER/loads"},
      {"a log in place of closed descriptors", "QRV_OWN_LOG=FOLDER/log"},
      {"a daemon's descriptors", "QRV_OWN_DAEMON_FIRST=FOLDER/loads"},
      {"SIGALRM unblocked", "QRV_OWN_UNBLOCK_ALARM=1 QRV_SAY_OWN_HANDLERS=1"},
  };
  std::vector<std::pair<std::string, const Case*>> runs;
  for (const std::string& tool : tools)
    for (const Case& c : cases) runs.emplace_back(tool, &c);
  qrvtest::EachRowSideBySide(runs, [&](const std::pair<std::string, const Case*>& run, std::size_t i) {
    const auto& [tool, c] = run;
    SCOPED_TRACE(tool + ": " + c->name);
    const fs::path folder = fs::path(store_.Folder()) / ("run" + std::to_string(i));
    fs::copy(QRV_OWN_HANDLERS_FOLDER, folder);
    std::string environment = c->environment;
    for (std::size_t at; (at = environment.find("FOLDER")) != std::string::npos;)
      environment.replace(at, 6, Quote(folder.string()));
    const std::string module = (folder / "own_handlers.dll").string();
    // The tool starts with SIGALRM blocked, which the module unblocks.
    const auto o = qrvtest::RunCommand(
        environment + " perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGALRM)); exec @ARGV' -- " +
            Loading(tool, module),
        (folder / "stderr.txt").string());
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_EQ(o.err.find("cannot be loaded"), std::string::npos) << o.err;
    if (c->environment.find("QRV_SAY_OWN_HANDLERS") != std::string::npos) {
      EXPECT_NE(o.err.find("own handlers: kept"), std::string::npos) << o.err;
    } else {
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
    if (c->environment.starts_with("QRV_OWN_LOG")) {
      std::string lines;
      for (int i = 0; i < 16; ++i) lines += "own\n";  // eight of the trial's load, eight of the tool's
      EXPECT_EQ(qrvtest::ReadBytes((folder / "log").string()), lines);
    }
  });
}

// The registry store is the one the user named as the tool started: a
// module whose code changes the current folder, or sets the variable that
// names the store, as it is loaded moves no registration elsewhere. The
// module here is the real one behind a stand-in whose code does either.
TEST_F(ModuleLoading, AModuleThatChangesFolderOrEnvironmentMovesNoRegistration) {
  const fs::path folder = store_.Folder(), other = folder / "other";
  fs::create_directory(other);
  const struct {
    std::string name, environment;
  } cases[] = {
      {"a folder changed", "QRV_FORWARD_CHDIR=" + Quote(other.string())},
      {"the store's variable set", "QRV_FORWARD_SETENV=QRV_REGISTRY_FILE=" + Quote((other / "rel.json").string())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* unregister : {"", " -u"}) {
      const auto o = Run("cd " + Quote(folder.string()) + " && QRV_REGISTRY_FILE=rel.json QRV_FORWARD_TO=" +
                         Quote(QRV_MODULE_FILE) + " " + c.environment + " " + Quote(QRV_REGSVR_FILE) + unregister + " " +
                         Quote(QRV_DEFAULT_SIGNALS_FILE));
      EXPECT_EQ(o.exit_code, 0) << o.err;
      EXPECT_FALSE(fs::exists(other / "rel.json"));
      const std::string registered = qrvtest::ReadBytes((folder / "rel.json").string());
      EXPECT_EQ(registered.find("QRVTMB_HC9B30201.KernelInformation") != std::string::npos, *unregister == '\0')
          << registered;
    }
  }
}

// A new store gets the mode the umask the tool started with gives, not the
// one a module's code sets as it is loaded (0, as a daemon does), and its
// folders too. The module here is the real one behind a stand-in that does so.
TEST_F(ModuleLoading, ANewStoreTakesTheUmaskTheToolStartedWith) {
  const fs::path folder = store_.Folder(), store = folder / "new/deeper/s.json";
  const auto o = Run("umask 027 && QRV_REGISTRY_FILE=" + Quote(store.string()) + " QRV_FORWARD_UMASK=1 QRV_FORWARD_TO=" +
                     Quote(QRV_MODULE_FILE) + " " + Quote(QRV_REGSVR_FILE) + " " + Quote(QRV_DEFAULT_SIGNALS_FILE));
  ASSERT_EQ(o.exit_code, 0) << o.err;
  struct stat st{};
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  for (const fs::path& made : {folder / "new", folder / "new/deeper"}) {
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u) << made;
  }
}

// regsvr says what became of the store, not what it guessed: a module whose
// entry point answers success and registers (or removes) nothing is told as
// such, with the store as it is: left as it was, or not there and not made.
// Once something was asked, the store as it was is told as before.
TEST_F(ModuleLoading, RegsvrSaysWhatBecameOfTheStore) {
  const fs::path store = fs::path(store_.Folder()) / "s.json";
  const std::string module = QRV_DEFAULT_SIGNALS_FILE;
  const auto regsvr = [&](const std::string& environment, const std::string& flag) {
    return Run("QRV_REGISTRY_FILE=" + Quote(store.string()) + " QRV_FORWARD_TO=" + Quote(QRV_MODULE_FILE) + " " +
               environment + Quote(QRV_REGSVR_FILE) + flag + " " + Quote(module));
  };
  const std::string nothing = "QRV_FORWARD_REGISTER_NOTHING=1 ";
  const struct {
    std::string name, environment, flag, says;
    bool stored;  // the store there after the run
  } steps[] = {
      {"nothing registered, no store", nothing, "",
       "DllRegisterServer in " + module + " succeeded, but registered nothing: the registry store " + store.string() +
           " does not exist, and was not made\n", false},
      {"nothing removed, no store", nothing, " -u",
       "DllUnregisterServer in " + module + " succeeded, but removed nothing: the registry store " + store.string() +
           " does not exist\n", false},
      {"nothing removed of no registration, no store", "", " -u",
       "DllUnregisterServer in " + module + " succeeded: nothing was registered (registry store " + store.string() + ")\n",
       false},
      {"registered", "", "", "DllRegisterServer in " + module + " succeeded (registry store " + store.string() + ")\n", true},
      {"already registered", "", "",
       "DllRegisterServer in " + module + " succeeded: already registered (registry store " + store.string() + ")\n", true},
      {"nothing registered, a store", nothing, "",
       "DllRegisterServer in " + module + " succeeded, but registered nothing (registry store " + store.string() +
           ", left as it was)\n", true},
      {"nothing removed, a store", nothing, " -u",
       "DllUnregisterServer in " + module + " succeeded, but removed nothing (registry store " + store.string() +
           ", left as it was)\n", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const auto o = regsvr(step.environment, step.flag);
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.out, "regsvr: " + step.says);
    EXPECT_EQ(fs::exists(store), step.stored);
  }
}

// A store written as asked exits 0 even where the report cannot be written:
// a module whose code closes every descriptor and puts /dev/null on 0 to 2,
// as a daemon does, leaves regsvr no standard stream of its own to say it
// on, and the registration, and its removal, are done all the same.
TEST_F(ModuleLoading, AStoreWrittenAsAskedExitsZeroWithoutItsReport) {
  const fs::path store = fs::path(store_.Folder()) / "s.json";
  for (const std::string flag : {"", " -u"}) {
    SCOPED_TRACE(flag);
    const auto o = Run("QRV_REGISTRY_FILE=" + Quote(store.string()) + " QRV_FORWARD_DAEMON=1 QRV_FORWARD_TO=" +
                       Quote(QRV_MODULE_FILE) + " " + Quote(QRV_REGSVR_FILE) + flag + " " + Quote(QRV_DEFAULT_SIGNALS_FILE));
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    const std::string registered = qrvtest::ReadBytes(store.string());
    EXPECT_EQ(registered.find("QRVTMB_HC9B30201.KernelInformation") != std::string::npos, flag.empty()) << registered;
  }
}

// An entry point the loader gives a place outside the module's code (an
// indirect function whose chooser answers data) is refused by the trial and
// by the tool alike, in one line, before the tools call it.
TEST_F(ModuleLoading, AnEntryPointOutsideTheModulesCodeIsRefused) {
  const std::string module = QRV_DATA_ENTRY_FILE;
  for (const std::string& command : {Quote(QRV_DDHOST_FILE) + " --module " + Quote(module) + " info",
                                     Quote(QRV_REGSVR_FILE) + " " + Quote(module)}) {
    SCOPED_TRACE(command);
    const auto o = Run(command);
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find(module + ": cannot be loaded: its symbol table gives its entry point 'DllGetClassObject' a "
                                  "place outside its code"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

}  // namespace
