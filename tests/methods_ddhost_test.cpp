// ddhost's method runs as a user starts them: a transcript for every method on
// the default simulated instrument, the scripting options, and an edit of
// transconf with its seven pre-edit methods before its entries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "frame/dispatch.h"
#include "frame/vocabulary.h"
#include "tests/command_support.h"

namespace {

using Json = nlohmann::json;

using qrvtest::CommandOutcome;

// Standard error joins standard output: a failed run's message is then part of what a test prints.
CommandOutcome Ddhost(const std::string& args) {
  // The binary path is single-quoted for the shell, and the arguments are appended unquoted.
  return qrvtest::RunCommand(std::string("'") + QRV_DDHOST_FILE + "' " + args + " 2>&1");
}

// With exceptions off, unparsable output yields a discarded value rather than a throw. The
// exit-code check then prints the raw output.
Json Parsed(const CommandOutcome& o) {
  EXPECT_EQ(o.exit_code, 0) << o.out;
  return Json::parse(o.out, nullptr, false);
}

std::vector<int> Commands(const Json& transcript) {
  std::vector<int> out;
  for (const auto& e : transcript.at("exchanges")) out.push_back(e.at("command").get<int>());
  return out;
}

// By default no method aborts. Every transcript has the seven keys, and every call has op, args
// and result.
TEST(DdhostRun, EveryMethodGivesATranscriptWithItsFixedKeys) {
  for (auto name : frame::kMethodNames) {
    SCOPED_TRACE(name);
    Json j = Parsed(Ddhost("run " + std::string(name)));
    ASSERT_TRUE(j.is_object());
    for (auto key : {"method", "calls", "exchanges", "prompts", "changed", "device_changed", "aborted"})
      EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j.at("method"), name);
    EXPECT_FALSE(j.at("aborted").get<bool>());
    ASSERT_FALSE(j.at("calls").empty());
    for (const auto& c : j.at("calls")) EXPECT_TRUE(c.contains("op") && c.contains("args") && c.contains("result"));
  }
}

TEST(DdhostRun, TranscriptOfTheCalculatedQuantityTest) {
  // tot1assign 3 makes _assigncalc 1. That is both the only host change and the only instrument
  // change, and it is the first of the 151 request's nineteen entries.
  Json j = Parsed(Ddhost("--set tot1assign=3 run test_assigncalc"));
  EXPECT_EQ(Commands(j), std::vector<int>{151});
  EXPECT_EQ(j.at("changed"), Json({{"_assigncalc", 1}}));
  EXPECT_EQ(j.at("device_changed"), Json({{"_assigncalc", 1}}));
  const Json& request = j.at("exchanges")[0].at("request");
  ASSERT_EQ(request.size(), 19u);
  EXPECT_EQ(request[0], Json({{"ref", "_assigncalc"}, {"value", 1}}));
  bool assigned = false;
  for (const auto& c : j.at("calls"))
    if (c.at("op") == "AssignInt") {
      // The arguments are JSON strings holding the literal text, so the name keeps its quotes.
      EXPECT_EQ(c.at("args"), Json({"\"_assigncalc\"", "1"}));
      assigned = true;
    }
  EXPECT_TRUE(assigned);
}

TEST(DdhostRun, AbortsResponsesAndTheInstrumentsOwnValues) {
  // Two dispatches are expected: the aborted body and one abort method, out of the two names
  // listed.
  Json aborted = Parsed(Ddhost("run test_pzreturnonch12 --abort-at 1 --abort-methods give_update_notice,no_such"));
  EXPECT_TRUE(aborted.at("aborted").get<bool>());
  int dispatches = 0;
  for (const auto& c : aborted.at("calls")) dispatches += c.at("op") == "DispatchMethodBody";
  EXPECT_EQ(dispatches, 2);

  Json refused = Parsed(Ddhost("--set pzreturn=3 run test_pzreturnonch12 --response 151=2"));
  EXPECT_EQ(refused.at("exchanges")[0].at("response_code"), 2);
  // The refused 151 leaves the instrument unchanged, so device_changed is empty.
  EXPECT_EQ(refused.at("device_changed"), Json::object());

  Json german = Parsed(Ddhost("run return_to_normal --language de"));
  EXPECT_EQ(german.at("prompts"), Json({"HINWEIS- Autom. Steuerg ev. wieder einschalten"}));

  // An unknown method exits with code 2, and --response without a code also fails.
  EXPECT_EQ(Ddhost("run no_such_method").exit_code, 2);
  EXPECT_NE(Ddhost("run test_foutmode --response 151").exit_code, 0);
  // A response code travels as one byte, and checks are counted from 1 (0: never aborted).
  for (std::string bad : {"--response 38=256", "--response 38=-1", "--abort-at -1"})
    EXPECT_NE(Ddhost("run __QRV__ResetCCFMethod " + bad).exit_code, 0) << bad;

  // An empty abort-method list runs no abort method.
  Json none = Parsed(Ddhost("run test_pzreturnonch12 --abort-at 1 --abort-methods ''"));
  EXPECT_TRUE(none.at("aborted").get<bool>());
  for (const auto& c : none.at("calls")) {
    EXPECT_NE(c.at("op"), "DispatchMethodBody");
    EXPECT_NE(c.at("op"), "Kernel.GetMethod");
  }
}

