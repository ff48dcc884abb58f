// The sensor-data edit displays: labels, pre-edit action, the two lists built
// last entry first by inserting at the front, and channel 2's entries through
// its page arrays for every sensor configuration.
#include <gtest/gtest.h>

#include <string>

#include "tests/menus_fixture.h"

namespace {

using qrvtest::Ddl;
using qrvtest::Entries;
using qrvtest::Lines;

// Gives channel 2's sensor display real page arrays, so entries resolve for configurations with
// elements and write lines for those without.
class EditDisplays : public qrvtest::MenuHost {
 protected:
  // Page arrays 19_0 to 19_3 and 19_5 to 19_8 each get elements only at configurations 1, 3, 4, 5,
  // 7 and 8. Configurations 0, 2, 6 and 9 find no element.
  void SetUp() override {
    MenuHost::SetUp();
    // Channel 2's sensor pages as the arrays subsystem describes them, for
    // the configurations 1, 3, 4, 5, 7 and 8.
    const std::pair<const char*, std::array<const char*, 6>> pages[] = {
        {"page_19_0", {"dryempty2", "sensortyp2", "sensortyp2", "wetempty2", "wetsensortyp2", "wetsensortyp2"}},
        {"page_19_1", {"sensdataempty2_edit", "wetsensortyp2", "wetsensortyp2", "sensdataempty2_edit", "wetsensortyp2", "wetsensortyp2"}},
        {"page_19_2", {"dryempty2", "sensorcable2", "sensorcable2", "wetempty2", "wetsensorcable2", "wetsensorcable2"}},
        {"page_19_3", {"dryempty2", "sensormounting2", "sensormounting2", "wetempty2", "wetsensormounting2", "wetsensormounting2"}},
        {"page_19_5", {"dryempty2", "sensor2pos1", "sensor2pos1", "wetempty2", "wetsensordevdist2", "wetsensordevdist2"}},
        {"page_19_6", {"dryempty2", "sensor2pos2", "sensor2pos2", "wetempty2", "wetsensorarclength2", "wetsensorarclength2"}},
        {"page_19_7", {"dryempty2", "sensordist2", "sensordist2", "wetempty2", "wetsensordevarclength2", "wetsensordevarclength2"}},
        {"page_19_8", {"dryempty2", "wirelength2", "wirelength2", "wetempty2", "wetdist2", "wetdist2"}},
    };
    // The i-th name goes to configs[i]. For example, page_19_5 at config 7 (i = 4) designates
    // wetsensordevdist2.
    const std::int32_t configs[] = {1, 3, 4, 5, 7, 8};
    for (const auto& [array, names] : pages) {
      std::map<std::int32_t, std::string> elements;
      for (std::size_t i = 0; i < 6; ++i) elements[configs[i]] = names[i];
      SetPage(array, elements);
    }
  }

