// The eight unit display selectors as the host receives them through the
// loaded module: their units, bounds, shared shape and write protection.
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/process/process.h"
#include "variables/protocol/definition.h"

namespace {

using host::ComPtr;
using host::Variant;

// One row per selector: its label, the host's maximum entry value, and the entry values in the
// order the module adds them.
struct Selector {
  const char* name;
  const char* label;
  std::int32_t bound;
  std::vector<std::int32_t> values;  // in the order added
};

const std::vector<Selector>& Selectors() {
  // Built once on first call. The unitvol_display row lacks 1 and 6 and the flow row lacks 1, 2,
  // 14 and 15, gaps that the test for unlisted values relies on.
  static const std::vector<Selector> rows = {
      {"unitvolflow_display", "Volume flow unit|049Einht. Vol. Fluss", 25,
       {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
      {"unitvol_display", "Volume unit|049Einheit Volumen", 8, {2, 3, 4, 5, 7, 8}},
      {"unitbbl", "Gallons/Barrel|049Gallonen/Barrel", 6, {1, 2, 3, 4, 5, 6}},
      {"unitlength_display", "Length unit|049Einheit Laenge", 2, {1, 2}},
      {"unitcablelength_display", "Cable length unit|049Einht. Kabellaenge", 2, {1, 2}},
      {"unitspeed_display", "Speed unit|049Einheit Geschw.", 2, {1, 2}},
      {"unittemp_display", "Temperature unit|049Einht. Temperatur", 4, {1, 2, 3, 4}},
      {"unitvisc_display", "Viscosity unit|049Einht. Viskositaet", 3, {1, 2, 3}},
  };
  return rows;
}

class UnitDisplay : public qrvtest::RegisteredHost {};

TEST_F(UnitDisplay, DefinesTheEightSelectors) {
  std::vector<std::string> defined, expected;
  // The module must define the selectors in exactly the table's order.
  for (const auto& def : process::UnitDisplayVariables()) defined.emplace_back(def.name);
  for (const auto& row : Selectors()) expected.emplace_back(row.name);
  EXPECT_EQ(defined, expected);
}

TEST_F(UnitDisplay, EachSelectorHasItsBoundAndUnitsOnTheHostsDescriptor) {
  Set("write_protect", 0);
  for (const auto& row : Selectors()) {
    SCOPED_TRACE(row.name);
    auto before = Host().Variable(row.name)->GetTypeDescriptor();
    auto calls = RecordedVarAttrs(row.name);
    auto obj = Host().Variable(row.name);
    // Only the label, class, handling and type blocks appear, with no validity and no unit block.
    EXPECT_EQ(qrvtest::BlockOrder(calls), "LCDT");
    EXPECT_EQ(obj->GetLabel(), row.label);
    EXPECT_FALSE(obj->GetHelp().has_value());
    EXPECT_FALSE(obj->GetConstantUnit().has_value());
    // Of flags 0 to 12, only flag 3 is set.
    for (std::int32_t flag = 0; flag <= 12; ++flag) EXPECT_EQ(obj->GetClass()->GetFlag(flag), flag == 3) << flag;

    auto td = obj->GetTypeDescriptor();
    // The same pointer shows the host's descriptor is kept and filled rather than replaced.
    EXPECT_EQ(td.Get(), before.Get());
    EXPECT_EQ(td->GetType(), protocol::ENUMERATED);
    EXPECT_EQ(td->GetSize(), 1);
    EXPECT_EQ(td->GetMaxEnumValue(), row.bound);
    EXPECT_FALSE(td->GetDisplayFormat().has_value());
    std::vector<std::int32_t> values;
    for (auto& e : td->GetEnumValues()) {
      values.push_back(e->GetValue());
      EXPECT_EQ(e->GetHelp(), "") << e->GetValue();
    }
    // The values are compared in order, so an entry added out of order fails.
    EXPECT_EQ(values, row.values);

    // Always valid: neither procedure touches validity.
    for (const auto& c : calls) EXPECT_NE(c.member, "SetValidity");
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      // The validity procedure reports true and records no SetValidity.
      EXPECT_TRUE(Host().ComputeVarValidity(*Model(), row.name));
    }
    EXPECT_EQ(rec.Count("IVariableAttrs", "SetValidity"), 0u);

    EXPECT_FALSE(obj->GetPreEditActions());
    auto post = obj->GetPostEditActions();
    ASSERT_TRUE(post);
    ASSERT_EQ(post->GetCount(), 1);
    // Each selector must carry the single post-edit method give_update_notice and no pre-edit
    // actions.
    EXPECT_EQ(post->GetAt(0)->GetName(), "give_update_notice");
    EXPECT_EQ(post->GetAt(0)->GetKind(), host::kMethod);
  }
}

// The unit texts that are easy to get wrong: the degree sign is U+00B0 in UTF-8.
TEST_F(UnitDisplay, UnitTextsAsTheInstrumentShowsThem) {
  struct Case {
    const char* name;
    std::int32_t value;
    const char* text;
  };
  // Together with the rest below, each entry value of every Selectors row appears in this table
  // exactly once.
  const std::vector<Case> cases = {
      {"unittemp_display", 1, "\xC2\xB0" "C"}, {"unittemp_display", 2, "K"},
      {"unittemp_display", 3, "\xC2\xB0" "F"}, {"unittemp_display", 4, "\xC2\xB0" "R"},
      {"unitvolflow_display", 3, "dm3/s"},      {"unitvolflow_display", 13, "m3/h"},
      {"unitvolflow_display", 16, "gal/min"},   {"unitvolflow_display", 22, "mgd"},
      {"unitvolflow_display", 25, "bbl/day"},   {"unitvol_display", 3, "l"},
      {"unitvol_display", 8, "bbl"},            {"unitbbl", 2, "US: 31.5 gal/bbl"},
      {"unitbbl", 5, "Imp: 36.0 gal/bbl"},      {"unitlength_display", 2, "inch"},
      {"unitcablelength_display", 2, "feet"},   {"unitspeed_display", 2, "ft/s"},
      {"unitvisc_display", 1, "mm2/s"},         {"unitvisc_display", 3, "St"},
      // The rest of every list, so each unit text is held here once.
      {"unitvolflow_display", 4, "dm3/min"},    {"unitvolflow_display", 5, "dm3/h"},
      {"unitvolflow_display", 6, "l/s"},        {"unitvolflow_display", 7, "l/min"},
      {"unitvolflow_display", 8, "l/h"},        {"unitvolflow_display", 9, "hl/min"},
      {"unitvolflow_display", 10, "hl/h"},      {"unitvolflow_display", 11, "m3/s"},
      {"unitvolflow_display", 12, "m3/min"},    {"unitvolflow_display", 17, "gal/hr"},
      {"unitvolflow_display", 18, "gal/day"},   {"unitvolflow_display", 19, "gpm"},
      {"unitvolflow_display", 20, "gph"},       {"unitvolflow_display", 21, "gpd"},
      {"unitvolflow_display", 23, "bbl/min"},   {"unitvolflow_display", 24, "bbl/hr"},
      {"unitvol_display", 2, "dm3"},            {"unitvol_display", 4, "hl"},
      {"unitvol_display", 5, "m3"},             {"unitvol_display", 7, "gal"},
      {"unitbbl", 1, "US: 31.0 gal/bbl"},       {"unitbbl", 3, "US: 42.0 gal/bbl"},
      {"unitbbl", 4, "US: 55.0 gal/bbl"},       {"unitbbl", 6, "Imp: 42.0 gal/bbl"},
      {"unitlength_display", 1, "mm"},          {"unitcablelength_display", 1, "m"},
      {"unitspeed_display", 1, "m/s"},          {"unitvisc_display", 2, "cSt"},
  };
  for (const auto& c : cases) {
    auto entry = Compute(c.name)->GetTypeDescriptor()->GetEnumValue(c.value);  // raises when absent
    EXPECT_EQ(entry->GetDescription(), c.text) << c.name << " " << c.value;
  }
}

TEST_F(UnitDisplay, WriteProtectionWithholdsWriteAfterOneRead) {
  struct Case {
    std::int32_t write_protect;
    bool write;
  };
  for (const auto& row : Selectors())
    for (Case c : {Case{0, true}, Case{1, false}, Case{250, false}, Case{253, false}}) {
      SCOPED_TRACE(std::string(row.name) + " write_protect " + std::to_string(c.write_protect));
      Set("write_protect", c.write_protect);
      auto calls = RecordedVarAttrs(row.name);
      std::vector<std::string> handling, reads;
      for (const auto& call : calls) {
        if (call.member == "SetHandling") handling.push_back(call.args);
        if (call.iface == "IKernel" && call.member == "GetVariable") reads.push_back(call.args);
      }
      std::vector<std::string> expected = {"0, False", "1, False", "1, True"};
      if (c.write) expected.push_back("0, True");
      EXPECT_EQ(handling, expected);
      // The only read is a single one of write_protect.
      EXPECT_EQ(reads, std::vector<std::string>{"ref(write_protect,0)"});
    }
}

// A value the instrument holds without an entry stays as it is; no entry is made up for it.
TEST_F(UnitDisplay, ValueWithoutEntryIsLeftAlone) {
  struct Case {
    const char* name;
    std::int32_t value;
  };
  // Each value falls in a gap of its selector's list: unitvol_display lacks 1 and 6, and
  // unitvolflow_display lacks 14.
  for (Case c : {Case{"unitvol_display", 1}, Case{"unitvol_display", 6}, Case{"unitvolflow_display", 14}}) {
    Set(c.name, c.value);
    auto obj = Compute(c.name);
    // The held value comes back unchanged as a Long, and no entry with that value is added.
    EXPECT_EQ(obj->GetValue(), Variant::Long(c.value)) << c.name;
    for (auto& e : obj->GetTypeDescriptor()->GetEnumValues()) EXPECT_NE(e->GetValue(), c.value) << c.name;
  }
}

}  // namespace
