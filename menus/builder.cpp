/*
 * Fills host menu and edit-display objects from their definitions. Each call makes one Build,
 * which carries the kernel, the component model, a reader over the kernel and a source name used
 * in errors. Conditional, grouped and selected entries are flattened by recursion into one item
 * list, so only the entries whose conditions hold are added. Every entry's reference is either a
 * named item or a path resolved against the kernel and model. Places gives the most slots any
 * outcome of the conditions can fill.
 */
#include "menus/builder.h"

#include <algorithm>
#include <string>

namespace menus {

namespace {

using host::ComPtr;
using host::HostClass;

// One computation of one menu or edit display.
struct Build {
  const frame::Kernel& kernel;
  const frame::ComponentModel& model;
  // Names the object being built, such as "MenuAttrs_" plus the definition's name, in every error
  // thrown for it.
  std::string source;
  // Built from the kernel; conditions, label choices and selectors of this build read their values
  // through it.
  Reader reader;

  Build(const frame::Kernel& k, const frame::ComponentModel& m, std::string s)
      : kernel(k), model(m), source(std::move(s)), reader(k) {}

  frame::PathContext Paths() const { return {kernel, model, source}; }

  // Passes a present object through for chained use; a null one fails the whole build with
  // E_POINTER, naming `what`.
  template <class T>
  const ComPtr<T>& Required(const ComPtr<T>& object, const char* what) const {
    if (!object) throw host::AutomationError(host::E_POINTER, source, std::string("the host gave no ") + what);
    return object;
  }
};

// A failed element-member path leaves an empty reference, a failed element
// path none; a member path either resolves or has failed the request.
frame::OnFailure MenuPolicy(const frame::Path& path) {
  return std::holds_alternative<frame::ElementMemberPath>(path) ? frame::OnFailure::EmptyReference
                                                                : frame::OnFailure::NoReference;
}

void SetTarget(const Build& b, const Target& target, const ComPtr<host::IMenuItem>& item) {
  if (const auto* direct = std::get_if<ItemTarget>(&target)) {
    item->SetReference(frame::NewItemReference(direct->name, direct->kind));
    return;
  }
  // Every target that is no ItemTarget is taken to be a path; the menu-item kinds limit what it
  // may resolve to.
  const auto& path = std::get<frame::Path>(target);
  frame::SetPathReference(item, frame::Resolve(b.Paths(), path, frame::kMenuItemKinds), MenuPolicy(path));
}

void AddEntry(const Build& b, const MenuItemDef& def, const ComPtr<host::IMenuAttrs>& Obj) {
  auto item = host::Create<host::IMenuItem>(HostClass::MenuItem);
  SetTarget(b, def.target, item);
  if (def.qualifiers & kDisplay) item->SetQualifier(0, true);
  if (def.qualifiers & kReadOnly) item->SetQualifier(1, true);
  // Re-fetched for each entry, so a host that drops the list is reported at the first entry added
  // after that.
  b.Required(Obj->GetItems(), "menu item list")->Add(item, 0, 0);
}

void AddEntries(const Build& b, const MenuItems& items, const ComPtr<host::IMenuAttrs>& Obj) {
  for (const MenuItemDef& def : items) {
    switch (def.form) {
      case MenuItemDef::kItem:
        AddEntry(b, def, Obj);
        break;
      case MenuItemDef::kIf:
        // Decided on the reader's values at build time; only the chosen branch adds entries.
        AddEntries(b, def.when(b.reader) ? def.block : def.otherwise, Obj);
        break;
      case MenuItemDef::kGroup:
        AddEntries(b, def.block, Obj);
        break;
      case MenuItemDef::kSelect: {
        const host::Variant value = b.reader.Value(def.selector);
        for (const MenuItemDef& c : def.block) {
          // Only the first matching case is used. Any other form among the children is skipped,
          // and with no match the selection adds nothing.
          if (c.form == MenuItemDef::kCase && host::Compare(value, c.value) == 0) {
            AddEntries(b, c.block, Obj);
            break;
          }
        }
        break;
      }
      case MenuItemDef::kCase:  // stands only inside a selection
        break;
    }
  }
}

// The reference of an edit-display entry; none when its path finds nothing.
frame::Resolution EditReference(const Build& b, const EditTarget& target) {
  // A plain name is taken as a variable and needs no resolving, so it is always Resolved.
  if (const auto* name = std::get_if<Text>(&target))
    return {frame::Outcome::Resolved, frame::NewItemReference(*name, host::kVariable)};
  return frame::Resolve(b.Paths(), std::get<frame::ElementPath>(target));
}

// Last entry first, each inserted at the front, so the list ends in definition order.
template <class GetList>
void InsertEntries(const Build& b, const std::vector<EditTarget>& targets, GetList list) {
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    const frame::Resolution reference = EditReference(b, *it);
    auto item = host::Create<host::IEditDisplayItem>(HostClass::EditDisplayItem);
    frame::SetPathReference(item, reference, frame::OnFailure::EmptyReference);
    b.Required(list(), "edit-display item list")->Add(item, 1, 0);
  }
}

// Gives the display label either as fixed text or as computed by the reader for this build.
struct LabelText {
  const Build& b;
  std::string operator()(Text fixed) const { return std::string(fixed); }
  std::string operator()(const LabelChoice& choose) const { return choose(b.reader); }
};

// Counts the most entries a definition can add. A condition with 2 items in one branch and 3 in
// the other counts 3, and a selection counts its widest case.
std::size_t PlacesOf(const MenuItemDef& def) {
  switch (def.form) {
    case MenuItemDef::kItem:
      return 1;
    case MenuItemDef::kIf:
      return std::max(Places(def.block), Places(def.otherwise));
    case MenuItemDef::kSelect: {
      std::size_t widest = 0;
      for (const MenuItemDef& c : def.block) widest = std::max(widest, Places(c.block));
      return widest;
    }
    case MenuItemDef::kCase:
    case MenuItemDef::kGroup:
      return Places(def.block);
  }
  return 0;
}

}  // namespace

