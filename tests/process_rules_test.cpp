// The rules the instrument's own variables share, against a small host of
// their own: the set test, the format selectors, the handling and class forms,
// the placeholder shape and the channel-2 reading of a channel-1 definition.
#include <gtest/gtest.h>

#include "host/reference_host/recorder.h"
#include "host/reference_host/reference_host.h"
#include "variables/measuring_point/channel.h"
#include "variables/process/rules.h"
#include "variables/protocol/builders.h"

namespace {

using namespace protocol;
using host::ComPtr;
using host::Variant;

class ProcessRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every name that these definitions read or compute is registered as a bare variable before
    // each test, so every lookup in host_ resolves.
    for (const char* name : {"subject", "subject2", "transconf", "dispformatflow", "dispformattot",
                             "unitlength_display", "write_protect", "hartaccesscode", "sensortyp1", "sensortyp2",
                             "_1traversesch1", "_1traversesch2"}) {
      auto v = host::Create<host::IVariableAttrs>(host::HostClass::VariableAttrs);
      v->SetID(host::NewReference(name, host::kVariable));
      host_.Registry()->Add(v->GetItem());
    }
  }

  // The object is fetched before recording starts, so only ComputeAttributes' own calls are
  // returned, in order.
  std::vector<host::CallRecord> Record(const VariableDef& def) {
    auto obj = host_.Variable(std::string(def.name));
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      ComputeAttributes(def, host_.Kernel(), host_.ComponentModel(), obj);
    }
    return rec.Calls();
  }

  // Each item reference being named counts as one entry. That includes action references as well
  // as variable reads, as the channel-2 test shows with a different kind number.
  static std::vector<std::string> Reads(const std::vector<host::CallRecord>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.iface == "IItemReference" && c.member == "SetNameAndKind") out.push_back(c.args);
    return out;
  }

  // Keeps the calls to one interface member, in recorded order.
  static std::vector<host::CallRecord> Filter(const std::vector<host::CallRecord>& calls, const std::string& iface,
                                              const std::string& member) {
    std::vector<host::CallRecord> out;
    for (const auto& c : calls)
      if (c.iface == iface && c.member == member) out.push_back(c);
    return out;
  }

  host::ReferenceHost host_;
};

TEST_F(ProcessRules, SetTestReadsOncePerMemberInOrderWithoutShortCircuit) {
  VariableDef def{.name = "subject", .order = "", .validity = {.when = process::ConfigIn(process::kActive1)}};
  struct Case {
    std::int32_t transconf;
    bool valid;
  };
  // Values 1 and 8 are in the active set, while 2, 6, 0 and 9 are not. Every case makes six reads,
  // one per member, with no early exit after a match.
  for (Case c : {Case{1, true}, Case{8, true}, Case{2, false}, Case{6, false}, Case{0, false}, Case{9, false}}) {
    host_.SetValue("transconf", Variant::Long(c.transconf));
    auto calls = Record(def);
    EXPECT_EQ(Reads(calls).size(), 6u) << c.transconf;
    EXPECT_EQ(host_.Variable("subject")->GetValidity(), c.valid) << c.transconf;
  }
  host_.SetValue("transconf", Variant::Long(4));
  // With 4 the negated test fails, so 4 is a member of kClampOn1.
  VariableDef negated{.name = "subject", .order = "", .validity = {.when = process::ConfigNotIn(process::kClampOn1)}};
  Record(negated);
  EXPECT_FALSE(host_.Variable("subject")->GetValidity());
}

TEST_F(ProcessRules, FormatSelectorsReadOnceAndFallBackToG) {
  struct Case {
    const char* selector;
    protocol::FormatChoice choice;
    std::int32_t value;
    const char* format;
  };
  // Each row gives the selector variable, the choice that reads it, the selector value and the
  // format chosen. Values outside a selector's table fall back to %G: flow 0 and 6, total 7 and
  // length 3.
  const std::vector<Case> cases = {
      {"dispformatflow", process::FlowFormat, 1, ".0f"},   {"dispformatflow", process::FlowFormat, 5, ".4f"},
      {"dispformatflow", process::FlowFormat, 0, "%G"},    {"dispformatflow", process::FlowFormat, 6, "%G"},
      {"dispformattot", process::TotalFormat, 2, "12.1f"}, {"dispformattot", process::TotalFormat, 7, "%G"},
      {"unitlength_display", process::LengthFormat, 1, ".1f"},
      {"unitlength_display", process::LengthFormat, 2, ".2f"},
      {"unitlength_display", process::LengthFormat, 3, "%G"},
  };
  for (const auto& c : cases) {
    host_.SetValue(c.selector, Variant::Long(c.value));
    VariableDef def{.name = "subject", .order = "T", .type = {.code = FLOAT, .display_choice = c.choice}};
    auto calls = Record(def);
    EXPECT_EQ(Reads(calls).size(), 1u) << c.selector << c.value;
    auto formats = Filter(calls, "ITypeDescriptor", "SetDisplayFormat");
    ASSERT_EQ(formats.size(), 2u);  // the default, then the choice (also "%G")
    // The second call carries the chosen format, quoted as in the recorded arguments.
    EXPECT_EQ(formats[1].args, std::string("\"") + c.format + "\"") << c.selector << c.value;
  }
}

