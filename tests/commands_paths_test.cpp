// Member paths through the primary variable's stream and element paths of the
// matrix-address commands, resolved against what the reference host holds at
// the moment of the request, with the Diagnostic lines they write.
#include <gtest/gtest.h>

#include "commands/builder.h"
#include "commands/definitions.h"
#include "tests/test_support.h"

namespace {

using host::ComPtr;
using Lines = std::vector<std::string>;

// Gives the name the item's reference carries, or "-" when the reference is null; the tests use
// "-" to spot an item whose path did not resolve.
std::string Name(const ComPtr<host::IDataItem>& item) {
  auto ref = item->GetReference();
  return ref ? ref->GetName() : "-";
}

// Keeps list order, index 0 to GetCount() - 1, so a failed item shows as "-" in its own place.
std::vector<std::string> Names(const ComPtr<host::IDataItemList>& list) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < list->GetCount(); ++i) out.push_back(Name(list->GetAt(i)));
  return out;
}

// Builds one expected Diagnostic line: a fixed source prefix, then the position text exactly as
// given (spacing included), then the reason. The raw literal keeps both backslashes of each pair.
std::string Univ(const char* position, const char* reason) {
  return std::string(R"(00\\02\\0501\\UNIV5.DDL:)") + position + reason;
}
std::string Common(const char* position, const char* reason) {
  return std::string(R"(00\\03\\0701\\COMMON7.DDL:)") + position + reason;
}
// Element paths only ever fail with the Nothing reason, so this helper takes no reason.
std::string Ddl(const char* position) {
  return std::string(R"(C9\\B3\\0201\\57_2_1.ddl:)") + position + ": reference evaluates to Nothing";
}
constexpr const char* kNothing = ": reference evaluates to Nothing";
constexpr const char* kNotVariable = ": reference must evaluate to variable";

class CommandPaths : public qrvtest::RegisteredHost {
 protected:
  // The command object computed against the fixture's model; every call recomputes the command.
  ComPtr<host::ICommandAttrs> Compute(const std::string& name) { return Host().ComputeCmdAttrs(*Model(), name); }
  // The lines one computation writes.
  Lines LinesOf(const std::string& name) {
    // The log grows across computations in one test, so only lines past this size belong to the
    // next computation.
    auto before = Host().LogLines().size();
    Compute(name);
    auto lines = Host().LogLines();
    // The cast gives the iterator offset a signed type.
    return Lines(lines.begin() + static_cast<long>(before), lines.end());
  }
  // k counts from 1, as the transaction numbers in the test names do, so Transaction(cmd, 18)
  // returns GetAt(17).
  ComPtr<host::ITransaction> Transaction(const std::string& command, int k) {
    return Compute(command)->GetTransactions()->GetAt(k - 1);
  }
};

// ---------------------------------------------------------------- member paths

