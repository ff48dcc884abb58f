#include "tools/ddhost/simulated_instrument.h"

namespace ddhost {

using host::Variant;

const std::vector<std::pair<std::string, Variant>>& SimulatedInstrument() {
  static const std::vector<std::pair<std::string, Variant>> values = {
      {"manufacturer_id", Variant::Long(201)},
      {"device_type", Variant::Long(179)},
      {"transmitter_revision", Variant::Long(2)},
      {"universal_revision", Variant::Long(5)},
      {"software_revision", Variant::Long(1)},
      {"hardware_revision", Variant::Long(0)},
      {"device_id", Variant::Long(123456)},
      {"polling_address", Variant::Long(0)},
      {"tag", Variant::String("FT-101")},
      {"descriptor", Variant::String("FLOW METER")},
      {"message", Variant::String("KAVELO FLOW XRV57")},
      {"write_protect", Variant::Long(0)},
      {"hartaccesscode", Variant::Long(0)},
      {"transconf", Variant::Long(1)},
      {"device_status", Variant::Long(0)},
      {"comm_status", Variant::Long(0)},
      {"response_code", Variant::Long(0)},
      {"primary_variable_code", Variant::Long(1)},
      {"secondary_variable_code", Variant::Long(3)},
      {"tertiary_variable_code", Variant::Long(4)},
      {"fourth_variable_code", Variant::Long(5)},
      {"volumeflow1", Variant::Double(12.5)},
      // Process values, sensor configuration and totalizers.
      {"off_value", Variant::Long(1)},
      {"volumeflow", Variant::Double(12.5)},
      {"calcvolflow", Variant::Double(25.1)},
      {"volumeflow2", Variant::Double(12.6)},
      {"netvolflow", Variant::Double(-0.1)},
      {"totvolflow", Variant::Double(25.1)},
      {"calcspeed", Variant::Double(1482.0)},
      {"speed1", Variant::Double(1481.6)},
      {"speed2", Variant::Double(1482.4)},
      {"tot1", Variant::Double(45210.75)},
      {"tot1ovl", Variant::Integer(0)},
      {"tot2", Variant::Double(45198.5)},
      {"tot2ovl", Variant::Integer(0)},
      {"totrst", Variant::Long(0)},
      {"tot1assign", Variant::Long(5)},
      {"tot2assign", Variant::Long(8)},
      {"__QRV__LASTCOMMUNICATIONSTATUS", Variant::Long(0)},
  };
  return values;
}

}  // namespace ddhost
