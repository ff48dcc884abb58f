// Process parameters of both channels: the flow format of the cut-off, the
// handling, the entries and the channel-named position check.
#include <gtest/gtest.h>

#include "tests/measuring_point_twins.h"

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;

// Fixture from qrvtest::MeasuringPointTwins. Its Set takes name and value pairs, and it supplies
// Attrs, NamesRead, ClassFlags and the entry helpers.
class MeasuringPointProcess : public qrvtest::MeasuringPointTwins {};

// Selectors 1 to 5 map to .0f through .4f, and 0 and 6 give %G. Display and edit follow the
// selector alike in both channels.
TEST_F(MeasuringPointProcess, CutOffFollowsTheFlowFormatForDisplayAndEdit) {
  for (auto [selector, format] : std::vector<std::pair<std::int32_t, std::string>>{
           {1, ".0f"}, {2, ".1f"}, {3, ".2f"}, {4, ".3f"}, {5, ".4f"}, {0, "%G"}, {6, "%G"}}) {
    Set({{"dispformatflow", selector}});
    for (const char* name : {"lowflow1", "lowflow2"}) {
      auto t = Attrs(name)->GetTypeDescriptor();
      EXPECT_EQ(t->GetDisplayFormat(), format) << name << " " << selector;
      EXPECT_EQ(t->GetEditFormat(), format) << name << " " << selector;
    }
  }
  // Six reads of the active set for channel 1, two for channel 2's own set.
  const Strings tail = {"write_protect", "dispformatflow", "dispformatflow"};
  Strings one(6, "transconf"), two(2, "transconf");
  one.insert(one.end(), tail.begin(), tail.end());
  two.insert(two.end(), tail.begin(), tail.end());
  // After the configuration reads, both channels read write_protect once and dispformatflow twice.
  EXPECT_EQ(NamesRead("lowflow1"), one);
  EXPECT_EQ(NamesRead("lowflow2"), two);
}

// Only the position check is never writable. The others are writable exactly when write_protect is
// 0, and all of them set class 8 alone.
TEST_F(MeasuringPointProcess, HandlingEntriesAndTexts) {
  struct Case {
    const char* name;
    bool editable;
    const char* label;
    Strings entries;
  };
  const Strings modes = {"unidirectional|049unidirektional", "bidirectional|049bidirektional"};
  const Strings directions = {"forward|049vorwaerts", "reverse|049rueckwaerts"};
  const std::vector<Case> cases = {
      {"lowflow1", true, "Low flow cutoff|049Schleichmenge", {}},
      {"lowflow2", true, "Low flow cutoff|049Schleichmenge", {}},
      {"polarity1", true, "Measuring mode|049Messbetrieb", modes},
      {"polarity2", true, "Measuring mode|049Messbetrieb", modes},
      {"direction1", true, "Flow direction|049Durchfl.richtung", directions},
      {"direction2", true, "Flow direction|049Durchfl.richtung", directions},
      {"sensorposcheck1", false, "Sensorpos. Check CH1|049Sensorpos. Check K1",
       {"Sensor1pos1(2) not valid", "Sensor1pos1(2) valid"}},
      {"sensorposcheck2", false, "Sensorpos. Check CH2|049Sensorpos. Check K2",
       {"Sensor2pos1(2) not valid", "Sensor2pos1(2) valid"}},
  };
  for (std::int32_t protect : {0, 1}) {
    Set({{"write_protect", protect}});
    for (const auto& c : cases) {
      auto v = Attrs(c.name);
      EXPECT_EQ(v->GetLabel(), c.label);
      EXPECT_TRUE(v->GetHandling(1));
      EXPECT_EQ(v->GetHandling(0), c.editable && protect == 0) << c.name;
      EXPECT_EQ(ClassFlags(v), (Ints{8})) << c.name;
      EXPECT_EQ(EntryTexts(v), c.entries) << c.name;
      if (!c.entries.empty()) {
        // The bound equals the largest entry value: direction uses 1 and 2, giving 2, and the
        // position check uses 0 and 1, giving 1.
        EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), c.editable ? 2 : 1) << c.name;
      }
    }
  }
  EXPECT_EQ(EntryValues(Attrs("sensorposcheck2")), (Ints{0, 1}));
  EXPECT_EQ(EntryValues(Attrs("direction2")), (Ints{1, 2}));
}

}  // namespace
