// The sensor-data edit displays of the two channels. Channel 1 names its
// variables; channel 2 reaches them through the page arrays of its sensor
// data, keyed by the sensor configuration, and labels itself by that
// configuration.
#include <string>

#include "menus/menus.h"

namespace menus {

namespace {

using frame::AtValueOf;
using frame::ElementPath;
using frame::kDeviceDescriptionFile;

EditTarget SensorPage(int y, int line) {
  return ElementPath{"page_19_" + std::to_string(y), AtValueOf("transconf"), {kDeviceDescriptionFile, line, 26}};
}

// `transconf` read once: channel 2 inactive, active, or a value the device does not know.
std::string Channel2Label(const Reader& r) {
  const host::Variant transconf = r.Value("transconf");
  for (std::int64_t c : {1, 5})
    if (host::Compare(transconf, c) == 0) return "CH2 not active|049K2 nicht aktiv";
  for (std::int64_t c : {2, 3, 4, 6, 7, 8})
    if (host::Compare(transconf, c) == 0) return "Sensor data CH2|049Sensordaten K2";
  return "no entry";
}

}  // namespace

const std::vector<EditDisplayDef>& EditDisplays() {
  static const std::vector<EditDisplayDef> defs = {
      {"sensdatach1_display",
       "Sensor data CH1|049Sensordaten K1",
       "test_sensorposcheck1",
       {"sensortyp1", "wetsensortyp1", "sensorcable1", "sensormounting1"},
       {"sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"sensdatach2_display",
       LabelChoice(Channel2Label),
       "test_sensorposcheck2",
       {SensorPage(0, 12104), SensorPage(1, 12105), SensorPage(2, 12106), SensorPage(3, 12107)},
       {SensorPage(5, 12112), SensorPage(6, 12113), SensorPage(7, 12114), SensorPage(8, 12115)}},
  };
  return defs;
}

}  // namespace menus
