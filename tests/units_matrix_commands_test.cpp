// Commands 164 and 165 against the module's own per-unit arrays: the element a
// group's transaction carries is the one at its index variable's current
// value, computed afresh by the host while the command's path is resolved. An
// address that is in no element of the group's array writes the path's line
// and leaves the data item with its reference set to none.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "units/matrix_table.h"

namespace {

using host::ComPtr;
using Lines = std::vector<std::string>;

constexpr const char* kRead = "read_member_of_variable_array";
constexpr const char* kWrite = "write_member_of_variable_array";

class UnitsMatrixCommands : public qrvtest::RegisteredHost {
 protected:
  void SetUp() override {
    RegisteredHost::SetUp();
    Host().AttachDataModel(Model());
    // Every group points at its first parameter, so only what a case changes can fail.
    for (const auto& g : units::UnitGroups())
      SetIndex(g.unit, g.elements.front().address);
  }
  void SetIndex(std::string_view unit, std::uint16_t address) {
    Host().SetValue("variable_array_index_" + std::string(unit), host::Variant::Long(address));
  }
  ComPtr<host::ITransaction> Transaction(const char* command, std::int32_t k) {
    return Host().ComputeCmdAttrs(*Model(), command)->GetTransactions()->GetAt(k - 1);
  }
  Lines LinesOf(const char* command) {
    const auto before = Host().LogLines().size();
    Host().ComputeCmdAttrs(*Model(), command);
    const auto lines = Host().LogLines();
    return Lines(lines.begin() + static_cast<long>(before), lines.end());
  }
};

// The reference a data item carries: its name, "" when set to none, "-" when never set.
std::string Ref(const ComPtr<host::IDataItem>& item) {
  if (auto ref = item->GetReference()) return ref->GetName();
  return item->IsReferenceSet() ? "" : "-";
}

std::string NothingAt(int line, int column) {
  char position[16];
  std::snprintf(position, sizeof position, "%4d,%3d", line, column);
  return std::string(R"(C9\\B3\\0201\\57_2_1.ddl:)") + position + ": reference evaluates to Nothing";
}

// Transaction k of both commands names the k-th group's index variable, unit variable and array.
TEST_F(UnitsMatrixCommands, TransactionsFollowTheUnitGroups) {
  for (const auto& g : units::UnitGroups()) {
    SCOPED_TRACE(g.unit);
    auto read = Transaction(kRead, g.transaction);
    auto write = Transaction(kWrite, g.transaction);
    EXPECT_EQ(Ref(read->GetRequest()->GetAt(0)), g.index_variable);
    EXPECT_EQ(Ref(read->GetReply()->GetAt(2)), g.index_variable);
    EXPECT_EQ(Ref(read->GetReply()->GetAt(3)), g.unit);
    EXPECT_EQ(Ref(write->GetRequest()->GetAt(0)), g.index_variable);
    EXPECT_EQ(Ref(write->GetRequest()->GetAt(1)), g.unit);
    EXPECT_EQ(Ref(write->GetReply()->GetAt(3)), g.unit);
  }
  EXPECT_EQ(LinesOf(kRead), Lines{});
  EXPECT_EQ(LinesOf(kWrite), Lines{});
}

// One address in each group, and the addresses the configuration methods use.
TEST_F(UnitsMatrixCommands, AnAddressOfTheGroupCarriesItsParameter) {
  struct Case {
    const char* unit;
    std::uint16_t address;
    const char* parameter;
  };
  const Case cases[] = {
      {"foutpulsevalueunits", 0x0502, "foutpulsevalue"}, {"foutscaleunits", 0x0506, "foutfullscale"},
      {"frequnit", 0x0504, "foutfreq"},                  {"iout1scaleunits", 0x0404, "iout1fullscale2"},
      {"iout2scaleunits", 0x1C02, "iout2fullscale1"},    {"rel1units", 0x0602, "rel1off"},
      {"rel2units", 0x0604, "rel2on"},                   {"unit_0", 0x0D09, "sensorposcheck1"},
      {"unit_0", 0x1609, "sensorposcheck2"},             {"unit_0", 0x1B0B, "amplswgeneration"},
      {"unit_0", 0x0500, "secondary_variable_code"},     {"unit_0", 0x1C00, "secondary_variable_code"},
      {"unit_0", 0x0501, "foutmode"},                    {"unitcablelength", 0x1502, "wetsensorcable2"},
      {"unitlength", 0x0A08, "wirelength1"},             {"unitmicroseconds", 0x1701, "flow2runtime1"},
      {"unitnanoseconds", 0x1002, "pipo1"},              {"unitseconds", 0x0702, "dispdamping"},
      {"unitspeed", 0x1208, "dry2speed2"},               {"unittemp", 0x1207, "drytemp2"},
      {"unitvisc", 0x0B05, "wetvisc1"},                  {"unitvol", 0x0102, "tot2"},
      {"unitvolflow", 0x0001, "volumeflow1"},            {"unitvolflow", 0x1600, "lowflow2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + c.parameter);
    SetIndex(c.unit, c.address);
    const std::int32_t k = units::GroupOfUnit(c.unit).transaction;
    EXPECT_EQ(LinesOf(kRead), Lines{});
    EXPECT_EQ(Ref(Transaction(kRead, k)->GetReply()->GetAt(4)), c.parameter);
    auto write = Transaction(kWrite, k);
    EXPECT_EQ(Ref(write->GetRequest()->GetAt(2)), c.parameter);
    EXPECT_EQ(Ref(write->GetReply()->GetAt(4)), c.parameter);
  }
}

// An address of another group, the access code's (in no per-unit array) and
// one the table lacks: the path's line, once in 164 and for request and reply
// in 165, and a data item whose reference is set to none.
TEST_F(UnitsMatrixCommands, AnAddressInNoElementOfTheArrayLeavesTheItemWithoutReference) {
  struct Case {
    const char* unit;
    std::uint16_t address;
    int read, writeRequest, writeReply, column;
  };
  const Case cases[] = {
      {"unitvolflow", 0x0500, 1276, 1617, 1625, 51},  // an address of group unit_0
      {"unit_0", 0x0001, 1126, 1447, 1455, 46},       // an address of group unitvolflow
      {"unit_0", 0x1A08, 1126, 1447, 1455, 46},       // the access code has its own transaction
      {"unitspeed", 0x0300, 1216, 1549, 1557, 49},    // no parameter at all
      {"unitseconds", 0x1A06, 1201, 1532, 1540, 51},   // a page that has no such position
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.address));
    SetIndex(c.unit, c.address);
    const std::int32_t k = units::GroupOfUnit(c.unit).transaction;
    EXPECT_EQ(LinesOf(kRead), Lines{NothingAt(c.read, c.column)});
    EXPECT_EQ(LinesOf(kWrite), (Lines{NothingAt(c.writeRequest, c.column), NothingAt(c.writeReply, c.column)}));
    auto read = Transaction(kRead, k);
    ASSERT_EQ(read->GetReply()->GetCount(), 5);
    EXPECT_EQ(Ref(read->GetReply()->GetAt(4)), "");
    auto write = Transaction(kWrite, k);
    ASSERT_EQ(write->GetRequest()->GetCount(), 3);
    EXPECT_EQ(Ref(write->GetRequest()->GetAt(2)), "");
    EXPECT_EQ(Ref(write->GetReply()->GetAt(4)), "");
    SetIndex(c.unit, units::GroupOfUnit(c.unit).elements.front().address);
  }
  // The access code itself travels in transaction 19, whatever the index variables hold.
  auto access = Transaction(kRead, 19);
  EXPECT_EQ(Ref(access->GetReply()->GetAt(6)), "hartaccesscode");
}

// The element follows the index variable's value from one computation to the next.
TEST_F(UnitsMatrixCommands, TheElementFollowsTheIndexFromOneRequestToTheNext) {
  const std::int32_t k = units::GroupOfUnit("unitvolflow").transaction;
  for (const auto& r : units::GroupOfUnit("unitvolflow").elements) {
    SetIndex("unitvolflow", r.address);
    EXPECT_EQ(Ref(Transaction(kRead, k)->GetReply()->GetAt(4)), r.variable);
  }
}

}  // namespace
