// ddhost refuses bad input before anything runs: a usage error exits 2 with a
// message on standard error that names the option or value, and prints nothing
// on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>
#include <nlohmann/json.hpp>

#include "host/support/text.h"
#include "tests/command_support.h"
#include "tests/host_temp_registry.h"

namespace {

using Json = nlohmann::json;

// A message is whole UTF-8 with no control character but its line ends.
void ExpectPrintable(const std::string& message) {
  EXPECT_TRUE(host::ValidUtf8(message)) << message;
  for (char c : message) {
    if (c != '\n') {
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << message;
    }
  }
}

class DdhostUsage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_ + "/wide.json") << R"({"tag": "FT-9", "hartaccesscode": 18446744073709551615})";
    std::ofstream(folder_ + "/unknown.json") << R"({"tag": "FT-9", "no_such_variable": 1})";
    std::ofstream(folder_ + "/list.json") << R"([1, 2, 3])";
    std::ofstream(folder_ + "/nul.json", std::ios::binary) << std::string("{\"tag\": \"A\"}") + '\0' + "{\"x\": 1}";
    std::ofstream(folder_ + "/nul-key.json") << R"({"ta\u0000g\u001b": 1})";
    std::ofstream(folder_ + "/overflow.json") << R"({"hartaccesscode": 1e999})";
    std::ofstream(folder_ + "/control.json") << "{\"tag\": \"x\"\x01}";
    // Past the most a profile may hold: valid JSON to the end, so only its size is at fault.
    std::ofstream(folder_ + "/huge.json") << std::string(17u << 20, ' ') << "{}";
    std::filesystem::create_directory(folder_ + "/folder.json");
    // Long content of a file is shown as a short excerpt in a message.
    std::ofstream(folder_ + "/long-text.json") << "{\"tag\": \"" << std::string(15u << 20, 'a') << "\x01\"}";
    std::ofstream(folder_ + "/long-name.json") << "{\"" << std::string(4u << 20, 'k') << "\": 1}";
    std::ofstream(folder_ + "/long-number.json") << "{\"tag\": " << std::string(1u << 20, '9') << "}";
    std::ofstream(folder_ + "/huge-number.json") << "{\"transconf\": " << std::string(4u << 20, '9') << "}";
    std::ofstream(folder_ + "/huge-real.json") << "{\"transconf\": " << std::string(4u << 20, '9') << ".5}";
    std::ofstream(folder_ + "/open-name.json") << "{\"" << std::string(4u << 20, 'k');
    std::ofstream(folder_ + "/bad-name.json") << "{\"" << std::string(4u << 20, 'k') << "\xff\": 1}";
    std::ofstream(folder_ + "/long-value.json") << "{\"transconf\": \"" << std::string(1000, 'y') << "\"}";
    std::ofstream(folder_ + "/long-token.json") << "{\"tag\": \"" << std::string(30, 'a') << "\" x}";
    std::ofstream(folder_ + "/status-false.json") << R"({"device_status": false})";
    // A name set again: each setting is checked where the file gives it.
    std::ofstream(folder_ + "/refused-early.json") << R"({"device_status": 300, "no_such_variable": 1, "device_status": 1})";
    std::ofstream(folder_ + "/unknown-early.json")
        << R"({"device_status": 1, "no_such_variable": 1, "device_status": 300, "no_such_variable": 2})";
  }
  qrvtest::CommandOutcomeWithErrors Ddhost(const std::string& args) { return Shell("ddhost " + args); }
  // A command line in the test's folder, where `ddhost` and `regsvr` name the built tools.
  qrvtest::CommandOutcomeWithErrors Shell(const std::string& line) {
    return qrvtest::RunCommand("cd '" + folder_ + "' && ddhost() { '" QRV_DDHOST_FILE "' \"$@\"; } && regsvr() { '" QRV_REGSVR_FILE "' \"$@\"; } && " + line,
                               folder_ + "/stderr.txt");
  }
  // Two spellings of one run: each succeeds and prints exactly what the other does.
  struct Spelling {
    const char* args;
    const char* same_as;
  };
  void ExpectAlike(const std::vector<Spelling>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args);
      const auto o = Ddhost(c.args), expected = Ddhost(c.same_as);
      ASSERT_EQ(o.exit_code, 0) << o.err;
      EXPECT_EQ(o.out, expected.out);
    }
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
      {"run test_assigncalc --language es", "--language: 'es' is not one of en, de, fr, kt, it"},
      {"run test_assigncalc --language ''", "--language: '' is not one of en, de, fr, kt, it"},
      {"items --kind widget", "--kind: 'widget' is not one of variable, command,"},
      {"run test_assigncalc --response 38", "--response"},
      {"run test_assigncalc --response 38=256", "--response"},
      {"run test_assigncalc --response 38=7@0", "--response"},
      {"run test_assigncalc --response ' 38=7'", "--response"},
      {"run test_assigncalc --response 999=7", "--response: the module describes no command 999"},
      {"--set tag show tag", "--set wants NAME=VALUE"},
      {"--set info", "--set wants NAME=VALUE, not 'info'"},
      {"--set -hx show tag", "--set wants NAME=VALUE, not '-hx'"},
      // An option that takes a value takes the command after it: where that leaves none, the option is named.
      {"--module info", "--module took 'info' as its value, so no command is given"},
      {"--progid info", "--progid took 'info' as its value, so no command is given"},
      {"--profile info", "--profile took 'info' as its value, so no command is given"},
      {"--profile show tag", "--profile took 'show' as its value, and 'tag' is no command"},
      {"--set show tag", "--set took 'show' as its value, and 'tag' is no command"},
      {"--set items --kind menu", "--set took 'items' as its value, and '--kind' is an option of items: give it after the command"},
      // After the command, an option (the tool's or the command's) that took a command's name, or for
      // NAME=VALUE a word without '=', is named before what is then left over or missing.
      {"run test_foutmode --device-set edit tag", "--device-set took 'edit' as its value, and 'tag' is not expected"},
      {"run test_assigncalc --set tag x", "--set took 'tag' as its value, and 'x' is not expected"},
      {"run test_assigncalc --response 38 a b", "--response took '38' as its value, and 'a', 'b' are not expected"},
      {"show --set tag", "--set took 'tag' as its value, so show: the names of the items to show are missing"},
      {"show --module dump", "--module took 'dump' as its value, so show: the names of the items to show are missing"},
      {"run --device-set device_status", "--device-set took 'device_status' as its value, so run: the name of the method"},
      {"edit --abort-at info", "--abort-at took 'info' as its value, so edit: the name of the variable or edit display"},
      // An operand missing where an option took the last word: that option, whatever the word.
      {"show --profile tag", "--profile took 'tag' as its value, so show: the names of the items to show are missing\n"},
      {"show --module tag", "--module took 'tag' as its value, so show: the names of the items to show are missing\n"},
      {"edit --value 5", "--value took '5' as its value, so edit: the name of the variable or edit display to edit is missing\n"},
      {"show --set tag=1", "--set took 'tag=1' as its value, so show: the names of the items to show are missing\n"},
      // A value of any other kind, not the last word, is no word meant otherwise: the message stays plain.
      {"run test_assigncalc --abort-at 1 extra", "ddhost: 'extra' is not expected\n"},
      {"show --profile=p.json", "ddhost: show: the names of the items to show are missing\n"},
      {"edit tag --value", "--value: its value is missing"},
      {"items --kind", "--kind: its value is missing"},
      {"--profile a.json --profile b.json info", "--profile: given 2 times, but it is taken once"},
      // An option takes one value: what follows is the command's again.
      {"--set tag=x write_protect=1 show tag", "'write_protect=1' is not expected"},
      {"run --abort-methods a b test_assigncalc", "'test_assigncalc' is not expected"},
      // An argument that reads as an option is named, not only what is then missing.
      {"show -x", "'-x' is no option"},
      {"run -x", "'-x' is no option"},
      {"--abort-at 1 run test_assigncalc", "'--abort-at' is an option of run and edit: give it after the command"},
      {"--value x edit tag", "'--value' is an option of edit: give it after the command"},
      {"info --value 1", "'--value' is no option of info (only of edit)"},
      {"show tag --abort-at 1", "'--abort-at' is no option of show (only of run and edit)"},
      {"run test_assigncalc --value 1", "'--value' is no option of run (only of edit)"},
      {"info --kind variable", "'--kind' is no option of info (only of items)"},
      {"run test_assigncalc --kind=menu", "'--kind=menu' is no option of run (only of items)"},
      {"--kind variable items", "'--kind' is an option of items: give it after the command"},
      {"--kind variable", "ddhost: '--kind' is an option of items: give it after the command\n"},
      {"--value=1", "ddhost: '--value=1' is an option of edit: give it after the command\n"},
      {"--language de run test_assigncalc", "'--language' is an option of run and edit: give it after the command"},
      {"", "ddhost: the command is missing (commands: info, items, show, dump, run, edit)\n"},
      {"--log --set tag=1", "ddhost: the command is missing (commands: info, items, show, dump, run, edit)\n"},
      // A name given empty is named before the command found missing.
      {"--module=", "ddhost: --module: an empty name names no file\n"},
      {"--progid=", "ddhost: --progid: an empty name names no module\n"},
      {"--profile ''", "ddhost: --profile: an empty name names no file\n"},
      // A name given is no empty one, whatever is missing after it.
      {"--module x.dll --profile", "ddhost: --profile: its value is missing\n"},
      {"--progid X --log --module", "ddhost: --module: its value is missing\n"},
      {"--module x.dll --module", "ddhost: --module: its value is missing\n"},
      {"show", "show: the names of the items to show are missing"},
      {"run", "run: the name of the method to run is missing"},
      {"edit", "edit: the name of the variable or edit display to edit is missing"},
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
      // Every profile that cannot be read is a usage error, read as it is parsed and bounded.
      {"--profile '' info", "--profile: an empty name names no file"},
      {"--profile= info", "--profile: an empty name names no file"},
      {"--progid= info", "--progid: an empty name names no module"},
      // Before a command's missing operand too.
      {"show --module=", "--module: an empty name names no file"},
      {"run --profile=", "--profile: an empty name names no file"},
      {"edit --progid=", "--progid: an empty name names no module"},
      {"--log=0 info", "--log takes no value, not '0'"},
      {"--log= info", "--log takes no value, not ''"},
      {"--bogus", "'--bogus' is no option"},
      {"show \"$(printf 'a\\nb')\"", "no item named 'a\\u000ab'"},
      {"\"$(printf 'info\\t')\"", "'info\\u0009' is no command"},
      {"edit tag --value 1$(printf '0%.0s' $(seq 400))",
       "is beyond the 32-bit range (it is beyond a Double's range too)"},
      {"--set hartaccesscode=1e-400 show tag", "--set hartaccesscode: the real '1e-400' is too small for a Double"},
      {"--profile folder.json info", "--profile folder.json: cannot be read: it is a folder"},
      {"--profile /dev/zero info", "--profile /dev/zero: cannot be read: it is a character device, not a file"},
      // A closed standard stream holds the tool's stand-in, named as the stream closed.
      {"--profile /dev/stdin info <&-", "--profile /dev/stdin: cannot be read: standard input is closed\n"},
      {"--profile /dev/fd/0 info <&-", "--profile /dev/fd/0: cannot be read: standard input is closed\n"},
      {"--profile /proc/self/fd/0 info <&-", "--profile /proc/self/fd/0: cannot be read: standard input is closed\n"},
      {"--profile /dev/null info <&-", "--profile /dev/null: cannot be read: it is a character device, not a file\n"},
      {"--profile /proc/self/mem info", "--profile /proc/self/mem: cannot be read: Input/output error"},
      {"--profile nul.json info", "--profile nul.json: cannot be read: it holds a NUL byte at byte 12"},
      {"--profile huge.json info", "--profile huge.json: cannot be read: larger than 16 MiB"},
      {"--profile control.json info", "--profile control.json: not valid JSON: parse error at line 1, column 12"},
      {"--profile control.json info", "last read: '\"x\"\\u0001'"},
      {"--profile nul-key.json info", "--profile nul-key.json: no variable named 'ta\\u0000g\\u001b'"},
      {"--profile long-text.json info", "last read: '…aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\\u0001'"},
      {"--profile long-name.json info", "no variable named 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk…' is"},
      {"--profile long-number.json info", "value of 'tag': the integer '9999999999999999999999999999999999999999…' is"},
      // Whatever the JSON reader refuses, what it quotes of the file is cut.
      {"--profile huge-number.json info",
       "value of 'transconf': the integer '9999999999999999999999999999999999999999…' is beyond the 32-bit range"},
      {"--profile huge-real.json info",
       "value of 'transconf': the real '9999999999999999999999999999999999999999…' is beyond the range of a Double"},
      {"--profile open-name.json info", "missing closing quote; last read: '…kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk'"},
      {"--profile bad-name.json info", "ill-formed UTF-8 byte; last read: '…kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\\xff'"},
      // What the reader says after the token it last read is not cut into it.
      {"--profile long-token.json info", "last read: '\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\" x'; expected '}'"},
      // A short flag takes nothing joined to it.
      {"-hx info", "'-hx': the flag -h takes nothing joined to it"},
      {"info -hx", "'-hx': the flag -h takes nothing joined to it"},
      // Names that are no UTF-8 are refused before anything is loaded, and shown escaped.
      {"--module \"/d$(printf '\\376')/QRVTMB_HC9B30201.dll\" info", "--module: '/d\\xfe/QRVTMB_HC9B30201.dll' is not valid UTF-8"},
      {"--progid \"$(printf '\\377')\" info", "--progid: '\\xff' is not valid UTF-8"},
      // ddhost appends the classes' names to the module's name: a class's own identifier is told so.
      {"--progid QRVTMB_HC9B30201.KernelInformation info",
       "ddhost: --progid: 'QRVTMB_HC9B30201.KernelInformation' names a class; give the module's name without it: "
       "--progid QRVTMB_HC9B30201\n"},
      {"--progid .DDDataModel info", "--progid: '.DDDataModel' holds a '.', which a module's name never does"},
      {"--progid QRVTMB_HC9B30201. info",
       "ddhost: --progid: 'QRVTMB_HC9B30201.' ends with a '.'; give the module's name without it: --progid QRVTMB_HC9B30201\n"},
      {"--progid QRVTMB_HC9B30201.. info", "'QRVTMB_HC9B30201..' ends with a '.'; give the module's name without it: "
                                           "--progid QRVTMB_HC9B30201\n"},
      {"--progid QRVTMB_HC9B30201.KernelInformation. info",
       "'QRVTMB_HC9B30201.KernelInformation.' holds a '.', which a module's name never does (ddhost appends "
       "'.KernelInformation' and '.DDDataModel' to it); give the module's name without it: --progid QRVTMB_HC9B30201\n"},
      // Whole numbers in options by the value rule; the status byte as the instrument keeps it.
      {"run test_assigncalc --abort-at ' 3'", "--abort-at: ' 3' is no whole number"},
      {"run test_assigncalc --abort-at '3 '", "--abort-at: '3 ' is no whole number"},
      {"run test_assigncalc --abort-at 3.0", "--abort-at: '3.0' is no whole number"},
      {"run test_assigncalc --abort-at 2147483648", "--abort-at: '2147483648' is not a whole number from 0 to"},
      {"run test_assigncalc --response 38=0x100", "--response 38=0x100: the response code '0x100' is not a whole number from 0 to 255"},
      {"run test_assigncalc --response 38=7@0x0", "--response 38=7@0x0: the exchange '0x0' is not a whole number from 1"},
      {"run test_assigncalc --response 38=7@1.0", "--response 38=7@1.0: the exchange '1.0' is no whole number"},
      {"run test_assigncalc --device-set device_status=abc", "--device-set device_status: the device status is one byte"},
      {"run test_assigncalc --device-set device_status=-1", "--device-set device_status: the device status is one byte"},
      {"run test_assigncalc --device-set device_status=nan", "--device-set device_status: the device status is one byte"},
      {"run test_assigncalc --device-set device_status=256", "--device-set device_status: the device status is one byte"},
      {"run test_assigncalc --device-set device_status=1.0", "--device-set device_status: the device status is one byte"},
      {"--set device_status=256 run test_assigncalc", "--set device_status: the device status is one byte"},
      {"--profile status-false.json info", "--profile status-false.json: value of 'device_status': the device status is one byte"},
      {"--profile refused-early.json info", "--profile refused-early.json: value of 'device_status': the device status is one byte"},
      {"--profile unknown-early.json info", "--profile unknown-early.json: no variable named 'no_such_variable' is registered"},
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
    ExpectPrintable(o.err);
    EXPECT_LT(o.err.size(), 1000u) << o.err.substr(0, 300);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << "the message and the hint: " << o.err.substr(0, 300);
  }
}

