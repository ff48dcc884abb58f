// Menus and edit displays described as data. A MenuDef holds the label and the
// items of one menu in the order the host shows them; an item names its target
// directly or through a path, carries its qualifiers, and may stand in an IF
// block (with an else block where one place carries one of two items), in a
// selection by value or in a plain group. An EditDisplayDef holds the label,
// the pre-edit method and the two item lists of one edit display. The builders
// (builder.h) turn both into host calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "frame/paths.h"
#include "variables/protocol/definition.h"

namespace menus {

using Text = std::string_view;
using protocol::Condition;
using protocol::Reader;

// The qualifiers switched on for an item: 0 DISPLAY_VALUE, 1 READ_ONLY.
enum Qualifiers : std::uint8_t {
  kNoQualifier = 0,
  kDisplay = 1,         // [D]
  kReadOnly = 2,        // [R]
  kDisplayReadOnly = 3  // [D R]
};

// The item a menu entry names directly.
struct ItemTarget {
  Text name;
  std::int32_t kind = host::kVariable;
};

// What a menu entry shows: an item by name, or the item a path designates when
// the menu is computed. What the entry gets when its path fails follows from
// the path's form (builder.h).
using Target = std::variant<ItemTarget, frame::Path>;

// One menu entry, or a construct over entries.
struct MenuItemDef {
  enum Form : std::uint8_t {
    kItem,    // one entry: target and qualifiers
    kIf,      // `block` if `when` holds now, else `otherwise`
    kSelect,  // `selector` read once; the `block` of the first case equal to it
    kCase,    // one case of a selection: `value` and its `block`
    kGroup,   // `block` always (a run of entries written by one rule)
  };
  Form form = kItem;
  Target target = ItemTarget{};
  Qualifiers qualifiers = kNoQualifier;
  Condition when = {};
  std::string selector = {};
  std::int64_t value = 0;
  std::vector<MenuItemDef> block = {};
  std::vector<MenuItemDef> otherwise = {};
};
using MenuItems = std::vector<MenuItemDef>;

struct MenuDef {
  Text name;
  Text label;  // sections joined as the host takes them
  MenuItems items;
};

// ---------------------------------------------------------------- spelling helpers for menu definitions

inline MenuItemDef Var(Text name, Qualifiers q = kNoQualifier) {
  return MenuItemDef{.target = ItemTarget{name, host::kVariable}, .qualifiers = q};
}
inline MenuItemDef Sub(Text name, Qualifiers q = kNoQualifier) {
  return MenuItemDef{.target = ItemTarget{name, host::kMenu}, .qualifiers = q};
}
inline MenuItemDef Method(Text name, Qualifiers q = kNoQualifier) {
  return MenuItemDef{.target = ItemTarget{name, host::kMethod}, .qualifiers = q};
}
inline MenuItemDef Via(frame::Path path, Qualifiers q = kNoQualifier) {
  return MenuItemDef{.target = std::move(path), .qualifiers = q};
}
inline MenuItemDef If(Condition when, MenuItems block, MenuItems otherwise = {}) {
  return MenuItemDef{.form = MenuItemDef::kIf, .when = std::move(when), .block = std::move(block),
                     .otherwise = std::move(otherwise)};
}
inline MenuItemDef Case(std::int64_t value, MenuItems block) {
  return MenuItemDef{.form = MenuItemDef::kCase, .value = value, .block = std::move(block)};
}
inline MenuItemDef Select(std::string selector, MenuItems cases) {
  return MenuItemDef{.form = MenuItemDef::kSelect, .selector = std::move(selector), .block = std::move(cases)};
}
inline MenuItemDef Group(MenuItems block) { return MenuItemDef{.form = MenuItemDef::kGroup, .block = std::move(block)}; }

// The places an item list takes in the widest case: an entry is one place, a
// choice or a selection as many as its widest branch. The counts the menus
// are known by are counted so.
std::size_t Places(const MenuItems& items);

// ---------------------------------------------------------------- edit displays

// An edit-display entry: a variable by name, or the element a path designates
// (an empty reference when it finds none).
using EditTarget = std::variant<Text, frame::ElementPath>;

// A label fixed in the definition, or chosen when the display is computed.
using LabelChoice = std::function<std::string(const Reader&)>;

struct EditDisplayDef {
  Text name;
  std::variant<Text, LabelChoice> label;
  Text pre_edit;  // the method the host runs before editing
  std::vector<EditTarget> edit_items;     // in the order the host shows them
  std::vector<EditTarget> display_items;  // likewise
};

}  // namespace menus
