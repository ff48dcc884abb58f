// ddhost refuses bad input before anything runs: a usage error exits 2 with a
// message on standard error that names the option or value, and prints nothing
// on standard output.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"

namespace {

using Json = nlohmann::json;

class DdhostUsage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_ + "/wide.json") << R"({"tag": "FT-9", "hartaccesscode": 18446744073709551615})";
    std::ofstream(folder_ + "/unknown.json") << R"({"tag": "FT-9", "no_such_variable": 1})";
    std::ofstream(folder_ + "/list.json") << R"([1, 2, 3])";
  }
  qrvtest::CommandOutcomeWithErrors Ddhost(const std::string& args) {
    return qrvtest::RunCommand("cd '" + folder_ + "' && '" + QRV_DDHOST_FILE + "' " + args, folder_ + "/stderr.txt");
  }
  // A folder of each test's own: ctest runs the tests side by side.
  qrvtest::TempFolder scratch_{"ddhost-usage"};
  const std::string folder_ = scratch_.Path();
};

TEST_F(DdhostUsage, BadInputExitsTwoNamingItAndPrintsNothing) {
  const struct {
    const char* args;
    const char* named;
  } cases[] = {
      {"--frobnicate info", "--frobnicate"},
      {"frobnicate", "frobnicate"},
      {"run", "method"},
      {"run test_assigncalc --abort-at -1", "--abort-at"},
      {"--module x.dll --progid QRVTMB_HC9B30201 info", "--progid"},
      {"--progid '' info", "--progid"},
      {"--module '' info", "--module"},
      {"run test_assigncalc --language es", "--language: es not in {en,de,fr,kt,it}"},
      {"items --kind widget", "--kind: widget"},
      {"run test_assigncalc --response 38", "--response"},
      {"run test_assigncalc --response 38=256", "--response"},
      {"run test_assigncalc --response 38=7@0", "--response"},
      {"run test_assigncalc --response ' 38=7'", "--response"},
      {"run test_assigncalc --response 999=7", "--response: the module describes no command 999"},
      {"--set tag show tag", "--set wants NAME=VALUE"},
      {"--set no_such_variable=1 show tag", "--set: no variable named 'no_such_variable'"},
      {"--set menu_Simulation=1 show tag", "--set: no variable named 'menu_Simulation'"},
      {"--set hartaccesscode=2147483648 show tag", "--set hartaccesscode: the integer '2147483648' is beyond"},
      {"--set hartaccesscode=0x100000000 show tag", "--set hartaccesscode: the integer '0x100000000' is beyond"},
      {"--set tag=\"$(printf '\\377')\" show tag", "--set tag: the text"},
      {"--set \"t$(printf '\\377')g=1\" show tag", "--set: 't"},
      {"--profile wide.json show tag", "--profile wide.json: value of 'hartaccesscode': the integer"},
      {"--profile unknown.json show tag", "--profile unknown.json: no variable named 'no_such_variable'"},
      {"--profile list.json show tag", "--profile list.json: must hold one JSON object"},
      {"--profile missing.json show tag", "--profile missing.json: cannot be read"},
      {"edit tag --value \"$(printf '\\377')\"", "--value: the text"},
      {"edit sensdatach1_display --value 3", "--value: an edit display takes no value"},
      {"edit test_assigncalc", "no variable or edit display named 'test_assigncalc'"},
      {"run tag", "no method named 'tag'"},
      {"run test_assigncalc --device-set no_such_parameter=1", "--device-set: the instrument keeps no parameter named"},
      {"run test_assigncalc --device-set tag=1", "--device-set: the instrument keeps no parameter named 'tag'"},
      {"show tag no_such_item", "no item named 'no_such_item'"},
      {"show \"$(printf '\\377')\"", "item name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto o = Ddhost(c.args);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out.substr(0, 300);
  }
}

TEST_F(DdhostUsage, WhatTheReadmeAllowsIsTaken) {
  for (const char* args : {"--help", "run --help", "run test_assigncalc --abort-methods ,,",
                           "run test_assigncalc --abort-methods ''", "run test_assigncalc --response 38=7@2",
                           "--set tag=' 7' show tag", "run test_assigncalc --device-set _assigncalc=1"}) {
    SCOPED_TRACE(args);
    const auto o = Ddhost(args);
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_FALSE(o.out.empty());
  }
}

// A Double that is no number prints as a text: null means a value never set.
TEST_F(DdhostUsage, ADoubleThatIsNoNumberPrintsAsText) {
  const struct {
    const char* value;
    Json printed;
  } cases[] = {{"nan", "NaN"}, {"-inf", "-Infinity"}, {"Infinity", "Infinity"}, {"1.5", 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto o = Ddhost(std::string("edit flowspeed1 --value ") + c.value);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(Json::parse(o.out).at("value"), c.printed);
  }
}

// The item inside `edit` carries the diagnostic lines of its computation, as `show` prints them.
TEST_F(DdhostUsage, EditWithLogCarriesTheItemsLines) {
  const auto edit = Ddhost("--log edit sensdatach2_display --set transconf=2");
  const auto show = Ddhost("--log show sensdatach2_display --set transconf=2");
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  ASSERT_EQ(show.exit_code, 0) << show.err;
  const Json item = Json::parse(edit.out).at("item");
  EXPECT_EQ(item.at("log").size(), 8u);
  EXPECT_EQ(item, Json::parse(show.out));
}

}  // namespace
