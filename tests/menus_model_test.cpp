// The menu and edit-display definitions as a whole: how many there are, in
// which order, their labels, the names they list, and the counts the device
// is known by.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frame/vocabulary.h"
#include "menus/menus.h"
#include "tests/menus_fixture.h"

namespace {

using menus::MenuItemDef;
using menus::MenuItems;

// Linear search over a registered-name table of any size.
template <std::size_t N>
bool Registered(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Picks the name table for the kind; any other kind counts as not registered.
bool RegisteredAs(std::string_view name, std::int32_t kind) {
  switch (kind) {
    case host::kVariable: return Registered(frame::kVariableNames, name);
    case host::kMenu: return Registered(frame::kMenuNames, name);
    case host::kMethod: return Registered(frame::kMethodNames, name);
    case host::kItemArray: return Registered(frame::kItemArrayNames, name);
    case host::kCollection: return Registered(frame::kCollectionNames, name);
    default: return false;
  }
}

// Every name a list reaches, with its kind: direct targets and the arrays,
// collections and index variables of its paths, in every branch.
void Walk(const MenuItems& items, std::vector<std::pair<std::string, std::int32_t>>& out) {
  // A conditional form adds its selector variable when it has one and walks both its block and its
  // otherwise branch. So names in branches the current configuration would skip are still checked.
  for (const MenuItemDef& def : items) {
    if (def.form != MenuItemDef::kItem) {
      if (!def.selector.empty()) out.push_back({def.selector, host::kVariable});
      Walk(def.block, out);
      Walk(def.otherwise, out);
      continue;
    }
    // A direct target already carries its kind.
    if (const auto* t = std::get_if<menus::ItemTarget>(&def.target)) {
      out.push_back({std::string(t->name), t->kind});
      continue;
    }
    std::visit(
        [&](const auto& p) {
          using P = std::decay_t<decltype(p)>;
          // A member path reaches a collection. An element path reaches an array plus, when its
          // index comes from a variable, that variable.
          if constexpr (std::is_same_v<P, frame::MemberPath>) {
            out.push_back({p.collection, host::kCollection});
          } else {
            out.push_back({p.array, host::kItemArray});
            if (!p.index.variable.empty()) out.push_back({p.index.variable, host::kVariable});
          }
        },
        std::get<frame::Path>(def.target));
  }
}

// Throws on an unknown name so a mistyped entry in the places table fails loudly instead of
// comparing against nothing.
const menus::MenuDef& Def(std::string_view name) {
  for (const auto& d : menus::Menus())
    if (d.name == name) return d;
  throw std::runtime_error("no menu " + std::string(name));
}

TEST(MenuDefinitions, FiftyOneMenusInRegistrationOrderAndTwoEditDisplays) {
  ASSERT_EQ(menus::Menus().size(), 51u);
  // Menu definitions must come in the same order as frame::kMenuNames.
  for (std::size_t i = 0; i < frame::kMenuNames.size(); ++i) EXPECT_EQ(menus::Menus()[i].name, frame::kMenuNames[i]);
  ASSERT_EQ(menus::EditDisplays().size(), 2u);
  EXPECT_EQ(menus::EditDisplays()[0].name, "sensdatach1_display");
  EXPECT_EQ(menus::EditDisplays()[1].name, "sensdatach2_display");
}

// Every name a menu can reach in any branch must be registered under the kind it is used as.
// Edit-display entries are either a variable name or an array element path, and the pre-edit
// target must be a method.
TEST(MenuDefinitions, EveryNameAMenuListsIsARegisteredItemOfItsKindAndNoneIsAnEditDisplay) {
  for (const auto& def : menus::Menus()) {
    std::vector<std::pair<std::string, std::int32_t>> names;
    Walk(def.items, names);
    for (const auto& [name, kind] : names) EXPECT_TRUE(RegisteredAs(name, kind)) << def.name << ": " << name << "/" << kind;
  }
  for (const auto& def : menus::EditDisplays()) {
    EXPECT_TRUE(RegisteredAs(def.pre_edit, host::kMethod)) << def.pre_edit;
    for (const auto* list : {&def.edit_items, &def.display_items})
      for (const auto& target : *list) {
        if (const auto* name = std::get_if<std::string_view>(&target)) {
          EXPECT_TRUE(RegisteredAs(*name, host::kVariable)) << *name;
        } else {
          EXPECT_TRUE(RegisteredAs(std::get<frame::ElementPath>(target).array, host::kItemArray));
        }
      }
  }
}

// The places of each list in its widest form: the upload list's 107 rows, the
// 72 code comparisons of pvs_menu (at most one entry each), the item counts
// of the plain submenus and of the group selection (21 places, eight of them
// in the channel-2 block).
TEST(MenuDefinitions, PlacesOfEveryListAsTheDeviceCountsThem) {
  // Places counts each place in the widest form of a list, not what a configuration shows. For
  // example, ddhost shows 22 of matrix_group_sel_menu's 28 places at transconf 8.
  const std::map<std::string_view, std::size_t> places = {
      {"flow_root_status", 10},
      {"flow_root_hart", 4},
      {"flow_root_device_revisions", 3},
      {"hot_key", 6},
      {"offline_root_menu", 9},
      {"root_menu", 9},
      {"matrix_group_sel_menu", 28},
      {"devicedata_menu", 10},
      {"pvs_menu", 72},
      {"process_variables_menu", 8},
      {"tot_menu", 7},
      {"system_units_menu", 8},
      {"selection_menu", 1},
      {"iout1_menu", 13},
      {"output2_menu_QZ_pulse_frequency", 11},
      {"output2_menu_QZ_current_output", 13},
      {"relay_menu_QZ", 6},
      {"display_menu", 8},
      {"wallthickness1_menu", 7},
      {"transconfch1_menu_Clamp_On_CH1_QZ", 10},
      {"transconfch1_menu_Insertion_CH1_QZ", 6},
      {"sensdatach1_menu_QZ_sensor", 7},
      {"sensdatach1_menu_QZ_wetsensor", 8},
      {"processparach1_menu", 3},
      {"timemeasurech1_menu", 6},
      {"signalch1_menu", 1},
      {"calibrdatach1_menu", 4},
      {"wallthickness2_menu", 7},
      {"transconfch2_menu_Clamp_On_CH2_QZ", 10},
      {"transconfch2_menu_Insertion_CH2_QZ", 6},
      {"sensdatach2_menu_QZ_sensor", 7},
      {"sensdatach2_menu_QZ_sensor_wet", 9},
      {"processparach2_menu_QZ", 3},
      {"timemeasurech2_menu_QZ", 6},
      {"signalch2_menu_QZ", 1},
      {"calibrdatach2_menu_QZ", 4},
      {"communication_menu", 1},
      {"systempara_menu", 7},
      {"upload_variables", 107},
      {"menuObserveTrend", 5},
      {"UPLOAD_MENU_DTM", 4},
      {"__QRV__connection_menu", 5},
      {"menu_Observe", 5},
      {"menu_Diagnosis", 12},
      {"menu_Header", 7},
      {"menu_Lock", 3},
      {"menu_Reset", 1},
      {"menu_Simulation", 3},
      {"menu_Simulation_current_output_1", 2},
      {"menu_Simulation_current_output_2", 2},
      {"menu_Simulation_pulse_frequency_output", 2},
  };
  // One expected count per menu definition.
  ASSERT_EQ(places.size(), 51u);
  for (const auto& [name, n] : places) EXPECT_EQ(menus::Places(Def(name).items), n) << name;
  // Channel 2's display has 4 edit and 4 display entries, matching the eight array lookups in the
  // edit-display test.
  EXPECT_EQ(menus::EditDisplays()[1].edit_items.size() + menus::EditDisplays()[1].display_items.size(), 8u);
}

class MenuLabels : public qrvtest::MenuHost {};

// Labels keep their language separators as given, e.g. "|049" or "|de|"; menuObserveTrend's label
// is the empty string.
TEST_F(MenuLabels, EveryMenuSetsItsLabelAsTheDeviceShowsIt) {
  const std::map<std::string, std::string> labels = {
      {"flow_root_status", "Status"},
      {"flow_root_hart", "HART output|049HART Ausgang"},
      {"flow_root_device_revisions", "Revision #'s"},
      {"hot_key", "Hot key|fr|Touche rapide|de|Blitztaste|kt|holtutoki-"},
      {"offline_root_menu", "Offline"},
      {"root_menu", "Online|fr|Exploitation|de|Online|kt|onnrainn"},
      {"matrix_group_sel_menu", "Matrix group sel.|049Matrixgruppenwahl"},
      {"devicedata_menu", "Device Data|049Geraete Daten"},
      {"pvs_menu", "PVs"},
      {"process_variables_menu", "Process variables|049Messgroessen"},
      {"tot_menu", "Totalizers|049Summenzaehler"},
      {"system_units_menu", "System-units|049System-Einheiten"},
      {"selection_menu", "Selection|049Auswahl"},
      {"iout1_menu", "Current output 1|049Stromausgang 1"},
      {"output2_menu_QZ_pulse_frequency", "Puls/Freq. output|049Imp./Freq. Ausgang"},
      {"output2_menu_QZ_current_output", "Current output 2|049Stromausgang 2"},
      {"relay_menu_QZ", "Relays|049Relais"},
      {"display_menu", "Display|049Anzeige"},
      {"wallthickness1_menu", "W.thickness CH1|049Wandstaerke K1"},
      {"transconfch1_menu_Clamp_On_CH1_QZ", "Clamp On CH1|049Clamp On K1"},
      {"transconfch1_menu_Insertion_CH1_QZ", "Insertion CH1|049Insertion K1"},
      {"sensdatach1_menu_QZ_sensor", "Sensor data CH1|049Sensordaten K1"},
      {"sensdatach1_menu_QZ_wetsensor", "Sensor data CH1|049Sensordaten K1"},
      {"processparach1_menu", "Process. para. CH1|049Prozessparam. K1"},
      {"timemeasurech1_menu", "Time measur. CH1|049Zeitmessung K1"},
      {"signalch1_menu", "Signal CH1|049Signal K1"},
      {"calibrdatach1_menu", "Calibr. data CH1|049Kalibr.daten K1"},
      {"wallthickness2_menu", "W.thickness CH2|049Wandstaerke K2"},
      {"transconfch2_menu_Clamp_On_CH2_QZ", "Clamp On CH2|049Clamp On K2"},
      {"transconfch2_menu_Insertion_CH2_QZ", "Insertion CH2|049Insertion K2"},
      {"sensdatach2_menu_QZ_sensor", "Sensor data CH2|049Sensordaten K2"},
      {"sensdatach2_menu_QZ_sensor_wet", "Sensor data CH2|049Sensordaten K2"},
      {"processparach2_menu_QZ", "Process. para. CH2|049Prozessparam. K2"},
      {"timemeasurech2_menu_QZ", "Time measur. CH2|049Zeitmessung K2"},
      {"signalch2_menu_QZ", "Signal CH2|049Signal K2"},
      {"calibrdatach2_menu_QZ", "Calibr. data CH2|049Kalibr.daten K2"},
      {"communication_menu", "Communication|049Kommunikation"},
      {"systempara_menu", "Systemparameter|049Systemparameter"},
      {"upload_variables", "upload variables|049Upload-Variable"},
      {"menuObserveTrend", ""},
      {"UPLOAD_MENU_DTM", "Offline"},
      {"__QRV__connection_menu", "Communication|de|Kommunikation"},
      {"menu_Observe", "Observe|de|Beobachten"},
      {"menu_Diagnosis", "Diagnosis"},
      {"menu_Header", "Header"},
      {"menu_Lock", "|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO"},
      {"menu_Reset", "Reset"},
      {"menu_Simulation", "Simulation"},
      {"menu_Simulation_current_output_1", "Current output 1|de|Stromausgang 1"},
      {"menu_Simulation_current_output_2", "Current output 2|de|Stromausgang 2"},
      {"menu_Simulation_pulse_frequency_output", "Puls/Freq. output|de|Imp./Freq. Ausgang"},
  };
  ASSERT_EQ(labels.size(), 51u);
  // The connection menu needs its collection's members to be computed.
  SetMembers("DTMData", {{"TAG", "tag"}, {"ADDRESSNr", "polling_address"}});
  for (const auto& [name, label] : labels) {
    auto menu = Host().ComputeMenuAttrs(*Model(), name);
    // Comparing as an optional also fails when a label is absent rather than different.
    EXPECT_EQ(menu->GetLabel(), std::optional<std::string>(label)) << name;
  }
}

// A request repeated, or for a name of no menu: nothing grows, nothing is touched.
TEST_F(MenuLabels, ARepeatedRequestReplacesTheListAndANameOfNoMenuLeavesTheObject) {
  // A second computation of the same menu gives the same entries, so the list is replaced, not
  // appended to.
  auto first = Menu("devicedata_menu");
  EXPECT_EQ(Menu("devicedata_menu"), first);
  // A fresh object passed straight to the model with a name that no menu has must come back as the
  // same object, with its label still unset and no item list.
  auto obj = host::Create<host::IMenuAttrs>(host::HostClass::MenuAttrs);
  std::string name = "__QRV__status_display";
  auto returned = Model()->ComputeMenuAttrs(Host().Kernel(), Host().ComponentModel(), name, obj);
  EXPECT_EQ(returned.Get(), obj.Get());
  EXPECT_EQ(obj->GetLabel(), std::nullopt);
  EXPECT_EQ(obj->GetItems(), nullptr);
}

}  // namespace