// A lone `--` ends the options: what follows is an operand (an item or
// method name, the command where none came before), whatever it reads as.
TEST_F(DdhostUsage, ALoneDoubleDashEndsTheOptions) {
  ExpectAlike({
      {"show tag -- transconf", "show tag transconf"},
      {"show -- tag transconf", "show tag transconf"},
      {"--log show tag -- transconf", "--log show tag transconf"},
      {"run -- test_assigncalc", "run test_assigncalc"},
      {"run test_assigncalc --abort-at 1 --", "run test_assigncalc --abort-at 1"},
      {"edit -- transconf", "edit transconf"},
      {"-- info", "info"},
      {"--set tag=x -- show tag", "--set tag=x show tag"},
      // As an option's value it is that value.
      {"edit tag --value --", "edit tag --value=--"},
  });
  const struct {
    const char* args;
    const char* named;
  } refused[] = {
      // Refused as operands too many, listed in the order given, not as an option.
      {"edit -- tag --value 1", "--value"},
      {"show -- -x", "no item named '-x'"},
      {"show tag -- -x", "no item named '-x'"},
      {"show -- --help", "no item named '--help'"},
      {"show -- --", "no item named '--'"},
      {"show tag -- info", "no item named 'info'"},
      {"run -- --abort-at 1", "'1' is not expected"},
      {"run -- --abort-at", "no method named '--abort-at'"},
      {"-- -x", "'-x' is no command"},
      {"--log -- --log info", "'--log' is no command"},
      {"-- info extra", "'extra' is not expected"},
      {"edit -- tag --value 1 --log", "'--value', '1', '--log' are not expected\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args);
    const auto o = Ddhost(c.args);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("option"), std::string::npos) << "an operand is no option: " << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out.substr(0, 300);
    ExpectPrintable(o.err);
  }
}

