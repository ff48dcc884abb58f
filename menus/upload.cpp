// upload_variables: the variables of a configuration upload, each only where
// the current configuration uses it. 107 places: variables named directly,
// under the conditions that repeat their own validity, and page positions
// whose element for the current configuration names the variable (or the
// placeholder) that stands there.
#include <array>
#include <initializer_list>
#include <string>

#include "menus/menus.h"
#include "variables/process/rules.h"

namespace menus {

namespace {

using frame::AtValueOf;
using frame::ElementPath;
using frame::kDeviceDescriptionFile;
using process::ConfigIn;
using process::In;
using process::ServiceCodeEntered;

// Sets of configuration codes handed to ConfigIn; a place they guard is listed only when the
// current configuration is one of the members. With code 2, for example, neither the channel-1
// group nor the sensor position check is listed, because 2 is in neither kChannel1Active nor
// kClampOn1.
constexpr std::array<std::int32_t, 6> kChannel1Active{1, 3, 4, 5, 7, 8};
constexpr std::array<std::int32_t, 3> kClampOn1{1, 3, 4};
// Guards bustag2number, so the second bus tag is listed only under configuration codes 4 and 8.
constexpr std::array<std::int32_t, 2> kTwoPoints{4, 8};
// Both sets are tested against ioutfullscale1. With code 3, iout1fullscale1 and iout1fullscale2
// are both listed; with 1, only the first; with 2, only the second; with any other code, neither.
constexpr std::array<std::int32_t, 2> kFullScale1{1, 3};
constexpr std::array<std::int32_t, 2> kFullScale2{2, 3};

// One page position: the element of `array` keyed by the current value of `key`.
MenuItemDef Page(std::string array, int line, int column, std::string key = "transconf") {
  // The element is chosen at upload time by the value of `key`, not fixed here. The file, line and
  // column triple records where that element is found in the device description. Only the two
  // hardware_revision pages pass a key other than the default.
  return Via(ElementPath{std::move(array), AtValueOf(std::move(key)), {kDeviceDescriptionFile, line, column}});
}

// A run of positions of one page group, keyed by `transconf`, on consecutive source lines.
MenuItemDef PageRun(std::string_view group, std::initializer_list<int> positions, int first_line, int column) {
  // Each position becomes the array "<group>_<y>", e.g. "page_10_2".
  MenuItems run;
  // The line advances by one per listed position, not by the position number. In page_10, {0, 2,
  // 3, …} from 12648 gives page_10_0 on 12648, page_10_2 on 12649 and page_10_3 on 12650.
  int line = first_line;
  for (int y : positions) run.push_back(Page(std::string(group) + "_" + std::to_string(y), line++, column));
  // One item for the whole run, which still contributes one place per position to the count.
  return Group(std::move(run));
}

// Decides whether totrst is listed. With both tot1assign and tot2assign at 1, neither comparison
// holds and the reset is left out.
bool TotalizerAssigned(const Reader& r) {
  return protocol::AnyOf({r.Ne("tot1assign", 1), r.Ne("tot2assign", 1)});
}
// privatecode is listed when hartaccesscode equals the customer code or the service code that the
// reader reports; with any other access code it is left out.
bool PrivateCodeAdmitted(const Reader& r) {
  return protocol::AnyOf({r.Eq("hartaccesscode", r.CustomerCode()), r.Eq("hartaccesscode", r.ServiceCode())});
}

// The places in three parts (protocol::Joined): the device, its outputs and
// display; measuring point 1; measuring point 2 and the service data.
MenuItems DevicePlaces() {
  // Places 1 to 37. The trailing numbers count places, not items: a conditional or group reserves
  // one number per variable it may contribute, so inserting a variable shifts every later number
  // in all three lists.
  return {
      Var("message"),                                                                   // 1
      Var("tag"),                                                                       // 2
      Var("descriptor"),                                                                // 3
      Var("date"),                                                                      // 4
      Var("final_assembly_number"),                                                     // 5
      If(TotalizerAssigned, {Var("totrst")}),                                           // 6
      Var("tot1assign"),                                                                // 7
      Var("tot2assign"),                                                                // 8
      Var("unitvolflow_display"),                                                       // 9
      Var("unitvol_display"),                                                           // 10
      Var("unitbbl"),                                                                   // 11
      Var("unitlength_display"),                                                        // 12
      Var("unitcablelength_display"),                                                   // 13
      Var("unitspeed_display"),                                                         // 14
      Var("unittemp_display"),                                                          // 15
      Var("unitvisc_display"),                                                          // 16
      Var("transconf"),                                                                 // 17
      Var("primary_variable_code"),                                                     // 18
      Var("iout1zeroscale"),                                                            // 19
      If([](const Reader& r) { return In(r, "ioutfullscale1", kFullScale1); },          // 20
         {Var("iout1fullscale1")}),
      Var("ioutfullscale1"),                                                            // 21
      If([](const Reader& r) { return In(r, "ioutfullscale1", kFullScale2); },          // 22
         {Var("iout1fullscale2")}),
      Var("iout1timeconst"),                                                            // 23
      Var("iout1currange"),                                                             // 24
      If(ServiceCodeEntered, {Var("iout1cal1mA"), Var("iout1cal24mA")}),                // 25, 26
      Var("secondary_variable_code"),                                                   // 27
      Page("page_6_0", 12600, 33, "hardware_revision"),                                 // 28
      Page("page_6_3", 12605, 33, "hardware_revision"),                                 // 29
      Var("tertiary_variable_code"),                                                    // 30
      Var("fourth_variable_code"),                                                      // 31
      Var("dispdamping"),                                                               // 32
      Var("dispformatflow"),                                                            // 33
      Var("dispformattot"),                                                             // 34
      Var("dispcontrast"),                                                              // 35
      Var("displanguage"),                                                              // 36
      Var("disptst"),                                                                   // 37
  };
}

// Places 38 to 68. The Select lists two variables in mode 3 and one in modes 2 and 1, which is why
// two numbers are reserved for it. The nested conditions compound: minsvelocliq1 and maxsvelocliq1
// need an active channel 1 and the service code, and pipoadjust1 needs an active channel 1 and
// measurecd1 equal to 1.
MenuItems MeasuringPoint1Places() {
  return {
      Var("measurecd1"),                                                                // 38
      Select("measurecd1",                                                              // 39, 40
             {
                 Case(3, {Var("pipematerialcd1"), Var("speedlong1")}),
                 Case(2, {Var("refthickvalue1")}),
                 // Listed in mode 1, where its own validity does not hold: kept as the device has it.
                 Case(1, {Var("thicksensorcal1")}),
             }),
      PageRun("page_9", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 12638, 33),                    // 41-50
      PageRun("page_10", {0, 2, 3, 4, 5, 6, 7, 8, 9}, 12648, 34),                      // 51-59
      If(ConfigIn(kChannel1Active), {Var("lowflow1"), Var("polarity1"), Var("direction1")}),  // 60-62
      If(ConfigIn(kClampOn1), {Var("sensorposcheck1")}),                                // 63
      If(ConfigIn(kChannel1Active),                                                     // 64-68
         {
             If(ServiceCodeEntered, {Var("minsvelocliq1"), Var("maxsvelocliq1")}),
             Var("corrfactor1"),
             Var("pipo1"),
             If([](const Reader& r) { return r.Eq("measurecd1", 1); }, {Var("pipoadjust1")}),
         }),
  };
}

MenuItems MeasuringPoint2AndServicePlaces() {
  return {
      Var("measurecd2"),                                                                // 69
      Select("measurecd2",                                                              // 70, 71
             {
                 Case(3, {Var("pipematerialcd2"), Var("speedlong2")}),
                 Case(2, {Var("refthickvalue2")}),
                 Case(1, {Var("thicksensorcal2")}),
             }),
      PageRun("page_17", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 12707, 34),                   // 72-81
      PageRun("page_19", {0, 2, 3, 4, 5, 6, 7, 8, 9}, 12717, 34),                      // 82-90
      PageRun("page_20", {0, 2, 3, 9}, 12726, 34),                                     // 91-94
      PageRun("page_21", {4, 5}, 12730, 34),                                           // 95, 96
      PageRun("page_23", {1, 2, 4}, 12732, 34),                                        // 97-99
      If(ConfigIn(kTwoPoints), {Var("bustag2number")}),                                 // 100
      Var("comhwtyp"),                                                                  // 101
      // Named whatever the access code, as the hot key and lock menus name it.
      Var("hartaccesscode"),                                                            // 102
      If(PrivateCodeAdmitted, {Var("privatecode")}),                                    // 103
      Var("pzreturn"),                                                                  // 104
      Var("versionamp"),                                                                // 105
      Var("versioncom"),                                                                // 106
      Var("serialnumber"),                                                              // 107
  };
}

}  // namespace

// The three lists are joined in order (device, point 1, point 2 with service), so the place
// numbers run 1 to 107 across them.
MenuDef UploadMenu() {
  return {"upload_variables", "upload variables|049Upload-Variable",
          protocol::Joined(DevicePlaces(), MeasuringPoint1Places(), MeasuringPoint2AndServicePlaces())};
}

}  // namespace menus
