// The variable builders against a small host of their own: definitions made up
// for the test, so each shape and rule is seen without the module's content.
#include <gtest/gtest.h>

#include "host/recorder.h"
#include "host/reference_host.h"
#include "variables/protocol/builders.h"

namespace {

using namespace protocol;
using host::ComPtr;
using host::Variant;

class ProtocolBuilders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"subject", "a", "b", "source"}) Register(name);
  }

  void Register(const std::string& name) {
    auto v = host::Create<host::IVariableAttrs>(host::HostClass::VariableAttrs);
    v->SetID(host::NewReference(name, host::kVariable));
    host_.Registry()->Add(v->GetItem());
  }

  ComPtr<host::IVariableAttrs> Compute(const VariableDef& def) {
    auto obj = host_.Variable(def.name == "" ? "subject" : std::string(def.name));
    obj->GetTypeDescriptor()->ClearEntries();
    return ComputeAttributes(def, host_.Kernel(), host_.ComponentModel(), obj);
  }

  std::vector<std::int32_t> EntryValues(const ComPtr<host::IVariableAttrs>& v) {
    std::vector<std::int32_t> out;
    for (auto& e : v->GetTypeDescriptor()->GetEnumValues()) out.push_back(e->GetValue());
    return out;
  }

  host::ReferenceHost host_;
};

TEST_F(ProtocolBuilders, FloatGetsAFreshDescriptorWithArithmeticDefaultsThenOwnFormats) {
  VariableDef def{.name = "subject", .order = "T", .type = {.code = FLOAT, .display_format = ".2f", .min = I16(-10000), .max = F64(0.5)}};
  auto before = host_.Variable("subject")->GetTypeDescriptor();
  auto v = Compute(def);
  auto t = v->GetTypeDescriptor();
  EXPECT_NE(t.Get(), before.Get());
  EXPECT_EQ(t->GetType(), 0);
  EXPECT_FALSE(t->GetSize().has_value());
  EXPECT_EQ(t->GetScalingFactor(), Variant::Integer(1));
  EXPECT_EQ(t->GetDisplayFormat(), ".2f");
  EXPECT_EQ(t->GetEditFormat(), "%G");
  EXPECT_EQ(t->GetArithmeticOption(), 0);
  EXPECT_EQ(t->GetMinValue(0), Variant::Integer(-10000));
  EXPECT_EQ(t->GetMaxValue(0), Variant::Double(0.5));
}

TEST_F(ProtocolBuilders, HeldDescriptorShapesKeepTheHostsDescriptor) {
  struct Case {
    TypeCode code;
    std::int16_t size;
    std::int16_t expected_size;
  };
  for (auto c : {Case{UNSIGNED_INTEGER, 3, 3}, Case{ENUMERATED, 2, 2}, Case{BIT_ENUMERATED, 1, 1},
                 Case{PACKED_ASCII, 32, 32}, Case{DATE, 3, 3}}) {
    VariableDef def{.name = "subject", .order = "T", .type = {.code = c.code, .size = c.size}};
    auto held = host_.Variable("subject")->GetTypeDescriptor();
    auto v = Compute(def);
    EXPECT_EQ(v->GetTypeDescriptor().Get(), held.Get()) << c.code;
    EXPECT_EQ(v->GetTypeDescriptor()->GetType(), c.code);
    EXPECT_EQ(v->GetTypeDescriptor()->GetSize(), c.expected_size);
  }
}

TEST_F(ProtocolBuilders, MaximumBeforeEditFormatWhenTheDefinitionSaysSo) {
  VariableDef def{.name = "subject", .order = "T",
                  .type = {.code = UNSIGNED_INTEGER, .size = 3, .edit_format = "8u", .max = I32(16777215), .max_before_edit = true}};
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Compute(def);
  }
  std::vector<std::string> setters;
  for (auto& c : rec.Filter("ITypeDescriptor"))
    if (c.member == "SetEditFormat" || c.member == "SetMaxValue") setters.push_back(c.member + "(" + c.args + ")");
  EXPECT_EQ(setters, (std::vector<std::string>{"SetEditFormat(\"%G\")", "SetMaxValue(0, Long 16777215)", "SetEditFormat(\"8u\")"}));
}

TEST_F(ProtocolBuilders, IfBlocksAddOnlyTheEntriesWhoseConditionsHold) {
  VariableDef def{.name = "subject", .order = "T",
                  .type = {.code = ENUMERATED, .size = 1, .bound = 22,
                           .entries = {Entry(1, "one"), If([](const Reader& r) { return r.Eq("a", 1); }, {Entry(7, "seven")}),
                                       Entry(15, "fifteen")}}};
  host_.SetValue("a", Variant::Long(0));
  EXPECT_EQ(EntryValues(Compute(def)), (std::vector<std::int32_t>{1, 15}));
  host_.SetValue("a", Variant::Long(1));
  auto v = Compute(def);
  EXPECT_EQ(EntryValues(v), (std::vector<std::int32_t>{1, 7, 15}));
  EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), 22);
}

