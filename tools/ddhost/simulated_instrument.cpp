#include "tools/ddhost/simulated_instrument.h"

#include <cstdint>
#include <iterator>
#include <string_view>

namespace ddhost {

using host::Variant;

namespace {

// A default value as constant data, made a Variant only when the table is
// built: written as Variants, the table's 312 values would all be made at
// once, in one stack frame of some 50 KB.
struct Default {
  host::VarType type;
  double number = 0;
  std::string_view text = {};
};
constexpr Default Long(std::int32_t v) { return {host::VarType::Long, static_cast<double>(v)}; }
constexpr Default Integer(std::int16_t v) { return {host::VarType::Integer, static_cast<double>(v)}; }
constexpr Default Double(double v) { return {host::VarType::Double, v}; }
constexpr Default Date(double v) { return {host::VarType::Date, v}; }
constexpr Default String(std::string_view v) { return {host::VarType::String, 0, v}; }

Variant Made(const Default& d) {
  switch (d.type) {
    case host::VarType::Long: return Variant::Long(static_cast<std::int32_t>(d.number));
    case host::VarType::Integer: return Variant::Integer(static_cast<std::int16_t>(d.number));
    case host::VarType::Date: return Variant::Date(d.number);
    case host::VarType::String: return Variant::String(std::string(d.text));
    default: return Variant::Double(d.number);
  }
}

constexpr std::pair<std::string_view, Default> kDefaults[] = {
    {"manufacturer_id", Long(201)},
    {"device_type", Long(179)},
    {"transmitter_revision", Long(2)},
    {"universal_revision", Long(5)},
    {"software_revision", Long(1)},
    {"hardware_revision", Long(0)},
    {"device_id", Long(123456)},
    {"polling_address", Long(0)},
    {"tag", String("FT-101")},
    {"descriptor", String("FLOW METER")},
    {"message", String("KAVELO FLOW XRV57")},
    {"write_protect", Long(0)},
    {"hartaccesscode", Long(0)},
    {"transconf", Long(4)},  // clamp-on sensors on both channels, two measuring points
    {"device_status", Long(0)},
    {"comm_status", Long(0)},
    {"response_code", Long(0)},
    // What the universal and common-practice commands carry besides: Bell 202
    // current signalling, five preambles each way, no burst mode, the
    // primary variable (channel 1's flow in m3/h, code 19) on a linear
    // 0 to 100 range, no transmitter-specific status bit set.
    {"request_preambles", Long(5)},
    {"response_preambles", Long(5)},
    {"physical_signaling_code", Long(0)},
    {"device_flags", Long(0)},
    {"date", Date(45810.0)},  // 2 June 2025
    {"final_assembly_number", Long(1001)},
    {"private_label_distributor", Long(201)},
    {"burst_command_number", Long(1)},
    {"burst_mode_select", Long(0)},
    {"transfer_function", Long(0)},
    {"units_code", Long(19)},
    {"UPPERRANGEVALDUMMY", Double(100.0)},
    {"LOWERRANGEVALDUMMY", Double(0.0)},
    {"flow_percent_range", Double(12.5)},
    {"xmtr_specific_status_0", Long(0)}, {"xmtr_specific_status_1", Long(0)},
    {"xmtr_specific_status_2", Long(0)}, {"xmtr_specific_status_3", Long(0)},
    {"xmtr_specific_status_4", Long(0)}, {"xmtr_specific_status_5", Long(0)},
    {"xmtr_specific_status_6", Long(0)}, {"xmtr_specific_status_7", Long(0)},
    {"xmtr_specific_status_8", Long(0)}, {"xmtr_specific_status_9", Long(0)},
    // Current output 1 carries the flow of channel 1, the pulse output the
    // volume of channel 2; the display lines show both flows.
    {"primary_variable_code", Long(3)},
    {"secondary_variable_code", Long(4)},
    {"tertiary_variable_code", Long(3)},
    {"fourth_variable_code", Long(4)},
    {"volumeflow1", Double(12.5)},
    // Process values, sensor configuration and totalizers.
    {"off_value", Long(1)},
    {"volumeflow", Double(12.5)},
    {"calcvolflow", Double(25.1)},
    {"volumeflow2", Double(12.6)},
    {"netvolflow", Double(-0.1)},
    {"totvolflow", Double(25.1)},
    {"calcspeed", Double(1482.0)},
    {"speed1", Double(1481.6)},
    {"speed2", Double(1482.4)},
    {"tot1", Double(45210.75)},
    {"tot1ovl", Integer(0)},
    {"tot2", Double(45198.5)},
    {"tot2ovl", Integer(0)},
    {"totrst", Long(0)},
    {"tot1assign", Long(5)},
    {"tot2assign", Long(8)},
    // Insertion pipe and sensor data, time measurement and signal diagnostics, calibration
    {"wetdiameter1", Double(200.0)},   {"wetdiameter2", Double(200.0)},
    {"wetcirc1", Double(628.3)},       {"wetcirc2", Double(628.3)},
    {"wetthick1", Double(6.3)},        {"wetthick2", Double(6.3)},
    {"wetrough1", Double(0.01)},       {"wetrough2", Double(0.01)},
    {"wetangle1", Double(45.0)},       {"wetangle2", Double(45.0)},
    {"wetdisplacement1", Double(0.5)}, {"wetdisplacement2", Double(0.5)},
    {"wettrack1", Double(0.0)},        {"wettrack2", Double(0.0)},
    {"wetvisc1", Double(1.0)},         {"wetvisc2", Double(1.0)},
    {"wetsensortyp1", Long(1)},        {"wetsensortyp2", Long(1)},
    {"wetsensorcable1", Double(10.0)}, {"wetsensorcable2", Double(10.0)},
    {"wetsensormounting1", Long(1)},   {"wetsensormounting2", Long(1)},
    {"wetsensordist1", Double(141.4)}, {"wetsensordist2", Double(141.4)},
    {"wetsensordevdist1", Double(0.0)}, {"wetsensordevdist2", Double(0.0)},
    {"wetsensorarclength1", Double(314.2)}, {"wetsensorarclength2", Double(314.2)},
    {"wetsensordevarclength1", Double(0.0)}, {"wetsensordevarclength2", Double(0.0)},
    {"wetdist1", Double(282.8)},       {"wetdist2", Double(282.8)},
    {"wetdevdist1", Double(0.0)},      {"wetdevdist2", Double(0.0)},
    {"flowdelta1", Double(12.34)},     {"flowdelta2", Double(11.87)},
    {"flow1runtime1", Double(135.2071)}, {"flow2runtime1", Double(135.1904)},
    {"flow1runtime2", Double(135.2)},  {"flow2runtime2", Double(135.2)},
    {"flowspeed1", Double(1.24)},      {"flowspeed2", Double(1.19)},
    {"minsvelocliq1", Double(1400.0)}, {"minsvelocliq2", Double(1400.0)},
    {"maxsvelocliq1", Double(1600.0)}, {"maxsvelocliq2", Double(1600.0)},
    {"signalgain1", Double(72.0)},     {"signalgain2", Double(68.0)},
    {"calf1", Double(1.0)},            {"calf2", Double(1.0)},
    {"corrfactor1", Double(1.0)},      {"corrfactor2", Double(1.0)},
    {"pipo1", Double(0.0)},            {"pipo2", Double(0.0)},
    {"pipoadjust1", Long(0)},          {"pipoadjust2", Long(0)},
    {"__QRV__LASTCOMMUNICATIONSTATUS", Long(0)},

    // Option flags: as the configuration-option methods compute them from
    // these values. Outputs, totalizers and relays are assigned to both
    // channels (current output 1 and totalizer 1 to channel 1, the pulse
    // output and totalizer 2 to channel 2); no other flag is set.
    {"_assigncalc", Long(0)},
    {"_assignch1", Long(1)},
    {"_assignch2", Long(1)},
    {"_assign_net_or_totvolflow", Long(0)},
    {"_foutmode", Long(0)},
    {"_relassignfail12", Long(0)},
    {"_dispassigntot1", Long(0)},
    {"_dispassigntot2", Long(0)},
    {"_pzreturnonch12", Long(0)},
    {"_pipoadj1annul", Long(0)},
    {"_pipoadj2annul", Long(0)},
    {"_common_err", Long(0)},
    {"_parameter_err", Long(0)},
    {"_totalizer_err", Long(0)},

    // Unit display selectors: metric units, US oil barrel.
    {"unitvolflow_display", Long(13)},  // m3/h
    {"unitvol_display", Long(5)},       // m3
    {"unitbbl", Long(3)},               // US: 42.0 gal/bbl
    {"unitlength_display", Long(1)},    // mm
    {"unitcablelength_display", Long(1)},  // m
    {"unitspeed_display", Long(1)},     // m/s
    {"unittemp_display", Long(1)},      // degrees Celsius
    {"unitvisc_display", Long(1)},      // mm2/s

    // Local display: flows with two decimals, totals with one, in English.
    {"dispdamping", Long(5)},
    {"dispformatflow", Long(3)},
    {"dispformattot", Long(2)},
    {"dispcontrast", Long(16)},
    {"displanguage", Long(1)},
    {"disptst", Long(0)},

    // Service access and device information: no code entered, amplifier of
    // the second software generation, HART communication module.
    {"privatecode", Long(0)},
    {"systemrst", Long(0)},
    {"serialnumber", Double(204518.0)},
    {"versionamp", String("V1.01.00")},
    {"versioncom", String("V1.00.03")},
    {"comhwtyp", Long(1)},
    {"amplswgeneration", Long(2)},
    {"hart_functions", Long(0)},
    {"bustag2number", String("FT-102")},
    {"pzreturn", Long(1)},
    // Current outputs, pulse/frequency output and relays.
    {"iout1zeroscale", Double(0.0)},
    {"iout1fullscale1", Double(100.0)},
    {"ioutfullscale1", Long(1)},
    {"iout1fullscale2", Double(200.0)},
    {"iout1actfullscale", Long(1)},
    {"iout1timeconst", Double(1.0)},
    {"iout1currange", Long(4)},
    {"iout1failmode", Long(1)},
    {"iout1sim", Long(1)},
    {"iout1cal1mA", Long(170)},
    {"iout1cal24mA", Long(4000)},
    {"iout1actcur", Double(12.0)},
    {"iout2zeroscale", Double(0.0)},
    {"iout2fullscale1", Double(100.0)},
    {"ioutfullscale2", Long(1)},
    {"iout2fullscale2", Double(200.0)},
    {"iout2actfullscale", Long(1)},
    {"iout2timeconst", Double(1.0)},
    {"iout2currange", Long(4)},
    {"iout2failmode", Long(1)},
    {"iout2sim", Long(1)},
    {"iout2cal1mA", Long(170)},
    {"iout2cal24mA", Long(4000)},
    {"iout2actcur", Double(4.0)},
    {"foutmode", Long(2)},
    {"foutpulsevalue", Double(1.0)},
    {"foutpulsewidth", Double(0.5)},
    {"foutfreq", Long(1000)},
    {"foutzeroscale", Double(0.0)},
    {"foutfullscale", Double(100.0)},
    {"fouttype", Long(1)},
    {"foutfailmode", Long(1)},
    {"foutsim", Long(1)},
    {"foutactfreq", Double(500.0)},
    {"foutempty", Long(0)},
    {"rel1assign", Long(14)},
    {"rel1on", Double(50.0)},
    {"rel1off", Double(10.0)},
    {"rel2assign", Long(1)},
    {"rel2on", Double(0.0)},
    {"rel2off", Double(0.0)},
    {"relempty", Long(0)},
    // Units: the unit code words of volume flow and volume, and the
    // framework's refresh settings.
    {"unitvolflow", Long(0x1300)},  // m3/h
    {"unitvol", Long(0x2B00)},      // m3
    {"unitlength", Long(0x3100)},   // mm
    {"unitcablelength", Long(0x2D00)},  // m
    {"unitspeed", Long(0x1500)},    // m/s
    {"unittemp", Long(0x2000)},     // degrees Celsius
    {"unitvisc", Long(0xF085)},     // mm2/s
    {"unitseconds", Long(0x3300)},
    {"unitmicroseconds", Long(0xF035)},
    {"unitnanoseconds", Long(0xF036)},
    {"unit_0", Long(0xFA00)},       // no unit
    {"iout1scaleunits", Long(0x1300)},
    {"foutpulsevalueunits", Long(0xF052)},  // m3 per pulse
    {"frequnit", Long(0x2600)},     // Hz
    {"foutscaleunits", Long(0x1300)},
    {"iout2scaleunits", Long(0x1300)},
    {"rel1units", Long(0x1300)},    // the relay switches on a volume flow
    {"rel2units", Long(0xFA00)},    // relay 2 is off: no unit
    // The index variables of commands 164 and 165: each at its group's first
    // matrix address (page * 256 + position).
    {"variable_array_index_unit_0", Long(0x0101)},
    {"variable_array_index_unitcablelength", Long(0x0A02)},
    {"variable_array_index_unitlength", Long(0x0803)},
    {"variable_array_index_unitmicroseconds", Long(0x0E01)},
    {"variable_array_index_unitnanoseconds", Long(0x0E00)},
    {"variable_array_index_unitseconds", Long(0x0406)},
    {"variable_array_index_unitspeed", Long(0x0005)},
    {"variable_array_index_unittemp", Long(0x0907)},
    {"variable_array_index_unitvisc", Long(0x0909)},
    {"variable_array_index_unitvol", Long(0x0100)},
    {"variable_array_index_unitvolflow", Long(0x0000)},
    {"variable_array_index_foutpulsevalueunits", Long(0x0502)},
    {"variable_array_index_foutscaleunits", Long(0x0505)},
    {"variable_array_index_frequnit", Long(0x0504)},
    {"variable_array_index_iout1scaleunits", Long(0x0401)},
    {"variable_array_index_iout2scaleunits", Long(0x1C01)},
    {"variable_array_index_rel1units", Long(0x0601)},
    {"variable_array_index_rel2units", Long(0x0604)},
    {"__QRV__RefreshOnConnect", Long(1)},
    {"__QRV__DynAvailTime", Long(10)},
    {"__QRV__StaticAvailTime", Long(300)},
    // Measuring-point template: wall thickness, clamp-on pipe and sensor data,
    // process parameters of both channels, the placeholders, and the traverse
    // flags the clamp-on traverses read.
    {"measurecd1", Long(1)},
    {"pipematerialcd1", Long(1)},
    {"speedlong1", Double(5920.0)},
    {"refthickvalue1", Double(4.5)},
    {"dispspeedlong1", Double(5920.0)},
    {"wallthick1", Double(4.5)},
    {"thicksensorcal1", Long(0)},
    {"measurecd2", Long(1)},
    {"pipematerialcd2", Long(1)},
    {"speedlong2", Double(5920.0)},
    {"refthickvalue2", Double(4.5)},
    {"dispspeedlong2", Double(5920.0)},
    {"wallthick2", Double(4.5)},
    {"thicksensorcal2", Long(0)},
    {"drypipedata1", Long(1)},
    {"drydiameter1", Double(114.3)},
    {"drycirc1", Double(359.08)},
    {"drythick1", Double(6.02)},
    {"dryrough1", Double(0.05)},
    {"dry1speed1", Double(3230.0)},
    {"dryfluid1", Long(1)},
    {"drytemp1", Double(20.0)},
    {"dry1speed2", Double(1482.0)},
    {"dryvisc1", Double(1.002)},
    {"drypipedata2", Long(1)},
    {"drydiameter2", Double(114.3)},
    {"drycirc2", Double(359.08)},
    {"drythick2", Double(6.02)},
    {"dryrough2", Double(0.05)},
    {"dry2speed1", Double(3230.0)},
    {"dryfluid2", Long(1)},
    {"drytemp2", Double(20.0)},
    {"dry2speed2", Double(1482.0)},
    {"dryvisc2", Double(1.002)},
    {"sensortyp1", Long(3)},
    {"sensorcable1", Double(5.0)},
    {"sensormounting1", Long(2)},
    {"sensor1pos1", Long(3)},
    {"sensor1pos2", Long(12)},
    {"sensordist1", Double(61.25)},
    {"wirelength1", Double(0.0)},
    {"sensortyp2", Long(3)},
    {"sensorcable2", Double(5.0)},
    {"sensormounting2", Long(2)},
    {"sensor2pos1", Long(3)},
    {"sensor2pos2", Long(12)},
    {"sensordist2", Double(61.25)},
    {"wirelength2", Double(0.0)},
    {"lowflow1", Double(0.01)},
    {"polarity1", Long(2)},
    {"direction1", Long(1)},
    {"sensorposcheck1", Long(1)},
    {"lowflow2", Double(0.01)},
    {"polarity2", Long(2)},
    {"direction2", Long(1)},
    {"sensorposcheck2", Long(1)},
    {"wetempty1", Long(0)},
    {"dryempty1", Long(0)},
    {"dryempty2", Long(0)},
    {"wetempty2", Long(0)},
    {"sensdataempty2_edit", Long(0)},
    {"sensdataempty2_display", Long(0)},
    {"processparamempty2", Long(0)},
    {"timemeasempty2", Long(0)},
    {"signalsempty2", Long(0)},
    {"calibrdataempty2", Long(0)},
    {"_1traversesch1", Long(1)},
    {"_2traversesch1", Long(1)},
    {"_3traversesch1", Long(1)},
    {"_4traversesch1", Long(1)},
    {"_1traversesch2", Long(1)},
    {"_2traversesch2", Long(1)},
    {"_3traversesch2", Long(1)},
    {"_4traversesch2", Long(1)},
};

}  // namespace

const std::vector<std::pair<std::string, Variant>>& SimulatedInstrument() {
  static const std::vector<std::pair<std::string, Variant>> values = [] {
    std::vector<std::pair<std::string, Variant>> made;
    made.reserve(std::size(kDefaults));
    for (const auto& [name, value] : kDefaults) made.emplace_back(std::string(name), Made(value));
    return made;
  }();
  return values;
}

}  // namespace ddhost
