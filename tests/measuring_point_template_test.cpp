// The channel template: channel 2 follows channel 1 by one rule, apart from
// the listed departures, and the placeholders answer for what a configuration
// lacks.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tests/measuring_point_twins.h"
#include "variables/measuring_point/measuring_point.h"

namespace {

using qrvtest::Departure;
using qrvtest::TwinProcedure;
constexpr auto kAttributes = TwinProcedure::Attributes;
constexpr auto kValidity = TwinProcedure::Validity;

class MeasuringPointTemplate : public qrvtest::MeasuringPointTwins {};

TEST_F(MeasuringPointTemplate, ChannelTwoFollowsItsTwinApartFromTheListedDepartures) {
  // The nine names choose which families the twin comparison covers; each departure found pairs a
  // channel-2 variable with the procedure, attributes or validity, whose result differs from its
  // channel-1 twin's.
  const auto found = Departures(qrvtest::TwinFamilies({"wall thickness", "clamp-on pipe", "clamp-on sensor",
                                                       "insertion pipe", "insertion sensor", "process",
                                                       "time measurement", "calibration", "placeholders"}));
  // The difference text of every departure is gathered here so a failing comparison prints what
  // actually differed, not only which keys did.
  std::ostringstream seen;
  for (const auto& [d, diff] : found) seen << "\n  " << d << ": " << diff;
  // Vector equality is order-sensitive, so Keys(found) must give the departures in this
  // alphabetical order; a name listed only with kAttributes, such as dryrough2, must match its
  // twin on validity.
  EXPECT_EQ(Keys(found), (std::vector<Departure>{
                             {"direction2", kAttributes},
                             {"direction2", kValidity},
                             {"dryempty2", kAttributes},
                             {"dryempty2", kValidity},
                             {"dryrough2", kAttributes},
                             {"flowspeed2", kAttributes},
                             {"lowflow2", kAttributes},
                             {"lowflow2", kValidity},
                             {"pipematerialcd2", kAttributes},
                             {"polarity2", kAttributes},
                             {"polarity2", kValidity},
                             {"sensordist2", kAttributes},
                             {"signalgain2", kAttributes},
                             {"wetdevdist2", kAttributes},
                             {"wetdisplacement2", kAttributes},
                             {"wetdist2", kAttributes},
                             {"wetempty2", kAttributes},
                             {"wetempty2", kValidity},
                             {"wetrough2", kAttributes},
                             {"wetsensordevarclength2", kAttributes},
                             {"wetsensordevdist2", kAttributes},
                         }))
      << seen.str();
}

// Which configurations make each variable valid, with every other condition
// of its family holding (or, for the wire length, set as the row says).
TEST_F(MeasuringPointTemplate, ValidityFollowsTheConfigurationSetOfEachFamily) {
  using Configs = std::set<std::int32_t>;
  // all holds every configuration the inner loop tries, 0 to 9, and none means the variable is
  // never valid under the common setup.
  const Configs all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, none{};
  // Sets shared by several rows: clamp1 and clamp2 share 3 and 4, and two_points, {4, 8}, lies
  // inside active1.
  const Configs clamp1{1, 3, 4}, clamp2{2, 3, 4}, active1{1, 3, 4, 5, 7, 8}, two_points{4, 8};
  // A row expects each of its names to be valid for exactly valid_for once its extra values are
  // set on top of the common ones.
  struct Row {
    std::vector<std::string> names;
    Configs valid_for;
    // Empty by default, so most rows add nothing to the common setup.
    std::vector<Value> also = {};
  };
  // Worked example for the placeholders: the dryempty row is valid everywhere except 1, 3 and 4,
  // which is exactly clamp1, and the wetempty row everywhere except 5, 7 and 8.
  const std::vector<Row> rows = {
      // Placeholders: the negation of a channel-1 set, for both channels.
      {{"wetempty1", "wetempty2"}, {0, 1, 2, 3, 4, 6, 9}},
      {{"dryempty1", "dryempty2"}, {0, 2, 5, 6, 7, 8, 9}},
      {{"sensdataempty2_edit", "sensdataempty2_display", "timemeasempty2", "signalsempty2", "calibrdataempty2"},
       {0, 2, 6, 9}},
      {{"processparamempty2"}, {0, 2, 4, 6, 8, 9}},
      // Wall thickness: the mode alone decides (mode 3 here).
      {{"measurecd1", "pipematerialcd1", "speedlong1", "wallthick1", "thicksensorcal1", "measurecd2",
        "pipematerialcd2", "speedlong2", "wallthick2", "thicksensorcal2"},
       all},
      {{"refthickvalue1", "dispspeedlong1", "refthickvalue2", "dispspeedlong2"}, none},
      // Clamp-on pipe and sensor data.
      {{"drypipedata1", "drydiameter1", "drycirc1", "drythick1", "dryrough1", "dry1speed1", "dryfluid1", "drytemp1",
        "dry1speed2", "dryvisc1", "sensortyp1", "sensorcable1", "sensormounting1", "sensor1pos1", "sensor1pos2",
        "sensordist1", "sensorposcheck1"},
       clamp1},
      {{"drypipedata2", "drydiameter2", "drycirc2", "drythick2", "dryrough2", "dry2speed1", "dryfluid2", "drytemp2",
        "dry2speed2", "dryvisc2", "sensortyp2", "sensorcable2", "sensormounting2", "sensor2pos1", "sensor2pos2",
        "sensordist2", "sensorposcheck2"},
       clamp2},
      {{"wirelength1"}, clamp1, {{"sensormounting1", 3}}},
      {{"wirelength2"}, clamp2, {{"sensormounting2", 1}}},
      // Process parameters: channel 2's only with two measuring points.
      {{"lowflow1", "polarity1", "direction1"}, active1},
      {{"lowflow2", "polarity2", "direction2"}, two_points},
  };
  for (const Row& row : rows) {
    // The service code and the common values are set again for every row, so the mountings a
    // wire-length row changes are restored before the next row runs.
    SetServiceCode(true);
    Set({{"sensortyp1", 1}, {"sensortyp2", 2}, {"measurecd1", 3}, {"measurecd2", 3}, {"sensorposcheck1", 1},
         {"sensorposcheck2", 1}, {"unitlength_display", 1}, {"drydiameter1", 100.0}, {"drydiameter2", 100.0},
         {"sensormounting1", 2}, {"sensormounting2", 4}, {"amplswgeneration", 2}});
    // Applied after the common values, so it overrides them; the wire-length rows replace the
    // mountings 2 and 4 set just above with 3 and 1.
    Set(row.also);
    for (const auto& name : row.names) {
      Configs found;
      // Only transconf changes inside this loop, so found records exactly the configurations under
      // which the name is valid.
      for (std::int32_t t = 0; t <= 9; ++t) {
        Set({{"transconf", t}});
        if (Valid(name)) found.insert(t);
      }
      // The name is streamed because one row checks several variables against the same set.
      EXPECT_EQ(found, row.valid_for) << name;
    }
  }
}

TEST_F(MeasuringPointTemplate, PlaceholdersAreLocalUnsignedBytesNamedAfterThemselves) {
  struct Case {
    const char* name;
    // Each expected entry names interface, member and arguments in the order the calls are made;
    // an empty list means the procedure makes no SetHandling call at all.
    std::vector<std::string> handling_calls;
  };
  const std::vector<Case> cases = {
      {"wetempty1", {}},
      {"dryempty1", {}},
      {"dryempty2", {}},
      {"wetempty2", {}},
      {"sensdataempty2_edit",
       {"IVariableAttrs.SetHandling(0, False)", "IVariableAttrs.SetHandling(1, False)",
        "IVariableAttrs.SetHandling(1, True)", "IVariableAttrs.SetHandling(0, True)"}},
      {"sensdataempty2_display",
       {"IVariableAttrs.SetHandling(0, False)", "IVariableAttrs.SetHandling(1, False)",
        "IVariableAttrs.SetHandling(1, True)"}},
      {"processparamempty2", {}},
      {"timemeasempty2", {}},
      {"signalsempty2", {}},
      {"calibrdataempty2", {}},
  };
  // The cases must cover every placeholder, so one added to the module without a case here fails
  // this count.
  EXPECT_EQ(measuring_point::PlaceholderVariables().size(), cases.size());
  // Every check below runs with transconf 0.
  Set({{"transconf", 0}});
  for (const auto& c : cases) {
    // The two sensor-data placeholders differ only at the end: the edit one turns handling 0 back
    // on, the display one stops after handling 1.
    EXPECT_EQ(CallsOf(c.name, "IVariableAttrs.SetHandling"), c.handling_calls) << c.name;
    // No placeholder attaches a new descriptor, so the type properties checked below are the
    // host's own descriptor as the procedure left it.
    EXPECT_TRUE(CallsOf(c.name, "IVariableAttrs.SetTypeDescriptor").empty()) << c.name;
    // Only `transconf` is read.
    for (const auto& read : NamesRead(c.name)) EXPECT_EQ(read, "transconf") << c.name;
    auto v = Attrs(c.name);
    // The label must be the variable's own name.
    EXPECT_EQ(v->GetLabel(), c.name);
    // Flag 12 must be the only class flag set.
    EXPECT_EQ(ClassFlags(v), (std::vector<std::int32_t>{12})) << c.name;
    auto t = v->GetTypeDescriptor();
    EXPECT_EQ(t->GetType(), protocol::UNSIGNED_INTEGER);
    EXPECT_EQ(t->GetSize(), 1);
    EXPECT_EQ(t->GetDisplayFormat(), "%G");
    EXPECT_EQ(t->GetEditFormat(), "%G");
    // Empty bounds at index 0 mean no minimum or maximum is given.
    EXPECT_TRUE(t->GetMinValue(0).IsEmpty() && t->GetMaxValue(0).IsEmpty()) << c.name;
  }
  // The process placeholder tests its members in the order 1, 5, 3, 7.
  EXPECT_EQ(NamesRead("processparamempty2").size(), 4u);
}

// The order in which each variable's procedure sets its blocks (A: an action
// list) and whether it attaches a new type descriptor or sets the host's.
// Channel 2 follows by the twin comparison; the time-measurement,
// calibration and service variables, and the path length and roughness of
// the insertion pipe, have their own tests.
TEST_F(MeasuringPointTemplate, EachVariableSetsItsBlocksInOrderOnTheDescriptorItShould) {
  struct Row {
    const char* name;
    // Compared with BlockOrder's letter string; LCDAT puts the action list between D and T, and
    // dryrough2, the only channel-2 row, has no D, agreeing with its listed attribute departure.
    const char* blocks;
    // True requires exactly one SetTypeDescriptor call, false requires none, so attaching twice
    // fails either way.
    bool fresh_descriptor;
  };
  const Row rows[] = {
      // Wall thickness
      {"measurecd1", "LCDT", false},
      {"pipematerialcd1", "LCDT", false},
      {"speedlong1", "LCDT", true},
      {"refthickvalue1", "LCDT", true},
      {"dispspeedlong1", "LCDT", true},
      {"wallthick1", "LCDT", true},
      {"thicksensorcal1", "LCDT", false},
      // Clamp-on pipe and fluid
      {"drypipedata1", "LCDT", false},
      {"drydiameter1", "LCDT", true},
      {"drycirc1", "LCDT", true},
      {"drythick1", "LCDT", true},
      {"dryrough1", "LCDT", true},
      {"dryrough2", "LCT", true},
      {"dry1speed1", "LCDT", true},
      {"dryfluid1", "LCDT", false},
      {"drytemp1", "LCDT", true},
      {"dry1speed2", "LCDT", true},
      {"dryvisc1", "LCDT", true},
      // Clamp-on sensor: the traverses name their method between handling and type.
      {"sensortyp1", "LCDT", false},
      {"sensorcable1", "LCDT", true},
      {"sensormounting1", "LCDAT", false},
      {"sensor1pos1", "LCDT", false},
      {"sensor1pos2", "LCDT", true},
      {"sensordist1", "LCDT", true},
      {"wirelength1", "LCDT", true},
      // Insertion pipe
      {"wetdiameter1", "LCDT", true},
      {"wetcirc1", "LCDT", true},
      {"wetthick1", "LCDT", true},
      {"wetangle1", "LCDT", true},
      {"wetdisplacement1", "LCDT", true},
      {"wettrack1", "LCDT", true},
      {"wetvisc1", "LCDT", true},
      // Insertion sensor
      {"wetsensortyp1", "LCDT", false},
      {"wetsensorcable1", "LCDT", true},
      {"wetsensormounting1", "LCDT", false},
      {"wetsensordist1", "LCDT", true},
      {"wetsensordevdist1", "LCDT", true},
      {"wetsensorarclength1", "LCDT", true},
      {"wetsensordevarclength1", "LCDT", true},
      {"wetdevdist1", "LCDT", true},
      // Process parameters
      {"lowflow1", "LCDT", true},
      {"polarity1", "LCDT", false},
      {"direction1", "LCDT", false},
      {"sensorposcheck1", "LCDT", false},
  };
  // Set once, since the service code stays on for every configuration tried below.
  SetServiceCode(true);
  // The same row must hold under configurations 0, 4 and 7, so neither the block order nor the
  // descriptor choice may depend on the configuration.
  for (std::int32_t t : {0, 4, 7}) {
    Set({{"transconf", t}});
    for (const Row& row : rows) {
      // The calls of one attributes computation feed both checks, the block order and the
      // attachment count.
      const auto calls = RecordedVarAttrs(row.name);
      EXPECT_EQ(qrvtest::BlockOrder(calls, true), row.blocks) << row.name << ", transconf " << t;
      std::size_t attached = 0;
      // Counts the attachments the same way the support header's Count helper would, so a repeated
      // attach shows as 2 rather than passing as present.
      for (const auto& c : calls) attached += c.iface == "IVariableAttrs" && c.member == "SetTypeDescriptor";
      // transconf is streamed so a failure shows which of the three configurations broke.
      EXPECT_EQ(attached, row.fresh_descriptor ? 1u : 0u) << row.name << ", transconf " << t;
    }
  }
}

TEST_F(MeasuringPointTemplate, EachFamilyHasItsCountOfVariablesForBothChannels) {
  // Each family holds both channels, so its count is twice the channel-1 part: 7, 10, 7 and 4
  // variables per channel.
  EXPECT_EQ(measuring_point::WallThicknessVariables().size(), 14u);
  EXPECT_EQ(measuring_point::ClampOnPipeVariables().size(), 20u);
  EXPECT_EQ(measuring_point::ClampOnSensorVariables().size(), 14u);
  EXPECT_EQ(measuring_point::ProcessParameterVariables().size(), 8u);
  // Placeholders stay out of the twin loop below: only two of the ten, wetempty1 and dryempty1,
  // belong to channel 1, so they do not split into halves.
  EXPECT_EQ(measuring_point::PlaceholderVariables().size(), 10u);
  // Channel 2's names follow from channel 1's by the template, family by family.
  for (const auto* family : {&measuring_point::WallThicknessVariables(), &measuring_point::ClampOnPipeVariables(),
                             &measuring_point::ClampOnSensorVariables(),
                             &measuring_point::ProcessParameterVariables()}) {
    // Each family lists channel 1 first and channel 2 after it in the same order, so entry i has
    // its twin at half + i; in the clamp-on pipe family of 20, entry 0 pairs with entry 10.
    const std::size_t half = family->size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
      // Only the first half is checked for a channel name; the second half is checked through
      // TwinName below.
      EXPECT_TRUE(IsChannelName(std::string((*family)[i].name))) << (*family)[i].name;
      // Names are compared as the template derives them, so a channel-2 entry out of order or
      // misnamed fails here.
      EXPECT_EQ((*family)[half + i].name, qrvtest::TwinName((*family)[i].name));
    }
  }
}

}  // namespace
