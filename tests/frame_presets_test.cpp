// The presets that clear a flag set before an item procedure sets its own
// flags, seen from the host's side.
#include "tests/test_support.h"
#include "variables/protocol/presets.h"

namespace {

using host::CallRecorder;
using host::ComPtr;
using host::ScopedRecording;

using qrvtest::Recorded;

// Builds the recorder's text for clearing flags 0 to count-1 in ascending order on the named
// interface; for "IClassFlags" and 2 it gives "IClassFlags.SetFlag(0, False)" then
// "IClassFlags.SetFlag(1, False)".
std::vector<std::string> ClearedInOrder(const char* iface, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(std::string(iface) + ".SetFlag(" + std::to_string(i) + ", False)");
  return out;
}

class FramePresets : public ::testing::Test {
 protected:
  // The kernel and component model are handed over but never called; the
  // recorder would show it.
  host::ReferenceHost host_;
};

TEST_F(FramePresets, ResetVariableClassClearsThe13FlagsInAscendingOrder) {
  auto variable = host::Create<host::IVariableAttrs>(host::HostClass::VariableAttrs);
  auto flags = variable->GetClass();
  // Whatever an earlier request left set, including a mixed pattern.
  for (int pattern : {0x1FFF, 0x0AAA, 0x1555, 0}) {
    // Bit i of the pattern sets flag i: 0x1FFF sets all 13 flags, and 0x0AAA gives flag 1
    // (0xAAA>>1)&1 = 1 and flag 0 a 0. This setup runs before recording starts, so its calls stay
    // out of the record.
    for (int i = 0; i < 13; ++i) flags->SetFlag(i, (pattern >> i) & 1);
    CallRecorder recorder;
    {
      // Recording covers only the preset call; the scope closes before the checks, so the GetFlag
      // reads below are not recorded.
      ScopedRecording recording(recorder);
      protocol::ResetVariableClass(host_.Kernel(), host_.ComponentModel(), flags);
    }
    // Every flag is cleared, even one already false, and in index order; with the all-zero pattern
    // a preset that skipped clear flags would record nothing and fail here.
    EXPECT_EQ(Recorded(recorder), ClearedInOrder("IClassFlags", 13));
    for (int i = 0; i < 13; ++i) EXPECT_FALSE(flags->GetFlag(i)) << "flag " << i << " of pattern " << pattern;
  }
}

TEST_F(FramePresets, ClearVariableHandlingClearsWriteThenRead) {
  auto variable = host::Create<host::IVariableAttrs>(host::HostClass::VariableAttrs);
  // Handling index 0 is write and 1 is read; all three states expect both clearing calls, even
  // when one flag already starts false.
  for (auto [write, read] : {std::pair{true, true}, {true, false}, {false, true}}) {
    variable->SetHandling(0, write);
    variable->SetHandling(1, read);
    CallRecorder recorder;
    {
      ScopedRecording recording(recorder);
      protocol::ClearVariableHandling(host_.Kernel(), host_.ComponentModel(), variable);
    }
    EXPECT_EQ(Recorded(recorder), (std::vector<std::string>{"IVariableAttrs.SetHandling(0, False)",
                                                           "IVariableAttrs.SetHandling(1, False)"}));
    EXPECT_FALSE(variable->GetHandling(0));
    EXPECT_FALSE(variable->GetHandling(1));
  }
}

TEST_F(FramePresets, ResetMethodClassClearsThe11FlagsInAscendingOrder) {
  auto method = host::Create<host::IMethodAttrs>(host::HostClass::MethodAttrs);
  auto flags = method->GetClass();
  for (int pattern : {0x7FF, 0x2AA, 0x555}) {
    // Same bit-to-flag mapping over 11 flags; 0x7FF sets all 11.
    for (int i = 0; i < 11; ++i) flags->SetFlag(i, (pattern >> i) & 1);
    CallRecorder recorder;
    {
      ScopedRecording recording(recorder);
      protocol::ResetMethodClass(host_.Kernel(), host_.ComponentModel(), flags);
    }
    EXPECT_EQ(Recorded(recorder), ClearedInOrder("IMethodClassFlags", 11));
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(flags->GetFlag(i)) << "flag " << i << " of pattern " << pattern;
  }
}

// A failing flag set ends the preset at once; what it cleared stays cleared.
class FailingClassFlags : public host::Object<host::IClassFlags> {
 public:
  // Keeps every index it is asked to set and refuses index 4, so a preset that stops at the first
  // error leaves seen holding 0 to 4.
  void SetFlag(std::int32_t index, bool) override {
    seen.push_back(index);
    if (index == 4) throw host::AutomationError(host::E_FAIL, "TestFlags", "flag set refused");
  }
  // Always reports true; the test checks only seen.
  bool GetFlag(std::int32_t) override { return true; }
  std::vector<std::int32_t> seen;
};

TEST_F(FramePresets, HostErrorReachesTheCaller) {
  auto failing = host::Make<FailingClassFlags>();
  ComPtr<host::IClassFlags> flags = failing;
  try {
    protocol::ResetVariableClass(host_.Kernel(), host_.ComponentModel(), flags);
    // Reached only when the preset returned normally, that is, when the exception was swallowed.
    ADD_FAILURE() << "the flag set's error was lost";
  } catch (const host::AutomationError& e) {
    EXPECT_EQ(e.Source(), "TestFlags");
  }
  // Flags 0 to 3 were set before flag 4 failed, and no index after 4 was tried.
  EXPECT_EQ(failing->seen, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
}

}  // namespace
