// The configuration-option methods against the simulated instrument: the flags
// they compute, what reaches the instrument by command 151, the re-reads by
// matrix address, and test_foutmode's temporary assignment and its restore.
#include <cmath>
#include <limits>
#include <set>

#include "tests/methods_support.h"

namespace {

using host::MethodRunSettings;
using host::Variant;

// Set writes a variable on the host side and Run executes a method and returns its transcript.
// Value and DeviceValue are read as the host's copy and the instrument's copy. Commands lists the
// transcript's command numbers in order.
class ConfigurationMethods : public qrvtest::MethodHost {
 protected:
  // The base setup runs first, so the eight overrides land on a fresh host. Because SetUp is
  // called again for each table row, every row starts from this same all-1 baseline.
  void SetUp() override {
    MethodHost::SetUp();
    // Nothing assigned to any quantity: every assignment test fails.
    for (auto name : {"tot1assign", "tot2assign", "primary_variable_code", "secondary_variable_code",
                      "tertiary_variable_code", "fourth_variable_code", "rel1assign", "rel2assign"})
      Set(name, 1);
  }
  // Runs the method and checks the flag in the host and, sent by 151, in the instrument.
  void ExpectFlag(const std::string& method, const std::string& flag, int expected) {
    // The flag is pre-set to the opposite of the expected value, so a method that never assigns it
    // fails. An expected 1 starts from 0, and an expected 0 starts from 1.
    Set(flag, 1 - expected);
    auto t = Run(method);
    EXPECT_EQ(Value(flag), expected) << method;
    EXPECT_EQ(DeviceValue(flag), expected) << method << " in the instrument";
    // Exactly one exchange happens, command 151, which is what carries the flag into the
    // instrument.
    EXPECT_EQ(Commands(t), std::vector<std::int32_t>{151}) << method;
  }
};

// Each row overrides the all-1 baseline before the method runs. The revision decides whether the
// secondary variable counts for channel 1. With secondary_variable_code 12, revision 3 gives
// _assignch1 1 but revision 0 gives 0. Also, tot1assign 5 gives 0 whether or not
// primary_variable_code is 3.
TEST_F(ConfigurationMethods, AssignmentFlags) {
  const struct {
    const char* method;
    const char* flag;
    std::vector<std::pair<const char*, int>> values;
    int expected;
  } cases[] = {
      {"test_assigncalc", "_assigncalc", {}, 0},
      {"test_assigncalc", "_assigncalc", {{"tot2assign", 4}}, 1},
      {"test_assigncalc", "_assigncalc", {{"rel2assign", 16}}, 1},
      {"test_assignch1", "_assignch1", {{"hardware_revision", 5}, {"tot1assign", 5}}, 0},
      {"test_assignch1", "_assignch1", {{"hardware_revision", 5}, {"tot1assign", 5}, {"primary_variable_code", 3}}, 0},
      {"test_assignch1", "_assignch1", {{"hardware_revision", 5}, {"rel1assign", 14}}, 1},
      {"test_assignch1", "_assignch1", {{"hardware_revision", 5}, {"fourth_variable_code", 12}}, 1},
      {"test_assignch1", "_assignch1", {{"hardware_revision", 3}, {"secondary_variable_code", 12}}, 1},
      {"test_assignch1", "_assignch1", {{"hardware_revision", 0}, {"secondary_variable_code", 12}}, 0},
      {"test_assignch1", "_assignch1", {{"hardware_revision", 8}, {"secondary_variable_code", 8}}, 1},
      {"test_assignch2", "_assignch2", {{"hardware_revision", 1}, {"secondary_variable_code", 9}}, 1},
      {"test_assignch2", "_assignch2", {{"tot1assign", 10}}, 1},
      {"test_assign_net_or_totvolflow", "_assign_net_or_totvolflow", {{"fourth_variable_code", 11}}, 1},
      {"test_assign_net_or_totvolflow", "_assign_net_or_totvolflow", {{"rel1assign", 22}}, 1},
      {"test_assign_net_or_totvolflow", "_assign_net_or_totvolflow", {{"tot2assign", 10}}, 0},
  };
  for (const auto& c : cases) {
    // SetUp is called again here, on top of the call before the test body, so values set by one
    // row never leak into the next.
    SetUp();
    for (const auto& [name, value] : c.values) Set(name, value);
    // &c - cases is the row's index, so a failure names the exact row.
    SCOPED_TRACE(testing::Message() << c.method << " case " << (&c - cases));
    ExpectFlag(c.method, c.flag, c.expected);
  }
}

// Each row changes a single variable. For example, rel1assign 4 sets _relassignfail12 but 3 does
// not. pzreturn 3 or 4 sets _pzreturnonch12, but 2 does not. pipoadjust1 1 sets _pipoadj1annul,
// but 3 does not.
TEST_F(ConfigurationMethods, OneAndTwoVariableFlags) {
  const struct {
    const char* method;
    const char* flag;
    const char* variable;
    int value;
    int expected;
  } cases[] = {
      {"test_relassignfail12", "_relassignfail12", "rel2assign", 5, 1},
      {"test_relassignfail12", "_relassignfail12", "rel1assign", 4, 1},
      {"test_relassignfail12", "_relassignfail12", "rel1assign", 3, 0},
      {"test_dispassigntot1", "_dispassigntot1", "fourth_variable_code", 21, 1},
      {"test_dispassigntot1", "_dispassigntot1", "tertiary_variable_code", 22, 0},
      {"test_dispassigntot2", "_dispassigntot2", "tertiary_variable_code", 22, 1},
      {"test_dispassigntot2", "_dispassigntot2", "fourth_variable_code", 23, 1},
      {"test_pzreturnonch12", "_pzreturnonch12", "pzreturn", 3, 1},
      {"test_pzreturnonch12", "_pzreturnonch12", "pzreturn", 4, 1},
      {"test_pzreturnonch12", "_pzreturnonch12", "pzreturn", 2, 0},
      {"set_pipoadj1", "_pipoadj1annul", "pipoadjust1", 1, 1},
      {"set_pipoadj1", "_pipoadj1annul", "pipoadjust1", 3, 0},
      {"set_pipoadj2", "_pipoadj2annul", "pipoadjust2", 1, 1},
      {"set_pipoadj2", "_pipoadj2annul", "pipoadjust2", 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    Set(c.variable, c.value);
    SCOPED_TRACE(testing::Message() << c.method << " with " << c.variable << " " << c.value);
    ExpectFlag(c.method, c.flag, c.expected);
  }
}

// Each body's built-in calls in order with their arguments, the preambles and
// the built-in services aside: its status array, its retry count, what it reads
// and in which order, what it assigns and sends, and the check after each send.
TEST_F(ConfigurationMethods, EachBodyReadsAssignsAndSendsInItsOrder) {
  using Strings = std::vector<std::string>;
  // Every expected body starts with this three-element array, except the two sensorposcheck
  // methods, which only re-read.
  const Strings statusArray{"new MethodCharArray()", "MethodCharArray.SetSize(3)"};
  auto reads = [](std::initializer_list<const char*> names) {
    Strings out;
    for (auto n : names) out.push_back(std::string("GetIntValue(\"") + n + "\")");
    return out;
  };
  // Each send of 151 is followed by one abort check. These GetAborted calls are the checks that
  // abort_at counts elsewhere.
  const Strings send151{"Send(151, <object>)", "GetAborted()"};
  auto assignAndSend = [&](const std::string& flag, int value) {
    Strings out{"AssignInt(\"" + flag + "\", " + std::to_string(value) + ")"};
    out.insert(out.end(), send151.begin(), send151.end());
    return out;
  };
  auto retries = [](int n) { return Strings{"SetNumberOfRetries(" + std::to_string(n) + ")"}; };
  // A re-read writes the address into variable_array_index_unit_0 and then sends command 164 as
  // transaction 8, followed by its own check.
  auto reread = [](int address) {
    return Strings{"AssignLong(\"variable_array_index_unit_0\", " + std::to_string(address) + ")",
                   "SendCommandTrans(164, 8)", "GetAborted()"};
  };
  auto join = [](std::initializer_list<Strings> parts) {
    Strings out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // All nine assignment reads, in the order the bodies read them, hardware_revision first.
  const Strings assignmentReads =
      reads({"hardware_revision", "tot1assign", "tot2assign", "primary_variable_code", "secondary_variable_code",
             "rel1assign", "rel2assign", "tertiary_variable_code", "fourth_variable_code"});
  // At unit 1 with the default diameter all four flags become 1. Each flag is assigned and sent on
  // its own, giving four 151 exchanges.
  const Strings diameterFlags =
      join({assignAndSend("_4traversesch1", 1), assignAndSend("_3traversesch1", 1), assignAndSend("_2traversesch1", 1),
            assignAndSend("_1traversesch1", 1)});
  // 1280 is 0x0500. This temporary write and its write back occur only in the foutmode row whose
  // secondary_variable_code keeps the baseline 1.
  const Strings writeCode = {"AssignLong(\"secondary_variable_code\", 3)",
                             "AssignLong(\"variable_array_index_unit_0\", 1280)", "SendCommandTrans(165, 8)",
                             "GetAborted()"};
  const Strings writeCodeBack = {"AssignLong(\"secondary_variable_code\", 1)",
                                 "AssignLong(\"variable_array_index_unit_0\", 1280)", "SendCommandTrans(165, 8)",
                                 "GetAborted()"};
  const struct {
    const char* method;
    std::vector<std::pair<const char*, int>> values;
    Strings calls;
  } cases[] = {
      {"test_assigncalc", {}, join({statusArray, retries(3), assignmentReads, assignAndSend("_assigncalc", 0)})},
      {"test_assignch1", {}, join({statusArray, retries(3), assignmentReads, assignAndSend("_assignch1", 0)})},
      {"test_assignch2", {}, join({statusArray, retries(3), assignmentReads, assignAndSend("_assignch2", 0)})},
      {"test_assign_net_or_totvolflow",
       {},
       join({statusArray, retries(3), assignmentReads, assignAndSend("_assign_net_or_totvolflow", 0)})},
      // Neither output revision: the secondary variable is not read.
      {"test_assignch2",
       {{"hardware_revision", 5}, {"tot1assign", 9}},
       join({statusArray, retries(3),
             reads({"hardware_revision", "tot1assign", "tot2assign", "primary_variable_code", "rel1assign",
                    "rel2assign", "tertiary_variable_code", "fourth_variable_code"}),
             assignAndSend("_assignch2", 0)})},
      {"test_relassignfail12",
       {{"rel2assign", 5}},
       join({statusArray, retries(3), reads({"rel1assign", "rel2assign"}), assignAndSend("_relassignfail12", 1)})},
      {"test_dispassigntot1",
       {},
       join({statusArray, retries(2), reads({"tertiary_variable_code", "fourth_variable_code"}),
             assignAndSend("_dispassigntot1", 0)})},
      {"test_dispassigntot2",
       {{"fourth_variable_code", 22}},
       join({statusArray, retries(2), reads({"tertiary_variable_code", "fourth_variable_code"}),
             assignAndSend("_dispassigntot2", 1)})},
      {"test_pzreturnonch12", {}, join({statusArray, retries(3), reads({"pzreturn"}), assignAndSend("_pzreturnonch12", 0)})},
      {"set_pipoadj1", {{"pipoadjust1", 1}}, join({statusArray, reads({"pipoadjust1"}), assignAndSend("_pipoadj1annul", 1)})},
      {"set_pipoadj2", {}, join({statusArray, reads({"pipoadjust2"}), assignAndSend("_pipoadj2annul", 0)})},
      {"test_diameter1",
       {{"unitlength_display", 1}},
       join({statusArray, retries(4), reads({"unitlength_display"}), {"GetFloatValue(\"drydiameter1\")"}, diameterFlags})},
      {"test_diameter2",
       {{"unitlength_display", 2}},
       join({statusArray, retries(4), reads({"unitlength_display"}), {"GetFloatValue(\"drydiameter2\")"},
             assignAndSend("_4traversesch2", 0), assignAndSend("_3traversesch2", 0), assignAndSend("_2traversesch2", 0),
             assignAndSend("_1traversesch2", 1)})},
      {"test_diameter1", {{"unitlength_display", 3}}, join({statusArray, retries(4), reads({"unitlength_display"})})},
      {"test_sensorposcheck1", {}, reread(0x0D09)},
      {"test_sensorposcheck2", {}, reread(0x1609)},
      {"test_ampswgeneration", {}, join({statusArray, reread(0x1B0B)})},
      {"test_foutmode",
       {{"hardware_revision", 8}},
       join({statusArray, reads({"hardware_revision", "secondary_variable_code"}), writeCode, reread(0x0501),
             reads({"foutmode"}), writeCodeBack, {"AssignLong(\"_foutmode\", 0)"}, send151})},
      {"test_foutmode",
       {{"hardware_revision", 1}, {"secondary_variable_code", 5}, {"foutmode", 1}},
       join({statusArray, reads({"hardware_revision", "secondary_variable_code"}), reread(0x0501),
             reads({"foutmode"}), {"AssignLong(\"_foutmode\", 1)"}, send151})},
      {"test_foutmode",
       {{"hardware_revision", 3}},
       join({statusArray, reads({"hardware_revision"}), {"AssignLong(\"_foutmode\", 0)"}, send151})},
  };
  // These are the preamble and built-in service calls the comparison leaves out.
  const std::set<std::string> aside{"GetBuiltins", "SetAllResponseCodesAction", "SetDeviceStatusAction",
                                    "SetXmtrAllResponseCodesAction", "SetXmtrDeviceStatusAction"};
  for (const auto& c : cases) {
    SetUp();
    for (const auto& [name, value] : c.values) Set(name, value);
    SCOPED_TRACE(testing::Message() << c.method << " case " << (&c - cases));
    Run(c.method);
    Strings calls;
    // recorder_ holds every call of the run; only calls whose op is not in aside are kept,
    // formatted as op(args).
    for (const auto& call : recorder_.Calls()) {
      const std::string op = ddhost::OpName(call);
      if (!aside.count(op)) calls.push_back(op + "(" + call.args + ")");
    }
    EXPECT_EQ(calls, c.calls);
  }
}

// Command 151 carries all nineteen flags with their current values, those not
// recomputed included, in the order of the instrument.
TEST_F(ConfigurationMethods, CommandOneFiftyOneRepeatsEveryConfigurationFlag) {
  // The host holds 1 and the instrument 0 for a flag that test_pzreturnonch12 never recomputes.
  // After the single 151, the instrument holds 1.
  Set("_2traversesch2", 1);
  Set("pzreturn", 3);
  instrument_.Set("_2traversesch2", Variant::Long(0));
  auto t = Run("test_pzreturnonch12");
  ASSERT_EQ(t.exchanges.size(), 1u);
  const auto& request = t.exchanges[0].request;
  // Nineteen entries. Index 8 is _pzreturnonch12 and index 17 is _2traversesch2.
  ASSERT_EQ(request.size(), 19u);
  EXPECT_EQ(request[8].ref, "_pzreturnonch12");
  EXPECT_EQ(request[8].value.ToInt64(), 1);
  EXPECT_EQ(request[17].ref, "_2traversesch2");
  EXPECT_EQ(DeviceValue("_2traversesch2"), 1);
}

// At unit 1 the bounds are inclusive: 650 gives 1111, 650.5 gives 0111, 800.5 gives 0011 and
// 1000.5 gives 0001. At unit 2, 25.59 gives 1111 and 39.371 gives 0001. NaN gives all zeros, while
// 1e300 still gives 0001. Units 0 and 3 assign nothing and send nothing.
TEST_F(ConfigurationMethods, TraverseFlagsByDiameter) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    int unit;
    double diameter;
    const char* flags;  // _4, _3, _2, _1; "" for no assignment at all
  } cases[] = {
      {1, 650, "1111"},   {1, 650.5, "0111"}, {1, 800, "0111"},  {1, 800.5, "0011"}, {1, 1000, "0011"},
      {1, 1000.5, "0001"}, {2, 25.59, "1111"}, {2, 25.6, "0111"}, {2, 39.37, "0011"}, {2, 39.371, "0001"},
      {1, nan, "0000"},   {1, 1e300, "0001"}, {3, 100, ""},      {0, 100, ""},
  };
  // The same table holds for both channels; only the suffix of the diameter and flag names
  // changes.
  for (int channel : {1, 2}) {
    const std::string c = std::to_string(channel);
    const std::string method = "test_diameter" + c;
    const std::string flags[] = {"_4traversesch" + c, "_3traversesch" + c, "_2traversesch" + c, "_1traversesch" + c};
    for (const auto& k : cases) {
      SCOPED_TRACE(testing::Message() << method << " unit " << k.unit << " diameter " << k.diameter);
      Set("unitlength_display", k.unit);
      Set("drydiameter" + c, Variant::Double(k.diameter));
      for (const auto& f : flags) Set(f, 7);  // neither 0 nor 1: shows an untouched flag
      auto t = Run(method);
      std::string got, sent;
      for (const auto& f : flags) got += std::to_string(Value(f) == 7 ? 7 : Value(f));
      // A row with empty flags expects every flag to keep the marker 7.
      EXPECT_EQ(got, *k.flags ? std::string(k.flags) : "7777");
      EXPECT_EQ(t.exchanges.size(), *k.flags ? 4u : 0u);
      // Each send carries the flags assigned so far.
      for (std::size_t i = 0; i < t.exchanges.size(); ++i)
        EXPECT_EQ(t.exchanges[i].request[11 + (channel - 1) * 4 + i].value.ToInt64(), k.flags[i] - '0');
      // The instrument is checked only when flags were assigned, because otherwise nothing was
      // sent.
      if (*k.flags) {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(DeviceValue(flags[i]), k.flags[i] - '0');
      }
    }
  }
}

// A diameter of 900 at unit 1 gives 0011. Aborting at the second check, after the sends of _4 and
// _3, leaves _2 and _1 at the marker 7.
TEST_F(ConfigurationMethods, AnAbortAfterASendLeavesTheLaterTraverseFlagsAsTheyWere) {
  Set("unitlength_display", 1);
  Set("drydiameter1", Variant::Double(900));
  for (auto f : {"_4traversesch1", "_3traversesch1", "_2traversesch1", "_1traversesch1"}) Set(f, 7);
  auto t = Run("test_diameter1", {.abort_at = 2, .abort_methods = {}});
  EXPECT_TRUE(t.aborted);
  EXPECT_EQ(Value("_4traversesch1"), 0);
  EXPECT_EQ(Value("_3traversesch1"), 0);
  EXPECT_EQ(Value("_2traversesch1"), 7);
  EXPECT_EQ(Value("_1traversesch1"), 7);
  // The run ends at the abort list lookup, with nothing after it.
  EXPECT_EQ(Ops().back(), "GetAbortMethods");  // no closing preamble
}

// The host starts at 1 and the instrument at 2. After the re-read, the host holds 2 and the index
// variable holds the method's address.
TEST_F(ConfigurationMethods, ReReadsBringTheInstrumentsValueIntoTheHost) {
  const struct {
    const char* method;
    const char* parameter;
    std::int32_t address;
  } cases[] = {{"test_sensorposcheck1", "sensorposcheck1", 0x0D09},
               {"test_sensorposcheck2", "sensorposcheck2", 0x1609},
               {"test_ampswgeneration", "amplswgeneration", 0x1B0B}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    Set(c.parameter, 1);
    instrument_.Set(c.parameter, Variant::Long(2));
    auto t = Run(c.method);
    ASSERT_EQ(t.exchanges.size(), 1u);
    EXPECT_EQ(t.exchanges[0].command, 164);
    EXPECT_EQ(t.exchanges[0].transaction, 8);
    EXPECT_EQ(Value("variable_array_index_unit_0"), c.address);
    EXPECT_EQ(Value(c.parameter), 2);
  }
}

// Once the instrument's value 1 is re-read into the host, transconf's enumeration offers none of
// the values 5, 7 or 8.
TEST_F(ConfigurationMethods, ARereadOfTheAmplifierGenerationDecidesTheSensorConfigurationsOffered) {
  instrument_.Set("amplswgeneration", Variant::Long(1));
  Run("test_ampswgeneration");
  auto entries = Host().ComputeVarAttrs(*Model(), "transconf")->GetTypeDescriptor()->GetEnumValues();
  for (const auto& e : entries) EXPECT_TRUE(e->GetValue() != 5 && e->GetValue() != 7 && e->GetValue() != 8);
}

// At revision 3 the mode is neither read nor re-read. _foutmode is forced to 0 by a single
// AssignLong and sent with 151.
TEST_F(ConfigurationMethods, FoutmodeUnderCurrentOutputTwoSendsOnlyTheFlags) {
  Set("hardware_revision", 3);
  Set("_foutmode", 1);
  auto t = Run("test_foutmode");
  EXPECT_EQ(Commands(t), std::vector<std::int32_t>{151});
  EXPECT_EQ(Value("_foutmode"), 0);
  EXPECT_EQ(Calls("AssignLong"), std::vector<std::string>{"AssignLong(\"_foutmode\", 0) -> True"});
}

// secondary_variable_code 4 avoids the temporary write. Setting the host's foutmode to the other
// mode (3 - mode) means only the re-read can make it equal the mode. _foutmode becomes 1 only for
// mode 1.
TEST_F(ConfigurationMethods, FoutmodeReadsTheModeByAddress) {
  for (int mode : {1, 2}) {
    Set("secondary_variable_code", 4);
    Set("foutmode", 3 - mode);
    instrument_.Set("foutmode", Variant::Long(mode));
    auto t = Run("test_foutmode");
    EXPECT_EQ(Commands(t), (std::vector<std::int32_t>{164, 151}));
    EXPECT_EQ(Value("foutmode"), mode);
    EXPECT_EQ(Value("_foutmode"), mode == 1 ? 1 : 0);
  }
}

// The secondary code starts at 1, so the body writes 3 by 165, re-reads at 0x0501 by 164, writes 1
// back by 165, and then sends 151. Request index 0 holds the index value and index 2 holds the
// code.
TEST_F(ConfigurationMethods, FoutmodeWithTheSecondaryVariableOffAssignsVolumeForTheReadAndSetsOffBack) {
  Set("hardware_revision", 1);
  instrument_.Set("foutmode", Variant::Long(1));
  auto t = Run("test_foutmode");
  ASSERT_EQ(Commands(t), (std::vector<std::int32_t>{165, 164, 165, 151}));
  EXPECT_EQ(t.exchanges[0].request[0].value.ToInt64(), 0x0500);
  EXPECT_EQ(t.exchanges[0].request[2].ref, "secondary_variable_code");
  EXPECT_EQ(t.exchanges[0].request[2].value.ToInt64(), 3);
  EXPECT_EQ(t.exchanges[1].request[0].value.ToInt64(), 0x0501);
  EXPECT_EQ(t.exchanges[2].request[2].value.ToInt64(), 1);
  EXPECT_EQ(Value("secondary_variable_code"), 1);
  EXPECT_EQ(DeviceValue("secondary_variable_code"), 1);
  EXPECT_EQ(Value("_foutmode"), 1);
}

// Aborted at each of its checks, the method leaves the instrument with the
// secondary variable off: between the temporary write and the write back it
// first sets the code back, with no check of its own, then runs the abort processing.
TEST_F(ConfigurationMethods, FoutmodeSetsTheCodeBackBeforeAnAbortIsProcessed) {
  // abort_at counts checks from 1. Aborts at check 1 or 2 fall between the temporary write and the
  // write back, so the restore 165 is added. At check 3 the write back already ran. At check 4,
  // 151 was sent as well.
  const struct {
    int abort_at;
    std::vector<std::int32_t> commands;
    bool restored_by_abort;
  } cases[] = {
      {1, {165, 165}, true},
      {2, {165, 164, 165}, true},
      {3, {165, 164, 165}, false},
      {4, {165, 164, 165, 151}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "abort at check " << c.abort_at);
    Set("secondary_variable_code", 1);
    Set("_foutmode", 7);
    instrument_.Set("foutmode", Variant::Long(1));
    auto t = Run("test_foutmode", {.abort_at = c.abort_at, .abort_methods = {"give_update_notice"}});
    EXPECT_TRUE(t.aborted);
    EXPECT_EQ(Commands(t), c.commands);
    // Whenever the run ends on a 165, that write must carry code 1.
    EXPECT_EQ(t.exchanges.back().command == 165 ? t.exchanges.back().request[2].value.ToInt64() : 1, 1);
    EXPECT_EQ(DeviceValue("secondary_variable_code"), 1);
    EXPECT_EQ(Value("secondary_variable_code"), 1);
    // _foutmode is assigned just before the 151 send, so it changes from 7 to 1 only when the
    // abort comes after that send.
    EXPECT_EQ(Value("_foutmode"), c.abort_at == 4 ? 1 : 7);
    EXPECT_EQ(t.abort_checks, c.abort_at) << "the restore is not checked";
    // The restore comes before the abort processing, which then runs the abort method.
    const auto ops = Ops();
    // The op just before the abort list lookup shows which path ran: the restore's
    // SendCommandTrans, or the GetAborted that caught the abort.
    const auto list = std::find(ops.begin(), ops.end(), "GetAbortMethods");
    ASSERT_NE(list, ops.end());
    EXPECT_EQ(*(list - 1), c.restored_by_abort ? "SendCommandTrans" : "GetAborted");
    // Only give_update_notice is dispatched, once, as the abort method.
    EXPECT_EQ(Calls("DispatchMethodBody").size(), 1u);
  }
}

// A failed exchange is no abort: the body goes on, and the instrument changes nothing.
TEST_F(ConfigurationMethods, FoutmodeGoesOnAfterARefusedWrite) {
  Set("secondary_variable_code", 1);
  // As the checks below show, only the first 165 gets code 7; the later 165 gets 0.
  instrument_.ScriptResponse(165, 7, 1);  // in write protect mode
  auto t = Run("test_foutmode");
  EXPECT_FALSE(t.aborted);
  EXPECT_EQ(Commands(t), (std::vector<std::int32_t>{165, 164, 165, 151}));
  EXPECT_EQ(t.exchanges[0].response_code, 7);
  EXPECT_EQ(t.exchanges[0].reply.size(), 2u);  // the status bytes only
  EXPECT_EQ(t.exchanges[2].response_code, 0);
  // The refused write leaves the instrument at 1, and the write back also sends 1, so its value
  // never changes.
  EXPECT_EQ(DeviceValue("secondary_variable_code"), 1);
}

// Refused with code 2, command 151 still leaves the host's flag at 1, but the instrument keeps 0.
// The code itself lands in the host's response_code variable.
TEST_F(ConfigurationMethods, ARefusedOptionWriteChangesNothingInTheInstrument) {
  Set("pzreturn", 3);
  instrument_.ScriptResponse(151, 2);
  auto t = Run("test_pzreturnonch12");
  EXPECT_EQ(t.exchanges[0].response_code, 2);
  EXPECT_EQ(Value("_pzreturnonch12"), 1);
  EXPECT_EQ(DeviceValue("_pzreturnonch12"), 0);
  EXPECT_EQ(Value("response_code"), 2);
}

}  // namespace
