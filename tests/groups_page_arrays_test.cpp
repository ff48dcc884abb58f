// The configuration page arrays and the output selectors through the loaded
// module: every element of every array, what a user resolving an array with
// each key value finds, and nothing (no error) for a key value it lacks.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "frame/vocabulary.h"
#include "groups/groups.h"
#include "tests/groups_support.h"

namespace {

using host::Variant;
using qrvtest::ElementSeen;

// variables[i] is the element for the family's i-th key value, so the Row size N must equal the
// number of keys in that family.
template <std::size_t N>
struct Row {
  const char* name;
  std::array<const char*, N> variables;  // by key value, ascending
};

// Keyed by `hardware_revision`.
constexpr std::array<std::int32_t, 4> kRevisions{0, 1, 3, 8};
// Hardware rows are read against kRevisions {0, 1, 3, 8}; for example, page_5_1 gives
// iout2zeroscale at revision 3 and foutmode at 0, 1 and 8, and the page_6 rows give relempty only
// at revision 8.
const Row<4> kHardwareRows[] = {
    {"page_5_1", {"foutmode", "foutmode", "iout2zeroscale", "foutmode"}},
    {"page_5_2", {"foutpulsevalue", "foutpulsevalue", "iout2fullscale1", "foutpulsevalue"}},
    {"page_5_3", {"foutpulsewidth", "foutpulsewidth", "ioutfullscale2", "foutpulsewidth"}},
    {"page_5_4", {"foutfreq", "foutfreq", "iout2fullscale2", "foutfreq"}},
    {"page_5_5", {"foutzeroscale", "foutzeroscale", "iout2actfullscale", "foutzeroscale"}},
    {"page_5_6", {"foutfullscale", "foutfullscale", "iout2timeconst", "foutfullscale"}},
    {"page_5_7", {"fouttype", "fouttype", "iout2currange", "fouttype"}},
    {"page_5_8", {"foutfailmode", "foutfailmode", "iout2failmode", "foutfailmode"}},
    {"page_5_9", {"foutsim", "foutsim", "iout2sim", "foutsim"}},
    {"page_5_10", {"foutactfreq", "foutactfreq", "iout2cal1mA", "foutactfreq"}},
    {"page_5_11", {"foutempty", "foutempty", "iout2cal24mA", "foutempty"}},
    {"page_5_12", {"foutempty", "foutempty", "iout2actcur", "foutempty"}},
    {"page_6_0", {"rel1assign", "rel1assign", "rel1assign", "relempty"}},
    {"page_6_1", {"rel1on", "rel1on", "rel1on", "relempty"}},
    {"page_6_2", {"rel1off", "rel1off", "rel1off", "relempty"}},
    {"page_6_3", {"rel2assign", "rel2assign", "rel2assign", "relempty"}},
    {"page_6_4", {"rel2on", "rel2on", "rel2on", "relempty"}},
    {"page_6_5", {"rel2off", "rel2off", "rel2off", "relempty"}},
};

// Keyed by `transconf`.
constexpr std::array<std::int32_t, 6> kConfigurations{1, 3, 4, 5, 7, 8};
// Configuration rows are read against kConfigurations {1, 3, 4, 5, 7, 8}; for example, page_17_0
// gives dryempty2 at 1, drypipedata2 at 3 and 4, wetempty2 at 5, and wetdiameter2 at 7 and 8.
const Row<6> kConfigurationRows[] = {
    {"page_9_0", {"drypipedata1", "drypipedata1", "drypipedata1", "wetdiameter1", "wetdiameter1", "wetdiameter1"}},
    {"page_9_1", {"drydiameter1", "drydiameter1", "drydiameter1", "wetcirc1", "wetcirc1", "wetcirc1"}},
    {"page_9_2", {"drycirc1", "drycirc1", "drycirc1", "wetthick1", "wetthick1", "wetthick1"}},
    {"page_9_3", {"drythick1", "drythick1", "drythick1", "wetrough1", "wetrough1", "wetrough1"}},
    {"page_9_4", {"dryrough1", "dryrough1", "dryrough1", "wetdisplacement1", "wetdisplacement1", "wetdisplacement1"}},
    {"page_9_5", {"dry1speed1", "dry1speed1", "dry1speed1", "wetvisc1", "wetvisc1", "wetvisc1"}},
    {"page_9_6", {"dryfluid1", "dryfluid1", "dryfluid1", "wetempty1", "wetempty1", "wetempty1"}},
    {"page_9_7", {"drytemp1", "drytemp1", "drytemp1", "wetempty1", "wetempty1", "wetempty1"}},
    {"page_9_8", {"dry1speed2", "dry1speed2", "dry1speed2", "wetempty1", "wetempty1", "wetempty1"}},
    {"page_9_9", {"dryvisc1", "dryvisc1", "dryvisc1", "wetempty1", "wetempty1", "wetempty1"}},
    {"page_10_0", {"sensortyp1", "sensortyp1", "sensortyp1", "wetsensortyp1", "wetsensortyp1", "wetsensortyp1"}},
    {"page_10_2", {"sensorcable1", "sensorcable1", "sensorcable1", "wetsensorcable1", "wetsensorcable1", "wetsensorcable1"}},
    {"page_10_3", {"sensormounting1", "sensormounting1", "sensormounting1", "wetsensormounting1", "wetsensormounting1", "wetsensormounting1"}},
    {"page_10_4", {"dryempty1", "dryempty1", "dryempty1", "wetsensordist1", "wetsensordist1", "wetsensordist1"}},
    {"page_10_5", {"sensor1pos1", "sensor1pos1", "sensor1pos1", "wetsensordevdist1", "wetsensordevdist1", "wetsensordevdist1"}},
    {"page_10_6", {"sensor1pos2", "sensor1pos2", "sensor1pos2", "wetsensorarclength1", "wetsensorarclength1", "wetsensorarclength1"}},
    {"page_10_7", {"sensordist1", "sensordist1", "sensordist1", "wetsensordevarclength1", "wetsensordevarclength1", "wetsensordevarclength1"}},
    {"page_10_8", {"wirelength1", "wirelength1", "wirelength1", "wetdist1", "wetdist1", "wetdist1"}},
    {"page_10_9", {"dryempty1", "dryempty1", "dryempty1", "wetdevdist1", "wetdevdist1", "wetdevdist1"}},
    {"page_17_0", {"dryempty2", "drypipedata2", "drypipedata2", "wetempty2", "wetdiameter2", "wetdiameter2"}},
    {"page_17_1", {"dryempty2", "drydiameter2", "drydiameter2", "wetempty2", "wetcirc2", "wetcirc2"}},
    {"page_17_2", {"dryempty2", "drycirc2", "drycirc2", "wetempty2", "wetthick2", "wetthick2"}},
    {"page_17_3", {"dryempty2", "drythick2", "drythick2", "wetempty2", "wetrough2", "wetrough2"}},
    {"page_17_4", {"dryempty2", "dryrough2", "dryrough2", "wetempty2", "wetdisplacement2", "wetdisplacement2"}},
    {"page_17_5", {"dryempty2", "dry2speed1", "dry2speed1", "wetempty2", "wetvisc2", "wetvisc2"}},
    {"page_17_6", {"dryempty2", "dryfluid2", "dryfluid2", "wetempty2", "wetempty2", "wetempty2"}},
    {"page_17_7", {"dryempty2", "drytemp2", "drytemp2", "wetempty2", "wetempty2", "wetempty2"}},
    {"page_17_8", {"dryempty2", "dry2speed2", "dry2speed2", "wetempty2", "wetempty2", "wetempty2"}},
    {"page_17_9", {"dryempty2", "dryvisc2", "dryvisc2", "wetempty2", "wetempty2", "wetempty2"}},
    {"page_19_0", {"dryempty2", "sensortyp2", "sensortyp2", "wetempty2", "wetsensortyp2", "wetsensortyp2"}},
    {"page_19_1", {"sensdataempty2_edit", "wetsensortyp2", "wetsensortyp2", "sensdataempty2_edit", "wetsensortyp2", "wetsensortyp2"}},
    {"page_19_2", {"dryempty2", "sensorcable2", "sensorcable2", "wetempty2", "wetsensorcable2", "wetsensorcable2"}},
    {"page_19_3", {"dryempty2", "sensormounting2", "sensormounting2", "wetempty2", "wetsensormounting2", "wetsensormounting2"}},
    {"page_19_4", {"dryempty2", "dryempty2", "dryempty2", "wetsensordist2", "wetsensordist2", "wetsensordist2"}},
    {"page_19_5", {"dryempty2", "sensor2pos1", "sensor2pos1", "wetempty2", "wetsensordevdist2", "wetsensordevdist2"}},
    {"page_19_6", {"dryempty2", "sensor2pos2", "sensor2pos2", "wetempty2", "wetsensorarclength2", "wetsensorarclength2"}},
    {"page_19_7", {"dryempty2", "sensordist2", "sensordist2", "wetempty2", "wetsensordevarclength2", "wetsensordevarclength2"}},
    {"page_19_8", {"dryempty2", "wirelength2", "wirelength2", "wetempty2", "wetdist2", "wetdist2"}},
    {"page_19_9", {"dryempty2", "dryempty2", "dryempty2", "wetempty2", "wetdevdist2", "wetdevdist2"}},
    {"page_20_0", {"processparamempty2", "processparamempty2", "lowflow2", "processparamempty2", "processparamempty2", "lowflow2"}},
    {"page_20_2", {"processparamempty2", "processparamempty2", "polarity2", "processparamempty2", "processparamempty2", "polarity2"}},
    {"page_20_3", {"processparamempty2", "processparamempty2", "direction2", "processparamempty2", "processparamempty2", "direction2"}},
    {"page_20_9", {"processparamempty2", "sensorposcheck2", "sensorposcheck2", "processparamempty2", "processparamempty2", "processparamempty2"}},
    {"page_21_0", {"timemeasempty2", "flowdelta2", "flowdelta2", "timemeasempty2", "flowdelta2", "flowdelta2"}},
    {"page_21_1", {"timemeasempty2", "flow2runtime1", "flow2runtime1", "timemeasempty2", "flow2runtime1", "flow2runtime1"}},
    {"page_21_2", {"timemeasempty2", "flow2runtime2", "flow2runtime2", "timemeasempty2", "flow2runtime2", "flow2runtime2"}},
    {"page_21_3", {"timemeasempty2", "flowspeed2", "flowspeed2", "timemeasempty2", "flowspeed2", "flowspeed2"}},
    {"page_21_4", {"timemeasempty2", "minsvelocliq2", "minsvelocliq2", "timemeasempty2", "minsvelocliq2", "minsvelocliq2"}},
    {"page_21_5", {"timemeasempty2", "maxsvelocliq2", "maxsvelocliq2", "timemeasempty2", "maxsvelocliq2", "maxsvelocliq2"}},
    {"page_22_1", {"signalsempty2", "signalgain2", "signalgain2", "signalsempty2", "signalgain2", "signalgain2"}},
    {"page_23_0", {"calibrdataempty2", "calf2", "calf2", "calibrdataempty2", "calf2", "calf2"}},
    {"page_23_1", {"calibrdataempty2", "corrfactor2", "corrfactor2", "calibrdataempty2", "corrfactor2", "corrfactor2"}},
    {"page_23_2", {"calibrdataempty2", "pipo2", "pipo2", "calibrdataempty2", "pipo2", "pipo2"}},
    {"page_23_4", {"calibrdataempty2", "pipoadjust2", "pipoadjust2", "calibrdataempty2", "pipoadjust2", "pipoadjust2"}},
};

// Checks both how a page array is built and how it resolves, using the groups host's Elements,
// Resolve, Set and LinesDuring helpers.
class PageArrays : public qrvtest::GroupsHost {
 protected:
  template <std::size_t N>
  void ExpectEveryElement(const Row<N>& row, const std::array<std::int32_t, N>& keys) {
    SCOPED_TRACE(row.name);
    std::vector<ElementSeen> expected;
    for (std::size_t i = 0; i < N; ++i) expected.push_back({keys[i], row.variables[i], host::kVariable, "", ""});
    EXPECT_EQ(Elements(row.name), expected);
  }

