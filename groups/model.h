// Item arrays and collections described as data. An ArrayDef holds the help
// and the elements of one array, in device-description order, with the IF
// blocks that choose them at run time; a CollectionDef the label and members
// of one collection. The builders (builder.h) turn them into host calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "frame/paths.h"
#include "variables/protocol/definition.h"

namespace groups {

using Text = std::string_view;

// The item an element designates directly.
struct ItemTarget {
  Text name;
  std::int32_t kind = host::kVariable;
};

// An element, or an IF block of elements. An element whose reference comes
// from a path gets no reference at all when the path finds nothing.
struct ElementDef {
  std::int32_t index = 0;
  std::variant<ItemTarget, frame::ElementPath> target = ItemTarget{};
  Text description = {};
  Text help = {};
  protocol::Condition when = {};    // set: an IF block over `block`
  std::vector<ElementDef> block = {};  // the block's elements, in order
};

struct ArrayDef {
  Text name;
  std::optional<Text> help = {};  // none: the array keeps the help the host holds
  std::vector<ElementDef> elements = {};
};

// A member always designates a variable.
struct MemberDef {
  Text name;
  Text variable;
  Text description = {};
  Text help = {};
};

struct CollectionDef {
  Text name;
  std::optional<Text> label = {};  // none: no label is set
  std::vector<MemberDef> members = {};
};

// ---------------------------------------------------------------- spelling helpers for definitions

inline ElementDef Element(std::int32_t index, Text name, std::int32_t kind = host::kVariable, Text description = {},
                          Text help = {}) {
  return ElementDef{index, ItemTarget{name, kind}, description, help};
}
inline ElementDef ElementVia(std::int32_t index, frame::ElementPath path, Text description = {}, Text help = {}) {
  return ElementDef{index, std::move(path), description, help};
}
inline ElementDef If(protocol::Condition when, std::vector<ElementDef> block) {
  ElementDef e;
  e.when = std::move(when);
  e.block = std::move(block);
  return e;
}

}  // namespace groups
