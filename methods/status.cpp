// The status, error-flag and device-command methods: the header status
// condensed from the device status, the error flags kept in step with the
// instrument's memory-error bits and the user's system reset, the
// status-handling settings of the send methods, and the reset of the
// configuration-changed flag.
#include "methods/runtime.h"

namespace methods {

namespace {

constexpr std::int32_t kOtherThanConfigurationChanged = 0xBF;
constexpr std::int16_t kResetConfigurationChangeFlag = 38;

// 1 when a device-status bit other than "configuration changed" is set or
// the last exchange failed; the second value is read only when the first is clear.
void HeaderStatus(Execution& x) {
  const std::int32_t status = x.Long("device_status");
  x.AssignLong("header_state", 0);
  if ((status & kOtherThanConfigurationChanged) != 0) {
    x.AssignLong("header_state", 1);
  } else if (x.Long("__QRV__LASTCOMMUNICATIONSTATUS") != 0) {
    x.AssignLong("header_state", 1);
  }
  x.AssignVar("header_status", "header_state");
  x.Builtins().SaveValues();
}

Steps SetFlag(std::string_view flag) {
  return [flag](Execution& x) { x.AssignInt(flag, 1); };
}

// Entries 4, 5 and 6 of `systemrst` reset one error each.
void ResetErrorFlag(Execution& x) {
  const std::int32_t reset = x.Int("systemrst");
  if (reset == 4) x.AssignInt("_common_err", 0);
  if (reset == 5) x.AssignInt("_parameter_err", 0);
  if (reset == 6) x.AssignInt("_totalizer_err", 0);
}

// The response code of the reply is shown when it is not 0.
void ResetConfigurationChanged(Execution& x) {
  x.Send(kResetConfigurationChangeFlag);
  std::uint8_t code = 0;
  x.Array(0)->GetElement(0, code);
  if (code != 0) {
    x.Array(0)->GetElement(0, code);
    x.DisplayResponseStatus(kResetConfigurationChangeFlag, code);
  }
}

MethodDef SendToDevice(std::string_view name) {
  return {name, "send_to_device", {}, false, 1, {{}, Preamble::kSendOnly, std::nullopt, {}}};
}

MethodDef ErrorFlagSetter(std::string_view name, std::string_view flag) {
  return {name, {}, {}, false, 4, {{}, Preamble::kNone, std::nullopt, SetFlag(flag)}};
}

std::vector<MethodDef> Define() {
  std::vector<MethodDef> m;
  m.push_back({"header_status_update", "Updates header Status", {}, false, 0,
               {{}, Preamble::kNone, std::nullopt, HeaderStatus}});
  m.push_back(SendToDevice("send_foutassign_to_device"));
  m.push_back(SendToDevice("send_foutmode_to_device"));
  m.push_back(SendToDevice("send_sensormounting1_to_device"));
  m.push_back(SendToDevice("send_sensormounting2_to_device"));
  m.push_back(SendToDevice("send_iout2assign_to_device"));
  m.push_back(SendToDevice("send_hartaccesscode_to_device"));
  m.push_back(SendToDevice("send_privatecode_to_device"));
  m.push_back(ErrorFlagSetter("set_option_common_err", "_common_err"));
  m.push_back(ErrorFlagSetter("set_option_parameter_err", "_parameter_err"));
  m.push_back(ErrorFlagSetter("set_option_totalizer_err", "_totalizer_err"));
  m.push_back({"reset_err_option", {}, {}, false, 4,
               {{kStatusArraySize}, Preamble::kStandard, std::nullopt, ResetErrorFlag}});
  m.push_back({"__QRV__ResetCCFMethod",
               "|en|Clear Configuration Changed Flag"
               "|de|Löschen des Konfigurationsmerkers",
               "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually."
               "|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell "
               "zurückgesetzt werden.",
               false, 9, {{kStatusArraySize}, Preamble::kResetCcf, std::nullopt, ResetConfigurationChanged}});
  return m;
}

}  // namespace

const std::vector<MethodDef>& StatusMethods() {
  static const std::vector<MethodDef> methods = Define();
  return methods;
}

}  // namespace methods