TEST_F(CommandPaths, PrimaryVariableMembersOfEveryCommandWithAndWithoutAStream) {
  // withStream holds the lines after a primary stream is assigned; withoutElement holds the lines
  // while dynamic_variables has no element 1.
  struct Case {
    std::string command;
    Lines withStream;
    Lines withoutElement;
  };
  // Without an element each position appears twice, back to back; with the stream assigned it
  // appears once, and only for members the stream lacks. An empty withStream means every member
  // resolved.
  const Case cases[] = {
      {"read_pv_current_and_percent_range", {},
       {Univ(" 694,131", kNothing), Univ(" 694,131", kNothing), Univ(" 694, 94", kNothing), Univ(" 694, 94", kNothing)}},
      {"read_pv_sensor_info",
       {Univ(" 930, 64", kNothing), Univ(" 929,107", kNothing), Univ(" 929, 64", kNothing),
        Univ(" 928,109", kNothing), Univ(" 928, 64", kNothing)},
       {Univ(" 930, 64", kNothing), Univ(" 930, 64", kNothing), Univ(" 929,107", kNothing),
        Univ(" 929,107", kNothing), Univ(" 929, 64", kNothing), Univ(" 929, 64", kNothing),
        Univ(" 928,109", kNothing), Univ(" 928,109", kNothing), Univ(" 928, 64", kNothing),
        Univ(" 928, 64", kNothing)}},
      {"write_pv_damping_value",
       {Common(" 130, 48", kNothing), Common(" 135, 78", kNothing)},
       {Common(" 130, 48", kNothing), Common(" 130, 48", kNothing), Common(" 135, 78", kNothing),
        Common(" 135, 78", kNothing)}},
      {"enter_exit_fixed_pv_current_mode", {},
       {Common(" 331, 48", kNothing), Common(" 331, 48", kNothing), Common(" 335, 78", kNothing),
        Common(" 335, 78", kNothing)}},
      {"trim_pv_current_dac_zero", {},
       {Common(" 470, 48", kNothing), Common(" 470, 48", kNothing), Common(" 475, 78", kNothing),
        Common(" 475, 78", kNothing)}},
      {"trim_pv_current_dac_gain", {},
       {Common(" 503, 48", kNothing), Common(" 503, 48", kNothing), Common(" 508, 78", kNothing),
        Common(" 508, 78", kNothing)}},
      {"write_pv_sensor_serial_number",
       {Common("1215, 48", kNothing), Common("1220, 78", kNothing)},
       {Common("1215, 48", kNothing), Common("1215, 48", kNothing), Common("1220, 78", kNothing),
        Common("1220, 78", kNothing)}},
  };
  // dynamic_variables holds elements, but none at 1.
  SetElements("dynamic_variables", {{2, "volumeflow2_stream", host::kCollection}});
  // These commands run before AssignPrimaryStream, because the withoutElement lines only hold
  // while element 1 is absent.
  for (const auto& c : cases) EXPECT_EQ(LinesOf(c.command), c.withoutElement) << c.command;
  AssignPrimaryStream();
  // The same commands, now with the primary stream in place, so each position that still fails
  // should appear only once.
  for (const auto& c : cases) EXPECT_EQ(LinesOf(c.command), c.withStream) << c.command;
}

// Both streams must resolve to the same variable names for both commands.
TEST_F(CommandPaths, ResolvedMembersNameTheStreamsVariablesWhateverStreamIsAssigned) {
  for (const char* stream : {"volumeflow1_stream", "tot1_stream"}) {
    AssignPrimaryStream(stream);
    // Reply layout: two fixed items, then ANALOG_VALUE, then PERCENT_RANGE.
    auto t2 = Transaction("read_pv_current_and_percent_range", 1);
    EXPECT_EQ(Names(t2->GetReply()),
              (std::vector<std::string>{"response_code", "device_status", "iout1actcur", "flow_percent_range"}));
    // The request holds one member path and the reply repeats it after the two fixed items.
    auto t45 = Transaction("trim_pv_current_dac_zero", 1);
    EXPECT_EQ(Names(t45->GetRequest()), std::vector<std::string>{"iout1actcur"});
    EXPECT_EQ(Names(t45->GetReply()), (std::vector<std::string>{"response_code", "device_status", "iout1actcur"}));
  }
}

// No element was set up here, so none of the five member items in this reply resolves.
TEST_F(CommandPaths, FailedMembersStillStandInTheirPlacesWithEmptyReferences) {
  auto t14 = Transaction("read_pv_sensor_info", 1);  // no element at all
  EXPECT_EQ(Names(t14->GetReply()), (std::vector<std::string>{"response_code", "device_status", "-", "-", "-", "-", "-"}));
  // Indices 2 to 6 are the five member items. Each still has type 1 and mask 0, like a resolved
  // item, and only the reference is empty.
  for (std::int32_t i = 2; i < 7; ++i) {
    EXPECT_EQ(t14->GetReply()->GetAt(i)->GetType(), 1);
    EXPECT_EQ(t14->GetReply()->GetAt(i)->GetMask(), 0);
  }
  // Request and reply each hold one member item; both fail and stay in place as "-".
  auto t34 = Transaction("write_pv_damping_value", 1);
  EXPECT_EQ(Names(t34->GetRequest()), std::vector<std::string>{"-"});
  EXPECT_EQ(Names(t34->GetReply()), (std::vector<std::string>{"response_code", "device_status", "-"}));
}

