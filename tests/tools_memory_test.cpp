// Memory that runs out: both tools, run as users run them (a build without
// sanitizers, whose allocators reserve address space of their own) under an
// address-space limit, end with exit 1 and one line that says memory ran out
// and what they were doing, never by a signal, and never change the store.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"

namespace {

namespace fs = std::filesystem;

using qrvtest::PlainTools;
using qrvtest::Quote;

class ToolsMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PlainTools().empty()) GTEST_SKIP() << "QRV_PLAIN_TOOLS names no build without sanitizers";
  }
  // `args` of `tool` with at most `kib` KiB of address space.
  qrvtest::CommandOutcomeWithErrors Limited(long kib, const std::string& tool, const std::string& args) {
    return qrvtest::RunCommand("QRV_REGISTRY_FILE=" + Quote(store_.Path()) + " prlimit --as=" +
                                   std::to_string(kib * 1024) + " " + Quote(PlainTools() + "/" + tool) + " " + args +
                                   " >/dev/null",
                               store_.Folder() + "/stderr.txt");
  }
  std::string Module() const { return Quote(PlainTools() + "/QRVTMB_HC9B30201.dll"); }

  qrvtest::TempRegistry store_;
};

// A registry store of `count` keys without values ({"K0000000":{},...}), as
// the registry writes one that indented would pass the bound: 14 bytes a key.
void WriteKeys(const std::string& path, int count) {
  std::ofstream out(path, std::ios::binary);
  out << '{';
  char key[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key, "K%07d", i);
    out << (i ? "," : "") << '"' << key << "\":{}";
  }
  out << "}\n";
}
// 15.4 MB of them, within the size a store may have, and as many as 16 MiB holds.
constexpr int kKeysIn15MB = 1'100'000;
constexpr int kKeysIn16MiB = 1'198'372;

// A refusal for want of memory: exit 1 and one line naming what was being done.
void ExpectRanOut(const qrvtest::CommandOutcomeWithErrors& o, const std::string& tool, const std::string& doing) {
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_EQ(o.err.find(tool + ": memory ran out while " + doing), 0u) << o.err;
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
}

