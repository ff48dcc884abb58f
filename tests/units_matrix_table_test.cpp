// The matrix-address parameter table and the unit groups derived from it:
// the counts, the element order, the channel-2 twins, the groups' elements,
// and that every name is a registered item.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/vocabulary.h"
#include "host/com/com.h"
#include "units/matrix_table.h"

namespace {

using units::MatrixRow;

// Searches the module's variable vocabulary linearly, which is enough for test sizes.
bool IsVariable(std::string_view name) {
  return std::find(frame::kVariableNames.begin(), frame::kVariableNames.end(), name) != frame::kVariableNames.end();
}
bool IsArray(std::string_view name) {
  return std::find(frame::kItemArrayNames.begin(), frame::kItemArrayNames.end(), name) !=
         frame::kItemArrayNames.end();
}

// Lists the rows' addresses in table order, for comparison with the expected address lists.
std::vector<std::uint16_t> Addresses(const std::vector<MatrixRow>& rows) {
  std::vector<std::uint16_t> out;
  for (const auto& r : rows) out.push_back(r.address);
  return out;
}

TEST(UnitsMatrixTable, CountsOfAddressesVariablesAndUnits) {
  const auto& table = units::MatrixTable();
  // The table has 193 rows and 193 distinct addresses, but only 192 distinct variables. The
  // difference is secondary_variable_code, which sits at both 0x0500 and 0x1C00.
  EXPECT_EQ(table.size(), 193u);
  std::set<std::uint16_t> addresses;
  std::multiset<std::string_view> variables;
  std::set<std::string_view> unit_names;
  for (const auto& r : table) {
    addresses.insert(r.address);
    variables.insert(r.variable);
    unit_names.insert(r.unit);
    EXPECT_TRUE(IsVariable(r.variable)) << r.variable;
    EXPECT_TRUE(IsVariable(r.unit)) << r.unit;
    // Every address must fall within page 28 and position 12 as PageOf and PositionOf report them.
    EXPECT_LE(units::PageOf(r.address), 28);
    EXPECT_LE(units::PositionOf(r.address), 12);
  }
  EXPECT_EQ(addresses.size(), 193u);
  EXPECT_EQ(std::set<std::string_view>(variables.begin(), variables.end()).size(), 192u);
  for (auto v : variables)
    EXPECT_EQ(variables.count(v), v == "secondary_variable_code" ? 2u : 1u) << v;
  EXPECT_EQ(unit_names, (std::set<std::string_view>{
                            "unitvolflow", "unitvol", "unitlength", "unitcablelength", "unitspeed", "unittemp",
                            "unitvisc", "unitseconds", "unitmicroseconds", "unitnanoseconds", "unit_0",
                            "iout1scaleunits", "iout2scaleunits", "foutpulsevalueunits", "frequnit",
                            "foutscaleunits", "rel1units", "rel2units"}));
  // unit_0 owns 95 rows, but its group further down has 94 elements. The access code's row at
  // 0x1A08 belongs to no group.
  EXPECT_EQ(units::RowsOfUnit("unit_0").size(), 95u);
  // The rest of the module's variables have no address.
  std::size_t without_address = 0;
  for (auto name : frame::kVariableNames) without_address += !variables.contains(name);
  // Counts 137 vocabulary variables that appear nowhere in the table as a parameter.
  EXPECT_EQ(without_address, 137u);
  // No unit variable is itself a parameter.
  for (auto u : unit_names) EXPECT_FALSE(variables.contains(u)) << u;
}

// Pages 0..5, 28, 6, 7, 8..27; positions ascending within a page.
TEST(UnitsMatrixTable, ElementOrderAndPages) {
  // Page 28 sits between pages 5 and 6. So, for example, the row at 0x1C00 follows the page-5 rows
  // and precedes 0x0601.
  const std::vector<int> page_order = {0, 1, 2, 3, 4, 5, 28, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                       18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
  std::vector<int> pages;
  const auto& table = units::MatrixTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int page = units::PageOf(table[i].address);
    // A page is appended only when it differs from the previous row's page. A page split into two
    // runs would therefore appear twice and fail the comparison.
    if (pages.empty() || pages.back() != page) pages.push_back(page);
    if (i > 0 && units::PageOf(table[i - 1].address) == page) {
      // Within one page, addresses must strictly increase, which also rules out a repeated
      // address.
      EXPECT_LT(table[i - 1].address, table[i].address);
    }
  }
  EXPECT_EQ(pages, page_order);
  // Both alternative second outputs begin with the secondary-variable code.
  for (std::uint16_t a : {0x0500, 0x1C00}) {
    ASSERT_NE(units::RowAt(a), nullptr);
    EXPECT_EQ(*units::RowAt(a), (MatrixRow{a, "secondary_variable_code", "unit_0"}));
  }
  // Addresses with no parameter must make RowAt return nullptr rather than a row.
  for (std::uint16_t a : {0x0300, 0x0301, 0x0704, 0x0F00, 0x1A00, 0x1B0A, 0x1D00}) EXPECT_EQ(units::RowAt(a), nullptr);
  EXPECT_EQ(*units::RowAt(0x1A08), (MatrixRow{0x1A08, "hartaccesscode", "unit_0"}));
  EXPECT_EQ(*units::RowAt(0x0000), (MatrixRow{0x0000, "calcvolflow", "unitvolflow"}));
  EXPECT_EQ(*units::RowAt(0x1B0B), (MatrixRow{0x1B0B, "amplswgeneration", "unit_0"}));
  // The table ends at 0x1B0B, on page 27, the last page in the page order.
  EXPECT_EQ(table.back().address, 0x1B0B);
}

// Channel 2's pages repeat channel 1's with each twin, where the channel digit
// is not always the last one.
TEST(UnitsMatrixTable, ChannelTwoPagesAreTheTwinsOfChannelOne) {
  // The map iterates by ascending address, not in table order. That does not matter here, because
  // only lookups and counts are used.
  std::map<std::uint16_t, MatrixRow> by_address;
  for (const auto& r : units::MatrixTable()) by_address.emplace(r.address, r);
  std::size_t twins = 0;
  for (const auto& [address, row] : by_address) {
    const int page = units::PageOf(address);
    // Only the channel-1 pages 8 to 16 are checked for twins.
    if (page < 8 || page > 16) continue;
    ++twins;
    // The twin lies 9 pages, or 0x0900, further on. For example, 0x0901 plus 0x0900 gives 0x1201,
    // drydiameter2.
    auto twin = by_address.find(static_cast<std::uint16_t>(address + 9 * 256));
    ASSERT_NE(twin, by_address.end()) << address;
    // The twin must report the same unit.
    EXPECT_EQ(twin->second.unit, row.unit);
  }
  std::size_t channel2 = 0;
  for (const auto& [address, row] : by_address)
    channel2 += units::PageOf(address) >= 17 && units::PageOf(address) <= 25;
  // When the rows on pages 17 to 25 equal the number of twins found, channel 2 has no row beyond
  // the twins.
  EXPECT_EQ(channel2, twins);
  const std::vector<MatrixRow> samples = {
      {0x1201, "drydiameter2", "unitlength"}, {0x1205, "dry2speed1", "unitspeed"},
      {0x1208, "dry2speed2", "unitspeed"},    {0x1306, "sensor2pos2", "unit_0"},
      {0x1701, "flow2runtime1", "unitmicroseconds"}, {0x1702, "flow2runtime2", "unitmicroseconds"},
      {0x1904, "pipoadjust2", "unit_0"},      {0x1801, "signalgain2", "unit_0"},
      {0x1609, "sensorposcheck2", "unit_0"},  {0x1107, "thicksensorcal2", "unit_0"},
  };
  for (const auto& s : samples) EXPECT_EQ(*units::RowAt(s.address), s);
  // ChannelTwin throws AutomationError for a name without a registered twin.
  EXPECT_THROW(units::ChannelTwin("drydiameter"), host::AutomationError);
  EXPECT_THROW(units::ChannelTwin("channel1x"), host::AutomationError);  // no registered twin
}

TEST(UnitsMatrixTable, GroupsInTransactionOrderWithTheirElements) {
  struct Expect {
    const char* unit;
    std::size_t count;
    std::vector<std::uint16_t> addresses;  // empty: only the count is checked here
  };
  const std::vector<Expect> expected = {
      {"foutpulsevalueunits", 1, {0x0502}},
      {"foutscaleunits", 2, {0x0505, 0x0506}},
      {"frequnit", 1, {0x0504}},
      {"iout1scaleunits", 3, {0x0401, 0x0402, 0x0404}},
      {"iout2scaleunits", 3, {0x1C01, 0x1C02, 0x1C04}},
      {"rel1units", 2, {0x0601, 0x0602}},
      {"rel2units", 2, {0x0604, 0x0605}},
      {"unit_0", 94, {}},
      {"unitcablelength", 4, {0x0A02, 0x0C02, 0x1302, 0x1502}},
      {"unitlength", 36, {}},
      {"unitmicroseconds", 4, {0x0E01, 0x0E02, 0x1701, 0x1702}},
      {"unitnanoseconds", 4, {0x0E00, 0x1002, 0x1700, 0x1902}},
      {"unitseconds", 4, {0x0406, 0x0503, 0x1C06, 0x0702}},  // page 28 before page 7
      {"unitspeed", 17, {0x0005, 0x0006, 0x0007, 0x0802, 0x0805, 0x0905, 0x0908, 0x0E03, 0x0E04, 0x0E05,
                         0x1102, 0x1105, 0x1205, 0x1208, 0x1703, 0x1704, 0x1705}},
      {"unittemp", 2, {0x0907, 0x1207}},
      {"unitvisc", 4, {0x0909, 0x0B05, 0x1209, 0x1405}},
      {"unitvol", 2, {0x0100, 0x0102}},
      {"unitvolflow", 7, {0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0D00, 0x1600}},
  };
  const auto& groups = units::UnitGroups();
  // Expects 18 groups, one for each unit name found in the table.
  ASSERT_EQ(groups.size(), expected.size());
  std::size_t total = 0;
  std::set<std::uint16_t> grouped;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& g = groups[i];
    SCOPED_TRACE(g.unit);
    // Transactions are numbered from 1 in group order. The expected list is sorted by unit name.
    EXPECT_EQ(g.transaction, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(g.unit, expected[i].unit);
    // Both the array name and the index variable name are derived from the unit name, and both
    // must exist in the vocabulary.
    EXPECT_EQ(g.array, "variable_array_" + std::string(g.unit));
    EXPECT_EQ(g.index_variable, "variable_array_index_" + std::string(g.unit));
    EXPECT_TRUE(IsArray(g.array));
    EXPECT_TRUE(IsVariable(g.index_variable));
    EXPECT_EQ(g.elements.size(), expected[i].count);
    if (!expected[i].addresses.empty()) {
      EXPECT_EQ(Addresses(g.elements), expected[i].addresses);
    }
    for (const auto& e : g.elements) {
      EXPECT_EQ(e.unit, g.unit);
      // A failed insert means the address already belongs to an earlier group.
      EXPECT_TRUE(grouped.insert(e.address).second) << e.address;
    }
    // GroupOfUnit must hand back the same stored group, not a copy.
    EXPECT_EQ(&units::GroupOfUnit(g.unit), &g);
    total += g.elements.size();
  }
  // The total of 192 is the 193 rows minus the access code's.
  EXPECT_EQ(total, 192u);
  // Every address but the access code's is in exactly one group.
  for (const auto& r : units::MatrixTable())
    EXPECT_EQ(grouped.contains(r.address), r.address != units::kAccessCodeAddress) << r.address;
  // The addresses the configuration methods read and write through the group unit_0.
  const auto unit_0 = Addresses(units::GroupOfUnit("unit_0").elements);
  // These six addresses must all be reachable through unit_0's array.
  for (std::uint16_t a : {0x0D09, 0x1609, 0x1B0B, 0x0500, 0x0501, 0x1C00})
    EXPECT_NE(std::find(unit_0.begin(), unit_0.end(), a), unit_0.end()) << a;
  // A unit name with no group throws AutomationError.
  EXPECT_THROW(units::GroupOfUnit("unitvolflow_display"), host::AutomationError);
}

}  // namespace
