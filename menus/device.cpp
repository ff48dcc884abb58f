// The plain submenus of the device tree: the device data, revisions, HART
// output and status reached from the roots and the hot key menu, and the
// configuration groups the group selection lists. None reads a value or
// resolves a path; the channel-2 twins mark their qualifiers as they do, not
// as their channel-1 counterparts.
#include <initializer_list>

#include "menus/menus.h"

namespace menus {

namespace {

// A plain entry as constant data, made a menu item only once the whole table
// is read: written as menu items, the table's 210 entries would all be made
// at once, in one stack frame of some 60 KB.
struct PlainItem {
  // The target's name as a view, not a copy; every name in this table is a string literal, whose
  // storage lasts for the whole program, so the views copied into the MenuItemDefs still refer to
  // valid text after the table itself is gone.
  Text name;
  // Bit 0 is the display-value qualifier and bit 1 read-only, so kDisplayReadOnly (3) sets both;
  // an entry written without one gets kNoQualifier (0) and is added with no qualifiers at all.
  Qualifiers qualifiers;
  // Here only host::kVariable or host::kMenu, since the two helpers below build every entry of the
  // table; Made copies it unchanged into the ItemTarget's kind.
  std::int32_t kind;
};
// Being constexpr, an entry can be formed at compile time; Variable("tag", kDisplay) gives {"tag",
// 1, host::kVariable}, which Made later turns into a kItem MenuItemDef targeting the variable tag
// with the display-value qualifier.
constexpr PlainItem Variable(Text name, Qualifiers q = kNoQualifier) { return {name, q, host::kVariable}; }
// A submenu entry names another menu by its name, as devicedata_menu names
// flow_root_device_revisions in this table; the name is stored as written and Made does not check
// that a menu of that name exists.
constexpr PlainItem Submenu(Text name, Qualifiers q = kNoQualifier) { return {name, q, host::kMenu}; }

// One menu of the table: Made turns it into a MenuDef with the same name and label and one item
// per entry, in the order the entries are written.
struct PlainMenu {
  Text name;
  // Passed to the MenuDef as written, sections and all; labels are not unique (the two channel-1
  // sensor-data menus share one), so only the name tells menus apart.
  Text label;
  // The arrays behind these nested lists live only until the end of the full expression that calls
  // Made, so Made copies everything out during the call and no PlainMenu may be kept past it.
  std::initializer_list<PlainItem> items;
};

// Builds the MenuDefs in table order, each with its entries in the order written; an empty table
// yields an empty vector, a menu written with no entries gets an empty item list, and repeated
// names are kept as they come.
std::vector<MenuDef> Made(std::initializer_list<PlainMenu> table) {
  std::vector<MenuDef> menus;
  // Reserving the exact count builds every MenuDef in place with no reallocation; the reference
  // taken below is only used before the next menu is added, so it stays valid in any case.
  menus.reserve(table.size());
  for (const PlainMenu& plain : table) {
    // The item list starts empty and is filled through the reference emplace_back returns, so the
    // MenuDef is not copied or moved once made.
    MenuDef& menu = menus.emplace_back(MenuDef{plain.name, plain.label, {}});
    // One allocation per menu, sized by the entries written; selection_menu, with its single
    // entry, reserves one place.
    menu.items.reserve(plain.items.size());
    // Each PlainItem becomes a MenuItemDef whose other fields keep their defaults: form kItem, an
    // empty condition, no selector and no block, so no entry here is conditional; choices between
    // these menus, such as between the two output-2 menus, are made in the menus that reference
    // them.
    for (const PlainItem& item : plain.items)
      menu.items.push_back(MenuItemDef{.target = ItemTarget{item.name, item.kind}, .qualifiers = item.qualifiers});
  }
  // Returned by value, so the caller owns the vector; the name, label and target views inside it
  // still point at the table's literals.
  return menus;
}

}  // namespace

// Builds a fresh vector of the 33 device-tree menus on every call; Menus() calls it once and then
// reorders the whole collection by the registration list, so the order written here matters only
// among menus that list does not name.
std::vector<MenuDef> DeviceMenus() {
  // As a traced case, {"signalch1_menu", "Signal CH1|049Signal K1", {Variable("signalgain1",
  // kDisplayReadOnly)}} becomes a MenuDef named signalch1_menu with one kItem entry, the variable
  // signalgain1 with qualifiers 3.
  return Made({
      {"flow_root_status",
       "Status",
       {
           Variable("xmtr_specific_status_0", kDisplayReadOnly),
           Variable("xmtr_specific_status_1", kDisplayReadOnly),
           Variable("xmtr_specific_status_2", kDisplayReadOnly),
           Variable("xmtr_specific_status_3", kDisplayReadOnly),
           Variable("xmtr_specific_status_4", kDisplayReadOnly),
           Variable("xmtr_specific_status_5", kDisplayReadOnly),
           Variable("xmtr_specific_status_6", kDisplayReadOnly),
           Variable("xmtr_specific_status_7", kDisplayReadOnly),
           Variable("xmtr_specific_status_8", kDisplayReadOnly),
           Variable("xmtr_specific_status_9", kDisplayReadOnly),
       }},
      {"flow_root_hart",
       "HART output|049HART Ausgang",
       {
           Variable("polling_address"),
           Variable("request_preambles", kDisplay),
           Variable("burst_mode_select", kDisplay),
           Variable("burst_command_number", kDisplay),
       }},
      {"flow_root_device_revisions",
       "Revision #'s",
       {
           Variable("universal_revision", kDisplay),
           Variable("transmitter_revision", kDisplay),
           Variable("software_revision", kDisplay),
       }},
      {"devicedata_menu",
       "Device Data|049Geraete Daten",
       {
           Variable("private_label_distributor", kDisplayReadOnly),
           Variable("tag", kDisplay),
           Variable("bustag2number", kDisplay),
           Variable("descriptor", kDisplay),
           Variable("message", kDisplay),
           Variable("date", kDisplay),
           Variable("device_id", kDisplayReadOnly),
           Variable("write_protect", kDisplayReadOnly),
           Variable("final_assembly_number", kDisplayReadOnly),
           Submenu("flow_root_device_revisions"),
       }},
      {"process_variables_menu",
       "Process variables|049Messgroessen",
       {
           Variable("calcvolflow", kDisplayReadOnly),
           Variable("volumeflow1", kDisplayReadOnly),
           Variable("volumeflow2", kDisplayReadOnly),
           Variable("netvolflow", kDisplayReadOnly),
           Variable("totvolflow", kDisplayReadOnly),
           Variable("calcspeed", kDisplayReadOnly),
           Variable("speed1", kDisplayReadOnly),
           Variable("speed2", kDisplayReadOnly),
       }},
      {"tot_menu",
       "Totalizers|049Summenzaehler",
       {
           Variable("tot1", kDisplay),
           Variable("tot1ovl", kDisplay),
           Variable("tot2", kDisplay),
           Variable("tot2ovl", kDisplay),
           Variable("totrst", kDisplay),
           Variable("tot1assign", kDisplay),
           Variable("tot2assign", kDisplay),
       }},
      {"system_units_menu",
       "System-units|049System-Einheiten",
       {
           Variable("unitvolflow_display", kDisplay),
           Variable("unitvol_display", kDisplay),
           Variable("unitbbl", kDisplay),
           Variable("unitlength_display", kDisplay),
           Variable("unitcablelength_display", kDisplay),
           Variable("unitspeed_display", kDisplay),
           Variable("unittemp_display", kDisplay),
           Variable("unitvisc_display", kDisplay),
       }},
      {"selection_menu", "Selection|049Auswahl", {Variable("transconf", kDisplay)}},
      {"iout1_menu",
       "Current output 1|049Stromausgang 1",
       {
           Variable("primary_variable_code", kDisplay),
           Variable("iout1zeroscale", kDisplay),
           Variable("iout1fullscale1", kDisplay),
           Variable("ioutfullscale1", kDisplay),
           Variable("iout1fullscale2", kDisplay),
           Variable("iout1actfullscale", kDisplayReadOnly),
           Variable("iout1timeconst", kDisplay),
           Variable("iout1currange", kDisplay),
           Variable("iout1failmode", kDisplay),
           Variable("iout1sim", kDisplay),
           Variable("iout1cal1mA", kDisplay),
           Variable("iout1cal24mA", kDisplay),
           Variable("iout1actcur", kDisplayReadOnly),
       }},
      {"output2_menu_QZ_pulse_frequency",
       "Puls/Freq. output|049Imp./Freq. Ausgang",
       {
           Variable("secondary_variable_code", kDisplay),
           Variable("foutmode"),
           Variable("foutpulsevalue"),
           Variable("foutpulsewidth"),
           Variable("foutfreq"),
           Variable("foutzeroscale"),
           Variable("foutfullscale"),
           Variable("fouttype"),
           Variable("foutfailmode"),
           Variable("foutsim"),
           Variable("foutactfreq"),
       }},
      {"output2_menu_QZ_current_output",
       "Current output 2|049Stromausgang 2",
       {
           Variable("secondary_variable_code", kDisplay),
           Variable("iout2zeroscale"),
           Variable("iout2fullscale1"),
           Variable("ioutfullscale2"),
           Variable("iout2fullscale2"),
           Variable("iout2actfullscale"),
           Variable("iout2timeconst"),
           Variable("iout2currange"),
           Variable("iout2failmode"),
           Variable("iout2sim"),
           Variable("iout2cal1mA"),
           Variable("iout2cal24mA"),
           Variable("iout2actcur"),
       }},
      {"relay_menu_QZ",
       "Relays|049Relais",
       {
           Variable("rel1assign"),
           Variable("rel1on"),
           Variable("rel1off"),
           Variable("rel2assign"),
           Variable("rel2on"),
           Variable("rel2off"),
       }},
      {"display_menu",
       "Display|049Anzeige",
       {
           Variable("tertiary_variable_code", kDisplay),
           Variable("fourth_variable_code", kDisplay),
           Variable("dispdamping", kDisplay),
           Variable("dispformatflow", kDisplay),
           Variable("dispformattot", kDisplay),
           Variable("dispcontrast", kDisplay),
           Variable("displanguage", kDisplay),
           Variable("disptst", kDisplay),
       }},
      {"wallthickness1_menu",
       "W.thickness CH1|049Wandstaerke K1",
       {
           Variable("measurecd1", kDisplay),
           Variable("pipematerialcd1", kDisplay),
           Variable("speedlong1", kDisplay),
           Variable("refthickvalue1", kDisplay),
           Variable("dispspeedlong1", kDisplayReadOnly),
           Variable("wallthick1", kDisplayReadOnly),
           Variable("thicksensorcal1", kDisplay),
       }},
      {"transconfch1_menu_Clamp_On_CH1_QZ",
       "Clamp On CH1|049Clamp On K1",
       {
           Variable("drypipedata1"),
           Variable("drydiameter1"),
           Variable("drycirc1"),
           Variable("drythick1"),
           Variable("dryrough1"),
           Variable("dry1speed1"),
           Variable("dryfluid1"),
           Variable("drytemp1"),
           Variable("dry1speed2"),
           Variable("dryvisc1"),
       }},
      {"transconfch1_menu_Insertion_CH1_QZ",
       "Insertion CH1|049Insertion K1",
       {
           Variable("wetdiameter1"),
           Variable("wetcirc1"),
           Variable("wetthick1"),
           Variable("wetrough1"),
           Variable("wetdisplacement1"),
           Variable("wetvisc1"),
       }},
      {"sensdatach1_menu_QZ_sensor",
       "Sensor data CH1|049Sensordaten K1",
       {
           Variable("sensortyp1"),
           Variable("sensorcable1"),
           Variable("sensormounting1"),
           Variable("sensor1pos1"),
           Variable("sensor1pos2"),
           Variable("sensordist1"),
           Variable("wirelength1"),
       }},
      // No entry for wetsensordevarclength1; the channel-2 twin has its own.
      {"sensdatach1_menu_QZ_wetsensor",
       "Sensor data CH1|049Sensordaten K1",
       {
           Variable("wetsensortyp1"),
           Variable("wetsensorcable1"),
           Variable("wetsensormounting1"),
           Variable("wetsensordist1"),
           Variable("wetsensordevdist1"),
           Variable("wetsensorarclength1"),
           Variable("wetdist1"),
           Variable("wetdevdist1"),
       }},
      {"processparach1_menu",
       "Process. para. CH1|049Prozessparam. K1",
       {
           Variable("lowflow1", kDisplay),
           Variable("polarity1", kDisplay),
           Variable("direction1", kDisplay),
       }},
      {"timemeasurech1_menu",
       "Time measur. CH1|049Zeitmessung K1",
       {
           Variable("flowdelta1", kDisplayReadOnly),
           Variable("flow1runtime1", kDisplayReadOnly),
           Variable("flow1runtime2", kDisplayReadOnly),
           Variable("flowspeed1", kDisplayReadOnly),
           Variable("minsvelocliq1", kDisplay),
           Variable("maxsvelocliq1", kDisplay),
       }},
      {"signalch1_menu", "Signal CH1|049Signal K1", {Variable("signalgain1", kDisplayReadOnly)}},
      {"calibrdatach1_menu",
       "Calibr. data CH1|049Kalibr.daten K1",
       {
           Variable("calf1", kDisplayReadOnly),
           Variable("corrfactor1", kDisplay),
           Variable("pipo1", kDisplay),
           Variable("pipoadjust1", kDisplay),
       }},
      {"wallthickness2_menu",
       "W.thickness CH2|049Wandstaerke K2",
       {
           Variable("measurecd2", kDisplay),
           Variable("pipematerialcd2", kDisplay),
           Variable("speedlong2", kDisplay),
           Variable("refthickvalue2", kDisplay),
           Variable("dispspeedlong2", kDisplayReadOnly),
           Variable("wallthick2", kDisplayReadOnly),
           Variable("thicksensorcal2", kDisplay),
       }},
      {"transconfch2_menu_Clamp_On_CH2_QZ",
       "Clamp On CH2|049Clamp On K2",
       {
           Variable("drypipedata2"),
           Variable("drydiameter2"),
           Variable("drycirc2"),
           Variable("drythick2"),
           Variable("dryrough2"),
           Variable("dry2speed1"),
           Variable("dryfluid2"),
           Variable("drytemp2"),
           Variable("dry2speed2"),
           Variable("dryvisc2"),
       }},
      {"transconfch2_menu_Insertion_CH2_QZ",
       "Insertion CH2|049Insertion K2",
       {
           Variable("wetdiameter2"),
           Variable("wetcirc2"),
           Variable("wetthick2"),
           Variable("wetrough2"),
           Variable("wetdisplacement2"),
           Variable("wetvisc2"),
       }},
      {"sensdatach2_menu_QZ_sensor",
       "Sensor data CH2|049Sensordaten K2",
       {
           Variable("sensortyp2"),
           Variable("sensorcable2"),
           Variable("sensormounting2"),
           Variable("sensor2pos1"),
           Variable("sensor2pos2"),
           Variable("sensordist2"),
           Variable("wirelength2"),
       }},
      {"sensdatach2_menu_QZ_sensor_wet",
       "Sensor data CH2|049Sensordaten K2",
       {
           Variable("wetsensortyp2"),
           Variable("wetsensorcable2"),
           Variable("wetsensormounting2"),
           Variable("wetsensordist2"),
           Variable("wetsensordevdist2"),
           Variable("wetsensorarclength2"),
           Variable("wetsensordevarclength2"),
           Variable("wetdist2"),
           Variable("wetdevdist2"),
       }},
      {"processparach2_menu_QZ",
       "Process. para. CH2|049Prozessparam. K2",
       {
           Variable("lowflow2"),
           Variable("polarity2"),
           Variable("direction2"),
       }},
      {"timemeasurech2_menu_QZ",
       "Time measur. CH2|049Zeitmessung K2",
       {
           Variable("flowdelta2"),
           Variable("flow2runtime1"),
           Variable("flow2runtime2"),
           Variable("flowspeed2"),
           Variable("minsvelocliq2"),
           Variable("maxsvelocliq2"),
       }},
      {"signalch2_menu_QZ", "Signal CH2|049Signal K2", {Variable("signalgain2")}},
      {"calibrdatach2_menu_QZ",
       "Calibr. data CH2|049Kalibr.daten K2",
       {
           Variable("calf2"),
           Variable("corrfactor2"),
           Variable("pipo2"),
           Variable("pipoadjust2"),
       }},
      {"communication_menu", "Communication|049Kommunikation", {Variable("comhwtyp", kDisplayReadOnly)}},
      {"systempara_menu",
       "Systemparameter|049Systemparameter",
       {
           Variable("hartaccesscode", kDisplay),
           Variable("privatecode", kDisplay),
           Variable("pzreturn", kDisplay),
           Variable("versionamp", kDisplayReadOnly),
           Variable("versioncom", kDisplayReadOnly),
           Variable("serialnumber", kDisplay),
           Variable("systemrst", kDisplay),
       }},
  });
}

}  // namespace menus
