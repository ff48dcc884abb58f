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
      {"transconf", Variant::Long(4)},  // clamp-on sensors on both channels, two measuring points
      {"device_status", Variant::Long(0)},
      {"comm_status", Variant::Long(0)},
      {"response_code", Variant::Long(0)},
      // Current output 1 carries the flow of channel 1, the pulse output the
      // volume of channel 2; the display lines show both flows.
      {"primary_variable_code", Variant::Long(3)},
      {"secondary_variable_code", Variant::Long(4)},
      {"tertiary_variable_code", Variant::Long(3)},
      {"fourth_variable_code", Variant::Long(4)},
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

      // Option flags: as computed before an edit and read back; none set.
      {"_assigncalc", Variant::Long(0)},
      {"_assignch1", Variant::Long(0)},
      {"_assignch2", Variant::Long(0)},
      {"_assign_net_or_totvolflow", Variant::Long(0)},
      {"_foutmode", Variant::Long(0)},
      {"_relassignfail12", Variant::Long(0)},
      {"_dispassigntot1", Variant::Long(0)},
      {"_dispassigntot2", Variant::Long(0)},
      {"_pzreturnonch12", Variant::Long(0)},
      {"_pipoadj1annul", Variant::Long(0)},
      {"_pipoadj2annul", Variant::Long(0)},
      {"_4traversesch1", Variant::Long(0)},
      {"_3traversesch1", Variant::Long(0)},
      {"_2traversesch1", Variant::Long(0)},
      {"_1traversesch1", Variant::Long(0)},
      {"_4traversesch2", Variant::Long(0)},
      {"_3traversesch2", Variant::Long(0)},
      {"_2traversesch2", Variant::Long(0)},
      {"_1traversesch2", Variant::Long(0)},
      {"_common_err", Variant::Long(0)},
      {"_parameter_err", Variant::Long(0)},
      {"_totalizer_err", Variant::Long(0)},

      // Unit display selectors: metric units, US oil barrel.
      {"unitvolflow_display", Variant::Long(13)},  // m3/h
      {"unitvol_display", Variant::Long(5)},       // m3
      {"unitbbl", Variant::Long(3)},               // US: 42.0 gal/bbl
      {"unitlength_display", Variant::Long(1)},    // mm
      {"unitcablelength_display", Variant::Long(1)},  // m
      {"unitspeed_display", Variant::Long(1)},     // m/s
      {"unittemp_display", Variant::Long(1)},      // degrees Celsius
      {"unitvisc_display", Variant::Long(1)},      // mm2/s

      // Local display: flows with two decimals, totals with one, in English.
      {"dispdamping", Variant::Long(5)},
      {"dispformatflow", Variant::Long(3)},
      {"dispformattot", Variant::Long(2)},
      {"dispcontrast", Variant::Long(16)},
      {"displanguage", Variant::Long(1)},
      {"disptst", Variant::Long(0)},

      // Service access and device information: no code entered, amplifier of
      // the second software generation, HART communication module.
      {"privatecode", Variant::Long(0)},
      {"systemrst", Variant::Long(0)},
      {"serialnumber", Variant::Double(204518.0)},
      {"versionamp", Variant::String("V1.01.00")},
      {"versioncom", Variant::String("V1.00.03")},
      {"comhwtyp", Variant::Long(1)},
      {"amplswgeneration", Variant::Long(2)},
      {"hart_functions", Variant::Long(0)},
      {"bustag2number", Variant::String("FT-102")},
      {"pzreturn", Variant::Long(1)},
      // Current outputs, pulse/frequency output and relays.
      {"iout1zeroscale", Variant::Double(0.0)},
      {"iout1fullscale1", Variant::Double(100.0)},
      {"ioutfullscale1", Variant::Long(1)},
      {"iout1fullscale2", Variant::Double(200.0)},
      {"iout1actfullscale", Variant::Long(1)},
      {"iout1timeconst", Variant::Double(1.0)},
      {"iout1currange", Variant::Long(4)},
      {"iout1failmode", Variant::Long(1)},
      {"iout1sim", Variant::Long(1)},
      {"iout1cal1mA", Variant::Long(170)},
      {"iout1cal24mA", Variant::Long(4000)},
      {"iout1actcur", Variant::Double(12.0)},
      {"iout2zeroscale", Variant::Double(0.0)},
      {"iout2fullscale1", Variant::Double(100.0)},
      {"ioutfullscale2", Variant::Long(1)},
      {"iout2fullscale2", Variant::Double(200.0)},
      {"iout2actfullscale", Variant::Long(1)},
      {"iout2timeconst", Variant::Double(1.0)},
      {"iout2currange", Variant::Long(4)},
      {"iout2failmode", Variant::Long(1)},
      {"iout2sim", Variant::Long(1)},
      {"iout2cal1mA", Variant::Long(170)},
      {"iout2cal24mA", Variant::Long(4000)},
      {"iout2actcur", Variant::Double(4.0)},
      {"foutmode", Variant::Long(2)},
      {"foutpulsevalue", Variant::Double(1.0)},
      {"foutpulsewidth", Variant::Double(0.5)},
      {"foutfreq", Variant::Long(1000)},
      {"foutzeroscale", Variant::Double(0.0)},
      {"foutfullscale", Variant::Double(100.0)},
      {"fouttype", Variant::Long(1)},
      {"foutfailmode", Variant::Long(1)},
      {"foutsim", Variant::Long(1)},
      {"foutactfreq", Variant::Double(500.0)},
      {"foutempty", Variant::Long(0)},
      {"rel1assign", Variant::Long(14)},
      {"rel1on", Variant::Double(50.0)},
      {"rel1off", Variant::Double(10.0)},
      {"rel2assign", Variant::Long(1)},
      {"rel2on", Variant::Double(0.0)},
      {"rel2off", Variant::Double(0.0)},
      {"relempty", Variant::Long(0)},
      // Units: the unit code words of volume flow and volume, and the
      // framework's refresh settings.
      {"unitvolflow", Variant::Long(0x1300)},
      {"unitvol", Variant::Long(0x2B00)},
      {"__QRV__RefreshOnConnect", Variant::Long(1)},
      {"__QRV__DynAvailTime", Variant::Long(10)},
      {"__QRV__StaticAvailTime", Variant::Long(300)},
  };
  return values;
}

}  // namespace ddhost
