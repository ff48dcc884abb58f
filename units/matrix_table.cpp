/*
 * Builds the matrix-address table once from three constant row lists, copying channel 1's pages to
 * a fixed offset with each parameter's channel-2 twin, and derives one unit group per distinct
 * unit variable from it. Each derived name (twin, per-unit array, index variable) is resolved
 * against the registered variable and item-array names, so the stored string_views point at those
 * long-lived names rather than at temporaries. MatrixTable and UnitGroups build lazily through
 * function-local statics, and BuildGroups reads MatrixTable, so the table is always complete
 * before any group is made. Every lookup is a linear scan.
 */
#include "units/matrix_table.h"

#include <algorithm>
#include <string>

#include "frame/vocabulary.h"
#include "host/reference_host/hartcomps.h"

namespace units {

namespace {

// The source named in every automation error raised here.
constexpr const char* kSource = "QRVTMB_HC9B30201.Units";

// Channel 2's pages follow channel 1's at this distance (pages 17 to 25).
constexpr MatrixAddress kChannel2Offset = 9 * 256;

// Pages 0 to 7 with page 28 after page 5.
constexpr MatrixRow kHeadPages[] = {
    // page 0: process variables
    {0x0000, "calcvolflow", "unitvolflow"},
    {0x0001, "volumeflow1", "unitvolflow"},
    {0x0002, "volumeflow2", "unitvolflow"},
    {0x0003, "netvolflow", "unitvolflow"},
    {0x0004, "totvolflow", "unitvolflow"},
    {0x0005, "calcspeed", "unitspeed"},
    {0x0006, "speed1", "unitspeed"},
    {0x0007, "speed2", "unitspeed"},
    // page 1: totalizers
    {0x0100, "tot1", "unitvol"},
    {0x0101, "tot1ovl", "unit_0"},
    {0x0102, "tot2", "unitvol"},
    {0x0103, "tot2ovl", "unit_0"},
    {0x0104, "totrst", "unit_0"},
    {0x0105, "tot1assign", "unit_0"},
    {0x0106, "tot2assign", "unit_0"},
    // page 2: system units
    {0x0200, "unitvolflow_display", "unit_0"},
    {0x0201, "unitvol_display", "unit_0"},
    {0x0202, "unitbbl", "unit_0"},
    {0x0203, "unitlength_display", "unit_0"},
    {0x0204, "unitcablelength_display", "unit_0"},
    {0x0205, "unitspeed_display", "unit_0"},
    {0x0206, "unittemp_display", "unit_0"},
    {0x0207, "unitvisc_display", "unit_0"},
    // page 3: selection
    {0x0302, "transconf", "unit_0"},
    // page 4: current output 1
    {0x0400, "primary_variable_code", "unit_0"},
    {0x0401, "iout1zeroscale", "iout1scaleunits"},
    {0x0402, "iout1fullscale1", "iout1scaleunits"},
    {0x0403, "ioutfullscale1", "unit_0"},
    {0x0404, "iout1fullscale2", "iout1scaleunits"},
    {0x0405, "iout1actfullscale", "unit_0"},
    {0x0406, "iout1timeconst", "unitseconds"},
    {0x0407, "iout1currange", "unit_0"},
    {0x0408, "iout1failmode", "unit_0"},
    {0x0409, "iout1sim", "unit_0"},
    {0x040A, "iout1cal1mA", "unit_0"},
    {0x040B, "iout1cal24mA", "unit_0"},
    {0x040C, "iout1actcur", "unit_0"},
    // page 5: pulse/frequency output
    {0x0500, "secondary_variable_code", "unit_0"},
    {0x0501, "foutmode", "unit_0"},
    {0x0502, "foutpulsevalue", "foutpulsevalueunits"},
    {0x0503, "foutpulsewidth", "unitseconds"},
    {0x0504, "foutfreq", "frequnit"},
    {0x0505, "foutzeroscale", "foutscaleunits"},
    {0x0506, "foutfullscale", "foutscaleunits"},
    {0x0507, "fouttype", "unit_0"},
    {0x0508, "foutfailmode", "unit_0"},
    {0x0509, "foutsim", "unit_0"},
    {0x050A, "foutactfreq", "unit_0"},
    // page 28: current output 2
    {0x1C00, "secondary_variable_code", "unit_0"},
    {0x1C01, "iout2zeroscale", "iout2scaleunits"},
    {0x1C02, "iout2fullscale1", "iout2scaleunits"},
    {0x1C03, "ioutfullscale2", "unit_0"},
    {0x1C04, "iout2fullscale2", "iout2scaleunits"},
    {0x1C05, "iout2actfullscale", "unit_0"},
    {0x1C06, "iout2timeconst", "unitseconds"},
    {0x1C07, "iout2currange", "unit_0"},
    {0x1C08, "iout2failmode", "unit_0"},
    {0x1C09, "iout2sim", "unit_0"},
    {0x1C0A, "iout2cal1mA", "unit_0"},
    {0x1C0B, "iout2cal24mA", "unit_0"},
    {0x1C0C, "iout2actcur", "unit_0"},
    // page 6: relays 1 and 2
    {0x0600, "rel1assign", "unit_0"},
    {0x0601, "rel1on", "rel1units"},
    {0x0602, "rel1off", "rel1units"},
    {0x0603, "rel2assign", "unit_0"},
    {0x0604, "rel2on", "rel2units"},
    {0x0605, "rel2off", "rel2units"},
    // page 7: display
    {0x0700, "tertiary_variable_code", "unit_0"},
    {0x0701, "fourth_variable_code", "unit_0"},
    {0x0702, "dispdamping", "unitseconds"},
    {0x0703, "dispformatflow", "unit_0"},
    {0x0705, "dispformattot", "unit_0"},
    {0x0706, "dispcontrast", "unit_0"},
    {0x0707, "displanguage", "unit_0"},
    {0x0708, "disptst", "unit_0"},
};
// Channel 1, pages 8 to 16; channel 2 repeats them with each twin.
constexpr MatrixRow kChannel1Pages[] = {
    // page 8: wall thickness
    {0x0800, "measurecd1", "unit_0"},
    {0x0801, "pipematerialcd1", "unit_0"},
    {0x0802, "speedlong1", "unitspeed"},
    {0x0803, "refthickvalue1", "unitlength"},
    {0x0805, "dispspeedlong1", "unitspeed"},
    {0x0806, "wallthick1", "unitlength"},
    {0x0807, "thicksensorcal1", "unit_0"},
    // page 9: clamp-on pipe and liquid
    {0x0900, "drypipedata1", "unit_0"},
    {0x0901, "drydiameter1", "unitlength"},
    {0x0902, "drycirc1", "unitlength"},
    {0x0903, "drythick1", "unitlength"},
    {0x0904, "dryrough1", "unitlength"},
    {0x0905, "dry1speed1", "unitspeed"},
    {0x0906, "dryfluid1", "unit_0"},
    {0x0907, "drytemp1", "unittemp"},
    {0x0908, "dry1speed2", "unitspeed"},
    {0x0909, "dryvisc1", "unitvisc"},
    // page 10: clamp-on sensor
    {0x0A00, "sensortyp1", "unit_0"},
    {0x0A02, "sensorcable1", "unitcablelength"},
    {0x0A03, "sensormounting1", "unit_0"},
    {0x0A05, "sensor1pos1", "unit_0"},
    {0x0A06, "sensor1pos2", "unit_0"},
    {0x0A07, "sensordist1", "unitlength"},
    {0x0A08, "wirelength1", "unitlength"},
    // page 11: insertion pipe
    {0x0B00, "wetdiameter1", "unitlength"},
    {0x0B01, "wetcirc1", "unitlength"},
    {0x0B02, "wetthick1", "unitlength"},
    {0x0B03, "wetrough1", "unitlength"},
    {0x0B04, "wetdisplacement1", "unit_0"},
    {0x0B05, "wetvisc1", "unitvisc"},
    // page 12: insertion sensor
    {0x0C00, "wetsensortyp1", "unit_0"},
    {0x0C02, "wetsensorcable1", "unitcablelength"},
    {0x0C03, "wetsensormounting1", "unit_0"},
    {0x0C04, "wetsensordist1", "unitlength"},
    {0x0C05, "wetsensordevdist1", "unitlength"},
    {0x0C06, "wetsensorarclength1", "unitlength"},
    {0x0C07, "wetsensordevarclength1", "unitlength"},
    {0x0C08, "wetdist1", "unitlength"},
    {0x0C09, "wetdevdist1", "unitlength"},
    // page 13: process parameters
    {0x0D00, "lowflow1", "unitvolflow"},
    {0x0D02, "polarity1", "unit_0"},
    {0x0D03, "direction1", "unit_0"},
    {0x0D09, "sensorposcheck1", "unit_0"},
    // page 14: time measurement
    {0x0E00, "flowdelta1", "unitnanoseconds"},
    {0x0E01, "flow1runtime1", "unitmicroseconds"},
    {0x0E02, "flow1runtime2", "unitmicroseconds"},
    {0x0E03, "flowspeed1", "unitspeed"},
    {0x0E04, "minsvelocliq1", "unitspeed"},
    {0x0E05, "maxsvelocliq1", "unitspeed"},
    // page 15: signal
    {0x0F01, "signalgain1", "unit_0"},
    // page 16: calibration data
    {0x1000, "calf1", "unit_0"},
    {0x1001, "corrfactor1", "unit_0"},
    {0x1002, "pipo1", "unitnanoseconds"},
    {0x1004, "pipoadjust1", "unit_0"},
};
// Pages 26 and 27.
constexpr MatrixRow kTailPages[] = {
    // page 26: communication
    {0x1A03, "bustag2number", "unit_0"},
    {0x1A07, "comhwtyp", "unit_0"},
    {0x1A08, "hartaccesscode", "unit_0"},
    // page 27: system parameters
    {0x1B03, "privatecode", "unit_0"},
    {0x1B04, "pzreturn", "unit_0"},
    {0x1B05, "versionamp", "unit_0"},
    {0x1B06, "versioncom", "unit_0"},
    {0x1B07, "serialnumber", "unit_0"},
    {0x1B09, "systemrst", "unit_0"},
    {0x1B0B, "amplswgeneration", "unit_0"},
};

// The registered name equal to `name`, so a derived name lives as long as the module.
std::string_view Registered(const std::string& name, std::string_view what) {
  // Variable names are searched before item-array names, and the matching registered entry is
  // returned rather than `name` itself, whose storage ends with the caller's temporary string.
  for (auto candidate : frame::kVariableNames)
    if (candidate == name) return candidate;
  for (auto candidate : frame::kItemArrayNames)
    if (candidate == name) return candidate;
  // E_UNEXPECTED: a name this file derives that the frame does not register is an inconsistency of
  // the module, not of the caller's input.
  throw host::AutomationError(host::E_UNEXPECTED, kSource,
                              std::string(what) + " '" + name + "' is no registered item");
}

// Element order is head pages, channel 1, channel 2, tail, which is the order the header documents
// for MatrixTable.
std::vector<MatrixRow> BuildTable() {
  std::vector<MatrixRow> rows(std::begin(kHeadPages), std::end(kHeadPages));
  rows.insert(rows.end(), std::begin(kChannel1Pages), std::end(kChannel1Pages));
  // Example: wallthick1 at 0x0806 plus 9 * 256 = 0x0900 gives wallthick2 at 0x1106, page 17. The
  // unit variable is kept, since channel 2 reports in the same units. ChannelTwin may throw here;
  // that exception leaves MatrixTable's static uninitialized, so the next call tries the build
  // again.
  for (const MatrixRow& r : kChannel1Pages)
    rows.push_back({static_cast<MatrixAddress>(r.address + kChannel2Offset), ChannelTwin(r.variable), r.unit});
  rows.insert(rows.end(), std::begin(kTailPages), std::end(kTailPages));
  return rows;
}

// Unit names are collected in first-seen order and then sorted, so the transaction numbers depend
// only on which units occur, not on where they first appear in the table.
std::vector<UnitGroup> BuildGroups() {
  std::vector<std::string_view> unit_names;
  for (const MatrixRow& r : MatrixTable())
    if (std::find(unit_names.begin(), unit_names.end(), r.unit) == unit_names.end()) unit_names.push_back(r.unit);
  std::sort(unit_names.begin(), unit_names.end());
  std::vector<UnitGroup> groups;
  for (std::string_view unit : unit_names) {
    // The transaction is the group's position in sorted order plus one, so the first sorted unit
    // gets transaction 1.
    UnitGroup g{
        .transaction = static_cast<std::int32_t>(groups.size() + 1),
        .unit = unit,
        .array = Registered("variable_array_" + std::string(unit), "the array"),
        .index_variable = Registered("variable_array_index_" + std::string(unit), "the index variable"),
        .elements = {},
    };
    // RowsOfUnit walks the table in element order, so each group keeps table order; only the
    // access code row is left out, because commands 164 and 165 reach it through its own
    // transaction.
    for (const MatrixRow& r : RowsOfUnit(unit))
      if (r.address != kAccessCodeAddress) g.elements.push_back(r);
    groups.push_back(std::move(g));
  }
  return groups;
}

}  // namespace

// Only the first '1' changes: "dry1speed1" becomes "dry2speed1" and "flow1runtime1" becomes
// "flow2runtime1", with the later digits left alone.
std::string_view ChannelTwin(std::string_view channel1_name) {
  std::string twin(channel1_name);
  const auto digit = twin.find('1');
  // A name without a '1' has no channel digit and is refused, as is a twin the frame does not
  // register.
  if (digit == std::string::npos)
    throw host::AutomationError(host::E_UNEXPECTED, kSource, "'" + twin + "' names no channel");
  twin[digit] = '2';
  // The local string dies on return; the registered copy is what the view refers to.
  return Registered(twin, "the channel-2 twin");
}

// Later calls return the same vector, so pointers from RowAt and views into the rows stay valid
// for the program's life.
const std::vector<MatrixRow>& MatrixTable() {
  static const std::vector<MatrixRow> table = BuildTable();
  return table;
}

// Returns the first row with the address, pointing into the static table; an address with no row,
// such as 0x0704 on page 7, gives nullptr.
const MatrixRow* RowAt(MatrixAddress address) {
  for (const MatrixRow& r : MatrixTable())
    if (r.address == address) return &r;
  return nullptr;
}

// The rows are copies, in table order; a unit that no row uses gives an empty vector, not an
// error.
std::vector<MatrixRow> RowsOfUnit(std::string_view unit) {
  std::vector<MatrixRow> out;
  for (const MatrixRow& r : MatrixTable())
    if (r.unit == unit) out.push_back(r);
  return out;
}

// The first call also builds MatrixTable if it has not been built yet, and may throw while either
// is built.
const std::vector<UnitGroup>& UnitGroups() {
  static const std::vector<UnitGroup> groups = BuildGroups();
  return groups;
}

// Unlike RowsOfUnit, an unknown unit is an error here, reported as E_INVALIDARG because the
// caller's argument names no group.
const UnitGroup& GroupOfUnit(std::string_view unit) {
  for (const UnitGroup& g : UnitGroups())
    if (g.unit == unit) return g;
  throw host::AutomationError(host::E_INVALIDARG, kSource, "'" + std::string(unit) + "' is the unit of no group");
}

}  // namespace units
