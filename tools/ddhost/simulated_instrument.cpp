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
      // Units: the display unit selectors, output 2 in pulse mode, relay 1 on
      // a volume flow and relay 2 off, and the framework's refresh settings.
      {"unitvolflow_display", Variant::Long(1)},
      {"unitvol_display", Variant::Long(5)},
      {"unitlength_display", Variant::Long(1)},
      {"unitcablelength_display", Variant::Long(1)},
      {"unitspeed_display", Variant::Long(1)},
      {"unittemp_display", Variant::Long(1)},
      {"unitvisc_display", Variant::Long(1)},
      {"foutmode", Variant::Long(1)},
      {"rel1assign", Variant::Long(13)},
      {"rel2assign", Variant::Long(1)},
      {"unitvolflow", Variant::Long(0x1300)},
      {"unitvol", Variant::Long(0x2B00)},
      {"__QRV__RefreshOnConnect", Variant::Long(1)},
      {"__QRV__DynAvailTime", Variant::Long(10)},
      {"__QRV__StaticAvailTime", Variant::Long(300)},
  };
  return values;
}

}  // namespace ddhost
