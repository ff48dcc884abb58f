// upload_variables: the full list for one configuration, the rows its
// conditions add or drop in the configurations that matter, the reads those
// conditions make, and the lines of page positions without an element.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/menus_fixture.h"

namespace {

using qrvtest::Ddl;
using qrvtest::Entries;
using qrvtest::Lines;

// What the page positions of the list designate for `transconf` 4 (two
// clamp-on measuring points) and `hardware_revision` 0, as the arrays
// subsystem describes them.
const std::pair<const char*, const char*> kPagesAt4[] = {
    {"page_9_0", "drypipedata1"},     {"page_9_1", "drydiameter1"},      {"page_9_2", "drycirc1"},
    {"page_9_3", "drythick1"},        {"page_9_4", "dryrough1"},         {"page_9_5", "dry1speed1"},
    {"page_9_6", "dryfluid1"},        {"page_9_7", "drytemp1"},          {"page_9_8", "dry1speed2"},
    {"page_9_9", "dryvisc1"},         {"page_10_0", "sensortyp1"},       {"page_10_2", "sensorcable1"},
    {"page_10_3", "sensormounting1"}, {"page_10_4", "dryempty1"},        {"page_10_5", "sensor1pos1"},
    {"page_10_6", "sensor1pos2"},     {"page_10_7", "sensordist1"},      {"page_10_8", "wirelength1"},
    {"page_10_9", "dryempty1"},       {"page_17_0", "drypipedata2"},     {"page_17_1", "drydiameter2"},
    {"page_17_2", "drycirc2"},        {"page_17_3", "drythick2"},        {"page_17_4", "dryrough2"},
    {"page_17_5", "dry2speed1"},      {"page_17_6", "dryfluid2"},        {"page_17_7", "drytemp2"},
    {"page_17_8", "dry2speed2"},      {"page_17_9", "dryvisc2"},         {"page_19_0", "sensortyp2"},
    {"page_19_2", "sensorcable2"},    {"page_19_3", "sensormounting2"},  {"page_19_4", "dryempty2"},
    {"page_19_5", "sensor2pos1"},     {"page_19_6", "sensor2pos2"},      {"page_19_7", "sensordist2"},
    {"page_19_8", "wirelength2"},     {"page_19_9", "dryempty2"},        {"page_20_0", "lowflow2"},
    {"page_20_2", "polarity2"},       {"page_20_3", "direction2"},       {"page_20_9", "sensorposcheck2"},
    {"page_21_4", "minsvelocliq2"},   {"page_21_5", "maxsvelocliq2"},    {"page_23_1", "corrfactor2"},
    {"page_23_2", "pipo2"},           {"page_23_4", "pipoadjust2"},
};

// Every kPagesAt4 array gets an element only at index 4, so any other transconf leaves those
// positions without one. The two relay positions resolve by hardware revision: revision 8 gives
// relempty, and revision 2 gives nothing.
class UploadList : public qrvtest::MenuHost {
 protected:
  void SetUp() override {
    MenuHost::SetUp();
    for (const auto& [array, name] : kPagesAt4) SetPage(array, {{4, name}});
    SetPage("page_6_0", {{0, "rel1assign"}, {1, "rel1assign"}, {3, "rel1assign"}, {8, "relempty"}});
    SetPage("page_6_3", {{0, "rel2assign"}, {1, "rel2assign"}, {3, "rel2assign"}, {8, "relempty"}});
  }

