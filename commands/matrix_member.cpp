// Commands 164 and 165 read and write any device parameter by its matrix
// address. Each unit group has a transaction: the group's index variable
// carries the address, its unit variable the unit code word, and the element
// of its array at the index's current value the parameter itself. The access
// code belongs to no group and has a transaction of its own at 0x1A08.
#include <algorithm>
#include <array>
#include <string_view>

#include "commands/definitions.h"
#include "commands/response_codes.h"

namespace commands {

namespace {

using namespace codes;

// The unit variables of the 18 groups in character-code order of their names;
// transaction k belongs to the k-th.
constexpr std::array<std::string_view, 18> kUnitGroups{
    "foutpulsevalueunits", "foutscaleunits", "frequnit",         "iout1scaleunits", "iout2scaleunits",
    "rel1units",           "rel2units",      "unit_0",           "unitcablelength", "unitlength",
    "unitmicroseconds",    "unitnanoseconds", "unitseconds",     "unitspeed",       "unittemp",
    "unitvisc",            "unitvol",        "unitvolflow",
};
static_assert(std::ranges::is_sorted(kUnitGroups), "transactions follow the unit variables' names in order");

constexpr std::string_view kIndexPrefix = "variable_array_index_";
constexpr std::string_view kArrayPrefix = "variable_array_";

// Where the element path of group k stands: the device description spells the
// groups' blocks alike, 15 lines each for 164 and 17 for 165 (whose reply sits
// 8 lines below its request), and the path's column moves with the length of
// the array's name.
struct ElementPathPositions {
  int read;
  int writeRequest;
  int writeReply;
  int column;
};
ElementPathPositions PositionsOf(int k, std::string_view arrayName) {
  return {1021 + 15 * (k - 1), 1328 + 17 * (k - 1), 1336 + 17 * (k - 1), 25 + static_cast<int>(arrayName.size())};
}

// 0x1A08, page then position, and the unit code word 0xFA00 (no unit), high byte first.
constexpr std::int16_t kAccessCodePage = 26;
constexpr std::int16_t kAccessCodePosition = 8;
constexpr std::int16_t kNoUnitHigh = 250;
constexpr std::int16_t kNoUnitLow = 0;

enum class Direction { Read, Write };

TransactionDef GroupTransaction(Direction direction, int k) {
  const std::string unit(kUnitGroups[k - 1]);
  const std::string index = std::string(kIndexPrefix) + unit;
  const std::string array = std::string(kArrayPrefix) + unit;
  const ElementPathPositions at = PositionsOf(k, array);
  auto element = [&](int line) { return Element(array, index, {kDeviceDescriptionFile, line, at.column}); };

  if (direction == Direction::Read)
    return {k, {Index(index)}, StatusThen({Index(index), Var(unit), element(at.read)})};
  return {k, {Index(index), Var(unit), element(at.writeRequest)},
          StatusThen({Index(index), Var(unit), element(at.writeReply)})};
}

TransactionDef AccessCodeTransaction(Direction direction) {
  DataItems addressUnitValue{Const(kAccessCodePage), Const(kAccessCodePosition), Const(kNoUnitHigh),
                             Const(kNoUnitLow), Var("hartaccesscode")};
  DataItems request = direction == Direction::Read ? DataItems{Const(kAccessCodePage), Const(kAccessCodePosition)}
                                                   : addressUnitValue;
  return {static_cast<std::int32_t>(kUnitGroups.size()) + 1, std::move(request), StatusThen(addressUnitValue)};
}

std::vector<TransactionDef> Transactions(Direction direction) {
  std::vector<TransactionDef> transactions;
  for (int k = 1; k <= static_cast<int>(kUnitGroups.size()); ++k) transactions.push_back(GroupTransaction(direction, k));
  transactions.push_back(AccessCodeTransaction(direction));
  return transactions;
}

std::vector<CommandDef> Define() {
  std::vector<CommandDef> c;
  c.push_back({"read_member_of_variable_array", 164, kRead, Transactions(Direction::Read),
               {&kNoSpecificError, &kInvalidSelection, &kTooFewDataBytes}});
  c.push_back({"write_member_of_variable_array", 165, kWrite, Transactions(Direction::Write),
               {&kNoSpecificError, &kInvalidSelection, &kValueTooHigh, &kValueTooLow, &kTooFewDataBytes,
                &kInvalidValueSelection, &kInWriteProtectMode}});
  return c;
}

}  // namespace

const std::vector<CommandDef>& MatrixMemberCommands() {
  static const std::vector<CommandDef> commands = Define();
  return commands;
}

}  // namespace commands
