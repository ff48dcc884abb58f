// The top of the menu tree: the online and offline roots, the hot key menu and
// the configuration group selection, which follows the sensor configuration,
// the hardware revision and the access code.
#include <array>

#include "menus/menus.h"
#include "variables/process/rules.h"

namespace menus {

namespace {

using frame::At;
using frame::AtValueOf;
using frame::ElementMemberPath;
using frame::ElementPath;
using frame::kDeviceDescriptionFile;
using process::ConfigIn;
using process::In;
using process::ServiceCodeEntered;
using process::TransconfIn;

// `transconf` sets, read in the order written.
constexpr std::array<std::int32_t, 3> kClampOn1{1, 3, 4};
constexpr std::array<std::int32_t, 3> kInsertion1{5, 7, 8};
constexpr std::array<std::int32_t, 3> kClampOn2{2, 3, 4};
constexpr std::array<std::int32_t, 3> kInsertion2{6, 7, 8};
constexpr std::array<std::int32_t, 6> kProcessData1{1, 3, 5, 7, 4, 8};
constexpr std::array<std::int32_t, 6> kActive1{1, 3, 4, 5, 7, 8};
constexpr std::array<std::int32_t, 6> kActive2{2, 3, 4, 6, 7, 8};
constexpr std::array<std::int32_t, 4> kTwoChannels{3, 4, 7, 8};
// Hardware with the pulse/frequency output as output 2.
constexpr std::array<std::int32_t, 3> kPulseOutput{0, 1, 8};

// The nine items both roots list; they differ only in where their paths stand
// in the sources: the four dynamic values on consecutive lines from `first`,
// output 2 five lines after the first.
MenuItems RootItems(int first) {
  auto value = [first](std::int16_t k, int column) {
    return Via(ElementMemberPath{"dynamic_variables", At(k), "DIGITAL_VALUE",
                                 {kDeviceDescriptionFile, first + k - 1, column}},
               kDisplayReadOnly);
  };
  return {
      Sub("matrix_group_sel_menu"),
      Sub("devicedata_menu"),
      Sub("flow_root_hart"),
      value(1, 40),
      value(2, 40),
      value(3, 40),
      value(4, 41),
      Var("iout1actcur", kDisplayReadOnly),
      Via(ElementPath{"output2", AtValueOf("hardware_revision"), {kDeviceDescriptionFile, first + 5, 24}},
          kDisplayReadOnly),
  };
}

MenuDef root_menu() {
  return {"root_menu", "Online" "|fr|Exploitation" "|de|Online" "|kt|onnrainn", RootItems(10972)};
}

MenuDef offline_root_menu() { return {"offline_root_menu", "Offline", RootItems(10955)}; }

MenuDef hot_key() {
  return {"hot_key",
          "Hot key" "|fr|Touche rapide" "|de|Blitztaste" "|kt|holtutoki-",
          {
              Sub("flow_root_status", kReadOnly),
              Var("iout1zeroscale", kDisplayReadOnly),
              Var("iout1fullscale1", kDisplayReadOnly),
              Var("iout1fullscale2", kDisplayReadOnly),
              Var("write_protect", kDisplayReadOnly),
              Var("hartaccesscode", kDisplayReadOnly),
          }};
}

MenuDef matrix_group_sel_menu() {
  return {
      "matrix_group_sel_menu",
      "Matrix group sel.|049Matrixgruppenwahl",
      {
          If(ServiceCodeEntered, {Sub("pvs_menu")}),
          Sub("process_variables_menu"),
          Sub("tot_menu"),
          Sub("system_units_menu"),
          Sub("selection_menu"),
          Sub("iout1_menu"),
          If([](const Reader& r) { return In(r, "hardware_revision", kPulseOutput); },
             {Sub("output2_menu_QZ_pulse_frequency")}, {Sub("output2_menu_QZ_current_output")}),
          Sub("relay_menu_QZ"),
          Sub("display_menu"),
          Sub("wallthickness1_menu"),
          If(ConfigIn(kClampOn1), {Sub("transconfch1_menu_Clamp_On_CH1_QZ")},
             {Sub("transconfch1_menu_Insertion_CH1_QZ")}),
          If(ConfigIn(kClampOn1), {Sub("sensdatach1_menu_QZ_sensor")}),
          If(ConfigIn(kInsertion1), {Sub("sensdatach1_menu_QZ_wetsensor")}),
          If(ConfigIn(kProcessData1), {Sub("processparach1_menu")}),
          If(ServiceCodeEntered, {If(ConfigIn(kActive1), {Sub("timemeasurech1_menu")})}),
          Sub("signalch1_menu"),
          Sub("calibrdatach1_menu"),
          Sub("wallthickness2_menu"),
          If(ConfigIn(kActive2),
             {
                 If(ConfigIn(kClampOn2), {Sub("transconfch2_menu_Clamp_On_CH2_QZ")}),
                 If(ConfigIn(kInsertion2), {Sub("transconfch2_menu_Insertion_CH2_QZ")}),
                 // Channel-1 sets, as written; inside this block they hold for the two-channel values only.
                 If(ConfigIn(kClampOn1), {Sub("sensdatach2_menu_QZ_sensor")}),
                 If(ConfigIn(kInsertion1), {Sub("sensdatach2_menu_QZ_sensor_wet")}),
                 Sub("processparach2_menu_QZ"),
                 If([](const Reader& r) { return protocol::AllOf({TransconfIn(r, kTwoChannels), ServiceCodeEntered(r)}); },
                    {Sub("timemeasurech2_menu_QZ")}),
                 Sub("signalch2_menu_QZ"),
                 Sub("calibrdatach2_menu_QZ"),
             }),
          Sub("communication_menu"),
          Sub("systempara_menu"),
      }};
}

}  // namespace

std::vector<MenuDef> RootMenus() { return {hot_key(), offline_root_menu(), root_menu(), matrix_group_sel_menu()}; }

}  // namespace menus
