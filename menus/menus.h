// Menus and edit displays: the 51 menus and the two edit displays of the
// instrument, each one definition in the file of its group.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "menus/model.h"

namespace menus {

void Provide(frame::ProvidedProcedures& provided);

// Every menu, in registration order, and the edit displays.
const std::vector<MenuDef>& Menus();
const std::vector<EditDisplayDef>& EditDisplays();

// The groups the menus are written in.
std::vector<MenuDef> RootMenus();            // the roots, the hot key and the group selection
std::vector<MenuDef> DeviceMenus();          // the plain submenus of the device tree
std::vector<MenuDef> HostConventionMenus();  // the menus behind the host's standard menus and their kin
MenuDef ParameterMenu();                     // pvs_menu
MenuDef UploadMenu();                        // upload_variables

}  // namespace menus
