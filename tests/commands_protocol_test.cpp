// The host calls of a command computation as the host sees them: their order,
// what is appended and what replaced, which objects are touched at all, and
// what happens when the host hands back nothing where an object is needed.
#include <gtest/gtest.h>

#include "commands/builder.h"
#include "commands/definitions.h"
#include "commands/response_codes.h"
#include "frame/vocabulary.h"
#include "tests/test_support.h"

namespace {

using host::ComPtr;
using Calls = std::vector<std::string>;

using qrvtest::Recorded;

// Drives the data model's ComputeCmdAttrs directly with a chosen kernel and component model, so
// tests can record or starve the host calls.
class CommandProtocol : public qrvtest::RegisteredHost {
 protected:
  ComPtr<host::ICommandAttrs> Object(const std::string& name) {
    return Host().Find(name, host::kCommand).As<host::ICommandAttrs>();
  }
  // The data model's member itself, with the object as the host last left it.
  ComPtr<host::ICommandAttrs> Request(const std::string& name, const ComPtr<host::IKernel>& kernel,
                                      const ComPtr<host::IComponentModel>& model) {
    std::string n = name;
    // The existing registered object is passed in, so repeated requests build onto the same
    // object, as TransactionsAreAppendedAndResponseCodesReplaced shows.
    auto obj = Object(name);
    return Model()->ComputeCmdAttrs(kernel, model, n, obj);
  }
  ComPtr<host::ICommandAttrs> Request(const std::string& name) {
    return Request(name, Host().Kernel(), Host().ComponentModel());
  }
  // Element 1 of dynamic_variables designates a stream with only two of the four members.
  void AssignPartialPrimaryStream() {
    // With ANALOG_VALUE and PERCENT_RANGE present, read_pv_current_and_percent_range resolves
    // fully, while read_pv_sensor_info still writes five lines.
    SetElements("dynamic_variables", {{1, "volumeflow1_stream", host::kCollection}});
    SetMembers("volumeflow1_stream", {{"ANALOG_VALUE", "iout1actcur"}, {"PERCENT_RANGE", "flow_percent_range"}});
  }
};

TEST_F(CommandProtocol, CallsOfOneCommandInTheirOrder) {
  // Recording is scoped to the block, so the comparison below sees only the calls made while
  // building.
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Request("write_polling_address");
  }
  // Every plain item takes the same steps: type 1, a reference of kind 0, mask 0, then a fresh
  // fetch of the target list and an Add with 1, 0.
  auto item = [](const char* name, const char* list) {
    return Calls{"new.DataItem()",
                 "IDataItem.SetType(1)",
                 "new.ItemReference()",
                 std::string("IItemReference.SetNameAndKind(\"") + name + "\", 0)",
                 std::string("IDataItem.SetReference(ref(") + name + ",0))",
                 "IDataItem.SetMask(0)",
                 std::string("ITransaction.Get") + list + "()",
                 "IDataItemList.Add(<object>, 1, 0)"};
  };
  // Number and operation are set first. The request list is created and attached before any item
  // is built, and the reply list likewise.
  Calls expected = {"ICommandAttrs.SetNumber(6)", "ICommandAttrs.SetOperation(1)", "new.Transaction()",
                    "ITransaction.SetNumber(0)", "new.DataItemList()", "ITransaction.SetRequest(<object>)"};
  auto append = [&](const Calls& more) { expected.insert(expected.end(), more.begin(), more.end()); };
  append(item("polling_address", "Request"));
  append({"new.DataItemList()", "ITransaction.SetReply(<object>)"});
  // The reply is built last item first.
  append(item("polling_address", "Reply"));
  append(item("device_status", "Reply"));
  append(item("response_code", "Reply"));
  // The transaction is added only once it is complete. The response-code list is attached empty,
  // and each code then fetches it again to add itself.
  append({"ICommandAttrs.GetTransactions()", "ITransactionList.Add(<object>)", "new.ResponseCodeList()",
          "ICommandAttrs.SetResponseCodes(<object>)"});
  using namespace commands::codes;
  // Six codes in this order, each with an empty help text.
  for (const auto* code : {&kNoSpecificError, &kInvalidSelection, &kTooFewDataBytes, &kFieldDeviceSpecificError,
                           &kInWriteProtectMode, &kAccessRestricted})
    append({"new.ResponseCode()", "IResponseCode.SetValue(" + std::to_string(code->value) + ")",
            "IResponseCode.SetType(" + std::to_string(code->type) + ")",
            "IResponseCode.SetDescription(\"" + std::string(code->description) + "\")", "IResponseCode.SetHelp(\"\")",
            "ICommandAttrs.GetResponseCodes()", "IResponseCodeList.Add(<object>)"});
  EXPECT_EQ(Recorded(rec.Calls()), expected);
}

