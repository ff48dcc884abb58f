// The arrays over the matrix-address table and the index variables, computed
// through the loaded module with the host computing arrays as a careful host
// does: each per-unit array's elements, the whole-table arrays, the counts the
// table implies, and the valid-index lists of all 19 index variables.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"
#include "units/matrix_table.h"
#include "units/units.h"

namespace {

using host::ComPtr;
using Pairs = std::vector<std::pair<std::uint16_t, std::string>>;

// One element of a computed array, flattened for comparison: index is the element's address, and
// ref and kind come from its reference, or stay "" and -1 when the element has none.
struct ElementView {
  std::uint16_t index;
  std::string ref;
  std::int32_t kind;
  std::string description, help;
};

// Each test runs on a registered host with the data model attached in SetUp, so every helper below
// computes through the loaded module as the host would.
class UnitsArrays : public qrvtest::RegisteredHost {
 protected:
  void SetUp() override {
    RegisteredHost::SetUp();
    // Runs after the base class's SetUp so that the host and model it prepared are the ones
    // attached.
    Host().AttachDataModel(Model());
  }

  // Asks the host to compute the array's attributes anew on each call, then walks the element list
  // by position from 0 to GetCount()-1, keeping the order the module gave.
  std::vector<ElementView> Elements(const std::string& array) {
    auto list = Host().ComputeArrayAttrs(*Model(), array)->GetElements();
    std::vector<ElementView> out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto e = list->GetAt(i);
      auto ref = e->GetReference();
      // The index is narrowed to 16 bits; every address of the table, such as 0x1B0B, fits.
      out.push_back({static_cast<std::uint16_t>(e->GetIndex()), ref ? ref->GetName() : "", ref ? ref->GetKind() : -1,
                     e->GetDescription(), e->GetHelp()});
    }
    return out;
  }
  // Reduces the elements to (address, name) pairs, the form the expected tables below are written
  // in.
  Pairs AddressesAndNames(const std::string& array) {
    Pairs out;
    for (const auto& e : Elements(array)) out.emplace_back(e.index, e.ref);
    return out;
  }
  // The variable's attributes are computed first, so the index list is read off the type
  // descriptor the host holds after that computation.
  std::vector<std::uint16_t> IndexList(const std::string& variable) {
    Host().ComputeVarAttrs(*Model(), variable);
    auto list = Host().Variable(variable)->GetTypeDescriptor()->GetIndexList();
    std::vector<std::uint16_t> out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      const auto v = list->GetAt(i);
      // EXPECT rather than ASSERT: a value of another type is reported but still taken, and the
      // list keeps its length.
      EXPECT_EQ(v.Type(), host::VarType::Integer);
      out.push_back(static_cast<std::uint16_t>(v.ToInt64()));
    }
    return out;
  }
};

// Keeps only the addresses, in element order, so an array can be compared with an index list.
std::vector<std::uint16_t> Addresses(const Pairs& pairs) {
  std::vector<std::uint16_t> out;
  for (const auto& p : pairs) out.push_back(p.first);
  return out;
}