  // One edit display as received, together with the lines its computation wrote.
  struct Seen {
    std::string label;
    Entries pre_edit, edit, display;
    Lines lines;
  };
  // Everything runs inside LinesOf, so s.lines holds only this computation's lines. An unset label
  // shows as "<unset>", and each pre-edit action as "name/kind".
  Seen Look(const std::string& name) {
    Seen s;
    s.lines = LinesOf([&] {
      auto d = Host().ComputeEditDisplayAttrs(*Model(), name);
      s.label = d->GetLabel().value_or("<unset>");
      auto actions = d->GetPreEditActions();
      for (std::int32_t i = 0; i < actions->GetCount(); ++i)
        s.pre_edit.push_back(actions->GetAt(i)->GetName() + "/" + std::to_string(actions->GetAt(i)->GetKind()));
      s.edit = Items(d->GetEditItems());
      s.display = Items(d->GetDisplayItems());
    });
    return s;
  }
};

// Channel 1 names its variables directly, so configurations 1, 2, 5 and 8 all give the same lists
// and no lines.
TEST_F(EditDisplays, Channel1NamesItsVariablesWhateverTheConfiguration) {
  for (std::int32_t transconf : {1, 2, 5, 8}) {
    Set("transconf", transconf);
    auto s = Look("sensdatach1_display");
    EXPECT_EQ(s.label, "Sensor data CH1|049Sensordaten K1");
    EXPECT_EQ(s.pre_edit, Entries{"test_sensorposcheck1/4"});
    EXPECT_EQ(s.edit, (Entries{"sensortyp1", "wetsensortyp1", "sensorcable1", "sensormounting1"}));
    EXPECT_EQ(s.display, (Entries{"sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}));
    EXPECT_EQ(s.lines, Lines{});
  }
}

TEST_F(EditDisplays, Channel2FollowsTheSensorConfiguration) {
  const std::string active = "Sensor data CH2|049Sensordaten K2", inactive = "CH2 not active|049K2 nicht aktiv";
  const Entries none(4, "<empty>");
  // Lines in the order the entries are resolved: each list last entry first.
  const Lines all_lines{Ddl(12107, 26), Ddl(12106, 26), Ddl(12105, 26), Ddl(12104, 26),
                        Ddl(12115, 26), Ddl(12114, 26), Ddl(12113, 26), Ddl(12112, 26)};
  struct Case {
    std::int32_t transconf;
    std::string label;
    Entries edit, display;
    Lines lines;
  };
  const Entries clamp_edit{"sensortyp2", "wetsensortyp2", "sensorcable2", "sensormounting2"};
  const Entries clamp_display{"sensor2pos1", "sensor2pos2", "sensordist2", "wirelength2"};
  const Entries wet_edit{"wetsensortyp2", "wetsensortyp2", "wetsensorcable2", "wetsensormounting2"};
  const Entries wet_display{"wetsensordevdist2", "wetsensorarclength2", "wetsensordevarclength2", "wetdist2"};
  // Configurations 0 and 9 also change the label to "no entry". Configurations 1 and 5 show the
  // dry or wet placeholders with an inactive label. Configurations 2 and 6 are active but have no
  // page elements, so all eight entries are empty and all eight lines are written.
  const Case cases[] = {
      {0, "no entry", none, none, all_lines},
      {1, inactive, {"dryempty2", "sensdataempty2_edit", "dryempty2", "dryempty2"}, Entries(4, "dryempty2"), {}},
      {2, active, none, none, all_lines},
      {3, active, clamp_edit, clamp_display, {}},
      {4, active, clamp_edit, clamp_display, {}},
      {5, inactive, {"wetempty2", "sensdataempty2_edit", "wetempty2", "wetempty2"}, Entries(4, "wetempty2"), {}},
      {6, active, none, none, all_lines},
      {7, active, wet_edit, wet_display, {}},
      {8, active, wet_edit, wet_display, {}},
      {9, "no entry", none, none, all_lines},
  };
  for (const auto& c : cases) {
    Set("transconf", c.transconf);
    auto s = Look("sensdatach2_display");
    EXPECT_EQ(s.label, c.label) << c.transconf;
    EXPECT_EQ(s.pre_edit, Entries{"test_sensorposcheck2/4"});
    EXPECT_EQ(s.edit, c.edit) << c.transconf;
    EXPECT_EQ(s.display, c.display) << c.transconf;
    EXPECT_EQ(s.lines, c.lines) << c.transconf;
  }
}

// Each entry is resolved, then made, then inserted at the front; the label
// reads the configuration once and every entry reads it again.
TEST_F(EditDisplays, EntriesAreResolvedAndInsertedLastFirst) {
  // The recording covers just one computation under the fixture's settings.
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Host().ComputeEditDisplayAttrs(*Model(), "sensdatach2_display");
  }
  Entries arrays;
  for (const auto& c : rec.Filter("IKernel", "GetItemArray")) arrays.push_back(c.args);
  // Each list asks its arrays from last entry to first: page_19_3 to page_19_0 for the edit list,
  // then page_19_8 to page_19_5 for the display list.
  EXPECT_EQ(arrays, (Entries{"ref(page_19_3,8)", "ref(page_19_2,8)", "ref(page_19_1,8)", "ref(page_19_0,8)",
                             "ref(page_19_8,8)", "ref(page_19_7,8)", "ref(page_19_6,8)", "ref(page_19_5,8)"}));
  // 9 reads = one for the label plus one for each of the 8 entries.
  EXPECT_EQ(qrvtest::Reads(rec, "transconf"), 9u);
  for (const auto& c : rec.Filter("IEditDisplayItemList", "Add")) EXPECT_EQ(c.args, "<object>, 1, 0");
  EXPECT_EQ(rec.Filter("IItemReferenceList", "Add").size(), 1u);
  // Only the pre-edit method is added as a reference, with kind 4.
  EXPECT_EQ(rec.Filter("IItemReferenceList", "Add")[0].args, "ref(test_sensorposcheck2,4), 1, 0");
  // Per entry: the path resolved before the entry is made.
  const auto calls = qrvtest::Recorded(rec);
  std::vector<std::string> order;
  for (const auto& call : calls)
    if (call.starts_with("IKernel.ResolveElement") || call == "new.EditDisplayItem()" ||
        call.starts_with("IEditDisplayItem.SetReference") || call.starts_with("IEditDisplayItemList.Add"))
      order.push_back(call.substr(0, call.find('(')));
  // Keeping four kinds of call and cutting each at '(' gives 8 entries × 4 steps = 32. Each group
  // of four must run resolve, create, set reference, add, in that order.
  ASSERT_EQ(order.size(), 32u);
  for (std::size_t i = 0; i < 32; i += 4)
    EXPECT_EQ((Entries(order.begin() + i, order.begin() + i + 4)),
              (Entries{"IKernel.ResolveElement", "new.EditDisplayItem", "IEditDisplayItem.SetReference",
                       "IEditDisplayItemList.Add"}));
}

}  // namespace
