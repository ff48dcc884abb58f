// Wall-thickness measurement of both channels: the mode alone decides which
// variables are valid; formats, handling and the two pipe material texts.
#include <gtest/gtest.h>

#include "tests/measuring_point_twins.h"

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;

// Uses only the plain helpers of the twins fixture: Set, Valid, Attrs, CallsOf, NamesRead and the
// entry and flag readers.
class MeasuringPointWallThickness : public qrvtest::MeasuringPointTwins {};

TEST_F(MeasuringPointWallThickness, TheChannelsModeAloneDecidesValidity) {
  // Base names; each check appends its channel's digit.
  const Strings dependent = {"pipematerialcd", "speedlong", "refthickvalue", "dispspeedlong", "wallthick",
                             "thicksensorcal"};
  struct Case {
    std::int32_t mode;
    std::vector<bool> valid;  // in the order of `dependent`
  };
  // Mode 2 validates the reference thickness and the displayed longitudinal speed. Mode 3
  // validates the material, the speed and the wall thickness. The sensor calibration is valid in
  // every mode except 1, including the out-of-range 0 and 4.
  const std::vector<Case> cases = {
      {1, {false, false, false, false, false, false}},
      {2, {false, false, true, true, false, true}},
      {3, {true, true, false, false, true, true}},
      {0, {false, false, false, false, false, true}},
      {4, {false, false, false, false, false, true}},
  };
  // The other channel's mode and the configuration play no part.
  for (std::int32_t transconf : {1, 2, 0}) {
    for (const auto& c : cases) {
      // 5 - mode never equals mode, so the other channel always sits in a different mode. For
      // example, mode 2 puts it in 3, where other variables are valid.
      Set({{"transconf", transconf}, {"measurecd1", c.mode}, {"measurecd2", 5 - c.mode}});
      for (std::size_t i = 0; i < dependent.size(); ++i)
        EXPECT_EQ(Valid(dependent[i] + "1"), c.valid[i]) << dependent[i] << "1 mode " << c.mode;
      Set({{"measurecd1", 5 - c.mode}, {"measurecd2", c.mode}});
      for (std::size_t i = 0; i < dependent.size(); ++i)
        EXPECT_EQ(Valid(dependent[i] + "2"), c.valid[i]) << dependent[i] << "2 mode " << c.mode;
    }
  }
  // The mode itself keeps whatever validity the host holds.
  for (const char* mode : {"measurecd1", "measurecd2"}) {
    // The mode computes no validity of its own. Whatever the host sets stays, as the next two
    // lines show.
    EXPECT_TRUE(CallsOf(mode, "IVariableAttrs.SetValidity").empty());
    Host().Variable(mode)->SetValidity(false);
    EXPECT_FALSE(Host().ComputeVarValidity(*Model(), mode));
  }
  // The wall thickness reads its own mode and the length unit, but no transconf.
  EXPECT_EQ(NamesRead("wallthick2"), (Strings{"measurecd2", "unitlength_display"}));
  EXPECT_EQ(NamesRead("thicksensorcal1"), (Strings{"measurecd1", "write_protect"}));
}

TEST_F(MeasuringPointWallThickness, FormatsAndHandling) {
  struct Case {
    const char* name;
    const char* display;  // "L": the length format
    const char* edit;
    bool editable;
  };
  const std::vector<Case> cases = {
      {"speedlong1", ".0f", ".0f", true},    {"speedlong2", ".0f", ".0f", true},
      {"refthickvalue1", ".2f", ".2f", true}, {"refthickvalue2", ".2f", ".2f", true},
      {"dispspeedlong1", ".0f", "%G", false}, {"dispspeedlong2", ".0f", "%G", false},
      {"wallthick1", "L", "%G", false},       {"wallthick2", "L", "%G", false},
      {"measurecd1", nullptr, nullptr, true}, {"pipematerialcd2", nullptr, nullptr, true},
      {"thicksensorcal1", nullptr, nullptr, true},
  };
  // The length unit picks the wall thickness's display format: 1 gives .1f, 2 gives .2f and 7
  // gives %G.
  for (auto [unit, length] : std::vector<std::pair<std::int32_t, std::string>>{{1, ".1f"}, {2, ".2f"}, {7, "%G"}}) {
    for (std::int32_t protect : {0, 1}) {
      Set({{"unitlength_display", unit}, {"write_protect", protect}});
      for (const auto& c : cases) {
        auto v = Attrs(c.name);
        EXPECT_TRUE(v->GetHandling(1));
        // Handling flag 0 is on only for the editable variables, and only while write protection
        // is 0.
        EXPECT_EQ(v->GetHandling(0), c.editable && protect == 0) << c.name;
        EXPECT_EQ(ClassFlags(v), (Ints{8})) << c.name;
        // Variables with no format in the table are checked for handling and class only.
        if (!c.display) continue;
        EXPECT_EQ(v->GetTypeDescriptor()->GetDisplayFormat(), std::string(c.display) == "L" ? length : c.display)
            << c.name << " unit " << unit;
        EXPECT_EQ(v->GetTypeDescriptor()->GetEditFormat(), c.edit) << c.name;
      }
    }
  }
}

TEST_F(MeasuringPointWallThickness, EntriesAndTheChannelsSpellingOfFlintGlass) {
  struct Case {
    const char* name;
    std::int32_t bound;
    Ints values;
  };
  const Ints materials = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (const Case& c : {Case{"measurecd1", 3, {1, 2, 3}}, Case{"measurecd2", 3, {1, 2, 3}},
                        Case{"thicksensorcal1", 1, {0, 1}}, Case{"thicksensorcal2", 1, {0, 1}},
                        Case{"pipematerialcd1", 16, materials}, Case{"pipematerialcd2", 16, materials}}) {
    auto v = Attrs(c.name);
    EXPECT_EQ(EntryValues(v), c.values) << c.name;
    EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), c.bound) << c.name;
  }
  auto one = EntryTexts(Attrs("pipematerialcd1"));
  auto two = EntryTexts(Attrs("pipematerialcd2"));
  auto list = EntryTexts(Attrs("drypipedata1"));
  // Index 12 holds the thirteenth entry, value 13. The two channels give it different texts.
  EXPECT_EQ(one[12], "Glass Flint|049Flintgals");
  EXPECT_EQ(two[12], "Glass Flint|049Flintglas");
  // Channel 2's material texts are the same as the clamp-on pipe list's.
  EXPECT_EQ(two, list);
  one[12] = two[12];
  // Once that one entry is copied over, the lists match, so entry 13 is their only difference.
  EXPECT_EQ(one, two);
  EXPECT_EQ(EntryTexts(Attrs("measurecd2")),
            (Strings{"Off|049Aus", "Sound vel. longi.|049Schallges. Longi.", "Wall thickness|049Wandstaerke"}));
  EXPECT_EQ(EntryTexts(Attrs("thicksensorcal2")), (Strings{"Cancel|049Abbrechen", "Start"}));
}

}  // namespace
