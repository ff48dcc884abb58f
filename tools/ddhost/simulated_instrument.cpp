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
      {"__QRV__LASTCOMMUNICATIONSTATUS", Variant::Long(0)},
  };
  return values;
}

}  // namespace ddhost
