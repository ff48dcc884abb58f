// The body frame every method shares: arrays before the built-in services,
// the three preamble forms, the abort check after exactly the exchanges with
// the user or the instrument, and the abort processing in its steps.
#include "tests/methods_support.h"

namespace {

using host::MethodRunSettings;
using Strings = std::vector<std::string>;

class MethodRuntime : public qrvtest::MethodHost {};

// The four response-action settings of the standard preamble, made once before a body's work and
// once again at its end.
const Strings kStandard{"SetAllResponseCodesAction", "SetDeviceStatusAction", "SetXmtrAllResponseCodesAction",
                        "SetXmtrDeviceStatusAction"};

// Concatenates the lists in order, to spell a whole op sequence from its pieces.
Strings Join(std::initializer_list<Strings> parts) {
  Strings out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(MethodRuntime, FrameAndPreambleOfEachForm) {
  // Bodies that use a status array create and size it before asking for the built-in services.
  const Strings statusArray{"new MethodCharArray", "MethodCharArray.SetSize"};
  // Three preamble forms appear: the standard four settings around the body; the reset method's
  // own order of them, made once with no closing set; and one pair of settings made twice.
  // give_update_notice and set_option_common_err make none.
  const struct {
    const char* method;
    Strings ops;
  } cases[] = {
      {"test_pzreturnonch12",
       Join({statusArray, {"GetBuiltins"}, kStandard, {"SetNumberOfRetries", "GetIntValue", "AssignInt", "Send", "GetAborted"},
             kStandard})},
      {"test_sensorposcheck1",
       Join({{"GetBuiltins"}, kStandard, {"AssignLong", "SendCommandTrans", "GetAborted"}, kStandard})},
      {"test_ampswgeneration",
       Join({statusArray, {"GetBuiltins"}, kStandard, {"AssignLong", "SendCommandTrans", "GetAborted"}, kStandard})},
      {"reset_err_option", Join({statusArray, {"GetBuiltins"}, kStandard, {"GetIntValue"}, kStandard})},
      {"__QRV__ResetCCFMethod",
       Join({statusArray,
             {"GetBuiltins", "SetAllResponseCodesAction", "SetXmtrAllResponseCodesAction", "SetDeviceStatusAction",
              "SetXmtrDeviceStatusAction", "Send", "GetAborted", "MethodCharArray.GetElement"}})},
      {"send_foutmode_to_device",
       {"GetBuiltins", "SetAllResponseCodesAction", "SetDeviceStatusAction", "SetAllResponseCodesAction",
        "SetDeviceStatusAction"}},
      {"give_update_notice", {"GetBuiltins"}},
      {"set_option_common_err", {"GetBuiltins", "AssignInt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    auto t = Run(c.method);
    EXPECT_EQ(Ops(), c.ops);
    // No abort is set up by default, so none of these bodies ends early.
    EXPECT_FALSE(t.aborted);
  }
  // The built-in services are asked for with the body's own Obj and name.
  Run("give_update_notice");
  ASSERT_EQ(recorder_.Calls().size(), 1u);
  EXPECT_EQ(recorder_.Calls()[0].arg_list.at(1), "\"give_update_notice\"");
  // The first argument must start with "<execution ", the execution's Obj; rfind at position 0
  // tests for that prefix.
  EXPECT_EQ(recorder_.Calls()[0].arg_list.at(0).rfind("<execution ", 0), 0u);
}

TEST_F(MethodRuntime, AnAbortWithAnEmptyListEndsTheBodyAtOnce) {
  // With abort_at 1 the first check reports an abort; with no abort methods the list is read twice
  // and the body stops there, so its closing settings are never made.
  auto t = Run("test_pzreturnonch12", {.abort_at = 1, .abort_methods = {}});
  EXPECT_TRUE(t.aborted);
  EXPECT_EQ(Ops(), Join({{"new MethodCharArray", "MethodCharArray.SetSize", "GetBuiltins"}, kStandard,
                         {"SetNumberOfRetries", "GetIntValue", "AssignInt", "Send", "GetAborted", "GetAbortMethods",
                          "GetAbortMethods"}}));
}

TEST_F(MethodRuntime, AbortMethodsRunNestedWithTheAbortedBodysObj) {
  // With iout1sim at 1 the second abort method shows the note rather than the warning.
  Set("iout1sim", 1);
  auto t = Run("test_pzreturnonch12", {.abort_at = 1, .abort_methods = {"return_to_normal", "loop_warning_message1"}});
  EXPECT_TRUE(t.aborted);
  const auto builtins = Calls("GetBuiltins");
  const auto dispatches = Calls("DispatchMethodBody");
  // One GetBuiltins for the aborted body and one for each nested abort method.
  ASSERT_EQ(builtins.size(), 3u);
  ASSERT_EQ(dispatches.size(), 2u);
  // Index 2 follows the status array's creation and sizing.
  const std::string obj = recorder_.Calls()[2].arg_list.at(0);  // the aborted body's GetBuiltins
  EXPECT_EQ(dispatches[0], "DispatchMethodBody(\"return_to_normal\", " + obj + ", -1)");
  EXPECT_EQ(dispatches[1], "DispatchMethodBody(\"loop_warning_message1\", " + obj + ", -1)");
  EXPECT_EQ(builtins[1], "GetBuiltins(" + obj + ", \"return_to_normal\") -> <object>");
  EXPECT_EQ(builtins[2], "GetBuiltins(" + obj + ", \"loop_warning_message1\") -> <object>");
  // Each reference: registry lookup, method view, name; then the second reading with GetMethod.
  const Strings ops = Ops();
  auto at = std::find(ops.begin(), ops.end(), "GetAbortMethods");
  ASSERT_NE(at, ops.end());
  EXPECT_EQ(Strings(at, at + 6), (Strings{"GetAbortMethods", "ComponentModel.GetItems", "ItemRegistry.GetItem",
                                          "DDItem.AsMethod", "ItemReference.GetName", "DispatchMethodBody"}));
  // The run ends with the list read once more and Kernel.GetMethod asked for each of its two
  // references.
  EXPECT_EQ(Strings(ops.end() - 3, ops.end()), (Strings{"GetAbortMethods", "Kernel.GetMethod", "Kernel.GetMethod"}));
  // Running with InAbort true, each abort method finds the execution aborted and carries on: both prompts show.
  EXPECT_EQ(t.prompts, (Strings{"NOTE-Loop may be returned to automatic control",
                                "NOTE-Loop may be returned to automatic control"}));
  // One check after the aborted body's exchange and one after each abort method's prompt.
  EXPECT_EQ(t.abort_checks, 3);  // the nested bodies' checks count for the execution
}

// The nested body sees GetAborted report True, yet it goes through to its closing settings.
TEST_F(MethodRuntime, AnAbortMethodUnderAbortRunsToItsEndClosingPreambleIncluded) {
  Run("return_to_normal", {.abort_at = 1, .abort_methods = {"test_relassignfail12"}});
  const Strings ops = Ops();
  auto nested = std::find(ops.begin(), ops.end(), "DispatchMethodBody");
  ASSERT_NE(nested, ops.end());
  // Dropping the last two ops leaves out the second GetAbortMethods and the one Kernel.GetMethod
  // for the single reference.
  Strings inner(nested + 1, ops.end() - 2);  // up to the second reading of the list
  EXPECT_EQ(inner, Join({{"new MethodCharArray", "MethodCharArray.SetSize", "GetBuiltins"}, kStandard,
                         {"SetNumberOfRetries", "GetIntValue", "GetIntValue", "AssignInt", "Send", "GetAborted"},
                         kStandard}));
  EXPECT_EQ(Calls("GetAborted").back(), "GetAborted() -> True");
}

// A reference the registry cannot find is still dispatched, and the next reference is handled as
// usual.
TEST_F(MethodRuntime, AReferenceNamingNoMethodIsDispatchedToNothingAndTheLoopGoesOn) {
  auto t = Run("warning_message", {.abort_at = 1, .abort_methods = {"no_such_method", "give_update_notice"}});
  EXPECT_TRUE(t.aborted);
  EXPECT_EQ(Calls("ItemRegistry.GetItem"),
            (Strings{"ItemRegistry.GetItem(ref(no_such_method,4)) -> Nothing",
                     "ItemRegistry.GetItem(ref(give_update_notice,4)) -> <object>"}));
  EXPECT_EQ(Calls("DDItem.AsMethod").size(), 1u);  // nothing found, nothing viewed
  EXPECT_EQ(Calls("DispatchMethodBody").size(), 2u);
  // Dispatching the missing method runs no body, so it asks for no built-in services.
  EXPECT_EQ(Calls("GetBuiltins").size(), 2u);  // the aborted body's and give_update_notice's
  EXPECT_EQ(Calls("Kernel.GetMethod"), (Strings{"Kernel.GetMethod(ref(no_such_method,4)) -> Nothing",
                                                "Kernel.GetMethod(ref(give_update_notice,4)) -> <object>"}));
}

// Prompts and instrument exchanges each add one abort check; reads, assignments and settings add
// none.
TEST_F(MethodRuntime, OnlyExchangesWithTheUserOrTheInstrumentAreFollowedByACheck) {
  const struct {
    const char* method;
    int checks;
  } cases[] = {{"header_status_update", 0}, {"set_option_common_err", 0}, {"reset_err_option", 0},
               {"send_privatecode_to_device", 0}, {"give_update_notice", 0}, {"warning_message", 1},
               {"loop_warning_message2", 1}, {"test_assigncalc", 1}, {"test_diameter1", 4},
               {"test_foutmode", 2}, {"__QRV__ResetCCFMethod", 1}};
  for (const auto& c : cases) {
    auto t = Run(c.method);
    EXPECT_EQ(t.abort_checks, c.checks) << c.method;
    // The same rule checked directly: checks equal exchanges plus prompts for each method.
    EXPECT_EQ(t.abort_checks, static_cast<int>(t.exchanges.size() + t.prompts.size())) << c.method;
  }
}

}  // namespace
