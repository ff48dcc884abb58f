/*
 * Gathers all menu groups into one list, built once and ordered by registration name, and passes
 * it with the edit displays to the builders.
 */
#include "menus/menus.h"

#include <algorithm>

#include "frame/vocabulary.h"
#include "menus/builder.h"

namespace menus {

const std::vector<MenuDef>& Menus() {
  static const std::vector<MenuDef> defs = [] {
    std::vector<MenuDef> all;
    for (auto group : {RootMenus(), DeviceMenus(), HostConventionMenus()})
      for (auto& def : group) all.push_back(std::move(def));
    all.push_back(ParameterMenu());
    all.push_back(UploadMenu());
    // Registration order, so the definitions read in the order the host learns the names.
    auto place = [](const MenuDef& d) {
      // A name absent from the list gets its size, so such menus go last in gathered order.
      return std::find(frame::kMenuNames.begin(), frame::kMenuNames.end(), d.name) - frame::kMenuNames.begin();
    };
    std::stable_sort(all.begin(), all.end(), [&](const MenuDef& a, const MenuDef& b) { return place(a) < place(b); });
    return all;
  }();
  return defs;
}

void Provide(frame::ProvidedProcedures& provided) {
  AddMenus(provided, Menus());
  AddEditDisplays(provided, EditDisplays());
}

}  // namespace menus
