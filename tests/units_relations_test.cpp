// The unit and refresh relations through the loaded module: every relation's
// lists in order, fresh lists on every request, the order of the host calls,
// and the facts the lists imply (the counts, the units the matrix-address table
// reports the dependents in, no variable twice).
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/vocabulary.h"
#include "tests/test_support.h"
#include "units/matrix_table.h"
#include "units/relations.h"

namespace {

using host::ComPtr;
using Names = std::vector<std::string>;

// "a b c" as {"a", "b", "c"}.
Names Split(const std::string& words) {
  // Splits on any run of whitespace. An empty string gives an empty list.
  Names out;
  std::istringstream in(words);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

Names NamesOf(const ComPtr<host::IRelationItemList>& list) {
  Names out;
  // A null list yields no names, so a relation that never attached a list compares equal to an
  // empty expectation.
  if (!list) return out;
  for (std::int32_t i = 0; i < list->GetCount(); ++i) {
    auto ref = list->GetAt(i);
    // Every listed reference must be of variable kind.
    EXPECT_EQ(ref->GetKind(), host::kVariable);
    out.push_back(ref->GetName());
  }
  return out;
}

bool IsVariable(std::string_view name) {
  return std::find(frame::kVariableNames.begin(), frame::kVariableNames.end(), name) != frame::kVariableNames.end();
}

// Wraps the host's unit and refresh computations for the current model.
class UnitsRelations : public qrvtest::RegisteredHost {
 protected:
  ComPtr<host::IUnitRelationAttrs> Unit(const std::string& name) { return Host().ComputeUnitSpecifier(*Model(), name); }
  ComPtr<host::IRefreshRelationAttrs> Refresh(const std::string& name) {
    return Host().ComputeRefreshSpecifier(*Model(), name);
  }
};

// ---------------------------------------------------------------- unit relations

struct UnitCase {
  // Holds the relation name, its unit variable, and the dependents space-separated in their
  // expected order.
  std::string name, unit, dependents;
};
// The entries are matched, index by index, with frame::kUnitRelationNames. There are 19 of them.
const std::vector<UnitCase> kUnitRelations = {
    {"unitvolflow_unitrelation", "unitvolflow", "calcvolflow volumeflow1 volumeflow2 netvolflow totvolflow lowflow1 lowflow2"},
    {"unitvol_unitrelation", "unitvol", "tot1 tot2"},
    {"unitlength_unitrelation1", "unitlength",
     "drydiameter1 drycirc1 drythick1 dryrough1 wirelength1 wetdiameter1 wetcirc1 wetthick1 wetrough1 sensordist1 "
     "refthickvalue1 wallthick1"},
    {"unitlength_unitrelation2", "unitlength",
     "drydiameter2 drycirc2 drythick2 dryrough2 wirelength2 wetdiameter2 wetcirc2 wetthick2 wetrough2 sensordist2 "
     "refthickvalue2 wallthick2"},
    {"unitlength_unitrelation3", "unitlength",
     "wetsensordist1 wetsensordevdist1 wetsensorarclength1 wetsensordevarclength1 wetdist1 wetdevdist1 "
     "wetsensordist2 wetsensordevdist2 wetsensorarclength2 wetsensordevarclength2 wetdist2 wetdevdist2"},
    {"unitcablelength_unitrelation", "unitcablelength", "sensorcable1 sensorcable2 wetsensorcable1 wetsensorcable2"},
    {"unitspeed_unitrelation1", "unitspeed",
     "calcspeed speed1 dry1speed1 dry1speed2 flowspeed1 minsvelocliq1 maxsvelocliq1 speedlong1 dispspeedlong1"},
    {"unitspeed_unitrelation2", "unitspeed",
     "speed2 dry2speed1 dry2speed2 flowspeed2 minsvelocliq2 maxsvelocliq2 speedlong2 dispspeedlong2"},
    {"unittemp_unitrelation", "unittemp", "drytemp1 drytemp2"},
    {"unitvisc_unitrelation", "unitvisc", "dryvisc1 wetvisc1 dryvisc2 wetvisc2"},
    {"iout1scaleunits_unitrelation", "iout1scaleunits", "iout1zeroscale iout1fullscale1 iout1fullscale2"},
    {"foutpulsevalueunits_unitrelation", "foutpulsevalueunits", "foutpulsevalue"},
    {"frequnit_unitrelation", "frequnit", "foutfreq"},
    {"foutscaleunits_unitrelation", "foutscaleunits", "foutzeroscale foutfullscale"},
    {"iout2scaleunits_unitrelation", "iout2scaleunits", "iout2zeroscale iout2fullscale1 iout2fullscale2"},
    {"rel1units_unitrelation", "rel1units", "rel1on rel1off"},
    {"rel2units_unitrelation", "rel2units", "rel2on rel2off"},
    {"unitseconds_unitrelation", "unitseconds", "iout1timeconst iout2timeconst foutpulsewidth dispdamping"},
    {"unitnanoseconds_unitrelation", "unitnanoseconds", "pipo1 pipo2"},
};

// "Never growing" means that a second request rebuilds the dependent list instead of appending to
// it.
TEST_F(UnitsRelations, EveryUnitRelationInOrderAndNeverGrowing) {
  ASSERT_EQ(kUnitRelations.size(), frame::kUnitRelationNames.size());
  for (std::size_t i = 0; i < kUnitRelations.size(); ++i) {
    const auto& c = kUnitRelations[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frame::kUnitRelationNames[i], c.name);
    // Keeps the first dependent list so the second request can be shown to attach a new one.
    auto first = Unit(c.name);
    const auto list = first->GetDependentList();
    auto again = Unit(c.name);
    // The same attrs object comes back each time. Only its dependent list is replaced.
    EXPECT_EQ(first.Get(), again.Get());
    EXPECT_NE(again->GetDependentList().Get(), list.Get());
    EXPECT_EQ(again->GetUnitVariable()->GetName(), c.unit);
    EXPECT_EQ(again->GetUnitVariable()->GetKind(), host::kVariable);
    // Names are read after the second request. A list that had been appended to would show each
    // dependent twice.
    EXPECT_EQ(NamesOf(again->GetDependentList()), Split(c.dependents));
  }
}

// The dependents are exactly the parameters the matrix-address table reports
// in a unit, each in the relation of its unit, but for the transit times and
// their differences, which carry a constant unit of their own.
TEST_F(UnitsRelations, DependentsAreTheTablesParametersWithAFollowingUnit) {
  std::map<std::string, std::string> unit_of;  // dependent -> the relation's unit variable
  std::size_t entries = 0;
  std::map<std::string, int> relations_per_unit;
  // Counts every dependent entry and maps each name to its relation's unit variable. A failed
  // emplace reports a name listed in two relations.
  for (const auto& r : units::UnitRelations()) {
    ++relations_per_unit[std::string(r.unit_variable)];
    for (auto d : r.dependents) {
      ++entries;
      EXPECT_TRUE(unit_of.emplace(std::string(d), std::string(r.unit_variable)).second) << d << " twice";
    }
  }
  // With 92 entries and 92 distinct names, no dependent repeats, whether within one relation or
  // across two.
  EXPECT_EQ(entries, 92u);
  EXPECT_EQ(unit_of.size(), 92u);
  // There are 16 unit variables with relations: unitlength has 3, unitspeed has 2, and each of the
  // other 14 has one. That gives 14 + 3 + 2 = 19 relations, as in kUnitRelations.
  EXPECT_EQ(relations_per_unit.size(), 16u);
  EXPECT_EQ(relations_per_unit["unitlength"], 3);
  EXPECT_EQ(relations_per_unit["unitspeed"], 2);
  // unitmicroseconds and unit_0 appear in the table but head no relation.
  EXPECT_FALSE(relations_per_unit.contains("unitmicroseconds"));
  EXPECT_FALSE(relations_per_unit.contains("unit_0"));

  std::map<std::string, std::string> expected;
  // Builds the expected map from the table, leaving out unit_0's rows, unitmicroseconds's rows,
  // and the two flowdelta variables. secondary_variable_code, the only duplicate name, is one of
  // unit_0's rows and so never reaches the emplace.
  for (const auto& row : units::MatrixTable()) {
    if (row.unit == "unit_0" || row.unit == "unitmicroseconds") continue;
    if (row.variable == "flowdelta1" || row.variable == "flowdelta2") continue;
    expected.emplace(std::string(row.variable), std::string(row.unit));
  }
  // Map equality requires the same names with the same unit on both sides.
  EXPECT_EQ(unit_of, expected);
}

// The host takes a dependent's unit from its relation only while the variable
// sets none of its own: every dependent is computed as its subsystem defines
// it, FLOAT but for the two unsigned ones, without a constant unit; the transit
// times and their differences, in no relation, carry theirs.
TEST_F(UnitsRelations, DependentsDeclareNoUnitOfTheirOwn) {
  for (const auto& r : units::UnitRelations()) {
    for (auto d : r.dependents) {
      const std::string name(d);
      SCOPED_TRACE(name);
      // Computes each dependent's attributes through the host, so the constant unit and type are
      // read as the module sets them.
      auto v = Host().ComputeVarAttrs(*Model(), name);
      EXPECT_FALSE(v->GetConstantUnit().has_value());
      const bool unsigned_integer = name == "foutfreq" || name == "dispdamping";
      // Type 3 applies to foutfreq and dispdamping, and type 0 to every other dependent.
      EXPECT_EQ(v->GetTypeDescriptor()->GetType(), unsigned_integer ? 3 : 0);
    }
  }
  // These six variables carry a constant unit: "us" for the four runtimes and "ns" for the two
  // deltas. None of them is a dependent of any relation.
  const std::pair<const char*, const char*> own_units[] = {{"flow1runtime1", "us"}, {"flow1runtime2", "us"},
                                                           {"flow2runtime1", "us"}, {"flow2runtime2", "us"},
                                                           {"flowdelta1", "ns"},    {"flowdelta2", "ns"}};
  for (const auto& [name, unit] : own_units)
    EXPECT_EQ(Host().ComputeVarAttrs(*Model(), name)->GetConstantUnit(), std::optional<std::string>(unit)) << name;
}

TEST_F(UnitsRelations, UnitRelationCallsInTheirOrder) {
  // Collects host calls only while a ScopedRecording is alive.
  host::CallRecorder rec;
  {
    // Recording ends when this block closes, so only the one unit computation is captured.
    host::ScopedRecording on(rec);
    Unit("unittemp_unitrelation");
  }
  // The unit variable is set first. Then an empty list is attached, and then each dependent is
  // added in order. For each dependent, the module creates a reference, names it with kind 0,
  // fetches the list again and adds the reference.
  const std::vector<std::string> expected = {
      "new.ItemReference()",
      R"(IItemReference.SetNameAndKind("unittemp", 0))",
      "IUnitRelationAttrs.SetUnitVariable(ref(unittemp,0))",
      "new.RelationItemList()",
      "IUnitRelationAttrs.SetDependentList(<object>)",
      "new.ItemReference()",
      R"(IItemReference.SetNameAndKind("drytemp1", 0))",
      "IUnitRelationAttrs.GetDependentList()",
      "IRelationItemList.Add(ref(drytemp1,0))",
      "new.ItemReference()",
      R"(IItemReference.SetNameAndKind("drytemp2", 0))",
      "IUnitRelationAttrs.GetDependentList()",
      "IRelationItemList.Add(ref(drytemp2,0))",
  };
  std::vector<std::string> got;
  for (const auto& c : rec.Calls())
    if (c.iface != "ComputeUnitSpecifier") got.push_back(c.ToString());
  EXPECT_EQ(got, expected);
}

// A name of no relation leaves the object as it came.
TEST_F(UnitsRelations, ANameOfNoRelationLeavesTheObjectUnchanged) {
  // None of these names heads a relation. unitmicroseconds and unit_0 have no relation at all, and
  // unitvolflow's only relation is the unnumbered unitvolflow_unitrelation.
  for (std::string name : {"unitmicroseconds_unitrelation", "unit_0_unitrelation", "unitvolflow_unitrelation2"}) {
    SCOPED_TRACE(name);
    auto obj = host::Create<host::IUnitRelationAttrs>(host::HostClass::UnitRelationAttrs);
    // Calls the model directly, with a freshly created object, so the returned pointer can be
    // compared with the one passed in.
    ComPtr<host::IUnitRelationAttrs> result = Model()->ComputeUnitSpecifier(Host().Kernel(), Host().ComponentModel(), name, obj);
    EXPECT_EQ(result.Get(), obj.Get());
    EXPECT_FALSE(obj->GetUnitVariable());
    EXPECT_FALSE(obj->GetDependentList());
    // The refresh computation must also leave both of its lists unset for these names.
    auto refresh = host::Create<host::IRefreshRelationAttrs>(host::HostClass::RefreshRelationAttrs);
    Model()->ComputeRefreshSpecifier(Host().Kernel(), Host().ComponentModel(), name, refresh);
    EXPECT_FALSE(refresh->GetTriggerList());
    EXPECT_FALSE(refresh->GetRefreshList());
  }
}

// ---------------------------------------------------------------- refresh relations

struct RefreshCase {
  // Holds the relation name, its triggers, and the refreshed variables, both space-separated in
  // their expected order.
  std::string name, triggers, refresh;
};
// There are 50 entries, matched index by index with frame::kRefreshRelationNames. Only the two
// wetdistances relations have more than one trigger.
const std::vector<RefreshCase> kRefreshRelations = {
    {"unitvolflowdisplay_refresh1", "unitvolflow_display",
     "unitvolflow iout1scaleunits iout1zeroscale iout1fullscale1 iout1fullscale2 rel1units rel1on rel1off lowflow1"},
    {"unitvolflowdisplay_refresh2", "unitvolflow_display",
     "iout2scaleunits iout2zeroscale iout2fullscale1 iout2fullscale2 foutscaleunits foutzeroscale foutfullscale "
     "rel2units rel2on rel2off lowflow2"},
    {"unitvoldisplay_refresh", "unitvol_display", "unitvol foutpulsevalueunits foutpulsevalue"},
    {"unitlengthdisplay_refresh1", "unitlength_display",
     "unitlength drydiameter1 drycirc1 drythick1 dryrough1 wirelength1 wetdiameter1 wetcirc1 wetthick1 wetrough1 "
     "sensordist1 refthickvalue1 wallthick1"},
    {"unitlengthdisplay_refresh2", "unitlength_display",
     "drydiameter2 drycirc2 drythick2 dryrough2 wirelength2 wetdiameter2 wetcirc2 wetthick2 wetrough2 sensordist2 "
     "refthickvalue2 wallthick2"},
    {"unitlengthdisplay_refresh3", "unitlength_display",
     "wetsensordist1 wetsensordevdist1 wetsensorarclength1 wetsensordevarclength1 wetdist1 wetdevdist1 "
     "wetsensordist2 wetsensordevdist2 wetsensorarclength2 wetsensordevarclength2 wetdist2 wetdevdist2"},
    {"unitcablelengthdisplay_refresh", "unitcablelength_display",
     "unitcablelength sensorcable1 sensorcable2 wetsensorcable1 wetsensorcable2"},
    {"unitspeeddisplay_refresh1", "unitspeed_display",
     "unitspeed dry1speed1 dry1speed2 flowspeed1 minsvelocliq1 maxsvelocliq1 speedlong1 dispspeedlong1 rel1units "
     "rel1on rel1off"},
    {"unitspeeddisplay_refresh2", "unitspeed_display",
     "dry2speed1 dry2speed2 flowspeed2 minsvelocliq2 maxsvelocliq2 speedlong2 dispspeedlong2 rel2units rel2on rel2off"},
    {"unitspeeddisplay_refresh3", "unitspeed_display",
     "iout1scaleunits iout1zeroscale iout1fullscale1 iout1fullscale2 iout2scaleunits iout2zeroscale iout2fullscale1 "
     "iout2fullscale2 foutscaleunits foutzeroscale foutfullscale"},
    {"unittempdisplay_refresh", "unittemp_display", "unittemp drytemp1 drytemp2"},
    {"unitviscdisplay_refresh", "unitvisc_display", "unitvisc dryvisc1 wetvisc1 dryvisc2 wetvisc2"},
    {"primary_variable_code_refresh", "primary_variable_code",
     "iout1scaleunits iout1zeroscale iout1fullscale1 iout1fullscale2"},
    {"ioutfullscale1_refresh", "ioutfullscale1", "iout1actfullscale"},
    {"secondary_variable_code_refresh1", "secondary_variable_code",
     "iout2scaleunits iout2zeroscale iout2fullscale1 iout2fullscale2 foutscaleunits foutzeroscale foutfullscale"},
    {"ioutfullscale2_refresh", "ioutfullscale2", "iout2actfullscale"},
    {"rel1assign_refresh", "rel1assign", "rel1units rel1on rel1off"},
    {"rel2assign_refresh", "rel2assign", "rel2units rel2on rel2off"},
    {"pipematerialcd1_refresh", "pipematerialcd1", "speedlong1"},
    {"drypipedata1_refresh", "drypipedata1", "dry1speed1 sensor1pos1 sensor1pos2 sensordist1 wirelength1"},
    {"drydiameter1_refresh", "drydiameter1", "drycirc1 sensormounting1 sensor1pos1 sensor1pos2 sensordist1 wirelength1"},
    {"drycirc1_refresh", "drycirc1", "drydiameter1 sensormounting1 sensor1pos1 sensor1pos2 sensordist1 wirelength1"},
    {"drythick1_refresh", "drythick1", "sensor1pos1 sensor1pos2 sensordist1 wirelength1"},
    {"dry1speed1_refresh", "dry1speed1", "sensor1pos1 sensor1pos2 sensordist1 wirelength1"},
    {"dryfluid1_refresh", "dryfluid1", "dry1speed2 dryvisc1 sensor1pos1 sensor1pos2 sensordist1 wirelength1"},
    {"drytemp1_refresh", "drytemp1", "dry1speed2 dryvisc1 sensor1pos1 sensor1pos2 sensordist1 wirelength1"},
    {"dry1speed2_refresh", "dry1speed2", "sensor1pos1 sensor1pos2 sensordist1 wirelength1"},
    {"sensortyp1_refresh", "sensortyp1", "sensormounting1"},
    {"sensormounting1_refresh", "sensormounting1", "sensor1pos1 sensor1pos2 sensordist1 wirelength1"},
    {"wetdiameter1_refresh", "wetdiameter1", "wetcirc1"},
    {"wetcirc1_refresh", "wetcirc1", "wetdiameter1"},
    {"wetdistances1_refresh", "transconf wetdiameter1 wetcirc1 wetthick1", "wetsensordist1 wetsensorarclength1 wetdist1"},
    {"pipematerialcd2_refresh", "pipematerialcd2", "speedlong2"},
    {"drypipedata2_refresh", "drypipedata2", "dry2speed1 sensor2pos1 sensor2pos2 sensordist2 wirelength2"},
    {"drydiameter2_refresh", "drydiameter2", "drycirc2 sensormounting2 sensor2pos1 sensor2pos2 sensordist2 wirelength2"},
    {"drycirc2_refresh", "drycirc2", "drydiameter2 sensormounting2 sensor2pos1 sensor2pos2 sensordist2 wirelength2"},
    {"drythick2_refresh", "drythick2", "sensor2pos1 sensor2pos2 sensordist2 wirelength2"},
    {"dry2speed1_refresh", "dry2speed1", "sensor2pos1 sensor2pos2 sensordist2 wirelength2"},
    {"dryfluid2_refresh", "dryfluid2", "dry2speed2 dryvisc2 sensor2pos1 sensor2pos2 sensordist2 wirelength2"},
    {"drytemp2_refresh", "drytemp2", "dry2speed2 dryvisc2 sensor2pos1 sensor2pos2 sensordist2 wirelength2"},
    {"dry2speed2_refresh", "dry2speed2", "sensor2pos1 sensor2pos2 sensordist2 wirelength2"},
    {"sensortyp2_refresh", "sensortyp2", "sensormounting2"},
    {"sensormounting2_refresh", "sensormounting2", "sensor2pos1 sensor2pos2 sensordist2 wirelength2"},
    {"wetdiameter2_refresh", "wetdiameter2", "wetcirc2"},
    {"wetcirc2_refresh", "wetcirc2", "wetdiameter2"},
    {"wetdistances2_refresh", "transconf wetdiameter2 wetcirc2 wetthick2", "wetsensordist2 wetsensorarclength2 wetdist2"},
    {"hartaccesscode_refresh", "hartaccesscode", "privatecode write_protect"},
    {"systemrst1_refresh", "systemrst",
     "unitvolflow_display unitvol_display unitbbl unitlength_display unitcablelength_display unitspeed_display "
     "unittemp_display unitvisc_display tot1assign tot2assign primary_variable_code secondary_variable_code "
     "rel1assign rel2assign tertiary_variable_code fourth_variable_code transconf"},
    {"systemrst2_refresh", "systemrst",
     "dispdamping dispformatflow dispformattot dispcontrast displanguage disptst drypipedata1 drydiameter1 drythick1 "
     "dry1speed1 dryfluid1 drytemp1 dry1speed2 dryvisc1"},
    {"systemrst3_refresh", "systemrst",
     "sensortyp1 sensorcable1 sensormounting1 sensor1pos1 sensor1pos2 sensordist1 wirelength1 lowflow1 polarity1 "
     "direction1"},
};

// "Never growing" means that each request replaces both lists instead of appending to them.
TEST_F(UnitsRelations, EveryRefreshRelationInOrderAndNeverGrowing) {
  ASSERT_EQ(kRefreshRelations.size(), frame::kRefreshRelationNames.size());
  for (std::size_t i = 0; i < kRefreshRelations.size(); ++i) {
    const auto& c = kRefreshRelations[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frame::kRefreshRelationNames[i], c.name);
    auto first = Refresh(c.name);
    const auto triggers = first->GetTriggerList();
    const auto refresh = first->GetRefreshList();
    auto again = Refresh(c.name);
    // Both lists must be new objects on the second request. Names are then read from these, so any
    // appending would show up as doubled names.
    EXPECT_NE(again->GetTriggerList().Get(), triggers.Get());
    EXPECT_NE(again->GetRefreshList().Get(), refresh.Get());
    EXPECT_EQ(NamesOf(again->GetTriggerList()), Split(c.triggers));
    EXPECT_EQ(NamesOf(again->GetRefreshList()), Split(c.refresh));
  }
}

// The refresh list is created, attached and filled completely before the trigger list is even
// created. Each Add is preceded by a fresh GetRefreshList or GetTriggerList.
TEST_F(UnitsRelations, RefreshListIsAttachedAndFilledBeforeTheTriggerList) {
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Refresh("hartaccesscode_refresh");
  }
  const std::vector<std::string> expected = {
      "new.RelationItemList()",
      "IRefreshRelationAttrs.SetRefreshList(<object>)",
      "new.ItemReference()",
      R"(IItemReference.SetNameAndKind("privatecode", 0))",
      "IRefreshRelationAttrs.GetRefreshList()",
      "IRelationItemList.Add(ref(privatecode,0))",
      "new.ItemReference()",
      R"(IItemReference.SetNameAndKind("write_protect", 0))",
      "IRefreshRelationAttrs.GetRefreshList()",
      "IRelationItemList.Add(ref(write_protect,0))",
      "new.RelationItemList()",
      "IRefreshRelationAttrs.SetTriggerList(<object>)",
      "new.ItemReference()",
      R"(IItemReference.SetNameAndKind("hartaccesscode", 0))",
      "IRefreshRelationAttrs.GetTriggerList()",
      "IRelationItemList.Add(ref(hartaccesscode,0))",
  };
  std::vector<std::string> got;
  for (const auto& c : rec.Calls())
    if (c.iface != "ComputeRefreshSpecifier") got.push_back(c.ToString());
  EXPECT_EQ(got, expected);
}

// The counts the lists imply, and that no list names a variable twice or its own trigger.
TEST_F(UnitsRelations, RefreshListCounts) {
  std::size_t trigger_entries = 0, refresh_entries = 0;
  std::set<std::string_view> triggers, refreshed;
  std::map<std::string_view, int> relations_of_trigger, lists_of_refreshed;
  for (const auto& r : units::RefreshRelations()) {
    SCOPED_TRACE(r.name);
    // A relation has either one trigger or four. Four applies, for example, to
    // wetdistances1_refresh: transconf, wetdiameter1, wetcirc1 and wetthick1.
    EXPECT_TRUE(r.triggers.size() == 1 || r.triggers.size() == 4);
    EXPECT_GE(r.refresh.size(), 1u);
    // The largest list has 17 names, in systemrst1_refresh.
    EXPECT_LE(r.refresh.size(), 17u);
    EXPECT_EQ(std::set<std::string_view>(r.refresh.begin(), r.refresh.end()).size(), r.refresh.size());
    EXPECT_EQ(std::set<std::string_view>(r.triggers.begin(), r.triggers.end()).size(), r.triggers.size());
    for (auto t : r.triggers) {
      // No relation refreshes its own trigger. For example, drydiameter1_refresh lists drycirc1
      // but not drydiameter1.
      EXPECT_EQ(std::count(r.refresh.begin(), r.refresh.end(), t), 0) << t;
      ++relations_of_trigger[t];
    }
    for (auto n : r.refresh) ++lists_of_refreshed[n];
    trigger_entries += r.triggers.size();
    refresh_entries += r.refresh.size();
    triggers.insert(r.triggers.begin(), r.triggers.end());
    refreshed.insert(r.refresh.begin(), r.refresh.end());
  }
  EXPECT_EQ(units::RefreshRelations().size(), 50u);
  // Trigger entries total 56: 48 relations with one trigger plus 2 relations with four give 48 +
  // 8.
  EXPECT_EQ(trigger_entries, 56u);
  EXPECT_EQ(triggers.size(), 44u);
  EXPECT_EQ(refresh_entries, 271u);
  EXPECT_EQ(refreshed.size(), 126u);
  std::set<std::string_view> all = triggers;
  all.insert(refreshed.begin(), refreshed.end());
  // The union has 135 names, so 44 + 126 − 135 = 35 names act both as a trigger and as a refreshed
  // variable.
  EXPECT_EQ(all.size(), 135u);
  for (auto n : all) EXPECT_TRUE(IsVariable(n)) << n;

  // systemrst, unitlength_display and unitspeed_display each trigger three relations.
  for (auto t : {"systemrst", "unitlength_display", "unitspeed_display"}) EXPECT_EQ(relations_of_trigger[t], 3) << t;
  for (auto t : {"unitvolflow_display", "transconf", "wetdiameter1", "wetcirc1", "wetdiameter2", "wetcirc2"})
    EXPECT_EQ(relations_of_trigger[t], 2) << t;
  EXPECT_EQ(relations_of_trigger["secondary_variable_code"], 1);
  // sensordist1 and wirelength1 are refreshed by 11 relations, and sensor1pos1 and sensor1pos2 by
  // 10.
  for (auto n : {"sensordist1", "wirelength1"}) EXPECT_EQ(lists_of_refreshed[n], 11) << n;
  for (auto n : {"sensor1pos1", "sensor1pos2"}) EXPECT_EQ(lists_of_refreshed[n], 10) << n;
  std::size_t single = 0;
  for (const auto& r : units::RefreshRelations()) single += r.refresh.size() == 1;
  // Ten relations refresh a single variable. Examples are ioutfullscale1_refresh,
  // sensortyp1_refresh and wetcirc2_refresh.
  EXPECT_EQ(single, 10u);
}

}  // namespace
