// The stack: every command of both tools, run as users run them (a build
// without sanitizers, whose frames are the users'), runs within a stack limit
// of 64 KiB beyond what its arguments and environment take as it runs without
// one. A smaller limit that a command outgrows ends it with exit 1 and one
// line, never by a signal, and leaves the store as it was.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"

namespace {

using qrvtest::Quote;

constexpr std::size_t kKiB = 1024;

struct Command {
  std::string tool, args;
  bool registered = false;  // run on a store that holds the module's registration
};

// What a run leaves: its exit, its output and the store.
struct Outcome {
  int exit_code = -1;
  std::string out, err, store;
};

class ToolsStack : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qrvtest::PlainTools().empty()) GTEST_SKIP() << "QRV_PLAIN_TOOLS names no build without sanitizers";
    const std::string module = Quote(qrvtest::PlainTools() + "/QRVTMB_HC9B30201.dll");
    const std::string profile = folder_.Path() + "/profile.json";
    qrvtest::WriteBytes(profile, R"({"transconf": 5, "tag": "FT-7"})");
    commands_ = {
        {"ddhost", "info"},
        {"ddhost", "items"},
        {"ddhost", "show tag transconf"},
        {"ddhost", "dump"},
        {"ddhost", "run test_assigncalc"},
        {"ddhost", "edit transconf --value 5"},
        {"ddhost", "--profile " + Quote(profile) + " show tag transconf"},
        {"ddhost", "--progid QRVTMB_HC9B30201 info", true},
        {"regsvr", module},
        {"regsvr", "-u " + module, true},
    };
    ASSERT_EQ(Run(0, {"regsvr", module}).exit_code, 0);
    registered_ = qrvtest::ReadBytes(store_);
  }

  // The command under a stack limit of `bytes` (0: none), with nothing in
  // its environment but the store's name: the system puts the environment on
  // the stack, and what the limit leaves the tool must not depend on who runs
  // the test. With `padding`, the environment also holds PAD, a text of that
  // many bytes, which the command's arguments may pass on as "$PAD".
  Outcome Run(std::size_t bytes, const Command& c, std::size_t padding = 0) {
    qrvtest::WriteBytes(store_, c.registered ? registered_ : "");
    const std::string limit = bytes ? "prlimit --stack=" + std::to_string(bytes) + " " : "";
    const std::string pad = padding ? "PAD=\"$PAD\" " : "";
    const auto o = qrvtest::RunCommand("PAD=$(head -c " + std::to_string(padding) + " /dev/zero | tr '\\0' a) && env -i QRV_REGISTRY_FILE=" +
                                           Quote(store_) + " " + pad + limit + Quote(qrvtest::PlainTools() + "/" + c.tool) +
                                           " " + c.args,
                                       folder_.Path() + "/stderr.txt");
    return {o.exit_code, o.out, o.err, qrvtest::ReadBytes(store_)};
  }

  // The command succeeds under the limit as without one: the same output and store.
  void ExpectAsWithoutALimit(std::size_t bytes, const Command& c, std::size_t padding = 0) {
    const Outcome free = Run(0, c, padding), limited = Run(bytes, c, padding);
    EXPECT_EQ(free.exit_code, 0) << free.err;
    EXPECT_EQ(limited.exit_code, 0) << limited.err;
    EXPECT_EQ(limited.out, free.out);
    EXPECT_EQ(limited.err, free.err);
    EXPECT_EQ(limited.store, free.store);
  }

  qrvtest::TempFolder folder_{"qrv-stack"};
  const std::string store_ = folder_.Path() + "/store.json";
  std::string registered_;
  std::vector<Command> commands_;
};

// With the arguments and environment taking little, and with them taking
// nearly the 4 KiB from which a line would say how much they take.
TEST_F(ToolsStack, EveryCommandRunsWithin64KiBAsWithoutALimit) {
  for (const std::size_t padding : {std::size_t{0}, std::size_t{3500}})
    for (const Command& c : commands_) {
      SCOPED_TRACE(c.tool + " " + c.args + " with " + std::to_string(padding) + " bytes more");
      ExpectAsWithoutALimit(64 * kKiB, c, padding);
    }
}

