// The command description model: a command is data, held here as a definition
// that reads side by side with the device description, and turned into host
// calls by the builder (builder.h) each time the host asks for the layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frame/paths.h"

namespace commands {

// The sources the diagnostic lines of the command paths name.
using frame::kCommonPracticeLibrary;
using frame::kDeviceDescriptionFile;
using frame::kUniversalLibrary;

// CommandOperation of the host.
enum Operation : std::int32_t { kRead = 0, kWrite = 1, kCommand = 2 };

// ResponseCodeType of the host.
enum ResponseCodeType : std::int32_t {
  kSuccess = 0,
  kMiscWarning = 1,
  kDataEntryWarning = 2,
  kDataEntryError = 3,
  kModeError = 4,
  kProcessError = 5,
  kMiscError = 6,
};

// DataItemType of the host.
enum DataItemType : std::int32_t { kConstantItem = 0, kReferenceItem = 1 };

struct ResponseCodeDef {
  std::int32_t value;
  std::int32_t type;
  std::string_view description;  // every language in one text, handed over unparsed
};

// ---------------------------------------------------------------- the five kinds of data item

// A variable by name; a mask of 0 is the whole variable.
struct VariableItem {
  std::string name;
  std::int32_t mask = 0;
};

// A 16-bit constant the host sends or expects as it stands.
struct ConstantItem {
  std::int16_t value;
};

// The variable whose value selects the element of the element path in the
// same transaction; the host learns that from the INFO and INDEX flags.
struct IndexItem {
  std::string name;
};

// An item reached through a path, resolved anew on every computation (the
// assignment or the index may have changed). An element-member path must end
// at a variable; an element path may end at any kind. A failed path leaves
// the data item in its place with its reference set to none.
struct PathItem {
  frame::Path path;
};

// The primary variable's stream: element 1 of dynamic_variables.
inline constexpr std::string_view kPrimaryVariableArray = "dynamic_variables";
inline constexpr std::int16_t kPrimaryVariableElement = 1;

using DataItemDef = std::variant<VariableItem, ConstantItem, IndexItem, PathItem>;
using DataItems = std::vector<DataItemDef>;

struct TransactionDef {
  std::int32_t number = 0;
  DataItems request;  // in device-description order
  DataItems reply;    // in device-description order
};

struct CommandDef {
  std::string_view name;  // the item name the host addresses the command by
  std::int32_t number;
  std::int32_t operation;
  std::vector<TransactionDef> transactions;   // in ascending number
  std::vector<const ResponseCodeDef*> codes;  // in ascending value
};

// ---------------------------------------------------------------- spelling helpers for definitions

inline DataItemDef Var(std::string name, std::int32_t mask = 0) { return VariableItem{std::move(name), mask}; }
inline DataItemDef Const(std::int16_t value) { return ConstantItem{value}; }
inline DataItemDef Index(std::string name) { return IndexItem{std::move(name)}; }
// A member of the primary variable's stream: dynamic_variables[1].member.
inline DataItemDef PV(std::string member, frame::SourcePosition at) {
  return PathItem{frame::ElementMemberPath{std::string(kPrimaryVariableArray), frame::At(kPrimaryVariableElement),
                                           std::move(member), at}};
}
// The element of `array` at the current value of `index`.
inline DataItemDef Element(std::string array, std::string index, frame::SourcePosition at) {
  return PathItem{frame::ElementPath{std::move(array), frame::AtValueOf(std::move(index)), at}};
}

// Every reply opens with the two status bytes of HART.
inline DataItems StatusThen(DataItems rest) {
  DataItems items{Var("response_code"), Var("device_status")};
  items.insert(items.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  return items;
}

// A command with its one transaction, number 0.
inline std::vector<TransactionDef> OneTransaction(DataItems request, DataItems reply) {
  return {TransactionDef{0, std::move(request), std::move(reply)}};
}

}  // namespace commands
