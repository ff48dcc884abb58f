// The reference host's failure injection and live-object count, on a data model
// of the test's own: what the walk over the module relies on, shown where the
// answer is known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/reference_host/call_gate.h"
#include "host/reference_host/recorder.h"
#include "host/reference_host/reference_host.h"
#include "tests/test_model.h"

namespace {

using namespace host;
using qrvtest::DefinedModel;

class CallGate : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = Make<DefinedModel>();
    qrvtest::RegisterItems<IVariableAttrs>(h_, HostClass::VariableAttrs, kVariable, {"a", "b"});
    // "a" labels itself, reads "b" (which the host computes on that first
    // lookup: one call of the module inside the host's own work) and sets its help.
    model_->variables["a"] = [this](const Kernel_t& k, const ComponentModel_t&, ComPtr<IVariableAttrs>& obj) {
      obj->SetLabel("A");
      auto b = k->GetVariable(NewReference("b", kVariable));
      try {
        b->GetValue();
      } catch (const AutomationError&) {
        if (!swallow_) throw;  // a careless module would carry on
      }
      obj->SetHelp("help");
      return obj;
    };
    model_->variables["b"] = [](const Kernel_t&, const ComponentModel_t&, ComPtr<IVariableAttrs>& obj) {
      obj->SetLabel("B");
      return obj;
    };
    h_.AttachDataModel(model_);
  }
  void TearDown() override { h_.AttachDataModel({}); }

  // The calls of "a": SetLabel, new ItemReference, SetNameAndKind,
  // GetVariable, b's SetLabel (inside the lookup), GetValue, SetHelp.
  static constexpr std::uint64_t kCallsOfA = 7;

  ReferenceHost h_;
  ComPtr<DefinedModel> model_;
  bool swallow_ = false;
};

TEST_F(CallGate, CountsTheModulesCallsAlsoInsideTheHostsOwnWorkAndFailsNoneByDefault) {
  CallRecorder rec;
  {
    ScopedRecording on(rec);
    EXPECT_NO_THROW(h_.ComputeVarAttrs(*model_, "a"));
  }
  EXPECT_EQ(call_gate::Calls(), kCallsOfA);
  // The record stays as quiet as ever: b's computation is the host's business.
  EXPECT_EQ(rec.Calls().size(), kCallsOfA - 1);
  EXPECT_FALSE(call_gate::Injected());
}

TEST_F(CallGate, TheKthCallRaisesTheInjectedErrorAndIsStillRecorded) {
  const std::vector<std::string> calls = {"IVariableAttrs.SetLabel", "new.ItemReference",
                                          "IItemReference.SetNameAndKind", "IKernel.GetVariable",
                                          "IVariableAttrs.SetLabel", "IVariableAttrs.GetValue",
                                          "IVariableAttrs.SetHelp"};
  ASSERT_EQ(calls.size(), kCallsOfA);
  for (std::uint64_t k = 1; k <= kCallsOfA; ++k) {
    SCOPED_TRACE(k);
    // A fresh host each time, so that b is computed on the lookup again.
    ReferenceHost h;
    qrvtest::RegisterItems<IVariableAttrs>(h, HostClass::VariableAttrs, kVariable, {"a", "b"});
    h.AttachDataModel(model_);
    h.FailHostCall(k);
    CallRecorder rec;
    try {
      ScopedRecording on(rec);
      h.ComputeVarAttrs(*model_, "a");
      ADD_FAILURE() << "no error";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Number(), kInjectedFailureNumber);
      EXPECT_EQ(e.Source(), kInjectedFailureSource);
      EXPECT_EQ(e.Description(), "host call " + std::to_string(k) + " of the request fails: " + calls[k - 1]);
    }
    ASSERT_TRUE(call_gate::Injected());
    EXPECT_EQ(call_gate::Injected()->at, k);
    EXPECT_EQ(call_gate::Injected()->call, calls[k - 1]);
    EXPECT_TRUE(call_gate::CallsAfterFailure().empty());
    if (k != 5) {
      EXPECT_EQ(rec.Calls().back().iface + "." + rec.Calls().back().member, calls[k - 1]);
    }
    h.AttachDataModel({});
  }
}

TEST_F(CallGate, AModuleThatCarriesOnAfterAFailureIsCaught) {
  swallow_ = true;
  h_.ComputeVarAttrs(*model_, "a");  // b is computed now
  h_.FailHostCall(5);                // GetValue, now that b is not computed again
  EXPECT_NO_THROW(h_.ComputeVarAttrs(*model_, "a"));
  ASSERT_TRUE(call_gate::Injected());
  EXPECT_EQ(call_gate::Injected()->call, "IVariableAttrs.GetValue");
  EXPECT_EQ(call_gate::CallsAfterFailure(), std::vector<std::string>{"IVariableAttrs.SetHelp"});
}

TEST_F(CallGate, TurningItOffTakesEffectAtOnceAndEveryRequestCountsAfresh) {
  h_.FailHostCall(100);  // more calls than the request makes
  EXPECT_NO_THROW(h_.ComputeVarAttrs(*model_, "a"));
  h_.FailHostCall(0);
  for (int i = 0; i < 200; ++i) NewReference("x", kVariable);  // not failed, whatever the count
  EXPECT_NO_THROW(h_.ComputeVarAttrs(*model_, "a"));
  EXPECT_EQ(call_gate::Calls(), kCallsOfA - 1);  // b is not computed again
}

TEST(LiveObjects, CountsEveryHostObjectUntilItsLastReferenceGoes) {
  const std::size_t before = live_objects::Count();
  const std::uint64_t from = live_objects::NextSerial();
  auto list = Create<IItemReferenceList>(HostClass::ItemReferenceList);
  list->Add(NewReference("x", kVariable), 0, 0);
  EXPECT_EQ(live_objects::Count(), before + 2);
  const auto made = live_objects::Made(from);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NE(made[0].find("ItemReferenceList"), std::string::npos) << made[0];
  EXPECT_NE(made[1].find("ItemReference"), std::string::npos) << made[1];

  // A reference taken and never given back keeps its object alive: a leak.
  IItemReference* leaked = list->GetAt(0).Get();
  leaked->AddRef();
  list = nullptr;
  EXPECT_EQ(live_objects::Made(from).size(), 1u);
  leaked->Release();
  EXPECT_EQ(live_objects::Count(), before);
}

}  // namespace