TEST_F(ProtocolBuilders, BoundFollowsTheStructureOfTheList) {
  auto yes = [](const Reader&) { return true; };
  struct Case {
    const char* what;
    std::vector<EnumNode> entries;
    std::int32_t bound;
  };
  std::vector<Case> cases = {
      {"plain list", {Entry(179, "x")}, 179},
      {"blocks and a trailing entry", {Entry(1, ""), If(yes, {Entry(7, "")}), Entry(15, "")}, 22},
      {"entries after blocks only count after the last", {Entry(1, ""), Entry(8, ""), If(yes, {Entry(16, "")}), Entry(24, ""), If(yes, {Entry(25, "")})}, 41},
      {"nested blocks", {If(yes, {Entry(1, "")}), If(yes, {Entry(3, "")}), If(yes, {Entry(4, "")}),
                         If(yes, {If(yes, {Entry(8, "")}), If(yes, {Entry(7, "")}), If(yes, {Entry(5, "")})})}, 28},
      {"empty", {}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BoundOf(c.entries), c.bound) << c.what;
}

TEST_F(ProtocolBuilders, BitShapesDistinguishNoStatusObjectFromAnEmptyOne) {
  VariableDef def{.name = "subject", .order = "T",
                  .type = {.code = BIT_ENUMERATED, .size = 1, .bound = 4,
                           .bits = {{.value = 1, .description = " "},
                                    {.value = 2, .description = "held", .output_classes = {{2, true, false}}},
                                    {.value = 4, .description = "listed", .status_classes = {0, 9}, .action = "m"}}}};
  auto bits = Compute(def)->GetTypeDescriptor()->GetBitEnumValues();
  ASSERT_EQ(bits.size(), 3u);
  EXPECT_FALSE(bits[0]->GetStatusClasses());
  auto held = bits[1]->GetStatusClasses();
  ASSERT_TRUE(held);
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(held->GetStatusClass(i));
  ASSERT_EQ(held->GetOutputClasses()->GetCount(), 1);
  EXPECT_EQ(held->GetOutputClasses()->GetAt(0)->GetKind(), 2);
  EXPECT_TRUE(held->GetOutputClasses()->GetAt(0)->GetFlag(0));
  EXPECT_FALSE(held->GetOutputClasses()->GetAt(0)->GetFlag(1));
  auto listed = bits[2]->GetStatusClasses();
  EXPECT_TRUE(listed->GetStatusClass(0) && listed->GetStatusClass(9));
  EXPECT_EQ(listed->GetOutputClasses()->GetCount(), 0);
  EXPECT_EQ(bits[2]->GetActions()->GetName(), "m");
  EXPECT_EQ(bits[2]->GetActions()->GetKind(), host::kMethod);
  EXPECT_FALSE(bits[0]->GetActions());
  for (auto& b : bits) {
    EXPECT_FALSE(b->GetClass());
    EXPECT_EQ(b->GetHelp(), "");
  }
}

TEST_F(ProtocolBuilders, ConditionsReadEveryOperandAfreshWithoutShortCircuit) {
  // "a = 1 OR a = 2" with a = 1 is decided by the first operand; both are read.
  VariableDef def{.name = "subject", .order = "",
                  .validity = {.when = [](const Reader& r) { return r.Eq("a", 1) | r.Eq("a", 2); }}};
  host_.SetValue("a", Variant::Long(1));
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Compute(def);
  }
  EXPECT_EQ(rec.Count("IKernel", "GetVariable"), 2u);
  auto validity = rec.Filter("IVariableAttrs", "SetValidity");
  ASSERT_EQ(validity.size(), 2u);
  EXPECT_EQ(validity[0].args, "True");
  EXPECT_EQ(validity[1].args, "True");
}

TEST_F(ProtocolBuilders, ValidityProcedureMatchesTheAttributeBlockAndFollowsTheValue) {
  VariableDef def{.name = "subject", .order = "", .validity = {.when = [](const Reader& r) { return r.Ne("a", 0); }}};
  auto obj = host_.Variable("subject");
  for (auto [value, valid] : {std::pair{0, false}, std::pair{5, true}}) {
    host_.SetValue("a", Variant::Long(value));
    ComputeValidity(def, host_.Kernel(), host_.ComponentModel(), obj);
    EXPECT_EQ(obj->GetValidity(), valid) << value;
  }
}

TEST_F(ProtocolBuilders, ValidityTreeWithoutAnApplyingLeafKeepsTheFirstTrue) {
  VariableDef def{.name = "subject", .order = "",
                  .validity = {.tree = [](const Reader& r) -> std::optional<bool> {
                    if (r.Eq("a", 1)) return false;
                    return std::nullopt;
                  }}};
  auto obj = host_.Variable("subject");
  obj->SetValidity(false);
  host_.SetValue("a", Variant::Long(3));
  ComputeValidity(def, host_.Kernel(), host_.ComponentModel(), obj);
  EXPECT_TRUE(obj->GetValidity());
}

