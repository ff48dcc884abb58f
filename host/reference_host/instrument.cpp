/*
 * Simulates a flow meter's side of HART exchanges. A static address table maps matrix addresses to
 * parameter names, and a value map keyed by name holds every parameter. Exchange answers commands
 * 38, 151, 152, 164 and 165 against that map. Before doing so it consults a per-command exchange
 * counter and any scripted response codes, then runs Answer on the live values and restores them
 * when Answer refuses. Load, Set and Get work on the same map, and Values lists it in the order
 * the constructor fixed.
 */
#include "host/reference_host/instrument.h"

#include <algorithm>
#include <array>

#include "host/com/com.h"

namespace host {

namespace {

// Source named in every automation error raised by this file's Fail.
constexpr const char* kSource = "QRVHartComps.SimulatedInstrument";

[[noreturn]] void Fail(HRESULT hr, const std::string& what) { throw AutomationError(hr, kSource, what); }

struct Parameter {
  std::uint16_t address;
  const char* name;
};

// The instrument's parameter matrix: page * 256 + position. Channel 2's
// pages 17 to 25 hold the twins of channel 1's pages 8 to 16.
constexpr Parameter kCommonPages[] = {
    {0x0000, "calcvolflow"}, {0x0001, "volumeflow1"}, {0x0002, "volumeflow2"}, {0x0003, "netvolflow"},
    {0x0004, "totvolflow"}, {0x0005, "calcspeed"}, {0x0006, "speed1"}, {0x0007, "speed2"},
    {0x0100, "tot1"}, {0x0101, "tot1ovl"}, {0x0102, "tot2"}, {0x0103, "tot2ovl"}, {0x0104, "totrst"},
    {0x0105, "tot1assign"}, {0x0106, "tot2assign"},
    {0x0200, "unitvolflow_display"}, {0x0201, "unitvol_display"}, {0x0202, "unitbbl"},
    {0x0203, "unitlength_display"}, {0x0204, "unitcablelength_display"}, {0x0205, "unitspeed_display"},
    {0x0206, "unittemp_display"}, {0x0207, "unitvisc_display"},
    {0x0302, "transconf"},
    {0x0400, "primary_variable_code"}, {0x0401, "iout1zeroscale"}, {0x0402, "iout1fullscale1"},
    {0x0403, "ioutfullscale1"}, {0x0404, "iout1fullscale2"}, {0x0405, "iout1actfullscale"},
    {0x0406, "iout1timeconst"}, {0x0407, "iout1currange"}, {0x0408, "iout1failmode"}, {0x0409, "iout1sim"},
    {0x040A, "iout1cal1mA"}, {0x040B, "iout1cal24mA"}, {0x040C, "iout1actcur"},
    {0x0500, "secondary_variable_code"}, {0x0501, "foutmode"}, {0x0502, "foutpulsevalue"},
    {0x0503, "foutpulsewidth"}, {0x0504, "foutfreq"}, {0x0505, "foutzeroscale"}, {0x0506, "foutfullscale"},
    {0x0507, "fouttype"}, {0x0508, "foutfailmode"}, {0x0509, "foutsim"}, {0x050A, "foutactfreq"},
    // Current output 2 sits where the pulse output would; its assignment is the same parameter.
    {0x1C00, "secondary_variable_code"}, {0x1C01, "iout2zeroscale"}, {0x1C02, "iout2fullscale1"},
    {0x1C03, "ioutfullscale2"}, {0x1C04, "iout2fullscale2"}, {0x1C05, "iout2actfullscale"},
    {0x1C06, "iout2timeconst"}, {0x1C07, "iout2currange"}, {0x1C08, "iout2failmode"}, {0x1C09, "iout2sim"},
    {0x1C0A, "iout2cal1mA"}, {0x1C0B, "iout2cal24mA"}, {0x1C0C, "iout2actcur"},
    {0x0600, "rel1assign"}, {0x0601, "rel1on"}, {0x0602, "rel1off"}, {0x0603, "rel2assign"}, {0x0604, "rel2on"},
    {0x0605, "rel2off"},
    {0x0700, "tertiary_variable_code"}, {0x0701, "fourth_variable_code"}, {0x0702, "dispdamping"},
    {0x0703, "dispformatflow"}, {0x0705, "dispformattot"}, {0x0706, "dispcontrast"}, {0x0707, "displanguage"},
    {0x0708, "disptst"},
    {0x1A03, "bustag2number"}, {0x1A07, "comhwtyp"}, {0x1A08, "hartaccesscode"},
    {0x1B03, "privatecode"}, {0x1B04, "pzreturn"}, {0x1B05, "versionamp"}, {0x1B06, "versioncom"},
    {0x1B07, "serialnumber"}, {0x1B09, "systemrst"}, {0x1B0B, "amplswgeneration"},
};

// Each entry here also yields a channel-2 twin when Table is built, so these rows are never read
// directly for channel 2.
constexpr Parameter kChannel1Pages[] = {
    {0x0800, "measurecd1"}, {0x0801, "pipematerialcd1"}, {0x0802, "speedlong1"}, {0x0803, "refthickvalue1"},
    {0x0805, "dispspeedlong1"}, {0x0806, "wallthick1"}, {0x0807, "thicksensorcal1"},
    {0x0900, "drypipedata1"}, {0x0901, "drydiameter1"}, {0x0902, "drycirc1"}, {0x0903, "drythick1"},
    {0x0904, "dryrough1"}, {0x0905, "dry1speed1"}, {0x0906, "dryfluid1"}, {0x0907, "drytemp1"},
    {0x0908, "dry1speed2"}, {0x0909, "dryvisc1"},
    {0x0A00, "sensortyp1"}, {0x0A02, "sensorcable1"}, {0x0A03, "sensormounting1"}, {0x0A05, "sensor1pos1"},
    {0x0A06, "sensor1pos2"}, {0x0A07, "sensordist1"}, {0x0A08, "wirelength1"},
    {0x0B00, "wetdiameter1"}, {0x0B01, "wetcirc1"}, {0x0B02, "wetthick1"}, {0x0B03, "wetrough1"},
    {0x0B04, "wetdisplacement1"}, {0x0B05, "wetvisc1"},
    {0x0C00, "wetsensortyp1"}, {0x0C02, "wetsensorcable1"}, {0x0C03, "wetsensormounting1"},
    {0x0C04, "wetsensordist1"}, {0x0C05, "wetsensordevdist1"}, {0x0C06, "wetsensorarclength1"},
    {0x0C07, "wetsensordevarclength1"}, {0x0C08, "wetdist1"}, {0x0C09, "wetdevdist1"},
    {0x0D00, "lowflow1"}, {0x0D02, "polarity1"}, {0x0D03, "direction1"}, {0x0D09, "sensorposcheck1"},
    {0x0E00, "flowdelta1"}, {0x0E01, "flow1runtime1"}, {0x0E02, "flow1runtime2"}, {0x0E03, "flowspeed1"},
    {0x0E04, "minsvelocliq1"}, {0x0E05, "maxsvelocliq1"},
    {0x0F01, "signalgain1"},
    {0x1000, "calf1"}, {0x1001, "corrfactor1"}, {0x1002, "pipo1"}, {0x1004, "pipoadjust1"},
};
// Nine pages of 256 addresses each. For example, 0x0800 + 0x0900 = 0x1100 (page 17), and 0x1004 +
// 0x0900 = 0x1904 (page 25).
constexpr std::uint16_t kChannel2Offset = 9 * 256;

// Owns its name as a std::string because twin names are built at run time and have no static
// storage.
struct Row {
  std::uint16_t address;
  std::string name;
};

// Built once, on first use, as a function-local static. The order is the common pages, then each
// channel-1 row directly followed by its channel-2 twin; the constructor's parameter order follows
// this.
const std::vector<Row>& Table() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> r;
    for (const auto& p : kCommonPages) r.push_back({p.address, p.name});
    for (const auto& p : kChannel1Pages) {
      r.push_back({p.address, p.name});
      std::string twin = p.name;
      // Replaces only the first '1' in the name. So "sensor1pos1" becomes "sensor2pos1", and
      // "dry1speed1" becomes "dry2speed1".
      twin[twin.find('1')] = '2';
      r.push_back({static_cast<std::uint16_t>(p.address + kChannel2Offset), twin});
    }
    return r;
  }();
  return rows;
}

