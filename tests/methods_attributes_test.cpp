// The attributes and validity of the 34 methods, as the host asks for them.
#include <optional>

#include "frame/vocabulary.h"
#include "methods/methods.h"
#include "tests/test_support.h"

namespace {

using host::CallRecorder;
using host::ScopedRecording;

// One row per method, compared by index against frame::kMethodNames, with the label, help and
// single class flag the host should compute.
struct Expected {
  const char* name;
  // A null label makes the test expect the label to equal the method name, as checked in the loop.
  const char* label;  // nullptr: the method's own name
  const char* help;
  // With -1 the test expects only the pre-set flag 10 to survive the computation.
  int flag;  // -1: none
};

// The seven send_*_to_device rows share this one label.
constexpr const char* kSendToDevice = "send_to_device";

// In registration order.
const Expected kMethods[] = {
    {"header_status_update", "Updates header Status", nullptr, 0},
    {"warning_message",
     "Set loop to manual|fr|Mettre bcle en man|de|Kreis a.Hand nehm.|kt|ru-puwo manyuarunisimasu", nullptr, -1},
    {"return_to_normal",
     "Aborting return to normal|fr|Abandon retour norm|de|Abbruch Rückk. zu normal|kt|no-marumo-doni modosimasu",
     nullptr, -1},
    {"give_update_notice", "Edit Notice",
     "Note to the operator that this information must be sent before further editing.", -1},
    {"send_foutassign_to_device", kSendToDevice, nullptr, 1},
    {"send_foutmode_to_device", kSendToDevice, nullptr, 1},
    {"send_sensormounting1_to_device", kSendToDevice, nullptr, 1},
    {"send_sensormounting2_to_device", kSendToDevice, nullptr, 1},
    {"send_iout2assign_to_device", kSendToDevice, nullptr, 1},
    {"send_hartaccesscode_to_device", kSendToDevice, nullptr, 1},
    {"send_privatecode_to_device", kSendToDevice, nullptr, 1},
    {"test_assigncalc", nullptr, nullptr, 8},
    {"test_assignch1", nullptr, nullptr, 8},
    {"test_assignch2", nullptr, nullptr, 8},
    {"test_assign_net_or_totvolflow", nullptr, nullptr, 8},
    {"loop_warning_message1", nullptr, nullptr, 3},
    {"test_foutmode", nullptr, nullptr, 6},
    {"loop_warning_message2", nullptr, nullptr, 3},
    {"test_relassignfail12", nullptr, nullptr, 8},
    {"test_dispassigntot1", nullptr, nullptr, 8},
    {"test_dispassigntot2", nullptr, nullptr, 8},
    {"test_pzreturnonch12", nullptr, nullptr, 8},
    {"test_diameter1", nullptr, nullptr, 8},
    {"test_diameter2", nullptr, nullptr, 8},
    {"test_sensorposcheck1", nullptr, nullptr, 8},
    {"test_sensorposcheck2", nullptr, nullptr, 8},
    {"set_option_common_err", nullptr, nullptr, 4},
    {"set_option_parameter_err", nullptr, nullptr, 4},
    {"set_option_totalizer_err", nullptr, nullptr, 4},
    {"reset_err_option", nullptr, nullptr, 4},
    {"set_pipoadj1", nullptr, nullptr, 8},
    {"set_pipoadj2", nullptr, nullptr, 8},
    {"test_ampswgeneration", nullptr, nullptr, 8},
    {"__QRV__ResetCCFMethod", "|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers",
     "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually.|de|Zurücksetzen des "
     "Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell zurückgesetzt werden.",
     9},
};

// The fixture's Host() and Model() give every test here a registered host and the model the
// attributes are computed from.
class MethodAttributes : public qrvtest::RegisteredHost {};

// For each method, flag 10 is set on the class the host already holds, and then the attributes are
// recomputed. A method with a class flag clears flags 0 to 10 and sets its own, so flag 10 is
// gone. A method marked -1 never touches the class, so only flag 10 stays. For example,
// header_status_update must end with only flag 0, and give_update_notice with only flag 10.
TEST_F(MethodAttributes, EveryMethodHasItsLabelHelpAndOneClassFlag) {
  // The table and the vocabulary must have the same length, so that index i names the same method
  // in both.
  ASSERT_EQ(std::size(kMethods), frame::kMethodNames.size());
  ASSERT_EQ(methods::AllMethods().size(), 34u);
  for (std::size_t i = 0; i < std::size(kMethods); ++i) {
    const Expected& e = kMethods[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(frame::kMethodNames[i], e.name) << "registration order";
    // A flag the host already holds shows whether the procedure resets the class.
    auto held = Host().Find(e.name, host::kMethod).As<host::IMethodAttrs>();
    // No row uses flag 10, which makes it a marker: it survives only if the computation leaves the
    // class alone.
    held->GetClass()->SetFlag(10, true);
    auto m = Host().ComputeMethodAttrs(*Model(), e.name);
    EXPECT_EQ(m->GetLabel(), std::optional<std::string>(e.label ? e.label : e.name));
    // A row without help expects an empty optional, not an empty string.
    EXPECT_EQ(m->GetHelp(), e.help ? std::optional<std::string>(e.help) : std::nullopt);
    // The range 0 to 10 covers every flag in the table plus the marker.
    for (int flag = 0; flag <= 10; ++flag) {
      const bool expected = e.flag < 0 ? flag == 10 : flag == e.flag;
      EXPECT_EQ(m->GetClass()->GetFlag(flag), expected) << "flag " << flag;
    }
  }
}

// For the reset method the recorded order is label, help, a class fetch, eleven clears, a second
// fetch, then flag 9. give_update_notice sets help before label and fetches no class at all.
TEST_F(MethodAttributes, ClassIsResetThroughAFreshFetchThenTheOneFlagSet) {
  CallRecorder rec;
  {
    ScopedRecording on(rec);
    Host().ComputeMethodAttrs(*Model(), "__QRV__ResetCCFMethod");
  }
  // Row 33 is the last row, __QRV__ResetCCFMethod.
  std::vector<std::string> expected{"IMethodAttrs.SetLabel(\"" + std::string(kMethods[33].label) + "\")",
                                    "IMethodAttrs.SetHelp(\"" + std::string(kMethods[33].help) + "\")",
                                    "IMethodAttrs.GetClass()"};
  for (int i = 0; i <= 10; ++i) expected.push_back("IMethodClassFlags.SetFlag(" + std::to_string(i) + ", False)");
  expected.push_back("IMethodAttrs.GetClass()");
  expected.push_back("IMethodClassFlags.SetFlag(9, True)");
  EXPECT_EQ(qrvtest::Recorded(rec), expected);

  // The recorder is emptied so the second run's calls are compared on their own.
  rec.Clear();
  {
    ScopedRecording on(rec);
    Host().ComputeMethodAttrs(*Model(), "give_update_notice");
  }
  EXPECT_EQ(qrvtest::Recorded(rec),
            (std::vector<std::string>{
                "IMethodAttrs.SetHelp(\"Note to the operator that this information must be sent before further editing.\")",
                "IMethodAttrs.SetLabel(\"Edit Notice\")"}));
}

// Both false and true are held in turn, so a method whose validity is a constant fails one of the
// two checks.
TEST_F(MethodAttributes, ValidityIsTheOneTheHostHolds) {
  for (auto name : frame::kMethodNames) {
    for (bool held : {false, true}) {
      Host().Find(std::string(name), host::kMethod).As<host::IMethodAttrs>()->SetValidity(held);
      EXPECT_EQ(Host().ComputeMethodValidity(*Model(), std::string(name)), held) << name;
    }
  }
}

}  // namespace
