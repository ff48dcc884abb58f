// The HART common-practice commands the instrument answers. Their primary-
// variable items go through the stream that the primary-variable assignment
// selects; the module itself sends only command 38.
#include "commands/definitions.h"
#include "commands/response_codes.h"

namespace commands {

namespace {

using namespace codes;

// A command that sends one primary-variable member and has it echoed back.
// Request and reply are separate references in the library, each with its own position.
std::vector<TransactionDef> PrimaryVariableEcho(const std::string& member, int requestLine, int replyLine) {
  // The request holds one path item, and the reply holds the same path after the status pair. The
  // columns 48 and 78 stay fixed, while each command passes its own pair of library lines.
  return OneTransaction({PV(member, {kCommonPracticeLibrary, requestLine, 48})},
                        StatusThen({PV(member, {kCommonPracticeLibrary, replyLine, 78})}));
}

// The four assignment codes, primary to fourth. Each call builds a fresh list, so commands 50 and
// 51 can each move their own copy into place.
DataItems VariableCodes() {
  return {Var("primary_variable_code"), Var("secondary_variable_code"), Var("tertiary_variable_code"),
          Var("fourth_variable_code")};
}

// Builds the family in registration order, which is not ascending command number: 40 to 46 follow
// 109, and 49 to 51 come last.
std::vector<CommandDef> Define() {
  std::vector<CommandDef> c;

  // No stream has a damping member: two lines on every computation.
  c.push_back({"write_pv_damping_value", 34, kWrite,
               PrimaryVariableEcho("DAMPING_VALUE", 130, 135),
               {&kNoSpecificError, &kValueTooHigh, &kValueTooLow, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                &kInWriteProtectMode, &kSetToNearestPossibleValue, &kAccessRestricted}});

  // Command 38 carries no data either way; its reply is the status pair alone.
  c.push_back({"reset_configuration_change_flag", 38, kCommand,
               OneTransaction({}, StatusThen({})),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kInWriteProtectMode, &kAccessRestricted}});

  // No request data; the reply is the status pair followed by the ten transmitter-specific status
  // variables 0 to 9.
  c.push_back({"read_additional_transmitter_status", 48, kRead,
               OneTransaction({}, StatusThen({
                                      Var("xmtr_specific_status_0"),
                                      Var("xmtr_specific_status_1"),
                                      Var("xmtr_specific_status_2"),
                                      Var("xmtr_specific_status_3"),
                                      Var("xmtr_specific_status_4"),
                                      Var("xmtr_specific_status_5"),
                                      Var("xmtr_specific_status_6"),
                                      Var("xmtr_specific_status_7"),
                                      Var("xmtr_specific_status_8"),
                                      Var("xmtr_specific_status_9"),
                                  })),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kUpdateInProgress, &kAccessRestricted}});

  // A write echoes what it sent: the same variable stands in the request and again in the reply
  // after the status pair.
  c.push_back({"write_number_of_response_preambles", 59, kWrite,
               OneTransaction({Var("response_preambles")}, StatusThen({Var("response_preambles")})),
               {&kNoSpecificError, &kValueTooHigh, &kValueTooLow, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                &kInWriteProtectMode, &kAccessRestricted}});

  // Its code list swaps the value-range codes of command 59 for kInvalidSelection, since the value
  // is a selection.
  c.push_back({"write_burst_command_number", 108, kWrite,
               OneTransaction({Var("burst_command_number")}, StatusThen({Var("burst_command_number")})),
               {&kNoSpecificError, &kInvalidSelection, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                &kInWriteProtectMode, &kAccessRestricted}});

  // Same shape and the same code list as command 108, for the burst-mode selector.
  c.push_back({"burst_mode_control", 109, kWrite,
               OneTransaction({Var("burst_mode_select")}, StatusThen({Var("burst_mode_select")})),
               {&kNoSpecificError, &kInvalidSelection, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                &kInWriteProtectMode, &kAccessRestricted}});

  // Entering fixed-current mode goes through the stream's ANALOG_VALUE member. Within this family,
  // kInMultidropMode appears only in commands 40, 45 and 46.
  c.push_back({"enter_exit_fixed_pv_current_mode", 40, kCommand,
               PrimaryVariableEcho("ANALOG_VALUE", 331, 335),
               {&kNoSpecificError, &kValueTooHigh, &kValueTooLow, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                &kInWriteProtectMode, &kInMultidropMode, &kAccessRestricted}});

  // Like 38, no data in either direction, but a three-code list without kInWriteProtectMode.
  c.push_back({"perform_master_reset", 42, kCommand,
               OneTransaction({}, StatusThen({})),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kAccessRestricted}});

  // Commands 45 and 46 share 40's path member and codes, and add kNotInFixedCurrentMode.
  c.push_back({"trim_pv_current_dac_zero", 45, kCommand,
               PrimaryVariableEcho("ANALOG_VALUE", 470, 475),
               {&kNoSpecificError, &kValueTooHigh, &kValueTooLow, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                &kInWriteProtectMode, &kNotInFixedCurrentMode, &kInMultidropMode, &kAccessRestricted}});

  c.push_back({"trim_pv_current_dac_gain", 46, kCommand,
               PrimaryVariableEcho("ANALOG_VALUE", 503, 508),
               {&kNoSpecificError, &kValueTooHigh, &kValueTooLow, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                &kInWriteProtectMode, &kNotInFixedCurrentMode, &kInMultidropMode, &kAccessRestricted}});

  // No stream has a serial-number member: two lines on every computation.
  c.push_back({"write_pv_sensor_serial_number", 49, kWrite,
               PrimaryVariableEcho("SENSOR_SERIAL_NUMBER", 1215, 1220),
               {&kNoSpecificError, &kTooFewDataBytes, &kFieldDeviceSpecificError, &kInWriteProtectMode,
                &kAccessRestricted}});

  // A read of the four assignment codes: empty request, and the codes after the status pair.
  c.push_back({"read_transmitter_variable_assignments", 50, kRead,
               OneTransaction({}, StatusThen(VariableCodes())),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kAccessRestricted}});

  // VariableCodes is called twice because each DataItems is moved into its own place.
  c.push_back({"write_transmitter_variable_assignments", 51, kWrite,
               OneTransaction(VariableCodes(), StatusThen(VariableCodes())),
               {&kNoSpecificError, &kInvalidSelection, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                &kInWriteProtectMode, &kAccessRestricted}});

  return c;
}

}  // namespace

const std::vector<CommandDef>& CommonPracticeCommands() {
  // The local static is built on the first call, with C++'s single-initialization guarantee, and
  // never changed; AllCommands keeps pointers into it, which stay valid for the program's life.
  static const std::vector<CommandDef> commands = Define();
  return commands;
}

}  // namespace commands