// Inputs far larger than the memory given, each read until memory runs out.
TEST_F(ToolsMemory, ALargeInputIsRefusedNamingWhatWasRead) {
  // A profile of a million names, within the size a profile may have (a
  // name set over again costs nothing more, so each is another).
  const fs::path profile = fs::path(store_.Folder()) / "many.json";
  {
    std::ofstream out(profile, std::ios::binary);
    out << '{';
    char name[16];
    for (int i = 0; i < 1'000'000; ++i) {
      std::snprintf(name, sizeof name, "k%07d", i);
      out << (i ? "," : "") << '"' << name << "\":1";
    }
    out << '}';
  }
  ExpectRanOut(Limited(60'000, "ddhost", "--profile " + Quote(profile.string()) + " show tag"), "ddhost",
               "reading the profile " + profile.string());

  WriteKeys(store_.Path(), kKeysIn15MB);
  const std::string before = qrvtest::ReadBytes(store_.Path());
  const struct {
    std::string tool, args;
  } cases[] = {{"ddhost", "--progid QRVTMB_HC9B30201 info"}, {"regsvr", Module()}, {"regsvr", "-u " + Module()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool + " " + c.args);
    const auto o = Limited(60'000, c.tool, c.args);
    ExpectRanOut(o, c.tool, "reading the registry store " + store_.Path());
    EXPECT_TRUE(qrvtest::ReadBytes(store_.Path()) == before) << "the store changed";
  }
}

// A registry call costs what it reads or changes, not a copy of the store:
// on a store near its bound each run, registering, registering again and
// removing the registration, needs less than 300 MB of address space, some
// 20 times the store, and leaves it as it was.
TEST_F(ToolsMemory, AStoreNearItsBoundIsChangedWithinBoundedMemory) {
  constexpr long kLimitKiB = 300'000;
  WriteKeys(store_.Path(), kKeysIn15MB);
  const std::string before = qrvtest::ReadBytes(store_.Path());
  for (const std::string& args : {Module(), Module(), "-u " + Module()}) {
    SCOPED_TRACE("regsvr " + args);
    const auto o = Limited(kLimitKiB, "regsvr", args);
    EXPECT_EQ(o.exit_code, 0) << o.err;
  }
  EXPECT_TRUE(qrvtest::ReadBytes(store_.Path()) == before) << "the store changed";
  // And reading all 16 MiB of it, with the identifier not registered.
  WriteKeys(store_.Path(), kKeysIn16MiB);
  const auto o = Limited(kLimitKiB, "ddhost", "--progid QRVTMB_HC9B30201 info");
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_EQ(o.err.find("ddhost: host error 0x80040154 from Registry"), 0u) << o.err;
}

// A profile costs memory by the names it holds, not by how often it sets
// them, and its file's name is kept once, not with every setting: two million
// settings, as many as 16 MiB holds, under a name of some 850 bytes, run
// within a limit several times what ddhost needs (about 15 MB) and a small
// part of what a copy of each setting would take. The last value of a name
// is the one that holds.
TEST_F(ToolsMemory, AProfileCostsMemoryByItsNamesNotItsSettings) {
  fs::path folder = store_.Folder();
  for (char c = 'a'; c < 'i'; ++c) folder /= std::string(100, c);
  fs::create_directories(folder);
  const fs::path profile = folder / "settings.json";
  {
    std::ofstream out(profile, std::ios::binary);
    out << R"({"transconf":"first")";
    for (int i = 0; i < 1'999'998; ++i) out << R"(,"tag":1)";
    out << R"(,"transconf":"last"})";
  }
  ASSERT_GT(profile.string().size(), 800u);
  ASSERT_LT(fs::file_size(profile), 16u << 20);
  const auto shown = Limited(100'000, "ddhost", "--profile " + Quote(profile.string()) + " show tag");
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  // A computation that reads the variable set first and last meets the last value.
  const auto read = Limited(100'000, "ddhost", "--profile " + Quote(profile.string()) + " show primary_variable_code");
  EXPECT_EQ(read.exit_code, 1) << read.err;
  EXPECT_NE(read.err.find("Type mismatch: String is not a number, reading 'transconf' ('last')\n"), std::string::npos)
      << read.err;
}

// Whatever the limit, from too little to load the module to enough for
// everything: each run succeeds or says memory ran out, and a failed
// registration leaves the store as it was.
TEST_F(ToolsMemory, EveryLimitEndsInSuccessOrASentence) {
  const std::string kept = R"({"Other\\Key": {"": "kept"}})";
  int ranOut = 0;
  for (long kib = 9'000; kib <= 40'000; kib += 1'000) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    for (const std::string args : {"dump", "run test_assigncalc", "--set transconf=5 show tag"}) {
      const auto o = Limited(kib, "ddhost", args);
      ASSERT_TRUE(o.exit_code == 0 || o.exit_code == 1) << args << ": exit " << o.exit_code << ": " << o.err;
      if (o.exit_code == 1) {
        EXPECT_EQ(o.err.find("ddhost: memory ran out while "), 0u) << args << ": " << o.err;
        if (o.err.find("loading the module") != std::string::npos) {
          EXPECT_NE(o.err.find("/QRVTMB_HC9B30201.dll\n"), std::string::npos) << o.err;
        }
        ++ranOut;
      }
    }
    {
      std::ofstream(store_.Path(), std::ios::binary) << kept;
    }
    const auto o = Limited(kib, "regsvr", Module());
    ASSERT_TRUE(o.exit_code == 0 || o.exit_code == 1) << "exit " << o.exit_code << ": " << o.err;
    if (o.exit_code == 1) {
      EXPECT_EQ(o.err.find("regsvr: memory ran out while "), 0u) << o.err;
      EXPECT_EQ(qrvtest::ReadBytes(store_.Path()), kept);
      ++ranOut;
    }
  }
  EXPECT_GT(ranOut, 0) << "no limit was low enough to try";
}

// Just above the least the system loader needs to start a tool, memory can
// run out while the libraries' and the tool's globals are made, before its
// main function runs, so short that not even the exception can be made: that
// too ends in a sentence. Each limit from one the loader refuses (its exit
// 127) to one under which the tool starts, in steps of 8 KiB.
TEST_F(ToolsMemory, TooLittleToStartEndsInTheLoadersRefusalOrASentence) {
  for (const std::string tool : {"ddhost", "regsvr"}) {
    SCOPED_TRACE(tool);
    const std::string err = store_.Folder() + "/start.txt";
    const auto o = qrvtest::RunCommand(
        "for k in $(seq 4096 8 12288); do prlimit --as=$((k * 1024)) " + Quote(PlainTools() + "/" + tool) +
            " --help >/dev/null 2>" + Quote(err) + "; rc=$?; printf '%s %s ' $k $rc; head -c 300 " + Quote(err) +
            " | tr '\\n' '|'; echo; [ $rc = 0 ] && break; done",
        store_.Folder() + "/stderr.txt");
    std::istringstream lines(o.out);
    std::string line;
    bool started = false;
    while (std::getline(lines, line)) {
      SCOPED_TRACE(line);
      std::istringstream fields(line);
      long kib = 0;
      int rc = -1;
      fields >> kib >> rc;
      std::string said;
      std::getline(fields >> std::ws, said);
      if (rc == 0) started = true;
      else if (rc == 1) EXPECT_EQ(said.find(tool + ": memory ran out while "), 0u);
      else EXPECT_EQ(rc, 127) << "neither the loader's refusal nor the tool's own exit";
    }
    EXPECT_TRUE(started) << "no limit up to 12 MiB let " << tool << " start";
  }
}

// Below about a megabyte of address space the kernel cannot even give the
// system loader what it needs to start a tool: the run ends by the signal the
// kernel sends (SIGSEGV) or the loader's refusal, before any of the tool's own
// code runs, so the tool says nothing.
TEST_F(ToolsMemory, FarTooLittleEndsBeforeTheToolRuns) {
  for (const std::string tool : {"ddhost", "regsvr"}) {
    for (const long kib : {512L, 1024L}) {
      SCOPED_TRACE(tool + " under " + std::to_string(kib) + " KiB");
      const auto o = Limited(kib, tool, "--help");
      EXPECT_TRUE(o.exit_code == 128 + SIGSEGV || o.exit_code == 127) << "exit " << o.exit_code;
      EXPECT_NE(o.err.find(tool + ": "), 0u) << o.err;
    }
  }
}

}  // namespace