TEST_F(CommandProtocol, MemberAndElementPathsWalkTheHostInTheirOrder) {
  // Element 1 is a stream here, so the PERCENT_RANGE path resolves and reaches SetReference with a
  // real name.
  AssignPartialPrimaryStream();
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Request("read_pv_current_and_percent_range");
  }
  // The PERCENT_RANGE item, built first.
  const Calls member = {"new.DataItem()",
                        "IDataItem.SetType(1)",
                        "new.ItemReference()",
                        "IItemReference.SetNameAndKind(\"dynamic_variables\", 8)",
                        "IKernel.GetItemArray(ref(dynamic_variables,8))",
                        "IItemArrayAttrs.GetItem()",
                        "IDDItem.AsItemArray()",
                        "IKernel.ResolveElement(<object>, Integer 1)",
                        "IDDItem.AsCollection()",
                        "IKernel.ResolveMember(<object>, String \"PERCENT_RANGE\")",
                        "IDDItem.GetReference()",
                        "IItemReference.GetKind()",
                        "IDataItem.SetReference(ref(flow_percent_range,0))",
                        "IDataItem.SetMask(0)",
                        "ITransaction.GetReply()",
                        "IDataItemList.Add(<object>, 1, 0)"};
  Calls recorded = Recorded(rec.Calls());
  // The PERCENT_RANGE item is the first built after the reply list is attached, so its calls
  // follow SetReply directly.
  auto start = std::find(recorded.begin(), recorded.end(), "ITransaction.SetReply(<object>)");
  ASSERT_LT(std::distance(start, recorded.end()), static_cast<long>(recorded.size()));
  EXPECT_EQ(Calls(start + 1, start + 1 + static_cast<long>(member.size())), member);

  // The host's variable_array_unitvolflow holds no element at 1, so this element path fails and
  // logs.
  Host().SetValue("variable_array_index_unitvolflow", host::Variant::Long(0x0001));
  rec.Clear();
  {
    host::ScopedRecording on(rec);
    Request("read_member_of_variable_array");
  }
  // The element item of transaction 18's reply, built first in that reply.
  const Calls element = {"new.DataItem()",
                         "IDataItem.SetType(1)",
                         "new.ItemReference()",
                         "IItemReference.SetNameAndKind(\"variable_array_unitvolflow\", 8)",
                         "IKernel.GetItemArray(ref(variable_array_unitvolflow,8))",
                         "IItemArrayAttrs.GetItem()",
                         "new.ItemReference()",
                         "IItemReference.SetNameAndKind(\"variable_array_index_unitvolflow\", 0)",
                         "IKernel.GetVariable(ref(variable_array_index_unitvolflow,0))",
                         "IVariableAttrs.GetValue()",
                         "IDDItem.AsItemArray()",
                         "IKernel.ResolveElement(<object>, Long 1)",
                         "IComponentModel.GetMessageLog()",
                         "IMessageLog.ReportError(\"C9\\\\B3\\\\0201\\\\57_2_1.ddl:1276, 51: reference evaluates to Nothing\")",
                         "IDataItem.SetReference(Nothing)",
                         "IDataItem.SetMask(0)",
                         "ITransaction.GetReply()",
                         "IDataItemList.Add(<object>, 1, 0)"};
  recorded = Recorded(rec.Calls());
  // The third and fourth calls (naming the array and fetching it) are found only in this item, so
  // the search finds them and steps back 3 to the item's first call.
  auto at = std::search(recorded.begin(), recorded.end(), element.begin() + 3, element.begin() + 5);
  ASSERT_NE(at, recorded.end());
  EXPECT_EQ(Calls(at - 3, at - 3 + static_cast<long>(element.size())), element);
}

TEST_F(CommandProtocol, IndexItemsSetBothFlagsAfterTheMask) {
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Request("read_member_of_variable_array");
  }
  // Filtering to IDataItem calls makes neighbouring entries belong to the same item.
  Calls recorded = Recorded(rec.Filter("IDataItem"));
  std::size_t indexItems = 0;
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    if (recorded[i] != "IDataItem.SetInfoFlag(True)") continue;
    ++indexItems;
    ASSERT_GE(i, 1u);
    EXPECT_EQ(recorded[i - 1], "IDataItem.SetMask(0)");
    ASSERT_LT(i + 1, recorded.size());
    EXPECT_EQ(recorded[i + 1], "IDataItem.SetIndexFlag(True)");
  }
  // 36 = 18 groups × 2: each read transaction has one index item in its request and one in its
  // reply. The last transaction carries none.
  EXPECT_EQ(indexItems, 36u);
  // Equal counts mean no item sets the index flag without the info flag.
  EXPECT_EQ(rec.Count("IDataItem", "SetIndexFlag"), 36u);
}