// A short flag with anything joined to it is refused, naming the whole
// argument; a module file whose name starts with '-' is reached after --.
TEST_F(DdhostUsage, ShortFlagsTakeNothingJoinedToThem) {
  const std::string module = "'" QRV_MODULE_FILE "'";
  const struct {
    std::string line;
    const char* named;
  } cases[] = {
      {"regsvr -u1", "'-u1': the flag -u takes nothing joined to it"},
      {"regsvr -u0 " + module, "'-u0': the flag -u takes nothing joined to it"},
      {"regsvr -ux " + module, "'-ux': the flag -u takes nothing joined to it"},
      {"regsvr -uh", "'-uh': the flag -u takes nothing joined to it"},
      {"regsvr -hx", "'-hx': the flag -h takes nothing joined to it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto o = Shell("QRV_REGISTRY_FILE=store.json " + c.line);
    EXPECT_EQ(o.exit_code, 2) << o.err;
    EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/store.json"));
  }
  const auto dashed = Shell("cp " + module + " ./-1 && QRV_REGISTRY_FILE=store.json regsvr -- -1 && "
                            "QRV_REGISTRY_FILE=store.json regsvr -u -- -1");
  EXPECT_EQ(dashed.exit_code, 0) << dashed.err;
  EXPECT_NE(dashed.out.find("DllUnregisterServer in -1 succeeded"), std::string::npos) << dashed.out;
}

// An aborted pre-edit action cancels the edit: the actions after it do not
// run, the item is not shown, no value is stored and no post-edit action runs.
TEST_F(DdhostUsage, AnAbortedPreEditActionCancelsTheEdit) {
  for (const char* name : {"transconf", "tot1assign", "sensormounting1", "pipoadjust1", "secondary_variable_code"}) {
    SCOPED_TRACE(name);
    const auto aborted = Ddhost(std::string("edit ") + name + " --value 5 --abort-at 1");
    ASSERT_EQ(aborted.exit_code, 0) << aborted.err;
    const Json cancelled = Json::parse(aborted.out);
    EXPECT_EQ(cancelled.at("cancelled"), true);
    ASSERT_EQ(cancelled.at("pre_edit").size(), 1u);
    EXPECT_EQ(cancelled.at("pre_edit")[0].at("aborted"), true);
    EXPECT_TRUE(cancelled.at("item").is_null());
    EXPECT_TRUE(cancelled.at("value").is_null());
    EXPECT_EQ(cancelled.at("post_edit"), Json::array());

    const auto done = Ddhost(std::string("edit ") + name + " --value 5");
    ASSERT_EQ(done.exit_code, 0) << done.err;
    const Json edited = Json::parse(done.out);
    EXPECT_EQ(edited.at("cancelled"), false);
    EXPECT_EQ(edited.at("item").at("name"), name);
    EXPECT_EQ(edited.at("pre_edit").size(), edited.at("item").at("pre_edit").size());
    EXPECT_EQ(edited.at("value"), 5);
  }
}

TEST_F(DdhostUsage, WhatTheReadmeAllowsIsTaken) {
  std::ofstream(folder_ + "/bom.json") << "\xEF\xBB\xBF{\"tag\": \"BOM\"}";
  std::filesystem::create_symlink(QRV_MODULE_FILE, folder_ + "/info");
  for (const char* args : {"--help", "run --help", "run test_assigncalc --abort-methods ,,",
                           "run test_assigncalc --abort-methods ''", "run test_assigncalc --response 38=7@2",
                           "--set tag=' 7' show tag", "run test_assigncalc --device-set _assigncalc=1",
                           "run test_assigncalc --device-set device_status=0xFF", "edit tag --value=-hx",
                           "run --device-set device_status=1 test_assigncalc --abort-at 1",
                           "run --response 38=7 __QRV__ResetCCFMethod --abort-at 1", "show --set tag=1 tag",
                           // A UTF-8 byte-order mark before a profile's text.
                           "--profile /dev/stdin show tag < bom.json",
                           // A module file named as a command is that file, when a command follows it.
                           "--module info info",
                           // A flag given again is given once.
                           "--log --log show tag"}) {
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

// A profile may come through a pipe, read as it arrives; one that never ends is refused.
TEST_F(DdhostUsage, ProfilesFromPipesAreReadAsTheyArrive) {
  const auto piped = Shell("echo '{\"tag\": \"FT-9\"}' | ddhost --profile /dev/stdin show tag");
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(Json::parse(piped.out).at("name"), "tag");
  const auto endless = Shell("yes ' ' | ddhost --profile /dev/stdin info");
  EXPECT_EQ(endless.exit_code, 2);
  EXPECT_NE(endless.err.find("--profile /dev/stdin: cannot be read: larger than 16 MiB"), std::string::npos)
      << endless.err;
  // A named pipe is read once its writer writes, and a pipe only waited on so long.
  const auto late = Shell("mkfifo late && { (sleep 1; echo '{\"transconf\": \"late\"}' > late) & } && "
                          "ddhost --profile late show primary_variable_code");
  EXPECT_NE(late.err.find("reading 'transconf' ('late')"), std::string::npos) << late.err;
  for (const char* line : {"mkfifo alone && ddhost --profile alone info",
                           "mkfifo silent && { (exec 3> silent; sleep 12) > /dev/null 2>&1 & } && ddhost --profile silent info"}) {
    SCOPED_TRACE(line);
    const auto o = Shell(line);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_NE(o.err.find(": cannot be read: nothing came through the pipe for 10 seconds"), std::string::npos) << o.err;
  }
}

// `--NAME=` with nothing after the sign is the empty value, never the next argument.
TEST_F(DdhostUsage, AnOptionWithAnEmptyValueTakesNothingElse) {
  ExpectAlike({
      {"run __QRV__ResetCCFMethod --abort-methods= --response 38=7 --language de",
       "run __QRV__ResetCCFMethod --abort-methods '' --response 38=7 --language de"},
      {"edit tag --value=", "edit tag --value ''"},
  });
}

// The argument after an option that takes a value is that value, whatever
// it reads as: a flag, a flag with something joined, an option given a value.
TEST_F(DdhostUsage, AnOptionTakesTheNextArgumentAsItStands) {
  ExpectAlike({
      {"edit tag --value -h", "edit tag --value=-h"},
      {"edit tag --value -hx", "edit tag --value=-hx"},
      {"edit tag --value --log=1", "edit tag --value=--log=1"},
      {"edit tag --value --x=", "edit tag --value=--x="},
  });
}

// Every whole number in an option is read by the value rule: leading zeros
// are never octal, 0x is hexadecimal, and each spelling runs as its number.
TEST_F(DdhostUsage, WholeNumbersInOptionsFollowTheValueRule) {
  ExpectAlike({
      {"run test_pzreturnonch12 --abort-at 01 --abort-methods return_to_normal",
       "run test_pzreturnonch12 --abort-at 1 --abort-methods return_to_normal"},
      {"run test_pzreturnonch12 --abort-at 0x1 --abort-methods return_to_normal",
       "run test_pzreturnonch12 --abort-at 1 --abort-methods return_to_normal"},
      {"run __QRV__ResetCCFMethod --response 38=010", "run __QRV__ResetCCFMethod --response 38=10"},
      {"run __QRV__ResetCCFMethod --response 038=07@01", "run __QRV__ResetCCFMethod --response 38=7@1"},
      {"run __QRV__ResetCCFMethod --response 0x26=0x10", "run __QRV__ResetCCFMethod --response 38=16"},
      {"run __QRV__ResetCCFMethod --device-set device_status=0x40", "run __QRV__ResetCCFMethod --device-set device_status=64"},
  });
  // A leading zero does not make 010 eight (a warning, where 10 is an error),
  // and 01 is one, not nothing.
  EXPECT_NE(Ddhost("run __QRV__ResetCCFMethod --response 38=010").out,
            Ddhost("run __QRV__ResetCCFMethod --response 38=8").out);
  EXPECT_NE(Ddhost("run test_pzreturnonch12 --abort-at 01 --abort-methods return_to_normal").out,
            Ddhost("run test_pzreturnonch12 --abort-methods return_to_normal").out);
}

// Output that cannot be written is a failure, reported with the reason; a
// reader that closes the pipe early ends the tool quietly, without success.
// regsvr's store written as asked is no failure for its report alone: it
// exits 0, and says on standard error what it did to the store.
TEST_F(DdhostUsage, OutputThatCannotBeWrittenIsAFailure) {
  const std::string full = "cannot write standard output: No space left on device";
  const struct {
    std::string line;
    std::string says;  // on standard error; "" for nothing
    int status = 1;
  } cases[] = {
      {"ddhost dump > /dev/full", "ddhost: " + full},
      {"ddhost info > /dev/full", "ddhost: " + full},
      {"ddhost items > /dev/full", "ddhost: " + full},
      {"ddhost show tag > /dev/full", "ddhost: " + full},
      {"ddhost run test_assigncalc > /dev/full", "ddhost: " + full},
      {"ddhost edit transconf > /dev/full", "ddhost: " + full},
      {"ddhost --help > /dev/full", "ddhost: " + full},
      {"ddhost info >&-", "ddhost: cannot write standard output: Bad file descriptor"},
      {"{ ddhost dump; echo $? > status; } | head -c 1 > /dev/null; exit $(cat status)", ""},
      {"QRV_REGISTRY_FILE=store.json regsvr '" QRV_MODULE_FILE "' > /dev/full",
       "succeeded (registry store store.json), but " + full, 0},
      {"QRV_REGISTRY_FILE=store.json regsvr -u '" QRV_MODULE_FILE "' >&-",
       "DllUnregisterServer in " QRV_MODULE_FILE " succeeded (registry store store.json), but cannot write standard "
       "output: Bad file descriptor", 0},
      {"QRV_REGISTRY_FILE=store.json regsvr -u '" QRV_MODULE_FILE "' > /dev/full",
       "succeeded: nothing was registered (registry store store.json), but " + full, 0},
      {"regsvr --help > /dev/full", "regsvr: " + full},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto o = Shell(c.line);
    EXPECT_EQ(o.exit_code, c.status) << o.err;
    if (!c.says.empty())
      EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    else
      EXPECT_EQ(o.err, "");
  }
}

// What ddhost writes to one of its standard streams, a pipe its reader made
// non-blocking (for both ends, as pipe2 does) and reads only after a while.
struct NonBlockingRead {
  int exit_code = -1;
  std::string bytes;
  bool still_non_blocking = false;  // the pipe's flags as the reader left them
};
NonBlockingRead ReadLateFromNonBlockingPipe(const std::vector<std::string>& args, int stream) {
  NonBlockingRead r;
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return r;
  }
  std::vector<std::string> line{QRV_DDHOST_FILE};
  line.insert(line.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : line) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], stream);
  posix_spawn_file_actions_addopen(&actions, stream == 1 ? 2 : 1, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run ddhost";
    return r;
  }
  // Read late: only once the tool has filled the pipe and stands still (or
  // has ended), so that its writes met a pipe that took nothing more.
  for (int queued = -1, still = 0, waited = 0; still < 3 && waited < 600; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int now = 0;
    ::ioctl(fds[0], FIONREAD, &now);
    still = now > 0 && now == queued ? still + 1 : 0;
    queued = now;
  }
  // The write end stays open here, to see its flags afterwards: the end of
  // the output is the child's exit and an empty pipe.
  int status = 0;
  for (bool exited = false;;) {
    pollfd in{fds[0], POLLIN, 0};
    ::poll(&in, 1, 100);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.bytes.append(buf, static_cast<std::size_t>(n));
    if (exited) break;
    exited = ::waitpid(child, &status, WNOHANG) == child;
  }
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.still_non_blocking = (::fcntl(fds[1], F_GETFL) & O_NONBLOCK) != 0;
  ::close(fds[0]);
  ::close(fds[1]);
  return r;
}