std::size_t Places(const MenuItems& items) {
  std::size_t n = 0;
  for (const MenuItemDef& def : items) n += PlacesOf(def);
  return n;
}

ComPtr<host::IMenuAttrs> BuildMenu(const MenuDef& def, const frame::Kernel& Kernel,
                                   const frame::ComponentModel& ComponentModel, ComPtr<host::IMenuAttrs>& Obj) {
  const Build b(Kernel, ComponentModel, "MenuAttrs_" + std::string(def.name));
  // Checked before anything is set, so a missing object fails with nothing changed.
  b.Required(Obj, "menu object");
  Obj->SetLabel(std::string(def.label));
  // A new list replaces any the object held, so entries from an earlier build are not kept.
  Obj->SetItems(host::Create<host::IMenuItemList>(HostClass::MenuItemList));
  AddEntries(b, def.items, Obj);
  return Obj;
}

ComPtr<host::IEditDisplayAttrs> BuildEditDisplay(const EditDisplayDef& def, const frame::Kernel& Kernel,
                                                 const frame::ComponentModel& ComponentModel,
                                                 ComPtr<host::IEditDisplayAttrs>& Obj) {
  const Build b(Kernel, ComponentModel, "EditDisplayAttrs_" + std::string(def.name));
  b.Required(Obj, "edit-display object");
  Obj->SetLabel(std::visit(LabelText{b}, def.label));
  auto actions = host::Create<host::IItemReferenceList>(HostClass::ItemReferenceList);
  // The pre-edit method is always the only pre-edit action set.
  actions->Add(frame::NewItemReference(def.pre_edit, host::kMethod), 1, 0);
  Obj->SetPreEditActions(actions);
  // Each list is set before it is filled, because the lambda fetches it from the object again at
  // each insert.
  Obj->SetEditItems(host::Create<host::IEditDisplayItemList>(HostClass::EditDisplayItemList));
  InsertEntries(b, def.edit_items, [&] { return Obj->GetEditItems(); });
  Obj->SetDisplayItems(host::Create<host::IEditDisplayItemList>(HostClass::EditDisplayItemList));
  InsertEntries(b, def.display_items, [&] { return Obj->GetDisplayItems(); });
  return Obj;
}

void AddMenus(frame::ProvidedProcedures& provided, const std::vector<MenuDef>& defs) {
  // Each definition is handed over with the builder that fills its object.
  frame::AddEach(provided.menus, defs, &BuildMenu);
}

void AddEditDisplays(frame::ProvidedProcedures& provided, const std::vector<EditDisplayDef>& defs) {
  frame::AddEach(provided.edit_displays, defs, &BuildEditDisplay);
}

}  // namespace menus
