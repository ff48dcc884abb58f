// Service access and device information: the entered access code and the
// customer's private code, the system reset, the read-only facts about the
// instrument, the function word, the second tag number and the positive zero
// return. Neither access code ever leaves the module: both are only compared
// with what the user entered in `hartaccesscode` (rules.h).
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/rules.h"
#include "variables/universal/universal.h"

namespace measuring_point {

using namespace protocol;
using process::ConfigIn;
using process::CORRECTION;
using process::CustomerCodeEntered;
using process::DEVICE;
using process::kTwoPoints;
using process::LOCAL;
using process::SERVICE;
using process::ServiceCodeEntered;
using process::WriteProtected;

namespace {

// The private code is offered to the customer as well as to service: both
// codes are compared, each from its own read, whatever the first gives.
bool CustomerOrServiceCodeEntered(const Reader& r) { return AnyOf({CustomerCodeEntered(r), ServiceCodeEntered(r)}); }

// An error-reset entry is offered only while its error flag is set.
EnumNode WhileFlagSet(Text flag, std::int32_t value, Text description) {
  return If([flag](const Reader& r) { return r.Set(flag); }, {Entry(value, description)});
}

}  // namespace

const std::vector<VariableDef>& ServiceVariables() {
  static const std::vector<VariableDef> defs = {
      // The key to the service functions; no handling call at all.
      {
          .name = "hartaccesscode",
          .order = "LCT",
          .label = "Access code|049Code-Eingabe",
          .classes = {SERVICE},
          .type = {.code = INTEGER, .size = 2, .display_format = "4d", .edit_format = "4d", .min = I16(-1),
                   .max = I16(9999)},
      },
      {
          .name = "privatecode",
          .order = "LCAT",
          .validity = {.when = CustomerOrServiceCodeEntered},
          .label = "Def. private code|049Kundencode",
          .classes = {SERVICE},
          .type = {.code = UNSIGNED_INTEGER, .size = 2, .display_format = "4u", .edit_format = "4u",
                   .min = I16(0), .max = I16(9999)},
          .post_edit = std::vector<ActionDef>{{"send_privatecode_to_device"}},
      },
      // Writable with the service code alone; write protection is not asked.
      // The bound stays 15 whatever the error flags add.
      {
          .name = "systemrst",
          .order = "LCDAT",
          .label = "System reset|049Systemreset",
          .handling = ReadWriteIf(ServiceCodeEntered),
          .classes = {CORRECTION, DEVICE},
          .type = {.code = ENUMERATED, .size = 1, .bound = 15,
                   .entries = {Entry(0, "Cancel|049Abbrechen"), Entry(3, "Default-Param."),
                               WhileFlagSet("_common_err", 4, "Rst HW data err"),
                               WhileFlagSet("_parameter_err", 5, "Rst Para.data err"),
                               WhileFlagSet("_totalizer_err", 6, "Rst Tot.data err.")}},
          .post_edit = std::vector<ActionDef>{{"reset_err_option"}},
      },
      {
          .name = "serialnumber",
          .order = "LCDT",
          .label = "Serial number|049Seriennummer",
          .handling = ReadWriteIf(ServiceCodeEntered),
          .classes = {DEVICE},
          .type = {.code = FLOAT, .display_format = "6.0f", .edit_format = "6.0f"},
      },
      {
          .name = "versionamp",
          .order = "LCDT",
          .label = "Software version|049SW-Version",
          .handling = READ,
          .classes = {DEVICE},
          .type = {.code = PACKED_ASCII, .size = 8},
      },
      {
          .name = "versioncom",
          .order = "LCDT",
          .label = "Software ver. COM|049SW-Version COM",
          .handling = READ,
          .classes = {DEVICE},
          .type = {.code = PACKED_ASCII, .size = 8},
      },
      {
          .name = "comhwtyp",
          .order = "LCDT",
          .label = "Commodul HW type|049Commodul HARDW.",
          .handling = READ,
          .classes = {DEVICE},
          .type = {.code = ENUMERATED, .size = 1, .bound = 8,
                   .entries = {Entry(1, "HART"), Entry(3, "2CUR."), Entry(8, "HART EX I")}},
      },
      {
          .name = "amplswgeneration",
          .order = "LCDT",
          .label = "Amp.-Modul SW-Gen.",
          .handling = READ,
          .classes = {DEVICE},
          .type = {.code = ENUMERATED, .size = 1, .bound = 2,
                   .entries = {Entry(1, "V1.00.00"), Entry(2, "V1.01.00")}},
      },
      // No label and no handling call.
      {
          .name = "hart_functions",
          .order = "CT",
          .classes = {LOCAL},
          .type = {.code = BIT_ENUMERATED, .size = 1, .bound = 1, .bits = {{0x01, "Loud Mode", {0}}}},
      },
      // Only a configuration with two measuring points has a second tag.
      {
          .name = "bustag2number",
          .order = "LHCDT",
          .validity = {.when = ConfigIn(kTwoPoints)},
          .label = "Tag number CH2|049Messstellenbez. K2",
          .help = universal::kTagHelp,
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {DEVICE},
          .type = {.code = PACKED_ASCII, .size = 8},
      },
      // Zero return per channel only with two measuring points.
      {
          .name = "pzreturn",
          .order = "LCDT",
          .label = "Pos. zero return|049Messwertunterdr.",
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {DEVICE},
          .type = {.code = ENUMERATED, .size = 1, .bound = 4,
                   .entries = {Entry(1, "Off|049Aus"), Entry(2, "On|049Ein"),
                               If(ConfigIn(kTwoPoints),
                                  {Entry(3, "Channel CH1|049Kanal K1"), Entry(4, "Channel CH2|049Kanal K2")})}},
      },
  };
  return defs;
}

}  // namespace measuring_point