// Linear search that returns the first row with that address. Both 0x0500 and 0x1C00 give
// "secondary_variable_code", and the -1 that Whole returns for a value that names nothing matches
// no row.
const std::string* NameAt(std::int64_t address) {
  for (const Row& r : Table())
    if (r.address == address) return &r.name;
  return nullptr;
}

// The option flags in the order commands 151 and 152 carry them.
constexpr std::array<const char*, 19> kOptionFlags{
    "_assigncalc",     "_assignch1",       "_assignch2",      "_assign_net_or_totvolflow",
    "_foutmode",       "_relassignfail12", "_dispassigntot1", "_dispassigntot2",
    "_pzreturnonch12", "_pipoadj1annul",   "_pipoadj2annul",  "_4traversesch1",
    "_3traversesch1",  "_2traversesch1",   "_1traversesch1",  "_4traversesch2",
    "_3traversesch2",  "_2traversesch2",   "_1traversesch2",
};

// The unit in which commands 164 and 165 report the parameter, per transaction 1 to 18.
constexpr std::array<const char*, 18> kTransactionUnits{
    "foutpulsevalueunits", "foutscaleunits", "frequnit",   "iout1scaleunits", "iout2scaleunits", "rel1units",
    "rel2units",           "unit_0",         "unitcablelength", "unitlength", "unitmicroseconds", "unitnanoseconds",
    "unitseconds",         "unitspeed",      "unittemp",   "unitvisc",        "unitvol",         "unitvolflow",
};
// This transaction of commands 164 and 165 is answered apart from the unit table. Transactions 1
// to 18 index kTransactionUnits.
constexpr std::int32_t kAccessCodeTransaction = 19;
// Starting value of every transaction unit parameter until Load or Set replaces it.
constexpr std::int32_t kNoUnit = 0xFA00;

