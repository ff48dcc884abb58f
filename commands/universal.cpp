// The HART universal commands the instrument answers. The description has no
// command 1 and no command 3, so the host is told of neither.
#include "commands/definitions.h"
#include "commands/response_codes.h"

namespace commands {

namespace {

using namespace codes;

// Commands 0 and 11 answer with the same identity block. Revision and
// signalling code share one byte: revision in the top five bits, code in the low three.
DataItems UniqueIdentifierReply() {
  return StatusThen({
      Const(254),
      Var("manufacturer_id"),
      Var("device_type"),
      Var("request_preambles"),
      Var("universal_revision"),
      Var("transmitter_revision"),
      Var("software_revision"),
      Var("hardware_revision", 0xF8),
      Var("physical_signaling_code", 0x07),
      Var("device_flags"),
      Var("device_id"),
  });
}

std::vector<CommandDef> Define() {
  std::vector<CommandDef> c;

  c.push_back({"read_unique_identifier", 0, kRead,
               OneTransaction({}, UniqueIdentifierReply()),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kAccessRestricted}});

  c.push_back({"read_pv_current_and_percent_range", 2, kRead,
               OneTransaction({}, StatusThen({
                                      PV("ANALOG_VALUE", {kUniversalLibrary, 694, 94}),
                                      PV("PERCENT_RANGE", {kUniversalLibrary, 694, 131}),
                                  })),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kUpdateFail, &kAccessRestricted}});

  c.push_back({"write_polling_address", 6, kWrite,
               OneTransaction({Var("polling_address")}, StatusThen({Var("polling_address")})),
               {&kNoSpecificError, &kInvalidSelection, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                &kInWriteProtectMode, &kAccessRestricted}});

  c.push_back({"read_unique_identifier_with_tag", 11, kCommand,
               OneTransaction({Var("tag")}, UniqueIdentifierReply()),
               {&kNoSpecificError, &kTooFewDataBytes, &kFieldDeviceSpecificError, &kAccessRestricted}});

  c.push_back({"read_message", 12, kRead,
               OneTransaction({}, StatusThen({Var("message")})),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kAccessRestricted}});

  c.push_back({"read_tag_descriptor_date", 13, kRead,
               OneTransaction({}, StatusThen({Var("tag"), Var("descriptor"), Var("date")})),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kAccessRestricted}});

  // No process-value stream has these members: every computation writes one
  // line per item and hands the host five items without a reference.
  c.push_back({"read_pv_sensor_info", 14, kRead,
               OneTransaction({}, StatusThen({
                                      PV("SENSOR_SERIAL_NUMBER", {kUniversalLibrary, 928, 64}),
                                      PV("SENSOR_UNITS", {kUniversalLibrary, 928, 109}),
                                      PV("UPPER_SENSOR_LIMIT", {kUniversalLibrary, 929, 64}),
                                      PV("LOWER_SENSOR_LIMIT", {kUniversalLibrary, 929, 107}),
                                      PV("MINIMUM_SPAN", {kUniversalLibrary, 930, 64}),
                                  })),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kAccessRestricted}});

  // The universal places are alarm selection, transfer function, range units,
  // upper and lower range value, damping, write protect and distributor; the
  // instrument fills them with current output 1's failsafe mode and time
  // constant, and placeholders for the range values.
  c.push_back({"read_pv_output_info", 15, kRead,
               OneTransaction({}, StatusThen({
                                      Var("iout1failmode"),
                                      Var("transfer_function"),
                                      Var("units_code"),
                                      Var("UPPERRANGEVALDUMMY"),
                                      Var("LOWERRANGEVALDUMMY"),
                                      Var("iout1timeconst"),
                                      Var("write_protect"),
                                      Var("private_label_distributor"),
                                  })),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kAccessRestricted}});

  c.push_back({"read_final_assembly_number", 16, kRead,
               OneTransaction({}, StatusThen({Var("final_assembly_number")})),
               {&kNoSpecificError, &kFieldDeviceSpecificError, &kAccessRestricted}});

  c.push_back({"write_message", 17, kWrite,
               OneTransaction({Var("message")}, StatusThen({Var("message")})),
               {&kNoSpecificError, &kTooFewDataBytes, &kFieldDeviceSpecificError, &kInWriteProtectMode,
                &kAccessRestricted}});

  c.push_back({"write_tag_descriptor_date", 18, kWrite,
               OneTransaction({Var("tag"), Var("descriptor"), Var("date")},
                              StatusThen({Var("tag"), Var("descriptor"), Var("date")})),
               {&kNoSpecificError, &kTooFewDataBytes, &kFieldDeviceSpecificError, &kInWriteProtectMode,
                &kAccessRestricted}});

  c.push_back({"write_final_assembly_number", 19, kWrite,
               OneTransaction({Var("final_assembly_number")}, StatusThen({Var("final_assembly_number")})),
               {&kNoSpecificError, &kTooFewDataBytes, &kFieldDeviceSpecificError, &kInWriteProtectMode,
                &kAccessRestricted}});

  return c;
}

}  // namespace

const std::vector<CommandDef>& UniversalCommands() {
  static const std::vector<CommandDef> commands = Define();
  return commands;
}

}  // namespace commands
