// The menus the host reaches by its own conventions: behind its standard menu
// numbers (upload, observe/trend, simulation, connection), the simulation
// submenus, and the observe, diagnosis, header, lock and reset menus that it
// asks for by name.
#include <string_view>

#include "menus/menus.h"

namespace menus {

namespace {

using frame::At;
using frame::ElementMemberPath;
using frame::kDeviceDescriptionFile;
using frame::kDeviceSdkFile;
using frame::MemberPath;
using frame::SourcePosition;

// The values of the four dynamic variables and of current output 1, read-only;
// the observe menus differ only in where the four paths stand in the sources.
MenuItems ObservedValues(const SourcePosition (&at)[4]) {
  MenuItems items;
  for (std::int16_t k = 1; k <= 4; ++k)
    items.push_back(Via(ElementMemberPath{"dynamic_variables", At(k), "DIGITAL_VALUE", at[k - 1]}, kDisplayReadOnly));
  items.push_back(Var("iout1actcur", kDisplayReadOnly));
  return items;
}

constexpr SourcePosition kObserveTrendAt[4] = {
    {kDeviceDescriptionFile, 14069, 40},
    {kDeviceDescriptionFile, 14070, 40},
    {kDeviceDescriptionFile, 14071, 40},
    {kDeviceDescriptionFile, 14072, 41},
};
// menu_Observe comes from the companion source file.
constexpr SourcePosition kObserveAt[4] = {
    {kDeviceSdkFile, 49, 32},
    {kDeviceSdkFile, 50, 32},
    {kDeviceSdkFile, 51, 32},
    {kDeviceSdkFile, 52, 32},
};

bool HardwareRevisionIs3(const Reader& r) { return r.Eq("hardware_revision", 3); }
// Not revision 0, which the group selection counts with the pulse/frequency output.
bool HardwareRevisionIs1Or8(const Reader& r) {
  return protocol::AnyOf({r.Eq("hardware_revision", 1), r.Eq("hardware_revision", 8)});
}

}  // namespace

std::vector<MenuDef> HostConventionMenus() {
  return {
      {"menuObserveTrend", "", ObservedValues(kObserveTrendAt)},
      {"UPLOAD_MENU_DTM", "Offline", {Var("tag"), Var("descriptor"), Var("message"), Var("date")}},
      {"__QRV__connection_menu",
       "Communication|de|Kommunikation",
       {
           Via(MemberPath{"DTMData", "TAG", {}}),
           Via(MemberPath{"DTMData", "ADDRESSNr", {}}, kReadOnly),
           Var("__QRV__DynAvailTime"),
           Var("__QRV__StaticAvailTime"),
           Var("__QRV__RefreshOnConnect"),
       }},
      {"menu_Observe", "Observe" "|de|Beobachten", ObservedValues(kObserveAt)},
      {"menu_Diagnosis",
       "Diagnosis",
       {
           Method("__QRV__ResetCCFMethod"),
           Var("device_status"),
           Var("xmtr_specific_status_0"),
           Var("xmtr_specific_status_1"),
           Var("xmtr_specific_status_2"),
           Var("xmtr_specific_status_3"),
           Var("xmtr_specific_status_4"),
           Var("xmtr_specific_status_5"),
           Var("xmtr_specific_status_6"),
           Var("xmtr_specific_status_7"),
           Var("xmtr_specific_status_8"),
           Var("xmtr_specific_status_9"),
       }},
      {"menu_Header",
       "Header",
       {
           Var("device_type"),
           Var("software_revision"),
           Var("tag"),
           Var("volumeflow1"),
           Var("iout1actcur"),
           Var("write_protect"),
           Var("header_status"),
       }},
      {"menu_Lock",
       "|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO",
       {Var("hartaccesscode"), Var("privatecode"), Var("write_protect")}},
      {"menu_Reset", "Reset", {Var("systemrst")}},
      {"menu_Simulation",
       "Simulation",
       {
           Sub("menu_Simulation_current_output_1"),
           If(HardwareRevisionIs3, {Sub("menu_Simulation_current_output_2")}),
           If(HardwareRevisionIs1Or8, {Sub("menu_Simulation_pulse_frequency_output")}),
       }},
      {"menu_Simulation_current_output_1",
       "Current output 1" "|de|Stromausgang 1",
       {Var("iout1failmode"), Var("iout1sim")}},
      {"menu_Simulation_current_output_2",
       "Current output 2" "|de|Stromausgang 2",
       {Var("iout2failmode"), Var("iout2sim")}},
      {"menu_Simulation_pulse_frequency_output",
       "Puls/Freq. output" "|de|Imp./Freq. Ausgang",
       {Var("foutfailmode"), Var("foutsim")}},
  };
}

}  // namespace menus