TEST_F(CommandProtocol, TransactionsAreAppendedAndResponseCodesReplaced) {
  auto obj = Request("read_pv_output_info");
  auto firstCodes = obj->GetResponseCodes();
  auto firstTransaction = obj->GetTransactions()->GetAt(0);
  // The second request on the same object appends a new transaction numbered 0 and leaves the
  // first one in place.
  Request("read_pv_output_info");
  ASSERT_EQ(obj->GetTransactions()->GetCount(), 2);
  EXPECT_EQ(obj->GetTransactions()->GetAt(0).Get(), firstTransaction.Get());
  EXPECT_EQ(obj->GetTransactions()->GetAt(1)->GetNumber(), 0);
  // The response codes are replaced by a new list of the same size, and the old list keeps its
  // three codes.
  EXPECT_NE(obj->GetResponseCodes().Get(), firstCodes.Get());
  EXPECT_EQ(obj->GetResponseCodes()->GetCount(), 3);
  EXPECT_EQ(firstCodes->GetCount(), 3);

  auto matrix = Request("write_member_of_variable_array");
  Request("write_member_of_variable_array");
  // Two computations of 19 transactions each make 38. GetAt(19) is the first transaction the
  // second computation added, and it is numbered 1.
  EXPECT_EQ(matrix->GetTransactions()->GetCount(), 38);
  EXPECT_EQ(matrix->GetTransactions()->GetAt(19)->GetNumber(), 1);
}

TEST_F(CommandProtocol, CommandsWithoutPathsNeverTouchKernelOrComponentModel) {
  const std::set<std::string> withPaths = {
      "read_pv_current_and_percent_range", "read_pv_sensor_info",      "write_pv_damping_value",
      "enter_exit_fixed_pv_current_mode",  "trim_pv_current_dac_zero", "trim_pv_current_dac_gain",
      "write_pv_sensor_serial_number",     "read_member_of_variable_array", "write_member_of_variable_array"};
  // Counts the commands checked, so a change in kCommandNames or in withPaths shows up as a count
  // other than 20.
  std::size_t without = 0;
  for (auto name : frame::kCommandNames) {
    if (withPaths.count(std::string(name))) continue;
    ++without;
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      // Neither is passed: a procedure that reached for one would fail.
      EXPECT_NO_THROW(Request(std::string(name), nullptr, nullptr)) << name;
    }
    EXPECT_EQ(rec.Count("IKernel"), 0u) << name;
    EXPECT_EQ(rec.Count("IComponentModel"), 0u) << name;
  }
  EXPECT_EQ(without, 20u);
}

TEST_F(CommandProtocol, MessageLogIsFetchedOnlyForALine) {
  AssignPartialPrimaryStream();
  // Command 2 resolves both members: no line, so no log is needed.
  EXPECT_NO_THROW(Request("read_pv_current_and_percent_range", Host().Kernel(), nullptr));
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Request("read_pv_sensor_info");
  }
  // Five lines, and the log is fetched once for each of them rather than once per command.
  EXPECT_EQ(rec.Count("IMessageLog", "ReportError"), 5u);
  EXPECT_EQ(rec.Count("IComponentModel", "GetMessageLog"), 5u);
}

// ---------------------------------------------------------------- a host that hands back nothing