TEST_F(ProcessRules, HandlingAndClassFormsFollowTheirConditionAfresh) {
  // Handling is read-write only while a service code is entered, and the class list holds two
  // forms, each tested against the current configuration.
  VariableDef def{.name = "subject", .order = "DC",
                  .handling = ReadWriteIf(process::ServiceCodeEntered),
                  .classes = {process::ClassIf(process::FREQUENCY, process::ConfigIn(process::kOnePoint)),
                              process::ClassesIf({process::DYNAMIC, process::ANALOG_OUTPUT},
                                                 process::ConfigIn(process::kTwoPoints))}};
  host_.SetValue("hartaccesscode", Variant::Long(3957));
  host_.SetValue("transconf", Variant::Long(3));
  auto obj = host_.Variable("subject");
  Record(def);
  EXPECT_TRUE(obj->GetHandling(0) && obj->GetHandling(1));
  EXPECT_TRUE(obj->GetClass()->GetFlag(process::FREQUENCY));
  EXPECT_TRUE(obj->GetClass()->GetFlag(process::LOCAL));
  EXPECT_FALSE(obj->GetClass()->GetFlag(process::DYNAMIC));

  // The same object is computed again with other inputs. Index 0 of handling turns off while index
  // 1 stays on, and FREQUENCY must be gone, so nothing from the first computation lingers.
  host_.SetValue("hartaccesscode", Variant::Long(1234));
  host_.SetValue("transconf", Variant::Long(8));
  Record(def);
  EXPECT_FALSE(obj->GetHandling(0));
  EXPECT_TRUE(obj->GetHandling(1));
  EXPECT_FALSE(obj->GetClass()->GetFlag(process::FREQUENCY));
  EXPECT_TRUE(obj->GetClass()->GetFlag(process::DYNAMIC) && obj->GetClass()->GetFlag(process::ANALOG_OUTPUT));
  EXPECT_TRUE(obj->GetClass()->GetFlag(process::LOCAL));  // the first form's "else"
}

TEST_F(ProcessRules, PlaceholderKeepsTheHostDescriptorAndMakesNoHandlingCall) {
  // Configuration 5 is outside kClampOn1, so the placeholder comes out valid.
  auto def = process::Placeholder("subject", process::ConfigNotIn(process::kClampOn1));
  host_.SetValue("transconf", Variant::Long(5));
  // The descriptor is taken before the computation, so its identity can show that the placeholder
  // leaves the host's own descriptor in place.
  auto before = host_.Variable("subject")->GetTypeDescriptor();
  auto calls = Record(def);
  auto obj = host_.Variable("subject");
  EXPECT_TRUE(obj->GetValidity());
  EXPECT_EQ(obj->GetLabel(), "subject");
  EXPECT_EQ(obj->GetTypeDescriptor().Get(), before.Get());
  EXPECT_EQ(obj->GetTypeDescriptor()->GetType(), UNSIGNED_INTEGER);
  EXPECT_EQ(obj->GetTypeDescriptor()->GetSize(), 1);
  // No handling or descriptor call is made at all.
  EXPECT_TRUE(Filter(calls, "IVariableAttrs", "SetHandling").empty());
  EXPECT_TRUE(Filter(calls, "IVariableAttrs", "SetTypeDescriptor").empty());
}

TEST_F(ProcessRules, ChannelTwoReadsItsOwnVariablesAndMappedConfigurations) {
  // Only the channel digit changes: dry1speed2 keeps its trailing 2 and _3traversesch1 keeps its
  // leading 3.
  EXPECT_EQ(measuring_point::Channel2Name("sensortyp1"), "sensortyp2");
  EXPECT_EQ(measuring_point::Channel2Name("dry1speed2"), "dry2speed2");
  EXPECT_EQ(measuring_point::Channel2Name("_3traversesch1"), "_3traversesch2");
  EXPECT_EQ(measuring_point::Channel2Name("test_diameter1"), "test_diameter2");

  VariableDef one{.name = "subject", .order = "A",
                  .validity = {.when = [](const Reader& r) {
                    return AllOf({process::TransconfIn(r, process::kClampOn1), r.Ne("sensortyp1", 7),
                                  r.Eq("_1traversesch1", 1), r.Eq("dispformatflow", 1)});
                  }},
                  .pre_edit = std::vector<ActionDef>{{"test_diameter1"}}};
  // The twin is renamed so that both definitions can be computed in the one host.
  VariableDef two = measuring_point::Channel2(one);
  two.name = "subject2";  // the test's own name for the twin
  // Configuration 2 is accepted for channel 2, and code 1 in sensortyp2 passes the test against 7.
  host_.SetValue("transconf", Variant::Long(2));
  host_.SetValue("sensortyp2", Variant::Long(1));
  host_.SetValue("_1traversesch2", Variant::Long(1));
  host_.SetValue("dispformatflow", Variant::Long(1));
  auto calls = Record(two);
  // The channel-2 set test reads transconf three times, dispformatflow keeps its name, and the
  // pre-edit action follows last under its mapped name.
  EXPECT_EQ(Reads(calls), (std::vector<std::string>{
                              "\"transconf\", 0", "\"transconf\", 0", "\"transconf\", 0", "\"sensortyp2\", 0",
                              "\"_1traversesch2\", 0", "\"dispformatflow\", 0", "\"test_diameter2\", 4"}));
  EXPECT_TRUE(host_.Variable("subject2")->GetValidity());
  // Channel 1 with the same values: 2 is no channel-1 configuration.
  host_.SetValue("sensortyp1", Variant::Long(1));
  host_.SetValue("_1traversesch1", Variant::Long(1));
  Record(one);
  // The other operands hold the same passing values, so configuration 2 alone makes channel 1
  // invalid.
  EXPECT_FALSE(host_.Variable("subject")->GetValidity());
}

}  // namespace
