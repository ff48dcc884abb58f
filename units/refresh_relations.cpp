// The refresh relations: once a trigger variable has changed, the host reads
// the re-read list again, because those values or their attributes follow from
// the trigger. Channel 2's pipe, fluid and sensor relations are channel 1's
// with every channel digit turned to 2; the sensor configuration, which both
// channels share, stays as it is.
#include <algorithm>
#include <array>
#include <string>

#include "frame/vocabulary.h"
#include "units/relations.h"

namespace units {

namespace {

// Source name given with every automation error this file raises.
constexpr const char* kSource = "QRVTMB_HC9B30201.Relations";

// Display unit selectors, output and relay functions.
const std::vector<RefreshRelationDef>& SelectorsAndFunctions() {
  // Built once, on the first call, and kept for the program's life. A trigger may head several
  // relations, each a separate entry: unitvolflow_display heads two and unitspeed_display three.
  // rel1units, rel1on and rel1off are re-read after a change of either unitvolflow_display or
  // unitspeed_display.
  static const std::vector<RefreshRelationDef> defs = {
      {"unitvolflowdisplay_refresh1", {"unitvolflow_display"},
       {"unitvolflow", "iout1scaleunits", "iout1zeroscale", "iout1fullscale1", "iout1fullscale2", "rel1units", "rel1on",
        "rel1off", "lowflow1"}},
      {"unitvolflowdisplay_refresh2", {"unitvolflow_display"},
       {"iout2scaleunits", "iout2zeroscale", "iout2fullscale1", "iout2fullscale2", "foutscaleunits", "foutzeroscale",
        "foutfullscale", "rel2units", "rel2on", "rel2off", "lowflow2"}},
      {"unitvoldisplay_refresh", {"unitvol_display"}, {"unitvol", "foutpulsevalueunits", "foutpulsevalue"}},
      {"unitlengthdisplay_refresh1", {"unitlength_display"},
       {"unitlength", "drydiameter1", "drycirc1", "drythick1", "dryrough1", "wirelength1", "wetdiameter1", "wetcirc1",
        "wetthick1", "wetrough1", "sensordist1", "refthickvalue1", "wallthick1"}},
      {"unitlengthdisplay_refresh2", {"unitlength_display"},
       {"drydiameter2", "drycirc2", "drythick2", "dryrough2", "wirelength2", "wetdiameter2", "wetcirc2", "wetthick2",
        "wetrough2", "sensordist2", "refthickvalue2", "wallthick2"}},
      {"unitlengthdisplay_refresh3", {"unitlength_display"},
       {"wetsensordist1", "wetsensordevdist1", "wetsensorarclength1", "wetsensordevarclength1", "wetdist1",
        "wetdevdist1", "wetsensordist2", "wetsensordevdist2", "wetsensorarclength2", "wetsensordevarclength2",
        "wetdist2", "wetdevdist2"}},
      {"unitcablelengthdisplay_refresh", {"unitcablelength_display"},
       {"unitcablelength", "sensorcable1", "sensorcable2", "wetsensorcable1", "wetsensorcable2"}},
      {"unitspeeddisplay_refresh1", {"unitspeed_display"},
       {"unitspeed", "dry1speed1", "dry1speed2", "flowspeed1", "minsvelocliq1", "maxsvelocliq1", "speedlong1",
        "dispspeedlong1", "rel1units", "rel1on", "rel1off"}},
      {"unitspeeddisplay_refresh2", {"unitspeed_display"},
       {"dry2speed1", "dry2speed2", "flowspeed2", "minsvelocliq2", "maxsvelocliq2", "speedlong2", "dispspeedlong2",
        "rel2units", "rel2on", "rel2off"}},
      {"unitspeeddisplay_refresh3", {"unitspeed_display"},
       {"iout1scaleunits", "iout1zeroscale", "iout1fullscale1", "iout1fullscale2", "iout2scaleunits", "iout2zeroscale",
        "iout2fullscale1", "iout2fullscale2", "foutscaleunits", "foutzeroscale", "foutfullscale"}},
      {"unittempdisplay_refresh", {"unittemp_display"}, {"unittemp", "drytemp1", "drytemp2"}},
      {"unitviscdisplay_refresh", {"unitvisc_display"}, {"unitvisc", "dryvisc1", "wetvisc1", "dryvisc2", "wetvisc2"}},
      {"primary_variable_code_refresh", {"primary_variable_code"},
       {"iout1scaleunits", "iout1zeroscale", "iout1fullscale1", "iout1fullscale2"}},
      {"ioutfullscale1_refresh", {"ioutfullscale1"}, {"iout1actfullscale"}},
      {"secondary_variable_code_refresh1", {"secondary_variable_code"},
       {"iout2scaleunits", "iout2zeroscale", "iout2fullscale1", "iout2fullscale2", "foutscaleunits", "foutzeroscale",
        "foutfullscale"}},
      {"ioutfullscale2_refresh", {"ioutfullscale2"}, {"iout2actfullscale"}},
      {"rel1assign_refresh", {"rel1assign"}, {"rel1units", "rel1on", "rel1off"}},
      {"rel2assign_refresh", {"rel2assign"}, {"rel2units", "rel2on", "rel2off"}},
  };
  return defs;
}

// Pipe, fluid and sensor data of channel 1. The clamp-on mounting values
// (positions, distance, wire length) follow from every clamp-on value and
// always come last.
const std::vector<RefreshRelationDef>& Channel1() {
  // These entries are the only source of channel 2's. Build copies each through Twin, so a name
  // added here must have a registered twin among the refresh relation names, and each of its
  // trigger and re-read variables a twin among the variable names, or Build throws. For example
  // dry1speed1 becomes dry2speed1 and sensor1pos2 becomes sensor2pos2, while transconf holds no
  // '1' and is kept unchanged.
  static const std::vector<RefreshRelationDef> defs = {
      {"pipematerialcd1_refresh", {"pipematerialcd1"}, {"speedlong1"}},
      {"drypipedata1_refresh", {"drypipedata1"}, {"dry1speed1", "sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"drydiameter1_refresh", {"drydiameter1"},
       {"drycirc1", "sensormounting1", "sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"drycirc1_refresh", {"drycirc1"},
       {"drydiameter1", "sensormounting1", "sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"drythick1_refresh", {"drythick1"}, {"sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"dry1speed1_refresh", {"dry1speed1"}, {"sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"dryfluid1_refresh", {"dryfluid1"},
       {"dry1speed2", "dryvisc1", "sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"drytemp1_refresh", {"drytemp1"},
       {"dry1speed2", "dryvisc1", "sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"dry1speed2_refresh", {"dry1speed2"}, {"sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"sensortyp1_refresh", {"sensortyp1"}, {"sensormounting1"}},
      {"sensormounting1_refresh", {"sensormounting1"}, {"sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"wetdiameter1_refresh", {"wetdiameter1"}, {"wetcirc1"}},
      {"wetcirc1_refresh", {"wetcirc1"}, {"wetdiameter1"}},
      {"wetdistances1_refresh", {"transconf", "wetdiameter1", "wetcirc1", "wetthick1"},
       {"wetsensordist1", "wetsensorarclength1", "wetdist1"}},
  };
  return defs;
}

// The access code and the system reset. A reset re-reads no channel 2 value.
const std::vector<RefreshRelationDef>& AccessAndReset() {
  // Added after both channels and never twinned. The trigger systemrst heads three relations,
  // which between them re-read the unit selectors, the assignments and channel 1's pipe, fluid and
  // sensor data.
  static const std::vector<RefreshRelationDef> defs = {
      {"hartaccesscode_refresh", {"hartaccesscode"}, {"privatecode", "write_protect"}},
      {"systemrst1_refresh", {"systemrst"},
       {"unitvolflow_display", "unitvol_display", "unitbbl", "unitlength_display", "unitcablelength_display",
        "unitspeed_display", "unittemp_display", "unitvisc_display", "tot1assign", "tot2assign",
        "primary_variable_code", "secondary_variable_code", "rel1assign", "rel2assign", "tertiary_variable_code",
        "fourth_variable_code", "transconf"}},
      {"systemrst2_refresh", {"systemrst"},
       {"dispdamping", "dispformatflow", "dispformattot", "dispcontrast", "displanguage", "disptst", "drypipedata1",
        "drydiameter1", "drythick1", "dry1speed1", "dryfluid1", "drytemp1", "dry1speed2", "dryvisc1"}},
      {"systemrst3_refresh", {"systemrst"},
       {"sensortyp1", "sensorcable1", "sensormounting1", "sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1",
        "lowflow1", "polarity1", "direction1"}},
  };
  return defs;
}

// Returns the array's own element rather than a view of `name`, because callers pass Twin's
// temporary string and keep the returned view in a definition that outlives that string.
template <std::size_t N>
std::string_view RegisteredName(const std::string& name, const std::array<std::string_view, N>& names) {
  // A linear search; the first matching entry is returned.
  const auto it = std::find(names.begin(), names.end(), name);
  // A name the array lacks throws E_UNEXPECTED. When it is raised during RefreshRelations' static
  // initialisation, the exception leaves the first call, and the language leaves the static unset,
  // so the next call runs Build again.
  if (it == names.end())
    throw host::AutomationError(host::E_UNEXPECTED, kSource, "'" + name + "' is no registered item");
  return *it;
}

// The channel digit is the first '1' of a name; a name without one belongs
// to both channels.
std::string Twin(std::string_view channel1_name) {
  std::string twin(channel1_name);
  // Only the first '1' is turned: sensor1pos1 becomes sensor2pos1 and dry1speed1 becomes
  // dry2speed1, each keeping its later 1. A name without '1' comes back unchanged.
  if (const auto digit = twin.find('1'); digit != std::string::npos) twin[digit] = '2';
  return twin;
}

// Keeps the input's order, so each twin list reads in the same order as channel 1's.
std::vector<std::string_view> TwinVariables(const std::vector<std::string_view>& names) {
  std::vector<std::string_view> out;
  // Each name is twinned, then looked up; one unregistered twin throws and abandons the whole
  // build.
  for (std::string_view n : names) out.push_back(RegisteredName(Twin(n), frame::kVariableNames));
  return out;
}

// Registration order: selectors and functions, then channel 1, then channel 2, then access and
// reset.
std::vector<RefreshRelationDef> Build() {
  std::vector<RefreshRelationDef> defs = SelectorsAndFunctions();
  // begin() and end() come from one vector because Channel1() returns the same static object on
  // every call.
  defs.insert(defs.end(), Channel1().begin(), Channel1().end());
  // The twin relation's name is checked against the refresh relation names, and its triggers and
  // re-read variables against the variable names.
  for (const RefreshRelationDef& r : Channel1())
    defs.push_back({RegisteredName(Twin(r.name), frame::kRefreshRelationNames), TwinVariables(r.triggers),
                    TwinVariables(r.refresh)});
  defs.insert(defs.end(), AccessAndReset().begin(), AccessAndReset().end());
  return defs;
}

}  // namespace

const std::vector<RefreshRelationDef>& RefreshRelations() {
  // Build runs once, even when first calls come from several threads, by the language's rule for
  // function-local statics. The returned reference stays valid for the program's life, which
  // AddRefreshRelations needs of its definitions.
  static const std::vector<RefreshRelationDef> defs = Build();
  return defs;
}

}  // namespace units