// Status bit that command 38 clears. For example, a status of 0x47 becomes 0x07.
constexpr std::int32_t kConfigurationChanged = 0x40;

// Response codes of the instrument's own.
constexpr std::int32_t kInvalidSelection = 2;
constexpr std::int32_t kTooFewDataBytes = 5;
constexpr std::int32_t kCommandNotImplemented = 64;

// The whole number a value stands for; -1, which names nothing, for one that
// stands for none (NaN, infinities, values beyond 64 bits, texts).
std::int64_t Whole(const Variant& v) {
  // Reals are truncated toward zero, so 3.9 gives 3 and -3.9 gives -3. NaN fails both comparisons
  // and yields -1. A conversion that throws AutomationError also yields -1.
  try {
    if (v.IsWhole()) return v.ToInt64();
    const double d = v.ToDouble();
    if (!(d > -9.2e18 && d < 9.2e18)) return -1;
    return static_cast<std::int64_t>(d);
  } catch (const AutomationError&) {
    return -1;
  }
}

}  // namespace

// Fixes order_ once: device_status first, then the table's names, then the option flags, then the
// unit parameters. Load and Values follow this order.
SimulatedInstrument::SimulatedInstrument() {
  // emplace reports false for a name already present, so each name enters order_ once.
  // "secondary_variable_code", which the table holds twice, keeps its first place.
  auto keep = [this](const std::string& name, Variant initial) {
    if (values_.emplace(name, std::move(initial)).second) order_.push_back(name);
  };
  keep("device_status", Variant::Long(0));
  // Table parameters start as empty variants until Load or Set gives them a value.
  for (const Row& r : Table()) keep(r.name, Variant());
  for (const char* flag : kOptionFlags) keep(flag, Variant::Long(0));
  for (const char* unit : kTransactionUnits) keep(unit, Variant::Long(kNoUnit));
}