// Every per-unit array, as the group table lists it; the two long groups are
// checked against the table's rows of their unit, with the access code left out.
TEST_F(UnitsArrays, EachPerUnitArrayHoldsItsGroupsParametersInTableOrder) {
  struct Case {
    std::string unit;
    Pairs elements;
  };
  // Elements are expected in group order, not by address: unitseconds lists 0x0406, 0x0503, 0x1C06
  // and then 0x0702.
  const std::vector<Case> cases = {
      {"foutpulsevalueunits", {{0x0502, "foutpulsevalue"}}},
      {"foutscaleunits", {{0x0505, "foutzeroscale"}, {0x0506, "foutfullscale"}}},
      {"frequnit", {{0x0504, "foutfreq"}}},
      {"iout1scaleunits", {{0x0401, "iout1zeroscale"}, {0x0402, "iout1fullscale1"}, {0x0404, "iout1fullscale2"}}},
      {"iout2scaleunits", {{0x1C01, "iout2zeroscale"}, {0x1C02, "iout2fullscale1"}, {0x1C04, "iout2fullscale2"}}},
      {"rel1units", {{0x0601, "rel1on"}, {0x0602, "rel1off"}}},
      {"rel2units", {{0x0604, "rel2on"}, {0x0605, "rel2off"}}},
      {"unitcablelength",
       {{0x0A02, "sensorcable1"}, {0x0C02, "wetsensorcable1"}, {0x1302, "sensorcable2"}, {0x1502, "wetsensorcable2"}}},
      {"unitmicroseconds",
       {{0x0E01, "flow1runtime1"}, {0x0E02, "flow1runtime2"}, {0x1701, "flow2runtime1"}, {0x1702, "flow2runtime2"}}},
      {"unitnanoseconds", {{0x0E00, "flowdelta1"}, {0x1002, "pipo1"}, {0x1700, "flowdelta2"}, {0x1902, "pipo2"}}},
      {"unitseconds",
       {{0x0406, "iout1timeconst"}, {0x0503, "foutpulsewidth"}, {0x1C06, "iout2timeconst"}, {0x0702, "dispdamping"}}},
      {"unitspeed",
       {{0x0005, "calcspeed"},     {0x0006, "speed1"},        {0x0007, "speed2"},         {0x0802, "speedlong1"},
        {0x0805, "dispspeedlong1"}, {0x0905, "dry1speed1"},   {0x0908, "dry1speed2"},     {0x0E03, "flowspeed1"},
        {0x0E04, "minsvelocliq1"}, {0x0E05, "maxsvelocliq1"}, {0x1102, "speedlong2"},     {0x1105, "dispspeedlong2"},
        {0x1205, "dry2speed1"},    {0x1208, "dry2speed2"},    {0x1703, "flowspeed2"},     {0x1704, "minsvelocliq2"},
        {0x1705, "maxsvelocliq2"}}},
      {"unittemp", {{0x0907, "drytemp1"}, {0x1207, "drytemp2"}}},
      {"unitvisc", {{0x0909, "dryvisc1"}, {0x0B05, "wetvisc1"}, {0x1209, "dryvisc2"}, {0x1405, "wetvisc2"}}},
      {"unitvol", {{0x0100, "tot1"}, {0x0102, "tot2"}}},
      {"unitvolflow",
       {{0x0000, "calcvolflow"}, {0x0001, "volumeflow1"}, {0x0002, "volumeflow2"}, {0x0003, "netvolflow"},
        {0x0004, "totvolflow"}, {0x0D00, "lowflow1"}, {0x1600, "lowflow2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(AddressesAndNames("variable_array_" + c.unit), c.elements);
  }

  // The two long groups are built from the matrix table itself, and the counts 94 and 36 also
  // check the table.
  for (const auto& [unit, count] : {std::pair{"unit_0", 94u}, std::pair{"unitlength", 36u}}) {
    SCOPED_TRACE(unit);
    Pairs expected;
    for (const auto& r : units::MatrixTable())
      if (r.unit == unit && r.address != 0x1A08) expected.emplace_back(r.address, std::string(r.variable));
    const Pairs got = AddressesAndNames("variable_array_" + std::string(unit));
    EXPECT_EQ(got.size(), count);
    EXPECT_EQ(got, expected);
  }
  const Pairs unit_0 = AddressesAndNames("variable_array_unit_0");
  // The ends of unit_0 show that its array keeps table order, from 0x0101 to 0x1B0B.
  EXPECT_EQ(unit_0.front(), (std::pair<std::uint16_t, std::string>{0x0101, "tot1ovl"}));
  EXPECT_EQ(unit_0.back(), (std::pair<std::uint16_t, std::string>{0x1B0B, "amplswgeneration"}));
  // 0x0500 and 0x1C00 both name secondary_variable_code, so each pair must still stand exactly
  // once.
  EXPECT_EQ(std::count(unit_0.begin(), unit_0.end(), std::pair<std::uint16_t, std::string>{0x0500, "secondary_variable_code"}), 1);
  EXPECT_EQ(std::count(unit_0.begin(), unit_0.end(), std::pair<std::uint16_t, std::string>{0x1C00, "secondary_variable_code"}), 1);
}

// The per-unit arrays together hold every address but the access code's, once.
TEST_F(UnitsArrays, PerUnitArraysPartitionTheTableButTheAccessCode) {
  // A multiset, so that an address held by two arrays shows up as a count of 2.
  std::multiset<std::uint16_t> addresses;
  std::size_t elements = 0;
  for (const auto& g : units::UnitGroups()) {
    for (const auto& e : Elements(std::string(g.array))) {
      addresses.insert(e.index);
      ++elements;
      EXPECT_EQ(e.kind, host::kVariable);
      EXPECT_EQ(e.description, "");
      EXPECT_EQ(e.help, "");
      // Each element's table row must carry the unit of the group whose array holds it.
      EXPECT_EQ(units::RowAt(e.index)->unit, g.unit) << e.index;
    }
  }
  // 192 is the 193 rows of the table less the access code; together with the next checks, every
  // other address stands in exactly one per-unit array.
  EXPECT_EQ(elements, 192u);
  EXPECT_EQ(addresses.count(0x1A08), 0u);
  for (const auto& r : units::MatrixTable()) {
    if (r.address == 0x1A08) continue;
    EXPECT_EQ(addresses.count(r.address), 1u) << r.address;
  }
}

// Both arrays are given a help text beforehand, so the end of the test can show that computing
// them leaves the host's held help unchanged.
TEST_F(UnitsArrays, WholeTableArraysShareTheirAddresses) {
  // What the host holds beforehand stays: neither array has a help text.
  for (const char* array : {"variable_array", "unit_array"})
    Host().Find(array, host::kItemArray).As<host::IItemArrayAttrs>()->SetHelp("held help");
  const auto variables = Elements("variable_array");
  const auto units_ = Elements("unit_array");
  ASSERT_EQ(variables.size(), 193u);
  ASSERT_EQ(units_.size(), 193u);
  std::set<std::uint16_t> distinct;
  std::set<std::string> unit_names;
  for (std::size_t i = 0; i < variables.size(); ++i) {
    SCOPED_TRACE(i);
    // Element i is compared with row i, so both whole-table arrays must follow the table order
    // exactly.
    const auto& row = units::MatrixTable()[i];
    EXPECT_EQ(variables[i].index, row.address);
    EXPECT_EQ(units_[i].index, row.address);
    EXPECT_EQ(variables[i].ref, row.variable);
    EXPECT_EQ(units_[i].ref, row.unit);
    for (const auto* e : {&variables[i], &units_[i]}) {
      EXPECT_EQ(e->kind, host::kVariable);
      EXPECT_EQ(e->description, "");
      EXPECT_EQ(e->help, "");
    }
    distinct.insert(row.address);
    unit_names.insert(units_[i].ref);
  }
  EXPECT_EQ(distinct.size(), 193u);
  // 18 distinct units; unit_0 stands 95 times, the 94 of its own array plus the access code's row,
  // which unit_array keeps.
  EXPECT_EQ(unit_names.size(), 18u);
  EXPECT_EQ(std::count_if(units_.begin(), units_.end(), [](const auto& e) { return e.ref == "unit_0"; }), 95);
  for (const char* array : {"variable_array", "unit_array"})
    EXPECT_EQ(Host().Find(array, host::kItemArray).As<host::IItemArrayAttrs>()->GetHelp(), "held help");
}

// Looking an address up as a path does: both heads of the second outputs name
// the secondary-variable code; an address the table lacks names nothing.
TEST_F(UnitsArrays, ElementLookupByAddress) {
  // Resolves an address the way a path does: the array item is fetched from the kernel and looked
  // up with an Integer variant, and "-" stands for no element.
  auto lookup = [&](const char* array, std::int16_t address) -> std::string {
    auto attrs = Host().Kernel()->GetItemArray(host::NewReference(array, host::kItemArray));
    auto item = Host().Kernel()->ResolveElement(attrs->GetItem()->AsItemArray(), host::Variant::Integer(address));
    return item ? item->GetReference()->GetName() : "-";
  };
  for (std::int16_t a : {0x0500, 0x1C00}) {
    EXPECT_EQ(lookup("variable_array", a), "secondary_variable_code");
    EXPECT_EQ(lookup("unit_array", a), "unit_0");
  }
  EXPECT_EQ(lookup("variable_array", 0x1A08), "hartaccesscode");
  // The whole table resolves the access code, but unit_0's array leaves it out and finds nothing.
  EXPECT_EQ(lookup("variable_array_unit_0", 0x1A08), "-");
  // Addresses the table lacks resolve to nothing in either whole-table array.
  for (std::int16_t a : {0x0300, 0x0704, 0x0F00, 0x1B0A}) {
    EXPECT_EQ(lookup("variable_array", a), "-") << a;
    EXPECT_EQ(lookup("unit_array", a), "-") << a;
  }
}

// The first list is still held when the second is requested, so differing pointers show a new list
// and cannot come from a reused address.
TEST_F(UnitsArrays, RepeatedRequestsAttachAFreshEqualList) {
  for (const char* array : {"variable_array", "unit_array", "variable_array_unitspeed"}) {
    SCOPED_TRACE(array);
    auto first = Host().ComputeArrayAttrs(*Model(), array)->GetElements();
    const Pairs before = AddressesAndNames(array);
    auto second = Host().ComputeArrayAttrs(*Model(), array)->GetElements();
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(AddressesAndNames(array), before);
    EXPECT_EQ(second->GetCount(), first->GetCount());
  }
}

// ---------------------------------------------------------------- index variables

TEST_F(UnitsArrays, IndexVariablesOfferTheirArraysAddressesInElementOrder) {
  struct Case {
    std::string variable;
    std::vector<std::uint16_t> indexes;  // empty: compared with the array alone
  };
  // Expected in element order, which is not ascending: 0x1C06 comes before 0x0702.
  const std::vector<Case> cases = {
      {"variable_array_index_unitseconds", {0x0406, 0x0503, 0x1C06, 0x0702}},  // not ascending
      {"variable_array_index_iout2scaleunits", {0x1C01, 0x1C02, 0x1C04}},
      {"variable_array_index_frequnit", {0x0504}},
      {"variable_array_index_foutpulsevalueunits", {0x0502}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    EXPECT_EQ(IndexList(c.variable), c.indexes);
  }
  // unit_0 offers 94 addresses without the access code, while the whole-table index offers all
  // 193, the access code and both secondary-variable heads once each.
  const auto unit_0 = IndexList("variable_array_index_unit_0");
  EXPECT_EQ(unit_0.size(), 94u);
  EXPECT_EQ(std::count(unit_0.begin(), unit_0.end(), 0x1A08), 0);
  for (std::uint16_t a : {0x0D09, 0x1609, 0x1B0B, 0x0500, 0x0501})
    EXPECT_EQ(std::count(unit_0.begin(), unit_0.end(), a), 1) << a;
  const auto all = IndexList("variable_array_index");
  EXPECT_EQ(all.size(), 193u);
  for (std::uint16_t a : {0x1A08, 0x0500, 0x1C00}) EXPECT_EQ(std::count(all.begin(), all.end(), a), 1) << a;
}

// All 19 alike but for the array: one label, LOCAL, INDEX of two bytes over
// their own array on the descriptor the host holds; handling, help and
// validity left as they were. A second request does not double the list.
TEST_F(UnitsArrays, EveryIndexVariableHasTheSameShape) {
  // 18 per-unit index variables from the group table plus the whole-table one make 19.
  std::vector<std::pair<std::string, std::string>> variables;
  for (const auto& g : units::UnitGroups()) variables.emplace_back(g.index_variable, g.array);
  variables.emplace_back("variable_array_index", "variable_array");
  ASSERT_EQ(variables.size(), 19u);
  EXPECT_EQ(units::IndexVariables().size(), 19u);
  for (const auto& [name, array] : variables) {
    SCOPED_TRACE(name);
    auto v = Host().Variable(name);
    // Help, handling, validity and the held descriptor are set beforehand, so the checks after
    // computing show that the module left them alone.
    v->SetHelp("held help");
    v->SetHandling(0, false);
    v->SetHandling(1, true);
    v->SetValidity(false);
    const auto held_descriptor = v->GetTypeDescriptor();

    // The recorded calls must come in the block order "LCT" and must neither make a new type
    // descriptor nor set validity or handling.
    const auto calls = RecordedVarAttrs(name);
    EXPECT_EQ(qrvtest::BlockOrder(calls), "LCT");
    for (const auto& c : calls) {
      EXPECT_FALSE(c.iface == "new" && c.member == "TypeDescriptor");
      EXPECT_NE(c.member, "SetValidity");
      EXPECT_NE(c.member, "SetHandling");
    }
    EXPECT_FALSE(Host().ComputeVarValidity(*Model(), name));
    EXPECT_EQ(v->GetLabel(), "variable_array_index");
    EXPECT_EQ(v->GetHelp(), "held help");
    EXPECT_FALSE(v->GetHandling(0));
    EXPECT_TRUE(v->GetHandling(1));
    // Of class flags 0 to 12, only flag 12 is set.
    for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(v->GetClass()->GetFlag(i), i == 12) << i;
    auto td = v->GetTypeDescriptor();
    // The same descriptor object as before: the module fills in the one the host holds rather than
    // attaching a new one.
    EXPECT_EQ(td.Get(), held_descriptor.Get());
    EXPECT_EQ(td->GetType(), 6);
    EXPECT_EQ(td->GetSize(), 2);
    ASSERT_TRUE(td->GetIndexedArray());
    EXPECT_EQ(td->GetIndexedArray()->GetID()->GetName(), array);
    // Requested a second time, the index list still equals the array's addresses in order, and its
    // length matches the element count, so nothing was appended twice.
    EXPECT_EQ(IndexList(name), Addresses(AddressesAndNames(array)));
    EXPECT_EQ(IndexList(name).size(), Elements(array).size());
  }
}

}  // namespace