  // The entries named directly: page positions without an element dropped.
  Entries Direct() {
    auto all = Menu("upload_variables");
    all.erase(std::remove(all.begin(), all.end(), "<none>"), all.end());
    return all;
  }
  static bool Has(const Entries& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  }
  // Returns "<end>" when the name is absent or last, so callers can compare the result without
  // dereferencing end().
  static std::string After(const Entries& list, const std::string& name) {
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() || it + 1 == list.end() ? "<end>" : *(it + 1);
  }
};

// Mode 3 on channel 1 puts pipematerialcd1 and speedlong1 after measurecd1, and mode 2 on channel
// 2 puts refthickvalue2 after measurecd2. ioutfullscale1 at 3 keeps both full-scale rows around
// it.
TEST_F(UploadList, TwoClampOnPointsWithTheServiceCodeAndWallThicknessOnChannel1) {
  EnterServiceCode();
  Set("measurecd1", 3);
  Set("measurecd2", 2);
  Set("ioutfullscale1", 3);
  const Entries expected{
      "message", "tag", "descriptor", "date", "final_assembly_number", "totrst", "tot1assign", "tot2assign",
      "unitvolflow_display", "unitvol_display", "unitbbl", "unitlength_display", "unitcablelength_display",
      "unitspeed_display", "unittemp_display", "unitvisc_display", "transconf", "primary_variable_code",
      "iout1zeroscale", "iout1fullscale1", "ioutfullscale1", "iout1fullscale2", "iout1timeconst", "iout1currange",
      "iout1cal1mA", "iout1cal24mA", "secondary_variable_code", "rel1assign", "rel2assign", "tertiary_variable_code",
      "fourth_variable_code", "dispdamping", "dispformatflow", "dispformattot", "dispcontrast", "displanguage",
      "disptst", "measurecd1", "pipematerialcd1", "speedlong1",
      // channel-1 pipe and sensor pages
      "drypipedata1", "drydiameter1", "drycirc1", "drythick1", "dryrough1", "dry1speed1", "dryfluid1", "drytemp1",
      "dry1speed2", "dryvisc1", "sensortyp1", "sensorcable1", "sensormounting1", "dryempty1", "sensor1pos1",
      "sensor1pos2", "sensordist1", "wirelength1", "dryempty1",
      "lowflow1", "polarity1", "direction1", "sensorposcheck1", "minsvelocliq1", "maxsvelocliq1", "corrfactor1",
      "pipo1", "measurecd2", "refthickvalue2",
      // channel-2 pages
      "drypipedata2", "drydiameter2", "drycirc2", "drythick2", "dryrough2", "dry2speed1", "dryfluid2", "drytemp2",
      "dry2speed2", "dryvisc2", "sensortyp2", "sensorcable2", "sensormounting2", "dryempty2", "sensor2pos1",
      "sensor2pos2", "sensordist2", "wirelength2", "dryempty2", "lowflow2", "polarity2", "direction2",
      "sensorposcheck2", "minsvelocliq2", "maxsvelocliq2", "corrfactor2", "pipo2", "pipoadjust2",
      "bustag2number", "comhwtyp", "hartaccesscode", "privatecode", "pzreturn", "versionamp", "versioncom",
      "serialnumber"};
  // No lines means every page position used here resolved, because transconf matches the index 4
  // that SetUp gives every page array.
  auto lines = LinesOf([&] { EXPECT_EQ(Menu("upload_variables"), expected); });
  EXPECT_EQ(lines, Lines{});
  // Every place of the list used but pipoadjust1 (mode 1 only) and one of
  // channel 2's two mode places.
  EXPECT_EQ(expected.size(), 105u);
}

// The operands of every condition read in full; a block's rows share one
// evaluation; a selection by mode reads its mode once.
TEST_F(UploadList, ConditionsReadTheirOperandsOncePerBlock) {
  EnterServiceCode();
  auto& rec = RecordMenu("upload_variables");
  // The counts agree with the runs below: transconf 64 = 34 + 30, hartaccesscode 4 = 1 + 1 + 2,
  // and ioutfullscale1 4 as one run of four.
  const std::map<std::string, std::size_t> reads = {
      {"transconf", 47 + 6 + 3 + 6 + 2}, {"hardware_revision", 2}, {"hartaccesscode", 1 + 1 + 2},
      {"measurecd1", 1 + 1},             {"measurecd2", 1},        {"ioutfullscale1", 2 + 2},
      {"tot1assign", 1},                 {"tot2assign", 1},
  };
  std::size_t total = 0;
  for (const auto& [variable, n] : reads) {
    EXPECT_EQ(qrvtest::Reads(rec, variable), n) << variable;
    total += n;
  }
  // The GetVariable total equals the sum of the map, so no other variable is read while the list
  // is built.
  EXPECT_EQ(rec.Count("IKernel", "GetVariable"), total);
  // 49 is the 47 page positions of kPagesAt4 plus the two relay positions. Each position looks its
  // array up once.
  EXPECT_EQ(rec.Count("IKernel", "GetItemArray"), 49u);
  // Upload entries carry no qualifiers, unlike the menus that mark entries read-only.
  EXPECT_EQ(rec.Count("IMenuItem", "SetQualifier"), 0u);
  // In list order: the channel-1 pages and the blocks of rows 60 to 68 (the
  // configuration before the code), the channel-2 pages and row 100, then
  // the customer and service codes of row 103.
  EXPECT_EQ(qrvtest::ReadRuns(rec),
            (Entries{"tot1assign", "tot2assign", "ioutfullscale1 x4", "hartaccesscode", "hardware_revision x2",
                     "measurecd1", "transconf x34", "hartaccesscode", "measurecd1", "measurecd2", "transconf x30",
                     "hartaccesscode x2"}));
  // The customer code decides row 103 at its first operand; the second is read all the same.
  EnterCustomerCode();
  // The count stays the same after switching codes, because both operands of row 103 are read even
  // though the first already decides it.
  EXPECT_EQ(qrvtest::Reads(RecordMenu("upload_variables"), "hartaccesscode"), 1u + 1u + 2u);
}

// With no code entered, minsvelocliq1 is missing at transconf 1, since it needs the service code.
// bustag2number appears only at 4 and 8 among these cases.
TEST_F(UploadList, ChannelOneRowsFollowTheSensorConfiguration) {
  struct Case {
    std::int32_t transconf;
    Entries listed, absent;
  };
  // Configurations 2 and 6 drop the channel-1 process rows listed at 1, and 6 still drops lowflow1
  // and corrfactor1.
  const Case cases[] = {
      {1, {"lowflow1", "polarity1", "direction1", "sensorposcheck1", "corrfactor1", "pipo1", "pipoadjust1"},
       {"bustag2number", "minsvelocliq1"}},
      {4, {"sensorposcheck1", "bustag2number"}, {}},
      {5, {"lowflow1", "corrfactor1"}, {"sensorposcheck1", "bustag2number"}},
      {8, {"lowflow1", "bustag2number"}, {"sensorposcheck1"}},
      {2, {}, {"lowflow1", "polarity1", "direction1", "sensorposcheck1", "corrfactor1", "pipo1", "pipoadjust1",
               "bustag2number"}},
      {6, {}, {"lowflow1", "corrfactor1", "bustag2number"}},
  };
  for (const auto& c : cases) {
    Set("transconf", c.transconf);
    auto list = Direct();
    for (const auto& e : c.listed) EXPECT_TRUE(Has(list, e)) << c.transconf << ": " << e;
    for (const auto& e : c.absent) EXPECT_FALSE(Has(list, e)) << c.transconf << ": " << e;
  }
}

TEST_F(UploadList, MeasuringModesChooseWhatFollowsTheirMode) {
  struct Case {
    std::int32_t mode;
    Entries following;  // after measurecd1 up to the first page position
  };
  const Case cases[] = {
      {3, {"pipematerialcd1", "speedlong1"}}, {2, {"refthickvalue1"}}, {1, {"thicksensorcal1"}}, {0, {}}, {4, {}}};
  for (const auto& c : cases) {
    for (const char* channel : {"1", "2"}) {
      Set(std::string("measurecd") + channel, c.mode);
      auto list = Menu("upload_variables");
      // Stepping one past measurecd relies on that row always being listed. The walk stops at the
      // channel's first page position, drypipedata1 or drypipedata2.
      auto it = std::find(list.begin(), list.end(), std::string("measurecd") + channel) + 1;
      Entries following;
      // Channel 1's mode stays set while channel 2 is checked. This is harmless because each walk
      // starts at its own channel's mode row.
      for (; it != list.end() && *it != "drypipedata1" && *it != "drypipedata2"; ++it) following.push_back(*it);
      Entries expected = c.following;
      // The expected names are spelled for channel 1, so the last digit is replaced by the
      // channel, turning refthickvalue1 into refthickvalue2.
      for (auto& e : expected) e.back() = channel[0];
      EXPECT_EQ(following, expected) << "channel " << channel << " mode " << c.mode;
    }
  }
  // Channel 1 lists pipoadjust1 in mode 1 only; channel 2's comes from its page whatever the mode.
  Set("measurecd1", 1);
  // In mode 1, pipoadjust1 follows pipo1. In mode 2 it is dropped, so measurecd2 follows directly,
  // while pipoadjust2 stays listed because it comes from page_23_4.
  EXPECT_EQ(After(Direct(), "pipo1"), "pipoadjust1");
  Set("measurecd1", 2);
  Set("measurecd2", 2);
  EXPECT_EQ(After(Direct(), "pipo1"), "measurecd2");
  EXPECT_TRUE(Has(Direct(), "pipoadjust2"));
}

TEST_F(UploadList, AccessCodesTotalizersAndDualRange) {
  // With neither code entered, the calibration rows, the velocity limits and privatecode are
  // missing, but hartaccesscode itself is still listed.
  auto list = Direct();
  for (const char* e : {"iout1cal1mA", "iout1cal24mA", "minsvelocliq1", "maxsvelocliq1", "privatecode"})
    EXPECT_FALSE(Has(list, e)) << e;
  EXPECT_TRUE(Has(list, "hartaccesscode"));
  // The customer code adds only privatecode. The service code adds the calibration rows and the
  // velocity limits as well.
  EnterCustomerCode();
  list = Direct();
  EXPECT_TRUE(Has(list, "privatecode"));
  for (const char* e : {"iout1cal1mA", "iout1cal24mA", "minsvelocliq1", "maxsvelocliq1"}) EXPECT_FALSE(Has(list, e)) << e;
  EnterServiceCode();
  list = Direct();
  for (const char* e : {"iout1cal1mA", "iout1cal24mA", "minsvelocliq1", "maxsvelocliq1", "privatecode"})
    EXPECT_TRUE(Has(list, e)) << e;

  // Of these three pairs, only tot1assign 1 with tot2assign 1 drops totrst. Changing either
  // assignment brings it back.
  for (auto [t1, t2, listed] : {std::tuple{1, 1, false}, {1, 2, true}, {3, 1, true}}) {
    Set("tot1assign", t1);
    Set("tot2assign", t2);
    EXPECT_EQ(Has(Direct(), "totrst"), listed) << t1 << " " << t2;
  }

  // Mode 1 keeps only iout1fullscale1 and mode 2 only iout1fullscale2. Mode 3 keeps both and mode
  // 0 neither, so the neighbours of ioutfullscale1 show which rows remain.
  for (auto [mode, before, after] : {std::tuple{1, "iout1fullscale1", "iout1timeconst"},
                                     {2, "iout1zeroscale", "iout1fullscale2"},
                                     {3, "iout1fullscale1", "iout1fullscale2"},
                                     {0, "iout1zeroscale", "iout1timeconst"}}) {
    Set("ioutfullscale1", mode);
    list = Direct();
    auto it = std::find(list.begin(), list.end(), "ioutfullscale1");
    // Reading both neighbours assumes ioutfullscale1 is listed and is neither first nor last,
    // which holds in every mode above.
    EXPECT_EQ(*(it - 1), before) << mode;
    EXPECT_EQ(*(it + 1), after) << mode;
  }
}

TEST_F(UploadList, PagePositionsWithoutAnElementWriteTheirLinesInListOrder) {
  Set("transconf", 2);
  Lines expected;
  for (int line = 12638; line <= 12647; ++line) expected.push_back(Ddl(line, 33));
  for (int line = 12648; line <= 12656; ++line) expected.push_back(Ddl(line, 34));
  for (int line = 12707; line <= 12734; ++line) expected.push_back(Ddl(line, 34));
  ASSERT_EQ(expected.size(), 47u);
  auto lines = LinesOf([&] {
    auto list = Menu("upload_variables");
    EXPECT_EQ(std::count(list.begin(), list.end(), "<none>"), 47);
    // The relay positions still resolve here because the fixture's default hardware revision has
    // an element for them, so rel1assign follows secondary_variable_code.
    EXPECT_EQ(After(list, "secondary_variable_code"), "rel1assign");
  });
  EXPECT_EQ(lines, expected);

  Set("transconf", 4);
  Set("hardware_revision", 2);
  lines = LinesOf([&] {
    auto list = Menu("upload_variables");
    EXPECT_EQ(After(list, "secondary_variable_code"), "<none>");
    EXPECT_EQ(After(list, "<none>"), "<none>");
  });
  EXPECT_EQ(lines, (Lines{Ddl(12600, 33), Ddl(12605, 33)}));
  // Revision 8 resolves the relay positions to relempty, so that row follows
  // secondary_variable_code and no line is written for it.
  Set("hardware_revision", 8);
  EXPECT_EQ(After(Menu("upload_variables"), "secondary_variable_code"), "relempty");
}

}  // namespace
