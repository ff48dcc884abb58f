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
      // Insertion pipe and sensor data, time measurement and signal diagnostics, calibration
      {"wetdiameter1", Variant::Double(200.0)},   {"wetdiameter2", Variant::Double(200.0)},
      {"wetcirc1", Variant::Double(628.3)},       {"wetcirc2", Variant::Double(628.3)},
      {"wetthick1", Variant::Double(6.3)},        {"wetthick2", Variant::Double(6.3)},
      {"wetrough1", Variant::Double(0.01)},       {"wetrough2", Variant::Double(0.01)},
      {"wetangle1", Variant::Double(45.0)},       {"wetangle2", Variant::Double(45.0)},
      {"wetdisplacement1", Variant::Double(0.5)}, {"wetdisplacement2", Variant::Double(0.5)},
      {"wettrack1", Variant::Double(0.0)},        {"wettrack2", Variant::Double(0.0)},
      {"wetvisc1", Variant::Double(1.0)},         {"wetvisc2", Variant::Double(1.0)},
      {"wetsensortyp1", Variant::Long(1)},        {"wetsensortyp2", Variant::Long(1)},
      {"wetsensorcable1", Variant::Double(10.0)}, {"wetsensorcable2", Variant::Double(10.0)},
      {"wetsensormounting1", Variant::Long(1)},   {"wetsensormounting2", Variant::Long(1)},
      {"wetsensordist1", Variant::Double(141.4)}, {"wetsensordist2", Variant::Double(141.4)},
      {"wetsensordevdist1", Variant::Double(0.0)}, {"wetsensordevdist2", Variant::Double(0.0)},
      {"wetsensorarclength1", Variant::Double(314.2)}, {"wetsensorarclength2", Variant::Double(314.2)},
      {"wetsensordevarclength1", Variant::Double(0.0)}, {"wetsensordevarclength2", Variant::Double(0.0)},
      {"wetdist1", Variant::Double(282.8)},       {"wetdist2", Variant::Double(282.8)},
      {"wetdevdist1", Variant::Double(0.0)},      {"wetdevdist2", Variant::Double(0.0)},
      {"flowdelta1", Variant::Double(12.34)},     {"flowdelta2", Variant::Double(11.87)},
      {"flow1runtime1", Variant::Double(135.2071)}, {"flow2runtime1", Variant::Double(135.1904)},
      {"flow1runtime2", Variant::Double(135.2)},  {"flow2runtime2", Variant::Double(135.2)},
      {"flowspeed1", Variant::Double(1.24)},      {"flowspeed2", Variant::Double(1.19)},
      {"minsvelocliq1", Variant::Double(1400.0)}, {"minsvelocliq2", Variant::Double(1400.0)},
      {"maxsvelocliq1", Variant::Double(1600.0)}, {"maxsvelocliq2", Variant::Double(1600.0)},
      {"signalgain1", Variant::Double(72.0)},     {"signalgain2", Variant::Double(68.0)},
      {"calf1", Variant::Double(1.0)},            {"calf2", Variant::Double(1.0)},
      {"corrfactor1", Variant::Double(1.0)},      {"corrfactor2", Variant::Double(1.0)},
      {"pipo1", Variant::Double(0.0)},            {"pipo2", Variant::Double(0.0)},
      {"pipoadjust1", Variant::Long(0)},          {"pipoadjust2", Variant::Long(0)},
      {"__QRV__LASTCOMMUNICATIONSTATUS", Variant::Long(0)},
  };
  return values;
}

}  // namespace ddhost