// 24 KiB is too little for the computing commands and enough for the
// others; 16 KiB, just above what the system loader needs to load a tool's
// libraries at all, is too little for nearly all.
TEST_F(ToolsStack, ASmallerStackEndsACommandItOutgrowsInOneLine) {
  int ranOut = 0;
  for (const Command& c : commands_) {
    const Outcome free = Run(0, c);
    for (const long kib : {24, 16}) {
      SCOPED_TRACE(c.tool + " " + c.args + " in " + std::to_string(kib) + " KiB");
      const Outcome o = Run(kib * kKiB, c);
      if (o.exit_code == 0) {
        EXPECT_EQ(o.out, free.out);
        EXPECT_EQ(o.store, free.store);
        continue;
      }
      ++ranOut;
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_EQ(o.err, c.tool + ": the stack ran out: its limit of " + std::to_string(kib) +
                           " KiB (ulimit -s) is too small; 64 KiB is enough\n");
      EXPECT_EQ(o.store, c.registered ? registered_ : "") << "the store changed";
    }
  }
  EXPECT_GT(ranOut, 0) << "no limit was small enough to try";
}

// The trial load of a module is a copy of the tool, under its limit: a
// module whose constructor takes more stack than a limit leaves makes the
// trial's stack run out, which the tool says as its own, in one line, the
// store as it was (the tool's own load would have run out the same way).
TEST_F(ToolsStack, AStackThatRunsOutInATrialLoadIsSaidAsTheTools) {
  const std::string module = Quote(std::string(QRV_OWN_HANDLERS_FOLDER) + "/own_handlers.dll");
  for (const Command& c : {Command{"ddhost", "--module " + module + " info"}, Command{"regsvr", module},
                           Command{"regsvr", "-u " + module, true}}) {
    SCOPED_TRACE(c.tool + " " + c.args);
    qrvtest::WriteBytes(store_, c.registered ? registered_ : "");
    const auto o = qrvtest::RunCommand("env -i QRV_REGISTRY_FILE=" + Quote(store_) + " QRV_OWN_DEEP_KIB=200 prlimit --stack=" +
                                           std::to_string(48 * kKiB) + " " + Quote(qrvtest::PlainTools() + "/" + c.tool) +
                                           " " + c.args,
                                       folder_.Path() + "/stderr.txt");
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_EQ(o.err, c.tool + ": the stack ran out: its limit of 48 KiB (ulimit -s) is too small; 64 KiB is enough\n");
    EXPECT_EQ(qrvtest::ReadBytes(store_), c.registered ? registered_ : "") << "the store changed";
  }
}

// Long arguments and a long environment count against the limit, as the
// system puts them on the stack: 64 KiB beyond them is enough still.
TEST_F(ToolsStack, EveryCommandRunsWithin64KiBBeyondItsArgumentsAndEnvironment) {
  constexpr std::size_t kPadding = 40000;
  std::vector<Command> commands = commands_;
  commands.push_back({"ddhost", "--set tag=\"$PAD\" show tag"});
  for (const Command& c : commands) {
    SCOPED_TRACE(c.tool + " " + c.args);
    const std::size_t taken = c.args.find("$PAD") == std::string::npos ? kPadding : 2 * kPadding;
    ExpectAsWithoutALimit(64 * kKiB + taken, c, kPadding);
  }
}

// Where they take much of a limit too small for what is left, the line says
// how much, and what is enough: 64 KiB beyond it. Some 20 KiB is left here,
// too little for the command and enough for the system loader.
TEST_F(ToolsStack, ALimitTheArgumentsTakeMuchOfIsSaidWhole) {
  constexpr std::size_t kPadding = 22500;
  const Outcome o = Run(64 * kKiB, {"ddhost", "--set tag=\"$PAD\" show tag"}, kPadding);
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_TRUE(o.out.empty());
  std::smatch said;
  ASSERT_TRUE(std::regex_match(o.err, said, std::regex("ddhost: the stack ran out: its limit of 64 KiB \\(ulimit -s\\) is too small: "
                                                       "the arguments and environment take (\\d+) KiB of it; (\\d+) KiB is enough\n")))
      << o.err;
  // PAD twice, and the few hundred bytes of the rest.
  const std::size_t taken = std::stoul(said[1]);
  EXPECT_GE(taken * kKiB, 2 * kPadding);
  EXPECT_LT(taken * kKiB, 2 * kPadding + 2 * kKiB);
  EXPECT_EQ(std::stoul(said[2]), 64 + taken);
}

}  // namespace