TEST_F(ProtocolBuilders, ComparisonsFollowAutomationRules) {
  struct Case {
    Variant value;
    bool eq1, gt_double;
  };
  // Integers compare as integers; a double on either side compares as doubles; Empty is 0.
  std::vector<Case> cases = {{Variant::Long(1), true, false},    {Variant::Integer(1), true, false},
                             {Variant::Double(1.0), true, false}, {Variant::Double(25.6), false, true},
                             {Variant(), false, false},          {Variant::Byte(1), true, false}};
  for (const auto& c : cases) {
    host_.SetValue("a", c.value);
    Reader r(host_.Kernel());
    EXPECT_EQ(r.Eq("a", 1), c.eq1) << c.value.Describe();
    EXPECT_EQ(r.Gt("a", 25.5906), c.gt_double) << c.value.Describe();
  }
  host_.SetValue("a", Variant::Long(-3));
  EXPECT_TRUE(Reader(host_.Kernel()).Holds("a"));
  host_.SetValue("a", Variant::Long(0));
  EXPECT_FALSE(Reader(host_.Kernel()).Holds("a"));
}

TEST_F(ProtocolBuilders, HandlingClassLabelAndUnitChosenAtRunTime) {
  VariableDef def{.name = "subject", .order = "LDCU",
                  .label_choice = [](const Reader& r) -> std::optional<std::string> {
                    if (r.Eq("a", 1)) return "one";
                    return std::nullopt;
                  },
                  .handling = ReadWriteUnless([](const Reader& r) { return r.Ne("b", 0); }),
                  .classes = {ClassIndex([](const Reader& r) { return r.Eq("a", 1) ? 4 : 12; })},
                  .unit_choice = [](const Reader&) -> std::optional<std::string> { return std::nullopt; }};
  struct Case {
    int a, b;
    std::string label;
    bool write;
    int cls;
  };
  for (auto c : {Case{1, 0, "one", true, 4}, Case{2, 1, "", false, 12}}) {
    host_.SetValue("a", Variant::Long(c.a));
    host_.SetValue("b", Variant::Long(c.b));
    auto v = Compute(def);
    EXPECT_EQ(v->GetLabel(), c.label);
    EXPECT_TRUE(v->GetHandling(1));
    EXPECT_EQ(v->GetHandling(0), c.write);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(v->GetClass()->GetFlag(i), i == c.cls) << i;
    EXPECT_EQ(v->GetConstantUnit(), "");
  }
}

TEST_F(ProtocolBuilders, ActionListsHoldTheMethodsInOrderAndSkipThoseWhoseConditionFails) {
  VariableDef def{.name = "subject", .order = "A",
                  .pre_edit = std::vector<ActionDef>{{"m1"}, {"m2", [](const Reader& r) { return r.Eq("a", 1); }}, {"m3"}}};
  for (auto [a, expected] : {std::pair{1, std::vector<std::string>{"m1", "m2", "m3"}},
                             std::pair{0, std::vector<std::string>{"m1", "m3"}}}) {
    host_.SetValue("a", Variant::Long(a));
    auto list = Compute(def)->GetPreEditActions();
    std::vector<std::string> names;
    for (int i = 0; i < list->GetCount(); ++i) names.push_back(list->GetAt(i)->GetName());
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(Compute(def)->GetPostEditActions());
  }
}

TEST_F(ProtocolBuilders, CopiedEntryWhoseSourceLacksTheValueEndsWithTheHostsError) {
  // The source offers 0 and 1 only; the copy asks for 0, 1, 2.
  auto source = host_.Variable("source")->GetTypeDescriptor();
  for (int v : {0, 1}) {
    auto e = host::Create<host::IEnumValue>(host::HostClass::EnumValue);
    e->SetValue(v);
    e->SetDescription("d" + std::to_string(v));
    source->AddEnumValue(v, e);
  }
  VariableDef def{.name = "subject", .order = "T",
                  .type = {.code = ENUMERATED, .size = 1, .bound = 2, .copied = CopiedEntries{"source", {0, 1, 2}}}};
  auto obj = host_.Variable("subject");
  EXPECT_THROW(ComputeAttributes(def, host_.Kernel(), host_.ComponentModel(), obj), host::AutomationError);
  auto entries = obj->GetTypeDescriptor()->GetEnumValues();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1]->GetDescription(), "d1");
  EXPECT_EQ(entries[1]->GetHelp(), "");
}

TEST_F(ProtocolBuilders, AccessCodeSettingsDefaultAndRejectMalformedValues) {
  unsetenv("QRV_SERVICE_CODE");
  unsetenv("QRV_CUSTOMER_CODE");
  EXPECT_EQ(ServiceCodeSetting(), 3957);
  EXPECT_EQ(CustomerCodeSetting(), 84);
  setenv("QRV_SERVICE_CODE", "1234", 1);
  EXPECT_EQ(ServiceCodeSetting(), 1234);
  setenv("QRV_SERVICE_CODE", "12a4", 1);
  EXPECT_THROW(ServiceCodeSetting(), host::AutomationError);
  unsetenv("QRV_SERVICE_CODE");
}

}  // namespace
