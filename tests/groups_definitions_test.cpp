// The array and collection definitions against the item vocabulary: every
// item an element or member designates is registered under its kind, and no
// two definitions share a name.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "frame/vocabulary.h"
#include "groups/groups.h"

namespace {

// Linear search of one fixed-size vocabulary table; a name that is absent from the table returns
// false, even when it is registered under some other kind.
template <std::size_t N>
bool Registered(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Chooses the vocabulary table by kind. Only variables, item arrays and collections have a table
// here, so a target of any other kind counts as unregistered and fails its expectation.
bool Registered(std::string_view name, std::int32_t kind) {
  switch (kind) {
    case host::kVariable: return Registered(frame::kVariableNames, name);
    case host::kItemArray: return Registered(frame::kItemArrayNames, name);
    case host::kCollection: return Registered(frame::kCollectionNames, name);
    default: return false;
  }
}

// A conditional element (one with `when` set) is checked through its nested block by recursion. An
// item target is checked under its own kind. An element path is checked for both its array and its
// index variable. The `array` argument only labels failure messages.
void ExpectRegistered(const std::vector<groups::ElementDef>& elements, std::string_view array) {
  for (const auto& e : elements) {
    if (e.when) {
      ExpectRegistered(e.block, array);
    } else if (const auto* target = std::get_if<groups::ItemTarget>(&e.target)) {
      EXPECT_TRUE(Registered(target->name, target->kind)) << array << " designates " << target->name;
    } else {
      const auto& path = std::get<frame::ElementPath>(e.target);
      EXPECT_TRUE(Registered(path.array, host::kItemArray)) << array << " reaches through " << path.array;
      EXPECT_TRUE(Registered(path.index.variable, host::kVariable)) << array << " indexes by " << path.index.variable;
    }
  }
}

TEST(GroupsDefinitions, EveryDesignatedItemIsRegisteredUnderItsKind) {
  std::set<std::string_view> names;
  std::size_t arrays = 0;
  // All three definition sets share one name set, so a name repeated across sets fails the same
  // way as one repeated within a set.
  for (const auto* defs : {&groups::DeviceVariableArrays(), &groups::PageArrays(), &groups::OutputSelectorArrays()}) {
    for (const auto& def : *defs) {
      EXPECT_TRUE(Registered(def.name, host::kItemArray)) << def.name;
      EXPECT_TRUE(names.insert(def.name).second) << def.name << " defined twice";
      ExpectRegistered(def.elements, def.name);
      ++arrays;
    }
  }
  // Of the 101 arrays, the per-unit arrays are the units' own.
  EXPECT_EQ(arrays, 6u + 72u + 3u);
  // Collections are checked for their own registration and their members' variables only. They are
  // not added to the duplicate-name set.
  for (const auto& def : groups::Streams()) {
    EXPECT_TRUE(Registered(def.name, host::kCollection)) << def.name;
    for (const auto& m : def.members) EXPECT_TRUE(Registered(m.variable, host::kVariable)) << m.variable;
  }
}

}  // namespace
