// pvs_menu: the device variable of each dynamic-variable code, read-only, in
// PV, SV, TV, QV order, with every code variable read once per table row.
#include <gtest/gtest.h>

#include "tests/menus_fixture.h"

namespace {

using qrvtest::Entries;

class ParameterMenu : public qrvtest::MenuHost {};

TEST_F(ParameterMenu, ListsTheVariableOfEachCodeInSlotOrder) {
  struct Case {
    std::int32_t pv, sv, tv, qv;
    Entries entries;
  };
  // Codes 0, 1, 16, 19 and 24 add no entry, so the last row expects an empty menu and the sixth
  // lists only speed1 and speed2. A code repeated across slots, like 3 in the first row, is listed
  // once per slot.
  const Case cases[] = {
      {3, 3, 20, 1, {"volumeflow1 [R]", "volumeflow1 [R]", "tot1 [R]"}},
      {2, 1, 5, 1, {"calcvolflow [R]", "calcspeed [R]"}},
      {14, 15, 12, 13, {"flow1runtime1 [R]", "flow2runtime1 [R]", "flowdelta1 [R]", "flowdelta2 [R]"}},
      {23, 22, 21, 11, {"tot2ovl [R]", "tot2 [R]", "tot1ovl [R]", "totvolflow [R]"}},
      {8, 9, 10, 4, {"signalgain1 [R]", "signalgain2 [R]", "netvolflow [R]", "volumeflow2 [R]"}},
      {6, 7, 0, 1, {"speed1 [R]", "speed2 [R]"}},
      {0, 16, 19, 24, {}},
  };
  for (const auto& c : cases) {
    Set("primary_variable_code", c.pv);
    Set("secondary_variable_code", c.sv);
    Set("tertiary_variable_code", c.tv);
    Set("fourth_variable_code", c.qv);
    // A single EXPECT_EQ covers the whole table, so the four codes are streamed to show which row
    // failed.
    EXPECT_EQ(Menu("pvs_menu"), c.entries) << c.pv << " " << c.sv << " " << c.tv << " " << c.qv;
  }
}

TEST_F(ParameterMenu, ReadsEachCodeVariableOncePerRow) {
  auto& rec = RecordMenu("pvs_menu");
  for (const char* code : {"primary_variable_code", "secondary_variable_code", "tertiary_variable_code",
                           "fourth_variable_code"})
    EXPECT_EQ(qrvtest::Reads(rec, code), 18u) << code;
  // 72 is the four codes times 18 reads each, so no variable other than the four codes is fetched.
  EXPECT_EQ(rec.Count("IKernel", "GetVariable"), 72u);
  // The counts being equal means one qualifier call per appended entry, matching the single
  // read-only mark each entry shows.
  EXPECT_EQ(rec.Count("IMenuItem", "SetQualifier"), rec.Count("IMenuItemList", "Add"));
}

}  // namespace
