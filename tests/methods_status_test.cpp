// The status, error-flag and device-command methods.
#include <limits>

#include "tests/methods_support.h"

namespace {

using Strings = std::vector<std::string>;

class StatusMethods : public qrvtest::MethodHost {};

// Each row gives device_status, the last communication status, the expected header value and
// whether the last status is read at all.
TEST_F(StatusMethods, HeaderStatusFromTheDeviceStatusAndTheLastExchange) {
  // The rows show that a device_status with any bit but 0x40 set gives 1 without a second read;
  // with 0x40 alone or no bit, the last communication status decides, nonzero giving 1.
  const struct {
    int device_status;
    int last_communication;
    int expected;
    bool second_read;
  } cases[] = {
      {0x40, 0, 0, true}, {0x41, 0, 1, false}, {0x00, 2, 1, true},
      {0x00, 0, 0, true}, {0x80, 5, 1, false}, {0xBF, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "device_status " << c.device_status << ", last " << c.last_communication);
    Set("device_status", c.device_status);
    Set("__QRV__LASTCOMMUNICATIONSTATUS", c.last_communication);
    // Both header variables start at 7, so a value the method failed to write would show.
    Set("header_state", 7);
    Set("header_status", 7);
    auto t = Run("header_status_update");
    EXPECT_EQ(Value("header_state"), c.expected);
    EXPECT_EQ(Value("header_status"), c.expected);
    EXPECT_TRUE(t.exchanges.empty());
    EXPECT_EQ(Calls("GetLongValue").size(), c.second_read ? 2u : 1u);
    Strings expected{"GetBuiltins", "GetLongValue", "AssignLong"};
    if (c.second_read) expected.push_back("GetLongValue");
    // The second AssignLong appears only where the result is 1.
    if (c.expected) expected.push_back("AssignLong");
    // Then AssignVar and SaveValues; the instrument is never asked.
    expected.insert(expected.end(), {"AssignVar", "SaveValues"});
    EXPECT_EQ(Ops(), expected);
  }
}

TEST_F(StatusMethods, ErrorFlagsAreSetByTheirBitsAndClearedByTheMatchingReset) {
  const char* const flags[] = {"_common_err", "_parameter_err", "_totalizer_err"};
  const char* const setters[] = {"set_option_common_err", "set_option_parameter_err", "set_option_totalizer_err"};
  for (int i = 0; i < 3; ++i) {
    Set(flags[i], 0);
    Run(setters[i]);
    // Run twice, yet Calls holds only the second run, whose one AssignInt sets the flag to 1
    // again.
    Run(setters[i]);
    EXPECT_EQ(Value(flags[i]), 1) << setters[i];
    EXPECT_EQ(Calls("AssignInt"), Strings{"AssignInt(\"" + std::string(flags[i]) + "\", 1) -> True"});
  }
  const struct {
    int reset;
    const char* cleared;  // per flag: 1 still set, 0 cleared
  } cases[] = {{0, "111"}, {3, "111"}, {4, "011"}, {5, "101"}, {6, "110"}, {7, "111"}};
  for (const auto& c : cases) {
    // Every flag is set first so that a cleared one reads 0.
    for (auto f : flags) Set(f, 1);
    Set("systemrst", c.reset);
    auto t = Run("reset_err_option");
    std::string got;
    for (auto f : flags) got += std::to_string(Value(f));
    EXPECT_EQ(got, c.cleared) << "systemrst " << c.reset;
    EXPECT_TRUE(t.exchanges.empty());
    // One read of the selection, and each flag it resets cleared with AssignInt.
    Strings cleared;
    for (int i = 0; i < 3; ++i)
      if (c.cleared[i] == '0') cleared.push_back("AssignInt(\"" + std::string(flags[i]) + "\", 0) -> True");
    EXPECT_EQ(Calls("AssignInt"), cleared) << "systemrst " << c.reset;
    EXPECT_EQ(Calls("GetIntValue"), Strings{"GetIntValue(\"systemrst\") -> " + std::to_string(c.reset)});
    // Flags are cleared with AssignInt only, never with AssignLong.
    EXPECT_TRUE(Calls("AssignLong").empty());
  }
}

// Each of these sends nothing: it asks for the built-in services and makes the two response-action
// settings twice.
TEST_F(StatusMethods, SendMethodsMakeSettingsAndSendNothing) {
  for (auto m : {"send_foutassign_to_device", "send_foutmode_to_device", "send_sensormounting1_to_device",
                 "send_sensormounting2_to_device", "send_iout2assign_to_device", "send_hartaccesscode_to_device",
                 "send_privatecode_to_device"}) {
    auto t = Run(m);
    EXPECT_TRUE(t.exchanges.empty()) << m;
    // The first call's first argument, the execution's Obj, is read back to spell the expected
    // GetBuiltins.
    EXPECT_EQ(Calls(), (Strings{"GetBuiltins(" + recorder_.Calls()[0].arg_list[0] + ", \"" + m + "\") -> <object>",
                                "SetAllResponseCodesAction(0)", "SetDeviceStatusAction(255, 0)",
                                "SetAllResponseCodesAction(0)", "SetDeviceStatusAction(255, 0)"}));
  }
}

TEST_F(StatusMethods, ResetOfTheConfigurationChangedFlag) {
  // With code 0 read from the status array's element 0, device_status loses its 0x40 bit on the
  // host and the instrument alike, 0x41 becoming 0x01.
  Set("device_status", 0x41);
  auto t = Run("__QRV__ResetCCFMethod");
  ASSERT_EQ(Commands(t), std::vector<std::int32_t>{38});
  EXPECT_TRUE(t.prompts.empty());
  EXPECT_EQ(DeviceValue("device_status"), 0x01);
  EXPECT_EQ(Value("device_status"), 0x01);
  EXPECT_EQ(Calls("MethodCharArray.GetElement"), Strings{"MethodCharArray.GetElement(0) -> 0"});

  // Any other code is shown once, in the current language, and nothing changes in the instrument.
  for (const auto& [language, text] : std::vector<std::pair<std::string, std::string>>{
           {"en", "In write protect mode"}, {"de", "Schreibschutz aktiv"}, {"kt", "kakikomikinnsi mo-do"}}) {
    Set("device_status", 0x40);
    Host().SetLanguage(language);
    // A scripted code 7 is not 0, so the text is shown and device_status keeps 0x40.
    instrument_.ScriptResponse(38, 7);
    t = Run("__QRV__ResetCCFMethod");
    EXPECT_EQ(t.prompts, Strings{text});
    EXPECT_EQ(DeviceValue("device_status"), 0x40);
    EXPECT_EQ(Calls("MethodCharArray.GetElement").size(), 2u);
    EXPECT_EQ(Calls("DisplayResponseStatus"), Strings{"DisplayResponseStatus(38, 7)"});
    // One check after command 38, one after the prompt.
    EXPECT_EQ(t.abort_checks, 2);
  }
}

// Codes below 0 or above 255 are refused when scripted; 255 itself goes through unchanged.
TEST_F(StatusMethods, TheInstrumentTakesOnlyResponseCodesOfOneByte) {
  for (int code : {-1, 256}) EXPECT_THROW(instrument_.ScriptResponse(38, code), host::AutomationError) << code;
  instrument_.ScriptResponse(38, 255);
  EXPECT_EQ(Run("__QRV__ResetCCFMethod").exchanges.at(0).response_code, 255);
}

// A value no whole number stands for (found by the fuzzer: converting it was
// undefined) names no parameter and no status: the instrument refuses the read.
TEST_F(StatusMethods, TheInstrumentTakesValuesBeyondAnyWholeNumberAsNone) {
  // huge lies far beyond a 64-bit integer's range of about 9.2e18, as does infinity; NaN is no
  // number at all.
  const double huge = 2.47459e+24, inf = std::numeric_limits<double>::infinity();
  for (double value : {huge, -huge, inf, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(value);
    auto reply = instrument_.Exchange(164, 8, {host::Variant::Double(value)});
    EXPECT_EQ(reply.response_code, 2);  // invalid selection
    // Even stored as device_status, such a value must not make command 38 throw.
    instrument_.Set("device_status", host::Variant::Double(value));
    EXPECT_NO_THROW(instrument_.Exchange(38, 0, {}));
  }
}

TEST_F(StatusMethods, AnAbortAfterTheResetCommandEndsWithoutReadingTheCode) {
  instrument_.ScriptResponse(38, 16);
  // The abort comes at the check right after command 38, so the scripted 16 is never read or
  // shown.
  auto t = Run("__QRV__ResetCCFMethod", {.abort_at = 1, .abort_methods = {}});
  EXPECT_TRUE(t.aborted);
  EXPECT_TRUE(t.prompts.empty());
  EXPECT_TRUE(Calls("MethodCharArray.GetElement").empty());
}

}  // namespace
