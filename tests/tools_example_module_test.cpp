// The example module of docs/example-module, built by its own CMakeLists as
// module-files.md tells a module's developer to build theirs: the tools take
// it as they take this project's module, from loading it by its file to
// registering it, loading it by its name and removing its registration, so
// that the example and the steps the document gives stay true.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"

namespace {

using Json = nlohmann::json;
using qrvtest::Quote;

TEST(ExampleModule, LoadsRegistersAndUnregistersAsTheDocumentSays) {
  qrvtest::TempRegistry store;
  const std::string module = QRV_EXAMPLE_MODULE_FILE;
  const std::string folder = std::filesystem::path(module).parent_path().string();
  const auto run = [&](const char* tool, const std::string& args) {
    return qrvtest::RunCommand(Quote(tool) + " " + args, store.Folder() + "/stderr.txt");
  };
  const auto ddhost = [&](const std::string& args) { return run(QRV_DDHOST_FILE, args); };
  const auto regsvr = [&](const std::string& args) { return run(QRV_REGSVR_FILE, args); };

  // Its kernel information and both icons, ICON 100 the manufacturer's and
  // ICON 101 the device's; ddhost refuses a module that lacks either.
  const auto expectInfo = [&](const qrvtest::CommandOutcomeWithErrors& o) {
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const Json info = Json::parse(o.out);
    EXPECT_EQ(info.at("device_name"), "Example device");
    EXPECT_EQ(info.at("manufacturer_icon").at("width"), 32);
    EXPECT_EQ(info.at("device_icon").at("width"), 48);
    EXPECT_EQ(info.at("server_name"), "example.dll");
    EXPECT_EQ(info.at("server_path"), folder);
  };
  expectInfo(ddhost("--module " + Quote(module) + " info"));

  const auto items = ddhost("--module " + Quote(module) + " items");
  ASSERT_EQ(items.exit_code, 0) << items.err;
  EXPECT_EQ(Json::parse(items.out), Json::parse(R"([{"kind": "variable", "name": "example_value"}])"));
  const auto shown = ddhost("--module " + Quote(module) + " show example_value");
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(Json::parse(shown.out).at("label"), "Example value");

  const auto registered = regsvr(Quote(module));
  ASSERT_EQ(registered.exit_code, 0) << registered.err;
  expectInfo(ddhost("--progid EXAMPLE info"));

  const auto removed = regsvr("-u " + Quote(module));
  ASSERT_EQ(removed.exit_code, 0) << removed.err;
  // Nothing of the module is left in the store, and its name no longer loads.
  EXPECT_EQ(Json::parse(qrvtest::ReadBytes(store.Path())), Json::object());
  const auto gone = ddhost("--progid EXAMPLE info");
  EXPECT_EQ(gone.exit_code, 1);
  EXPECT_NE(gone.err.find("EXAMPLE.KernelInformation is not registered"), std::string::npos) << gone.err;
}

}  // namespace