// A reader that made its pipe non-blocking and reads late gets every byte: a
// write the pipe cannot take yet waits for it, on standard output and error.
TEST_F(DdhostUsage, ANonBlockingPipeIsWaitedOn) {
  const auto dumped = Ddhost("dump");
  ASSERT_EQ(dumped.exit_code, 0);
  ASSERT_GT(dumped.out.size(), 1u << 16) << "more than a pipe holds";
  const auto out = ReadLateFromNonBlockingPipe({"dump"}, STDOUT_FILENO);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.bytes.size(), dumped.out.size());
  EXPECT_TRUE(out.bytes == dumped.out);
  EXPECT_TRUE(out.still_non_blocking) << "the reader's pipe is not the tool's to change";

  // A name typed is shown whole: a message larger than the pipe holds.
  const std::string name(100000, 'n');
  const auto refused = Ddhost("show " + name);
  ASSERT_EQ(refused.exit_code, 2);
  ASSERT_GT(refused.err.size(), name.size());
  const auto err = ReadLateFromNonBlockingPipe({"show", name}, STDERR_FILENO);
  EXPECT_EQ(err.exit_code, 2);
  EXPECT_TRUE(err.bytes == refused.err) << err.bytes.size() << " bytes of " << refused.err.size();
  EXPECT_TRUE(err.still_non_blocking);
}