TEST_F(CommandPaths, MissingElementWritesTwiceMissingMemberOnceOtherKindOnce) {
  struct Case {
    std::string what;
    std::vector<Member> members;  // of the stream at element 1; no stream at all when empty
    Lines lines;
    std::vector<std::string> reply;
  };
  // 694,94 is the ANALOG_VALUE path and 694,131 is PERCENT_RANGE, as the one-failure cases show. A
  // missing element writes both positions twice, PERCENT_RANGE first. A missing member writes
  // once. A member of the wrong kind writes once with the variable reason.
  const Case cases[] = {
      {"missing element", {},
       {Univ(" 694,131", kNothing), Univ(" 694,131", kNothing), Univ(" 694, 94", kNothing), Univ(" 694, 94", kNothing)},
       {"response_code", "device_status", "-", "-"}},
      {"missing member", {{"ANALOG_VALUE", "iout1actcur"}},
       {Univ(" 694,131", kNothing)},
       {"response_code", "device_status", "iout1actcur", "-"}},
      {"member is a menu", {{"ANALOG_VALUE", "hot_key", host::kMenu}, {"PERCENT_RANGE", "flow_percent_range"}},
       {Univ(" 694, 94", kNotVariable)},
       {"response_code", "device_status", "-", "flow_percent_range"}},
      {"member is a collection",
       {{"ANALOG_VALUE", "iout1actcur"}, {"PERCENT_RANGE", "tot1_stream", host::kCollection}},
       {Univ(" 694,131", kNotVariable)},
       {"response_code", "device_status", "iout1actcur", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty member list clears dynamic_variables altogether. Otherwise element 1 becomes a
    // stream holding exactly the listed members.
    if (c.members.empty()) {
      SetElements("dynamic_variables", {});
    } else {
      SetElements("dynamic_variables", {{1, "volumeflow1_stream", host::kCollection}});
      SetMembers("volumeflow1_stream", c.members);
    }
    // The lines are sliced by hand, as LinesOf does, because the transaction returned by the same
    // computation is also needed.
    auto before = Host().LogLines().size();
    auto t = Transaction("read_pv_current_and_percent_range", 1);
    auto lines = Host().LogLines();
    EXPECT_EQ(Lines(lines.begin() + static_cast<long>(before), lines.end()), c.lines);
    EXPECT_EQ(Names(t->GetReply()), c.reply);
  }
}

// An element 1 that is a variable rather than a collection raises an AutomationError instead of
// writing a Diagnostic line.
TEST_F(CommandPaths, ElementOneThatIsNoCollectionFailsTheRequest) {
  SetElements("dynamic_variables", {{1, "volumeflow1", host::kVariable}});
  EXPECT_THROW(Compute("read_pv_current_and_percent_range"), host::AutomationError);
}

// ---------------------------------------------------------------- element paths of 164 and 165

// Where each group's element path stands: 164, 165 request, 165 reply, column.
struct Row {
  std::string unit;
  // One column serves all three positions of a group, because the three element paths of a group
  // begin in the same column.
  int read, writeRequest, writeReply, column;
};
// Read positions step by 15 from 1021, request positions step by 17 from 1328, and each reply lies
// 8 past its request. For example, row 17: 1021 + 17·15 = 1276, 1328 + 17·17 = 1617, 1617 + 8 =
// 1625.
const std::vector<Row> kRows = {
    {"foutpulsevalueunits", 1021, 1328, 1336, 59}, {"foutscaleunits", 1036, 1345, 1353, 54},
    {"frequnit", 1051, 1362, 1370, 48},            {"iout1scaleunits", 1066, 1379, 1387, 55},
    {"iout2scaleunits", 1081, 1396, 1404, 55},     {"rel1units", 1096, 1413, 1421, 49},
    {"rel2units", 1111, 1430, 1438, 49},           {"unit_0", 1126, 1447, 1455, 46},
    {"unitcablelength", 1141, 1464, 1472, 55},     {"unitlength", 1156, 1481, 1489, 50},
    {"unitmicroseconds", 1171, 1498, 1506, 56},    {"unitnanoseconds", 1186, 1515, 1523, 55},
    {"unitseconds", 1201, 1532, 1540, 51},         {"unitspeed", 1216, 1549, 1557, 49},
    {"unittemp", 1231, 1566, 1574, 48},            {"unitvisc", 1246, 1583, 1591, 48},
    {"unitvol", 1261, 1600, 1608, 47},             {"unitvolflow", 1276, 1617, 1625, 51},
};

// "%4d,%3d" pads to the spacing the definitions report: (1276, 51) becomes "1276, 51" and (46, 5)
// becomes "  46,  5".
std::string NothingAt(int line, int column) {
  char position[16];
  std::snprintf(position, sizeof position, "%4d,%3d", line, column);
  return Ddl(position);
}

TEST_F(CommandPaths, EveryUnresolvedElementWritesItsOwnPositionInTransactionOrder) {
  // There are 18 groups, each with its own element transaction, so both commands hold 18 + 1 = 19
  // transactions.
  ASSERT_EQ(kRows.size(), 18u);
  // Every index gets 0x7FFF, and the expected lines show that no group holds an element at that
  // value.
  for (const auto& row : kRows) Host().SetValue("variable_array_index_" + row.unit, host::Variant::Long(0x7FFF));
  Lines read, write;
  // Row order is transaction order. Read writes one line per group; write writes the request line
  // and then the reply line.
  for (const auto& row : kRows) {
    read.push_back(NothingAt(row.read, row.column));
    write.push_back(NothingAt(row.writeRequest, row.column));
    write.push_back(NothingAt(row.writeReply, row.column));
  }
  EXPECT_EQ(LinesOf("read_member_of_variable_array"), read);
  EXPECT_EQ(LinesOf("write_member_of_variable_array"), write);
  // The 19th transaction is the last one, which AccessCodeTransactionNeverWritesAndCarriesNoIndex
  // builds on its own.
  EXPECT_EQ(Compute("read_member_of_variable_array")->GetTransactions()->GetCount(), 19);
  EXPECT_EQ(Compute("write_member_of_variable_array")->GetTransactions()->GetCount(), 19);
}

TEST_F(CommandPaths, ElementsFollowTheIndexVariablesCurrentValue) {
  // Every group's array holds one parameter at address 0x0001 + k, and every index points at it.
  for (std::size_t k = 0; k < kRows.size(); ++k) {
    const std::string& unit = kRows[k].unit;
    // Row k gets address 0x0101 + k, and the element alternates by k % 2. For example, k = 0 gives
    // 0x0101 → volumeflow1 and k = 1 gives 0x0102 → volumeflow2.
    SetElements("variable_array_" + unit, {{static_cast<std::int32_t>(0x0101 + k), "volumeflow" + std::to_string(k % 2 + 1)}});
    Host().SetValue("variable_array_index_" + unit, host::Variant::Long(static_cast<std::int32_t>(0x0101 + k)));
  }
  // With every index pointing at an existing element, neither command writes a line.
  EXPECT_EQ(LinesOf("read_member_of_variable_array"), Lines{});
  EXPECT_EQ(LinesOf("write_member_of_variable_array"), Lines{});

  // unitvolflow is the 18th row, hence transaction 18. Its array is replaced by two elements so
  // that only the index value picks between them.
  SetElements("variable_array_unitvolflow", {{0x0001, "volumeflow1"}, {0x0002, "volumeflow2"}});
  Host().SetValue("variable_array_index_unitvolflow", host::Variant::Long(0x0001));
  auto t18 = Transaction("read_member_of_variable_array", 18);
  // The read request carries only the index. In the reply the resolved element comes last, at
  // position 4, after the index and the unit.
  EXPECT_EQ(Names(t18->GetRequest()), std::vector<std::string>{"variable_array_index_unitvolflow"});
  EXPECT_EQ(Names(t18->GetReply()), (std::vector<std::string>{"response_code", "device_status",
                                                              "variable_array_index_unitvolflow", "unitvolflow",
                                                              "volumeflow1"}));
  // Only the index value changes, and the next computation follows it, so elements are resolved
  // from the value at request time.
  Host().SetValue("variable_array_index_unitvolflow", host::Variant::Long(0x0002));
  EXPECT_EQ(Name(Transaction("read_member_of_variable_array", 18)->GetReply()->GetAt(4)), "volumeflow2");
  // The write request carries index, unit and element, and its reply carries the element at
  // position 4.
  auto w18 = Transaction("write_member_of_variable_array", 18);
  EXPECT_EQ(Names(w18->GetRequest()),
            (std::vector<std::string>{"variable_array_index_unitvolflow", "unitvolflow", "volumeflow2"}));
  EXPECT_EQ(Name(w18->GetReply()->GetAt(4)), "volumeflow2");

  // An address no parameter of the group has: one line in 164, request then reply in 165.
  Host().SetValue("variable_array_index_unitvolflow", host::Variant::Long(0x0003));
  // These are the unitvolflow row's positions: 1276 for read, 1617 and 1625 for write.
  EXPECT_EQ(LinesOf("read_member_of_variable_array"), Lines{NothingAt(1276, 51)});
  EXPECT_EQ(LinesOf("write_member_of_variable_array"), (Lines{NothingAt(1617, 51), NothingAt(1625, 51)}));
  // The failed element keeps its place with an empty reference.
  EXPECT_EQ(Name(Transaction("read_member_of_variable_array", 18)->GetReply()->GetAt(4)), "-");
}

// unit_0 is the eighth row, so it is transaction 8 at read position 1126, 46.
TEST_F(CommandPaths, AccessCodeAddressFindsNoElementOfTheUnitlessGroup) {
  SetElements("variable_array_unit_0", {{0x0500, "secondary_variable_code"}, {0x1C00, "secondary_variable_code"}});
  Host().SetValue("variable_array_index_unit_0", host::Variant::Long(0x1A08));
  // The other groups' indices are not set here, so other lines may appear too; only the presence
  // of this group's line is checked.
  Lines lines = LinesOf("read_member_of_variable_array");
  EXPECT_NE(std::find(lines.begin(), lines.end(), R"(C9\\B3\\0201\\57_2_1.ddl:1126, 46: reference evaluates to Nothing)"),
            lines.end());
  // Two different addresses may designate the same variable, and each one resolves to it.
  for (std::int32_t address : {0x0500, 0x1C00}) {
    Host().SetValue("variable_array_index_unit_0", host::Variant::Long(address));
    EXPECT_EQ(Name(Transaction("read_member_of_variable_array", 8)->GetReply()->GetAt(4)), "secondary_variable_code");
  }
}

TEST_F(CommandPaths, ElementsOfAnyKindAreAccepted) {
  SetElements("variable_array_unit_0", {{1, "hot_key", host::kMenu}, {2, "tot1_stream", host::kCollection}});
  // Unlike member paths, an element of menu or collection kind resolves, and its kind is passed
  // through unchanged.
  for (auto [address, name, kind] : {std::tuple{1, "hot_key", host::kMenu}, std::tuple{2, "tot1_stream", host::kCollection}}) {
    Host().SetValue("variable_array_index_unit_0", host::Variant::Long(address));
    auto before = Host().LogLines().size();
    auto ref = Transaction("read_member_of_variable_array", 8)->GetReply()->GetAt(4)->GetReference();
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->GetName(), name);
    EXPECT_EQ(ref->GetKind(), kind);
    // No line from this computation may carry the unit_0 group's position.
    for (auto i = before; i < Host().LogLines().size(); ++i)
      EXPECT_EQ(Host().LogLines()[i].find("1126"), std::string::npos);
  }
}

TEST_F(CommandPaths, AccessCodeTransactionNeverWritesAndCarriesNoIndex) {
  auto before = Host().LogLines().size();
  // A copy of the registered definition, cut down to its last transaction, so the registered one
  // stays as it is.
  commands::CommandDef onlyAccess = *commands::FindCommand("read_member_of_variable_array");
  onlyAccess.transactions = {onlyAccess.transactions.back()};
  auto obj = Host().Find("read_member_of_variable_array", host::kCommand).As<host::ICommandAttrs>();
  // Building appends to the object's list, so the list is cleared first to make GetAt(0) the one
  // transaction built here.
  obj->GetTransactions()->Clear();
  commands::BuildCommand(onlyAccess, Host().Kernel(), Host().ComponentModel(), obj);
  // Building this transaction writes nothing to the log.
  EXPECT_EQ(Host().LogLines().size(), before);
  auto t = obj->GetTransactions()->GetAt(0);
  // No item in either list may carry the info or the index flag that index items get.
  for (auto list : {t->GetRequest(), t->GetReply()})
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      EXPECT_FALSE(list->GetAt(i)->GetInfoFlag());
      EXPECT_FALSE(list->GetAt(i)->GetIndexFlag());
    }
}

}  // namespace