// Only names that value_of answers are replaced; the rest keep the constructor's defaults. Names
// value_of offers beyond order_ are never asked for.
void SimulatedInstrument::Load(const std::function<std::optional<Variant>(const std::string&)>& value_of) {
  for (const auto& name : order_)
    if (auto v = value_of(name)) values_[name] = *v;
}

// Takes any value without consulting Refuses. An unknown name raises E_INVALIDARG instead of
// adding a parameter.
void SimulatedInstrument::Set(const std::string& name, const Variant& value) {
  auto it = values_.find(name);
  if (it == values_.end()) Fail(E_INVALIDARG, "the instrument keeps no parameter named '" + name + "'");
  it->second = value;
}

// Static, and only device_status is checked. For example, 255 passes, while 256, -1, a real and
// Boolean true are all refused.
std::optional<std::string> SimulatedInstrument::Refuses(const std::string& name, const Variant& value) {
  if (name != "device_status") return std::nullopt;
  // A Boolean is a whole number to the host's arithmetic, but false or true
  // is no status byte the user meant.
  const bool byte = value.IsWhole() && value.Type() != VarType::Boolean && value.ToInt64() >= 0 &&
                    value.ToInt64() <= 255;
  if (byte) return std::nullopt;
  return "the device status is one byte, a whole number from 0 to 255";
}

// Returns a copy, so changing the result leaves the stored value as it was.
Variant SimulatedInstrument::Get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) Fail(E_INVALIDARG, "the instrument keeps no parameter named '" + name + "'");
  return it->second;
}

std::vector<std::pair<std::string, Variant>> SimulatedInstrument::Values() const {
  std::vector<std::pair<std::string, Variant>> out;
  for (const auto& name : order_) out.emplace_back(name, values_.at(name));
  return out;
}

// A negative occurrence is stored as 0, meaning every exchange. Scripting the same command and
// occurrence again overwrites the earlier code.
void SimulatedInstrument::ScriptResponse(std::int32_t command, std::int32_t code, std::int32_t occurrence) {
  // The response code travels as one byte.
  if (code < 0 || code > 255) Fail(E_INVALIDARG, "a response code of " + std::to_string(code) + " does not fit one byte");
  script_[{command, occurrence < 0 ? 0 : occurrence}] = code;
}

// The codes counted as warnings are 8, 14, 24 to 27 and 96 to 111; every other nonzero code is
// treated as an error by Exchange.
bool SimulatedInstrument::IsWarning(std::int32_t code) {
  return code == 8 || code == 14 || (code >= 24 && code <= 27) || (code >= 96 && code <= 111);
}

// Returns the first match, so "secondary_variable_code" gives 0x0500. Option flags, unit
// parameters and device_status have no address.
std::optional<std::uint16_t> SimulatedInstrument::AddressOf(const std::string& name) {
  for (const Row& r : Table())
    if (r.name == name) return r.address;
  return std::nullopt;
}

// Keeps the low byte of the stored value. For example, 0x1C3 gives 0xC3, and a NaN (Whole gives
// -1) gives 0xFF.
std::int32_t SimulatedInstrument::DeviceStatus() const {
  return static_cast<std::int32_t>(Whole(values_.at("device_status")) & 0xFF);
}