// The instrument's own value reaches the host through the re-read by address:
// the module's unit-0 array designates the parameter there.
TEST(DdhostRun, AReReadBringsTheInstrumentsOwnValue) {
  // --device-set changes only the instrument; changed shows the value reaching the host through
  // the re-read.
  Json reread = Parsed(Ddhost("run test_ampswgeneration --device-set amplswgeneration=1"));
  EXPECT_EQ(reread.at("changed").value("amplswgeneration", Json()), 1);
  Json foutmode = Parsed(Ddhost("--set secondary_variable_code=1 run test_foutmode --device-set foutmode=1"));
  EXPECT_EQ(Commands(foutmode), (std::vector<int>{165, 164, 165, 151}));
  EXPECT_EQ(foutmode.at("changed").value("_foutmode", Json()), 1);
  // The secondary code goes 1 to 3 to 1, ending where it began, so it is not listed as changed.
  EXPECT_EQ(foutmode.at("device_changed").value("secondary_variable_code", Json()), nullptr);
}

// The seven pre-edit methods run in this order. With defaults, the entries are 3, 4, 8 and 7, and
// without a value no post-edit method runs.
TEST(DdhostEdit, TransconfRunsItsSevenPreEditMethodsBeforeItsEntries) {
  // Channel 2 carries a totalizer (tot2assign 8): the single-channel configurations are withdrawn.
  Json j = Parsed(Ddhost("edit transconf"));
  std::vector<std::string> ran;
  for (const auto& t : j.at("pre_edit")) ran.push_back(t.at("method"));
  EXPECT_EQ(ran, (std::vector<std::string>{"test_assigncalc", "test_assignch1", "test_assignch2",
                                           "test_relassignfail12", "test_pzreturnonch12",
                                           "test_assign_net_or_totvolflow", "test_ampswgeneration"}));
  std::vector<int> entries;
  for (const auto& e : j.at("item").at("type").at("entries")) entries.push_back(e.at("value"));
  EXPECT_EQ(entries, (std::vector<int>{3, 4, 8, 7}));
  EXPECT_EQ(j.at("post_edit"), Json::array());

  // With these three settings, the entries 1 and 5 are offered as well. Editing to value 1 runs
  // give_update_notice once afterwards.
  Json edited = Parsed(Ddhost("--set tot2assign=1 --set secondary_variable_code=3 --set fourth_variable_code=3 edit transconf --value 1"));
  entries.clear();
  for (const auto& e : edited.at("item").at("type").at("entries")) entries.push_back(e.at("value"));
  EXPECT_EQ(entries, (std::vector<int>{1, 3, 4, 8, 7, 5}));
  EXPECT_EQ(edited.at("value"), 1);
  ASSERT_EQ(edited.at("post_edit").size(), 1u);
  EXPECT_EQ(edited.at("post_edit")[0].at("method"), "give_update_notice");
}

// show prints validity, label, help and the class as a list of set flags, here only 9.
TEST(DdhostShow, MethodAttributes) {
  Json j = Parsed(Ddhost("show __QRV__ResetCCFMethod"));
  EXPECT_EQ(j, Json({{"name", "__QRV__ResetCCFMethod"},
                     {"kind", "method"},
                     {"valid", true},
                     {"label", "|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers"},
                     {"help",
                      "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually.|de|"
                      "Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender "
                      "manuell zurückgesetzt werden."},
                     {"class", {9}}}));
}

}  // namespace