// Delegates to the reference host except where a case makes it return nothing.
class SparseKernel : public host::Object<host::IKernel> {
 public:
  // Gap picks which host call returns nothing; None delegates every call to the reference host.
  enum class Gap { None, ItemArray, Variable, MemberReference };
  SparseKernel(ComPtr<host::IKernel> inner, Gap gap) : inner_(std::move(inner)), gap_(gap) {}
  ComPtr<host::IVariableAttrs> GetVariable(ComPtr<host::IItemReference> ref) override {
    return gap_ == Gap::Variable ? nullptr : inner_->GetVariable(ref);
  }
  ComPtr<host::IItemArrayAttrs> GetItemArray(ComPtr<host::IItemReference> ref) override {
    return gap_ == Gap::ItemArray ? nullptr : inner_->GetItemArray(ref);
  }
  ComPtr<host::ICollectionAttrs> GetCollection(ComPtr<host::IItemReference> ref) override {
    return inner_->GetCollection(ref);
  }
  ComPtr<host::IMethodAttrs> GetMethod(ComPtr<host::IItemReference> ref) override { return inner_->GetMethod(ref); }
  ComPtr<host::IDDItem> ResolveElement(ComPtr<host::IItemArrayAttrs> array, const host::Variant& index) override {
    return inner_->ResolveElement(array, index);
  }
  ComPtr<host::IDDItem> ResolveMember(ComPtr<host::ICollectionAttrs> collection, const host::Variant& member) override {
    // Returns an item whose every accessor yields null, so even its reference cannot be read.
    if (gap_ == Gap::MemberReference) return host::Make<Anonymous>();
    return inner_->ResolveMember(collection, member);
  }

 private:
  // An item that cannot say what it is.
  class Anonymous : public host::Object<host::IDDItem> {
   public:
    ComPtr<host::IItemReference> GetReference() override { return nullptr; }
    ComPtr<host::IVariableAttrs> AsVariable() override { return nullptr; }
    ComPtr<host::IMethodAttrs> AsMethod() override { return nullptr; }
    ComPtr<host::IItemArrayAttrs> AsItemArray() override { return nullptr; }
    ComPtr<host::ICollectionAttrs> AsCollection() override { return nullptr; }
  };
  ComPtr<host::IKernel> inner_;
  Gap gap_;
};

// Delegates every call except GetMessageLog, which returns null, so only a computation that writes
// a line runs into it.
class SilentModel : public host::Object<host::IComponentModel> {
 public:
  explicit SilentModel(ComPtr<host::IComponentModel> inner) : inner_(std::move(inner)) {}
  ComPtr<host::IItemRegistry> GetItems() override { return inner_->GetItems(); }
  ComPtr<host::IMessageLog> GetMessageLog() override { return nullptr; }
  ComPtr<host::IMethodBuiltins> GetBuiltins(ComPtr<host::IUnknown> o, const std::string& n) override {
    return inner_->GetBuiltins(o, n);
  }

 private:
  ComPtr<host::IComponentModel> inner_;
};

TEST_F(CommandProtocol, NothingWhereAnObjectIsNeededFailsTheRequestAsAnAutomationError) {
  AssignPartialPrimaryStream();
  using Gap = SparseKernel::Gap;
  struct Case {
    std::string what;
    std::string command;
    Gap gap;
    bool silentLog;
  };
  // Each case hits nothing at a different step: no kernel, no array behind either path kind, no
  // index variable, a member without a reference, or no log when a line is due.
  const Case cases[] = {
      {"no kernel", "read_pv_current_and_percent_range", Gap::None, false},
      {"no array behind a member path", "read_pv_current_and_percent_range", Gap::ItemArray, false},
      {"no array behind an element path", "read_member_of_variable_array", Gap::ItemArray, false},
      {"no index variable", "write_member_of_variable_array", Gap::Variable, false},
      {"a member without a reference", "trim_pv_current_dac_gain", Gap::MemberReference, false},
      {"no message log for a line", "read_pv_sensor_info", Gap::None, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<host::IKernel> kernel;
    // "no kernel" leaves the pointer null. Every other case wraps the reference kernel, and
    // Gap::None lets all its calls through.
    if (c.what != "no kernel") kernel = host::Make<SparseKernel>(Host().Kernel(), c.gap);
    ComPtr<host::IComponentModel> model = Host().ComponentModel();
    if (c.silentLog) model = host::Make<SilentModel>(model);
    try {
      Request(c.command, kernel, model);
      // Reached only when the request returns without throwing.
      ADD_FAILURE() << "no error raised";
    } catch (const host::AutomationError& e) {
      // Every case reports E_POINTER, with the source named after the command, e.g.
      // "CmdAttrs_read_pv_sensor_info".
      EXPECT_EQ(e.Number(), host::E_POINTER);
      EXPECT_EQ(e.Source(), "CmdAttrs_" + c.command);
    }
  }
}

TEST_F(CommandProtocol, NoCommandObjectIsAnAutomationError) {
  // A null command object is rejected before anything is built.
  ComPtr<host::ICommandAttrs> none;
  EXPECT_THROW(commands::BuildCommand(*commands::FindCommand("read_message"), Host().Kernel(),
                                      Host().ComponentModel(), none),
               host::AutomationError);
}

}  // namespace