// A host error names the item and the request whose computation raised it.
TEST_F(DdhostUsage, HostErrorsNameTheItemAndTheRequest) {
  const std::string raised = "host error 0x80020005 from Variant: computing the attributes of variable ";
  const std::string typed(100, 'x');
  const struct {
    std::string args;
    std::string says;
  } cases[] = {
      {"--set write_protect=abc dump", raised + "'primary_variable_code': Type mismatch"},
      {"--set write_protect=abc show tag primary_variable_code", raised + "'primary_variable_code': Type mismatch"},
      {"--set write_protect=abc edit primary_variable_code", raised + "'primary_variable_code': Type mismatch"},
      // The variable read and the value found there are named as well.
      {"--set transconf=text dump", "String is not a number, reading 'transconf' ('text')"},
      {"--set transconf=text show transconf primary_variable_code", "reading 'transconf' ('text')"},
      {"--set transconf=text run test_assigncalc",
       "computing the run of method 'test_assigncalc': Type mismatch: String is not a number, reading 'transconf' ('text')"},
      {"--set write_protect=abc show primary_variable_code", "reading 'write_protect' ('abc')"},
      {"--set write_protect=true show primary_variable_code", "reading 'write_protect' ('true')"},
      // A value typed is shown whole, one from a file as an excerpt.
      {"--set transconf=" + typed + " dump", "reading 'transconf' ('" + typed + "')"},
      {"--profile long-value.json dump", "reading 'transconf' ('" + std::string(40, 'y') + "…')"},
      // A value too large for a 16-bit integer is named with its variable.
      {"edit iout1sim --value nan", "the value of 'iout1sim' (Double nan) does not fit a 16-bit integer"},
      {"edit iout1sim --value 1e300", "the value of 'iout1sim' (Double 1.0000000000000001e+300) does not fit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto o = Ddhost(c.args);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
}

// regsvr's report shows names printable as well.
TEST_F(DdhostUsage, RegsvrReportsNamesPrintable) {
  const auto o = Shell("cp '" QRV_MODULE_FILE "' \"$(printf 'a\\nb.dll')\" && QRV_REGISTRY_FILE=store.json regsvr \"$(printf 'a\\nb.dll')\"");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("DllRegisterServer in a\\u000ab.dll succeeded"), std::string::npos) << o.out;
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << o.out;
}

// A hint is what the value rule takes, and a value says the same wherever it is given.
TEST_F(DdhostUsage, MessagesSayWhatTheValueRuleDoes) {
  const auto hex = Ddhost("--set tag=0xFFFFFFFF show tag");
  EXPECT_NE(hex.err.find("(for a Double write a real, such as 4294967295.0)"), std::string::npos) << hex.err;
  EXPECT_EQ(Ddhost("--set tag=4294967295.0 show tag").exit_code, 0);
  const auto line = Ddhost("--set hartaccesscode=1e999 show tag");
  const auto profile = Ddhost("--profile overflow.json show tag");
  const std::string said = ": the real '1e999' is beyond the range of a Double";
  EXPECT_NE(line.err.find("--set hartaccesscode" + said), std::string::npos) << line.err;
  EXPECT_NE(profile.err.find("--profile overflow.json: value of 'hartaccesscode'" + said), std::string::npos)
      << profile.err;
}

// Every usage error is said in the tools' own words, never in the argument
// parser's: arguments left over, a value or operand missing, an option given
// too often, options that exclude each other.
TEST_F(DdhostUsage, NoUsageErrorIsSaidInTheParsersWords) {
  const struct {
    std::string line;
    const char* says;
  } cases[] = {
      {"ddhost info extra", "ddhost: 'extra' is not expected\n"},
      {"ddhost info extra more", "ddhost: 'extra', 'more' are not expected\n"},
      {"ddhost dump -- extra", "ddhost: 'extra' is not expected\n"},
      {"regsvr a.dll b.dll", "regsvr: 'b.dll' is not expected\n"},
      {"regsvr -- a.dll b.dll c.dll", "regsvr: 'b.dll', 'c.dll' are not expected\n"},
      {"regsvr -u a.dll -- -b", "regsvr: '-b' is not expected\n"},
      {"ddhost --module x.dll --progid QRVTMB_HC9B30201 info", "--module and --progid exclude each other"},
      {"ddhost --progid QRVTMB_HC9B30201 --module x.dll info", "--module and --progid exclude each other"},
      {"ddhost --module", "ddhost: --module: its value is missing\n"},
      {"ddhost info --profile", "ddhost: --profile: its value is missing\n"},
      {"ddhost run test_assigncalc --response", "ddhost: --response: its value is missing\n"},
      {"ddhost items --kind menu --kind method", "ddhost: --kind: given 2 times, but it is taken once\n"},
      {"ddhost run test_assigncalc --language de --language fr", "ddhost: --language: given 2 times, but it is taken once\n"},
      {"ddhost run test_assigncalc --abort-at 1 --abort-at 2", "ddhost: --abort-at: given 2 times, but it is taken once\n"},
      {"ddhost edit tag --value 1 --value 2", "ddhost: --value: given 2 times, but it is taken once\n"},
      {"ddhost --progid a --progid b info", "ddhost: --progid: given 2 times, but it is taken once\n"},
      {"ddhost --module a --module b info", "ddhost: --module: given 2 times, but it is taken once\n"},
      {"regsvr", "regsvr: the module file is missing\n"},
      {"ddhost show", "ddhost: show: the names of the items to show are missing\n"},
  };
  const char* parsers[] = {"not expected:", "is required", "required but received", "At Most", "At least",
                           "Expected", "excludes", "Could not convert", "too many inputs", "Requires",
                           "Should be", "disallowed", "not allowed", "not found", "INI"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto o = Shell("QRV_REGISTRY_FILE=store.json " + c.line);
    EXPECT_EQ(o.exit_code, 2) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    for (const char* phrase : parsers) EXPECT_EQ(o.err.find(phrase), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/store.json"));
  }
}

// --help says which options take one value an occurrence and may be given
// again, and which are refused when repeated; none reads as taking a list.
// Each value is named by what it is, as the README names it, never by the
// parser's type.
TEST_F(DdhostUsage, HelpSaysWhichOptionsMayBeRepeated) {
  const struct {
    const char* help;  // the command line that prints the usage
    std::vector<std::string> repeatable, once, shows;
  } cases[] = {
      {"ddhost --help", {"--set"}, {"--module", "--progid", "--profile"},
       {"--module FILE", "--progid NAME", "--profile FILE", "--set NAME=VALUE", "by the module's name",
        "[OPTIONS] COMMAND", "Commands:", "COMMAND --help", "QRV_REGISTRY_FILE"}},
      {"ddhost items --help", {}, {"--kind"}, {"--kind K:{"}},
      {"ddhost run --help", {"--abort-methods", "--response", "--device-set"}, {"--abort-at", "--language"},
       {"[OPTIONS] METHOD", "--abort-at K", "--response CMD=CODE[@N]", "--language L:{"}},
      {"ddhost edit --help", {"--abort-methods", "--response", "--device-set"}, {"--abort-at", "--language", "--value"},
       {"[OPTIONS] NAME", "--value V", "--device-set NAME=VALUE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.help);
    const auto o = Shell(c.help);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.out.find(" ..."), std::string::npos) << o.out;
    EXPECT_FALSE(std::regex_search(o.out, std::regex(R"(\b(TEXT|INT|UINT|FLOAT)\b)"))) << o.out;
    for (const auto& shown : c.shows) EXPECT_NE(o.out.find(shown), std::string::npos) << shown << ": " << o.out;
    // The line of each option, from its name to the line's end.
    const auto line = [&](const std::string& option) {
      const auto at = o.out.find("  " + option + " ");
      return at == std::string::npos ? std::string() : o.out.substr(at, o.out.find('\n', at) - at);
    };
    for (const auto& option : c.repeatable) EXPECT_NE(line(option).find("may be repeated"), std::string::npos) << option << ": " << o.out;
    for (const auto& option : c.once) {
      EXPECT_NE(line(option), "") << option << ": " << o.out;
      EXPECT_EQ(line(option).find("repeat"), std::string::npos) << option << ": " << o.out;
    }
  }
}

// Operands after `--` cost what they are, as they do without it: many
// names, or arguments that hold long runs of any byte, are taken at once.
// Each line is refused before a module is loaded, so its time is the
// command line's.
TEST_F(DdhostUsage, OperandsAfterADoubleDashCostWhatTheyAre) {
  const std::string ones = "\"$(head -c 100000 /dev/zero | tr '\\0' '\\1')\"";
  const std::string missing = "ddhost: --profile missing.json: cannot be read";
  const struct {
    std::string line;
    std::string says;
  } cases[] = {
      {"ddhost --profile missing.json show -- $(yes nothere | head -32000)", missing},
      {"ddhost --profile missing.json show $(yes nothere | head -32000)", missing},
      {"ddhost --profile missing.json -- show $(yes nothere | head -32000)", missing},
      {"ddhost --profile missing.json --set tag=" + ones + " show -- $(yes \"$(printf 'a\\1b')\" | head -2000)", missing},
      {"regsvr -- $(yes x | head -32000)", "regsvr: 'x', 'x'"},
      {"regsvr -- " + ones + " $(yes x | head -2000)", "regsvr: 'x', 'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 80));
    const auto started = qrvtest::ProcessorTime(RUSAGE_CHILDREN);
    const auto o = Shell("QRV_REGISTRY_FILE=store.json " + c.line);
    const auto took = qrvtest::ProcessorTime(RUSAGE_CHILDREN) - started;
    EXPECT_EQ(o.exit_code, 2) << o.err.substr(0, 300);
    EXPECT_EQ(o.err.find(c.says), 0u) << o.err.substr(0, 300);
    // Over 20 seconds of processor time where every look at an operand went
    // through all of them; well under one now.
    EXPECT_LT(took, std::chrono::seconds(5)) << o.err.substr(0, 300);
  }
}

}  // namespace