SimulatedInstrument::Reply SimulatedInstrument::Exchange(std::int32_t command, std::int32_t transaction,
                                                         const std::vector<Variant>& request) {
  // The counter starts at 1 and advances even when a scripted error refuses the command. So
  // ScriptResponse(38, 5, 2) leaves the first exchange of 38 alone and refuses the second.
  const std::int32_t occurrence = ++count_[command];
  std::optional<std::int32_t> scripted;
  // A script for this exact occurrence wins; otherwise the occurrence-0 script for every exchange
  // applies.
  if (auto it = script_.find({command, occurrence}); it != script_.end()) scripted = it->second;
  else if (auto all = script_.find({command, 0}); all != script_.end()) scripted = all->second;

  // A scripted error skips Answer entirely, so the command has no effect on the stored values.
  if (scripted && *scripted != 0 && !IsWarning(*scripted)) {
    // Refused: nothing changes, and only the status comes back.
    Reply r{*scripted, DeviceStatus(), {}};
    r.values = {Variant::Long(r.response_code), Variant::Long(r.device_status)};
    return r;
  }
  // A scripted warning still lets the command act.
  auto saved = values_;
  Reply r = Answer(command, transaction, request);
  if (r.response_code != 0 && !IsWarning(r.response_code)) {
    values_ = std::move(saved);
    // Answer's refuse path leaves device_status at 0, so the status is recomputed here from the
    // restored values.
    r.device_status = DeviceStatus();
    r.values = {};
  } else if (scripted) {
    r.response_code = *scripted;
  }
  // Prepends the two status values, so the host's reply items line up from position 0.
  r.values.insert(r.values.begin(), {Variant::Long(r.response_code), Variant::Long(r.device_status)});
  return r;
}

// The instrument's answer by command and transaction; values without the two status bytes.
SimulatedInstrument::Reply SimulatedInstrument::Answer(std::int32_t command, std::int32_t transaction,
                                                       const std::vector<Variant>& request) {
  Reply r;
  // Returns a copy of r with its values cleared. device_status is not filled in; Exchange fills it
  // in after restoring the values.
  auto refuse = [&](std::int32_t code) {
    r.response_code = code;
    r.values.clear();
    return r;
  };
  switch (command) {
    case 38: {
      values_["device_status"] = Variant::Long(DeviceStatus() & ~kConfigurationChanged);
      break;
    }
    case 151: {
      // Needs at least one value per flag, 19 in all. Values are taken by position, and any extra
      // values are ignored.
      if (request.size() < kOptionFlags.size()) return refuse(kTooFewDataBytes);
      for (std::size_t i = 0; i < kOptionFlags.size(); ++i) values_[kOptionFlags[i]] = request[i];
      for (const char* flag : kOptionFlags) r.values.push_back(values_[flag]);
      break;
    }
    case 152: {
      for (const char* flag : kOptionFlags) r.values.push_back(values_[flag]);
      break;
    }
    case 164:
    case 165: {
      const bool write = command == 165;
      // Read needs two request values and write needs five; a write stores the fifth. The reply
      // always carries the fixed values 26, 8, 250 and 0, then the stored code.
      if (transaction == kAccessCodeTransaction) {
        if (request.size() < (write ? 5u : 2u)) return refuse(kTooFewDataBytes);
        // The first two request values must be exactly 26 and 8, or the exchange is refused as an
        // invalid selection.
        if (Whole(request[0]) != 26 || Whole(request[1]) != 8) return refuse(kInvalidSelection);
        if (write) values_["hartaccesscode"] = request[4];
        r.values = {Variant::Integer(26), Variant::Integer(8), Variant::Integer(250), Variant::Integer(0),
                    values_["hartaccesscode"]};
        break;
      }
      // Transactions 1 to 18 choose kTransactionUnits[transaction - 1]. For example, transaction
      // 14 reports "unitspeed".
      if (transaction < 1 || transaction > static_cast<std::int32_t>(kTransactionUnits.size()))
        return refuse(kInvalidSelection);
      if (request.size() < (write ? 3u : 1u)) return refuse(kTooFewDataBytes);
      // The first request value is the matrix address. For example, 6 names "speed1", while an
      // address that is not in the table is refused.
      const std::string* name = NameAt(Whole(request[0]));
      if (!name) return refuse(kInvalidSelection);
      if (write) values_[*name] = request[2];
      // Echoes the address, then the transaction's unit parameter, then the parameter's current
      // value (after the write, for command 165).
      r.values = {request[0], values_[kTransactionUnits[transaction - 1]], values_[*name]};
      break;
    }
    default:
      return refuse(kCommandNotImplemented);
  }
  r.device_status = DeviceStatus();
  return r;
}

}  // namespace host