  // Resolved with each key value the user would read, and with values the array lacks.
  template <std::size_t N>
  void ExpectResolution(const Row<N>& row, const char* key, const std::array<std::int32_t, N>& keys,
                        std::initializer_list<std::int32_t> lacking) {
    SCOPED_TRACE(row.name);
    // LinesDuring collects whatever lines the host emits while the lambda runs; the check after it
    // requires none, so a missing key resolves silently.
    const auto lines = LinesDuring([&] {
      for (std::size_t i = 0; i < N; ++i) {
        // The key is set and then read back through GetValue, so resolution sees the value in the
        // form the host holds it.
        Set(key, keys[i]);
        EXPECT_EQ(Resolve(row.name, Host().GetValue(key)), row.variables[i]) << keys[i];
      }
      // A key value outside the family resolves to an empty name rather than to any element.
      for (std::int32_t value : lacking) EXPECT_EQ(Resolve(row.name, Variant::Long(value)), "") << value;
    });
    EXPECT_TRUE(lines.empty());
  }
};

// The hardware arrays are not contiguous in the vocabulary: the first twelve sit at places 4 to
// 15, the last six at 17 to 22, and the configuration arrays follow at 25 to 78.
TEST_F(PageArrays, SeventyTwoArraysInTheirRegistrationPlaces) {
  ASSERT_EQ(std::size(kHardwareRows), 18u);
  ASSERT_EQ(std::size(kConfigurationRows), 54u);
  ASSERT_EQ(groups::PageArrays().size(), 72u);
  // Counted from 1: 4 to 15 and 17 to 22 the hardware family, 25 to 78 the configuration family.
  for (std::size_t i = 0; i < 18; ++i) {
    // Worked example: i = 11 gives place 15, i = 12 gives 17 + 0 = 17, and i = 17 gives 22; the
    // place minus one is the zero-based index.
    const std::size_t place = i < 12 ? 4 + i : 17 + (i - 12);
    EXPECT_EQ(frame::kItemArrayNames[place - 1], kHardwareRows[i].name);
    EXPECT_EQ(groups::PageArrays()[i].name, kHardwareRows[i].name);
  }
  for (std::size_t i = 0; i < 54; ++i) {
    // i = 0 reads index 24, which is place 25, and i = 53 reads index 77, which is place 78.
    EXPECT_EQ(frame::kItemArrayNames[25 + i - 1], kConfigurationRows[i].name);
    // In the module's own list the eighteen hardware arrays come first and the configuration
    // arrays start at index 18.
    EXPECT_EQ(groups::PageArrays()[18 + i].name, kConfigurationRows[i].name);
  }
}

TEST_F(PageArrays, EveryArrayHasAnElementForEveryKeyValueOfItsFamily) {
  for (const auto& row : kHardwareRows) ExpectEveryElement(row, kRevisions);
  for (const auto& row : kConfigurationRows) ExpectEveryElement(row, kConfigurations);
}

TEST_F(PageArrays, ResolvingWithTheKeysValueFindsThatConfigurationsVariable) {
  // Revisions 2, 4, 9 and -1 and configurations 0, 2, 6 and 9 lie outside their families, so each
  // must resolve to nothing.
  for (const auto& row : kHardwareRows) ExpectResolution(row, "hardware_revision", kRevisions, {2, 4, 9, -1});
  for (const auto& row : kConfigurationRows) ExpectResolution(row, "transconf", kConfigurations, {0, 2, 6, 9});
}

// Building an array's elements must not depend on its key: with transconf at 1 and then at 7, the
// same six elements come back, and no kernel call is recorded that could have read the key.
TEST_F(PageArrays, RequestsReadNothingAndRepeatTheSameList) {
  host::CallRecorder rec;
  std::vector<ElementSeen> first, second;
  {
    host::ScopedRecording on(rec);
    Set("transconf", 1);
    first = Elements("page_19_4");
    Set("transconf", 7);
    second = Elements("page_19_4");
  }
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.size(), 6u);
  EXPECT_EQ(rec.Count("IKernel"), 0u);
  // The array's help is never set, so the host reports none.
  EXPECT_EQ(rec.Count("IItemArrayAttrs", "SetHelp"), 0u);
  EXPECT_FALSE(Host().Find("page_19_4", host::kItemArray).As<host::IItemArrayAttrs>()->GetHelp());
}

