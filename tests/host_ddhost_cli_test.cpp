// The command-line tools as a user runs them: exit codes, the JSON they print,
// and error messages that name what went wrong. Also the README's registry
// example: regsvr, then ddhost by programmatic identifier.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace {

using Json = nlohmann::json;

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a tool with the given arguments, stdout and stderr apart. Every run has
// a registry store of its own, so no run reads the user's.
class HostCli : public ::testing::Test {
 protected:
  Outcome Run(const std::string& tool, const std::string& args) {
    const std::string errFile = store_.Folder() + "/stderr.txt";
    const std::string cmd = Quote(tool) + " " + args + " 2>" + Quote(errFile);
    Outcome o;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "cannot run " << cmd;
      return o;
    }
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) o.out.append(buf, n);
    const int status = pclose(pipe);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    std::stringstream s;
    s << in.rdbuf();
    o.err = s.str();
    return o;
  }
  Outcome Ddhost(const std::string& args) { return Run(QRV_DDHOST_FILE, args); }
  Outcome Regsvr(const std::string& args) { return Run(QRV_REGSVR_FILE, args); }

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
  EXPECT_EQ(j.at("server_path"), std::filesystem::canonical(qrvtest::ModuleFile()).parent_path().string());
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

// An error raised inside the module (here a malformed access-code setting) is
// reported and ends with exit code 1, after the module is unloaded.
TEST_F(HostCli, HostErrorRaisedInsideTheModuleIsReported) {
  const char* previous = std::getenv("QRV_SERVICE_CODE");
  const std::string saved = previous ? previous : "";
  ::setenv("QRV_SERVICE_CODE", "12", 1);
  auto o = Ddhost("show privatecode");
  if (previous)
    ::setenv("QRV_SERVICE_CODE", saved.c_str(), 1);
  else
    ::unsetenv("QRV_SERVICE_CODE");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("host error"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("QRV_SERVICE_CODE"), std::string::npos) << o.err;
}

}  // namespace
