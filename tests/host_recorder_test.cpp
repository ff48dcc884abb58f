// The call recorder logs what a caller asked of the host, in order, and
// nothing the host objects do among themselves: protocol tests count on both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/reference_host/hartcomps.h"
#include "host/reference_host/recorder.h"
#include "host/reference_host/reference_host.h"

namespace {

using namespace host;

// Flattens each recorded call to its ToString text, so a whole log can be checked in order with
// one EXPECT_EQ against a list of literals.
std::vector<std::string> Lines(const CallRecorder& r) {
  std::vector<std::string> out;
  for (const auto& c : r.Calls()) out.push_back(c.ToString());
  return out;
}

TEST(HostRecorder, LogsCallsInTheOrderMade) {
  ReferenceHost h;
  CallRecorder rec;
  {
    ScopedRecording on(rec);
    auto v = Create<IVariableAttrs>(HostClass::VariableAttrs);
    auto ref = NewReference("flow", kVariable);
    v->SetID(ref);
    v->SetLabel("Flow");
    v->SetHandling(0, false);
    v->GetTypeDescriptor()->SetMinValue(0, Variant::Integer(-5));
    h.CommandList()->Add(ref, 1, 0);
  }
  // NewReference shows as two entries, its creation and SetNameAndKind. GetTypeDescriptor is
  // logged under IVariableAttrs, and the setter on the descriptor it returns under
  // ITypeDescriptor.
  const std::vector<std::string> expected = {
      "new.VariableAttrs()",
      "new.ItemReference()",
      "IItemReference.SetNameAndKind(\"flow\", 0)",
      "IVariableAttrs.SetID(ref(flow,0))",
      "IVariableAttrs.SetLabel(\"Flow\")",
      "IVariableAttrs.SetHandling(0, False)",
      "IVariableAttrs.GetTypeDescriptor()",
      "ITypeDescriptor.SetMinValue(0, Integer -5)",
      "IItemReferenceList.Add(ref(flow,0), 1, 0)",
  };
  EXPECT_EQ(Lines(rec), expected);
  // Four entries: SetID, SetLabel, SetHandling and GetTypeDescriptor.
  EXPECT_EQ(rec.Count("IVariableAttrs"), 4u);
  // An empty interface name matches calls of any interface.
  EXPECT_EQ(rec.Count("", "SetLabel"), 1u);
  EXPECT_EQ(rec.Filter("ITypeDescriptor", "SetMinValue").at(0).args, "0, Integer -5");
}

TEST(HostRecorder, ACallThatRaisesIsStillLogged) {
  auto t = Create<ITypeDescriptor>(HostClass::TypeDescriptor);
  CallRecorder rec;
  ScopedRecording on(rec);
  // The call is logged before it raises, so the log holds it even though GetEnumValue(9) throws.
  EXPECT_THROW(t->GetEnumValue(9), AutomationError);
  EXPECT_EQ(Lines(rec), std::vector<std::string>{"ITypeDescriptor.GetEnumValue(9)"});
}

TEST(HostRecorder, HostInternalCallsAreNotLogged) {
  ReferenceHost h;
  // Built before the recording starts, so none of this setup is logged.
  auto v = Create<IVariableAttrs>(HostClass::VariableAttrs);
  v->SetID(NewReference("flow", kVariable));
  auto registry = h.Registry();
  auto ref = NewReference("flow", kVariable);

  CallRecorder rec;
  ScopedRecording on(rec);
  registry->Add(v->GetItem());          // reads the item's reference and name inside
  h.Kernel()->GetVariable(ref);         // looks the name up in the registry inside
  h.Kernel()->ResolveElement(Create<IItemArrayAttrs>(HostClass::ItemArrayAttrs), Variant::Long(1));
  // GetItem appears because the test calls it itself. The registry's and kernel's own reads of
  // references are absent, as the zero counts below confirm. Object arguments print as <object>.
  const std::vector<std::string> expected = {
      "IVariableAttrs.GetItem()",
      "IItemRegistry.Add(<object>)",
      "IKernel.GetVariable(ref(flow,0))",
      "new.ItemArrayAttrs()",
      "IKernel.ResolveElement(<object>, Long 1)",
  };
  EXPECT_EQ(Lines(rec), expected);
  EXPECT_EQ(rec.Count("IItemReference"), 0u);
  EXPECT_EQ(rec.Count("IItemRegistry", "GetItem"), 0u);
}

TEST(HostRecorder, QuietScopesNestAndRecordingScopesRestore) {
  auto ref = NewReference("x", kVariable);
  CallRecorder outer, inner;
  {
    ScopedRecording on(outer);
    {
      QuietHost a;
      {
        QuietHost b;
        // Neither quiet scope logs anything; leaving the inner one must not end the outer one's
        // quiet.
        ref->GetName();
      }
      ref->GetName();  // still inside the outer quiet scope
    }
    ref->GetKind();
    {
      // While this scope lasts, calls go to the inner recorder only; when it closes, the outer
      // recorder takes them again.
      ScopedRecording nested(inner);
      ref->GetName();
    }
    ref->GetKind();  // back to the outer recorder
  }
  ref->GetName();  // no recorder any more
  EXPECT_EQ(Lines(outer), (std::vector<std::string>{"IItemReference.GetKind()", "IItemReference.GetKind()"}));
  EXPECT_EQ(Lines(inner), std::vector<std::string>{"IItemReference.GetName()"});
  // Once every scope has closed, no recorder is active.
  EXPECT_EQ(ActiveRecorder(), nullptr);
}

}  // namespace