// ---------------------------------------------------------------- output selectors

TEST_F(PageArrays, OutputSelectorsInTheirOrder) {
  // Selector elements are listed as (index, variable) pairs because their indices are not one
  // shared family of keys.
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, const char*>> elements;
    std::size_t place;  // counted from 1
  };
  // output2 is keyed like the hardware family (0, 1, 3, 8), iout1fullscale_select only by 1 and 2,
  // and loop_warning_variables by 0 through 7, at place 101.
  const Case cases[] = {
      {"output2", {{0, "foutactfreq"}, {1, "foutactfreq"}, {3, "iout2actcur"}, {8, "foutactfreq"}}, 16},
      {"iout1fullscale_select", {{1, "iout1fullscale1"}, {2, "iout1fullscale2"}}, 2},
      {"loop_warning_variables",
       {{0, "iout1zeroscale"},
        {1, "iout1fullscale1"},
        {2, "ioutfullscale1"},
        {3, "iout1fullscale2"},
        {4, "iout2zeroscale"},
        {5, "iout2fullscale1"},
        {6, "ioutfullscale2"},
        {7, "iout2fullscale2"}},
       101},
  };
  // The module registers exactly these three selectors.
  ASSERT_EQ(groups::OutputSelectorArrays().size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ElementSeen> expected;
    for (const auto& [index, variable] : c.elements) expected.push_back({index, variable, host::kVariable, "", ""});
    EXPECT_EQ(Elements(c.name), expected);
    EXPECT_EQ(frame::kItemArrayNames[c.place - 1], c.name);
    EXPECT_FALSE(Host().Find(c.name, host::kItemArray).As<host::IItemArrayAttrs>()->GetHelp());
  }
}

TEST_F(PageArrays, TheSecondOutputFollowsTheHardwareRevision) {
  // output2 changes variable only at revision 3; revisions 2 and 4 are missing from it, so they
  // give "".
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "foutactfreq"}, {1, "foutactfreq"}, {3, "iout2actcur"}, {8, "foutactfreq"}, {2, ""}, {4, ""}};
  for (const auto& [revision, variable] : cases) {
    Set("hardware_revision", revision);
    EXPECT_EQ(Resolve("output2", Host().GetValue("hardware_revision")), variable) << revision;
  }
  // iout1fullscale_select has elements only for 1 and 2, so both 3 and the absent 0 find nothing.
  EXPECT_EQ(Resolve("iout1fullscale_select", Variant::Long(3)), "");
  EXPECT_EQ(Resolve("iout1fullscale_select", Variant::Long(0)), "");
}

}  // namespace
