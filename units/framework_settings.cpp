// Variables the host framework keeps for itself (refresh behaviour, interface
// version, patch revision, the last communication status), the dummies that
// only fill a place, and the connection data collection. The module offers them; the host holds and sets their
// values. None has a validity condition.
#include "units/units.h"
#include "variables/process/rules.h"

namespace units {

using namespace protocol;
using process::DEVICE;
using process::LOCAL;

const std::vector<VariableDef>& FrameworkVariables() {
  static const std::vector<VariableDef> defs = {
      {
          .name = "__QRV__LASTCOMMUNICATIONSTATUS",
          .order = "LCT",
          .label = "Last Communication Status",
          .classes = {LOCAL},
          .type = {.code = INTEGER, .size = 1},
      },
      {
          .name = "pv_digital_units_dummy",
          .order = "LCT",
          .label = "pv_digital_units_dummy",
          .classes = {LOCAL},
          .type = {.code = UNSIGNED_INTEGER, .size = 1},
      },
      {
          .name = "zero_dummy",
          .order = "LCT",
          .label = "zero_dummy",
          .classes = {LOCAL},
          .type = {.code = ENUMERATED, .size = 1, .bound = 0, .entries = {Entry(0, " ")}},
      },
      {
          .name = "__QRV__PatchRev",
          .order = "LTCD",
          .label = "Patch Rev.",
          .handling = READ,
          .classes = {LOCAL},
          .type = {.code = ENUMERATED, .size = 1, .bound = 0, .entries = {Entry(0, "P1")}},
      },
      // The two range values of command 15's reply land here. The lower one is
      // DEVICE, the upper one LOCAL, as the device description has them.
      {
          .name = "LOWERRANGEVALDUMMY",
          .order = "CLDT",
          .label = "|en|LOWERRANGEVALDUMMY",
          .handling = READ,
          .classes = {DEVICE},
          .type = {.code = FLOAT},
      },
      {
          .name = "UPPERRANGEVALDUMMY",
          .order = "CLDT",
          .label = "|en|UPPERRANGEVALDUMMY",
          .handling = READ,
          .classes = {LOCAL},
          .type = {.code = FLOAT},
      },
      // Refresh intervals in seconds.
      {
          .name = "__QRV__DynAvailTime",
          .order = "LHCT",
          .label = "Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter",
          .help = "timer interval for refresh of dynamic parameters|de|Zeitintervall für die Aktualisierung "
                  "dynamischer Parameter",
          .classes = {LOCAL},
          .type = {.code = ENUMERATED,
                   .size = 1,
                   .bound = 60,
                   .entries = {Entry(0, "No Refresh|de|keine Aktualisierung"),
                               Entry(5, "after 5 sec|de|nach 5 Sek."),
                               Entry(10, "after 10 sec|de|nach 10 Sek."),
                               Entry(20, "after 20 sec|de|nach 20 Sek."),
                               Entry(30, "after 30 sec|de|nach 30 Sek."),
                               Entry(60, "after 60 sec|de|nach 60 Sek.")}},
      },
      {
          .name = "__QRV__StaticAvailTime",
          .order = "LHCT",
          .label = "Static Parameter Refresh|de|Aktualisierung statischer Parameter",
          .help = "timer interval for refresh of static parameters|de|Zeitintervall für die Aktualisierung "
                  "statischer Parameter",
          .classes = {LOCAL},
          // Two bytes: the intervals reach an hour.
          .type = {.code = ENUMERATED,
                   .size = 2,
                   .bound = 3600,
                   .entries = {Entry(0, "No Refresh|de|keine Aktualisierung"),
                               Entry(120, "after 2 min|de|nach 2 Min."),
                               Entry(300, "after 5 min|de|nach 5 Min."),
                               Entry(600, "after 10 min|de|nach 10 Min."),
                               Entry(1200, "after 20 min|de|nach 20 Min."),
                               Entry(1800, "after 30 min|de|nach 30 Min."),
                               Entry(3600, "after 60 min|de|nach 60 Min.")}},
      },
      {
          .name = "__QRV__RefreshOnConnect",
          .order = "LHCT",
          .label = "Refresh on Connect|de|Aktualisierung beim Verbindungsaufbau",
          // Five lines; the German section begins inside the third.
          .help = "Sets the behavior for the connect.\r\n"
                  "If refresh is switched off, data that was loaded from the device in a previous session is not "
                  "loaded from the device again. Update of the data is then dependend only from the refresh "
                  "intervalls.\r\n"
                  "If refresh is switched on, all data will be loaded from the device.|de|Legt das Verhalten "
                  "während eines Verbindungsaufbaus fest.\r\n"
                  "Wird die Aktualisierung ausgeschaltet, werden die zuletzt gelesenen Daten weiter verwendet. Die "
                  "Aktualiserung der Daten ist dann abhängig von der Einstellung der Aktualisierungsintervalle.\r\n"
                  "Wird die Aktualisierung eingeschaltet, werden alle benötigten Daten direkt vom Gerät neu geladen.",
          .classes = {LOCAL},
          // Refresh is offered first; the German text of "No Refresh" ends in a blank.
          .type = {.code = ENUMERATED,
                   .size = 1,
                   .bound = 1,
                   .entries = {Entry(1, "Refresh Data Set|de|Datensatz Aktualisieren"),
                               Entry(0, "No Refresh|de|keine Aktualisierung ")}},
      },
      {
          .name = "__QRV__InterfaceVersion",
          .order = "LCT",
          .label = "Interface Version",
          .classes = {LOCAL},
          .type = {.code = ENUMERATED,
                   .size = 1,
                   .bound = 252,
                   .entries = {Entry(252, "unknown"), Entry(0, "PACTware IDL"), Entry(1, "FDT 1.2")}},
      },
  };
  return defs;
}

// The connection data the host shows when it connects: the tag and the polling
// address. No label, no descriptions.
const std::vector<groups::CollectionDef>& ConnectionCollections() {
  static const std::vector<groups::CollectionDef> defs = {
      {.name = "DTMData", .members = {{"TAG", "tag"}, {"ADDRESSNr", "polling_address"}}},
  };
  return defs;
}

}  // namespace units
