// The variable builders against a small host of their own: definitions made up
// for the test, so each shape and rule is seen without the module's content.
#include <gtest/gtest.h>

#include "host/reference_host/recorder.h"
#include "host/reference_host/reference_host.h"
#include "variables/protocol/builders.h"

namespace {

using namespace protocol;
using host::ComPtr;
using host::Variant;

class ProtocolBuilders : public ::testing::Test {
 protected:
  // Registers the four variables the tests use: "subject" is the one every computation targets,
  // "a" and "b" serve as condition operands, and "source" supplies entries to copy. Each test gets
  // a fresh fixture, so these registrations do not carry over between tests.
  void SetUp() override {
    for (const char* name : {"subject", "a", "b", "source"}) Register(name);
  }

  // Creates variable attributes, gives them a reference of kind kVariable under the given name,
  // and adds their item to the host's registry. That is what lets host_.Variable(name) and the
  // kernel's GetVariable find the variable later.
  void Register(const std::string& name) {
    auto v = host::Create<host::IVariableAttrs>(host::HostClass::VariableAttrs);
    v->SetID(host::NewReference(name, host::kVariable));
    host_.Registry()->Add(v->GetItem());
  }

  ComPtr<host::IVariableAttrs> Compute(const VariableDef& def) {
    // An empty definition name falls back to "subject". The entries of the variable's current
    // descriptor are cleared first, so a test that computes twice (see
    // IfBlocksAddOnlyTheEntriesWhoseConditionsHold) sees only the entries of the latest
    // computation, not an accumulation.
    auto obj = host_.Variable(def.name == "" ? "subject" : std::string(def.name));
    obj->GetTypeDescriptor()->ClearEntries();
    return ComputeAttributes(def, host_.Kernel(), host_.ComponentModel(), obj);
  }

  // The host calls of one computation, as the recorder prints them.
  std::vector<std::string> Recorded(const VariableDef& def) {
    // Unlike Compute, this takes the definition's name as it stands, with no fallback, so every
    // definition passed here must name its variable.
    auto obj = host_.Variable(std::string(def.name));
    obj->GetTypeDescriptor()->ClearEntries();
    host::CallRecorder rec;
    {
      // The inner block ends the recording before the calls are copied out, and ClearEntries above
      // runs before recording starts. Only the host calls made by ComputeAttributes appear in the
      // result.
      host::ScopedRecording on(rec);
      ComputeAttributes(def, host_.Kernel(), host_.ComponentModel(), obj);
    }
    std::vector<std::string> out;
    // Each recorded call prints as "Interface.Member(args)", and constructions print as
    // "new.Class()". The string-comparing tests below match against this form.
    for (const auto& c : rec.Calls()) out.push_back(c.ToString());
    return out;
  }

  // Collects the values of the descriptor's enum entries in the order the descriptor returns them,
  // so expectations compare both membership and order.
  std::vector<std::int32_t> EntryValues(const ComPtr<host::IVariableAttrs>& v) {
    std::vector<std::int32_t> out;
    for (auto& e : v->GetTypeDescriptor()->GetEnumValues()) out.push_back(e->GetValue());
    return out;
  }

  host::ReferenceHost host_;
};

// For FLOAT the computation replaces the host's descriptor rather than reusing it. Defaults are
// applied first, and then the definition's own display format and limits overwrite them.
TEST_F(ProtocolBuilders, FloatGetsAFreshDescriptorWithArithmeticDefaultsThenOwnFormats) {
  // I16 and F64 pick the variant kind of each limit: the minimum comes back as Integer -10000 and
  // the maximum as Double 0.5, with no conversion between them.
  VariableDef def{.name = "subject", .order = "T", .type = {.code = FLOAT, .display_format = ".2f", .min = I16(-10000), .max = F64(0.5)}};
  auto before = host_.Variable("subject")->GetTypeDescriptor();
  auto v = Compute(def);
  auto t = v->GetTypeDescriptor();
  // Comparing raw pointers against the descriptor fetched before the computation shows that a new
  // descriptor object was attached.
  EXPECT_NE(t.Get(), before.Get());
  EXPECT_EQ(t->GetType(), 0);
  EXPECT_FALSE(t->GetSize().has_value());
  EXPECT_EQ(t->GetScalingFactor(), Variant::Integer(1));
  EXPECT_EQ(t->GetDisplayFormat(), ".2f");
  // No edit_format is given, so the "%G" default survives, while the display format default is
  // overwritten by ".2f".
  EXPECT_EQ(t->GetEditFormat(), "%G");
  EXPECT_EQ(t->GetArithmeticOption(), 0);
  EXPECT_EQ(t->GetMinValue(0), Variant::Integer(-10000));
  EXPECT_EQ(t->GetMaxValue(0), Variant::Double(0.5));
}

// These type codes keep the descriptor the host already holds, and only its type and size are set.
// This is the opposite of the fresh descriptor that FLOAT gets in the test above.
TEST_F(ProtocolBuilders, HeldDescriptorShapesKeepTheHostsDescriptor) {
  struct Case {
    TypeCode code;
    std::int16_t size;
    std::int16_t expected_size;
  };
  // Each case gives a size, and the expected size equals it, so the size is passed through
  // unchanged for each of these shapes.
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

// When max_before_edit is set, the maximum is written between the default "%G" edit format and the
// definition's own "8u". The filter keeps only these two setters so that their relative order is
// all that gets compared.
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

// The If block's entry 7 is added only while its condition reads a as 1, and the surrounding
// entries stay in place either way. The declared bound of 22 is independent of which entries were
// added.
TEST_F(ProtocolBuilders, IfBlocksAddOnlyTheEntriesWhoseConditionsHold) {
  VariableDef def{.name = "subject", .order = "T",
                  .type = {.code = ENUMERATED, .size = 1, .bound = 22,
                           .entries = {Entry(1, "one"), If([](const Reader& r) { return r.Eq("a", 1); }, {Entry(7, "seven")}),
                                       Entry(15, "fifteen")}}};
  host_.SetValue("a", Variant::Long(0));
  // With a set to 0 the block's condition fails, so only 1 and 15 remain, in list order.
  EXPECT_EQ(EntryValues(Compute(def)), (std::vector<std::int32_t>{1, 15}));
  host_.SetValue("a", Variant::Long(1));
  auto v = Compute(def);
  EXPECT_EQ(EntryValues(v), (std::vector<std::int32_t>{1, 7, 15}));
  EXPECT_EQ(v->GetTypeDescriptor()->GetMaxEnumValue(), 22);
}

// BoundOf is called directly on entry lists, without a host. The expected numbers below fix how
// the list's structure feeds the bound.
TEST_F(ProtocolBuilders, BoundFollowsTheStructureOfTheList) {
  auto yes = [](const Reader&) { return true; };
  struct Case {
    const char* what;
    std::vector<EnumNode> entries;
    std::int32_t bound;
  };
  // As the expected values read: 7 from the block plus the trailing 15 gives 22, with the leading
  // 1 not counted. The blocks' 16 and 25 give 41, with 24 between the blocks not added. The nested
  // case gives 1+3+4+(8+7+5)=28. An empty list gives 0.
  std::vector<Case> cases = {
      {"plain list", {Entry(179, "x")}, 179},
      {"blocks and a trailing entry", {Entry(1, ""), If(yes, {Entry(7, "")}), Entry(15, "")}, 22},
      {"entries after blocks only count after the last", {Entry(1, ""), Entry(8, ""), If(yes, {Entry(16, "")}), Entry(24, ""), If(yes, {Entry(25, "")})}, 41},
      {"nested blocks", {If(yes, {Entry(1, "")}), If(yes, {Entry(3, "")}), If(yes, {Entry(4, "")}),
                         If(yes, {If(yes, {Entry(8, "")}), If(yes, {Entry(7, "")}), If(yes, {Entry(5, "")})})}, 28},
      {"empty", {}, 0},
  };
  // The case label is streamed into each failure, so a mismatch names the list shape it came from.
  for (const auto& c : cases) EXPECT_EQ(BoundOf(c.entries), c.bound) << c.what;
}

// Three bits cover three shapes. A bit with neither status nor output classes gets no status-class
// object at all. A bit with only output classes still gets one, with every status flag cleared. A
// bit with status classes gets an empty output-class list.
TEST_F(ProtocolBuilders, BitShapesDistinguishNoStatusObjectFromAnEmptyOne) {
  VariableDef def{.name = "subject", .order = "T",
                  .type = {.code = BIT_ENUMERATED, .size = 1, .bound = 4,
                           .bits = {{.value = 1, .description = " "},
                                    {.value = 2, .description = "held", .output_classes = {{2, true, false}}},
                                    {.value = 4, .description = "listed", .status_classes = {0, 9}, .action = "m"}}}};
  auto bits = Compute(def)->GetTypeDescriptor()->GetBitEnumValues();
  ASSERT_EQ(bits.size(), 3u);
  // A null pointer converts to false, so this asserts that the status-class object is absent, not
  // merely empty.
  EXPECT_FALSE(bits[0]->GetStatusClasses());
  auto held = bits[1]->GetStatusClasses();
  ASSERT_TRUE(held);
  // All sixteen status flags are checked, so a stray flag anywhere in that range would fail the
  // test.
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(held->GetStatusClass(i));
  ASSERT_EQ(held->GetOutputClasses()->GetCount(), 1);
  EXPECT_EQ(held->GetOutputClasses()->GetAt(0)->GetKind(), 2);
  EXPECT_TRUE(held->GetOutputClasses()->GetAt(0)->GetFlag(0));
  EXPECT_FALSE(held->GetOutputClasses()->GetAt(0)->GetFlag(1));
  // Status classes 0 and 9 are set, and the action "m" becomes a reference of kind kMethod. The
  // list of output classes exists but is empty.
  auto listed = bits[2]->GetStatusClasses();
  EXPECT_TRUE(listed->GetStatusClass(0) && listed->GetStatusClass(9));
  EXPECT_EQ(listed->GetOutputClasses()->GetCount(), 0);
  EXPECT_EQ(bits[2]->GetActions()->GetName(), "m");
  EXPECT_EQ(bits[2]->GetActions()->GetKind(), host::kMethod);
  EXPECT_FALSE(bits[0]->GetActions());
  // None of the three bits gets a class, and each gets an empty help text.
  for (auto& b : bits) {
    EXPECT_FALSE(b->GetClass());
    EXPECT_EQ(b->GetHelp(), "");
  }
}

// AnyOf receives both comparisons already evaluated, so the kernel is asked for "a" twice, even
// though the first operand alone decides the result.
TEST_F(ProtocolBuilders, ConditionsReadEveryOperandAfreshWithoutShortCircuit) {
  // "a = 1 OR a = 2" with a = 1 is decided by the first operand; both are read.
  VariableDef def{.name = "subject", .order = "",
                  .validity = {.when = [](const Reader& r) { return AnyOf({r.Eq("a", 1), r.Eq("a", 2)}); }}};
  host_.SetValue("a", Variant::Long(1));
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Compute(def);
  }
  // Two reads means the condition was evaluated exactly once, one read per operand. A second
  // evaluation would show four.
  EXPECT_EQ(rec.Count("IKernel", "GetVariable"), 2u);
  // The computation is expected to set validity twice, and both times the value must be True for a
  // = 1.
  auto validity = rec.Filter("IVariableAttrs", "SetValidity");
  ASSERT_EQ(validity.size(), 2u);
  EXPECT_EQ(validity[0].args, "True");
  EXPECT_EQ(validity[1].args, "True");
}

// ComputeValidity is called on its own, outside the full attribute computation. Running it with a
// = 0 and then a = 5 on the same object shows the validity follows the current value in both
// directions.
TEST_F(ProtocolBuilders, ValidityProcedureMatchesTheAttributeBlockAndFollowsTheValue) {
  VariableDef def{.name = "subject", .order = "", .validity = {.when = [](const Reader& r) { return r.Ne("a", 0); }}};
  auto obj = host_.Variable("subject");
  for (auto [value, valid] : {std::pair{0, false}, std::pair{5, true}}) {
    host_.SetValue("a", Variant::Long(value));
    ComputeValidity(def, host_.Kernel(), host_.ComponentModel(), obj);
    EXPECT_EQ(obj->GetValidity(), valid) << value;
  }
}

// The tree returns nullopt when no leaf applies, which happens here because a is 3. Validity is
// preset to false, so reading back true proves that the computation itself wrote true.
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

// The Reader compares directly against the host's variant values. The cases cover Long, Integer,
// Double, Byte and Empty on the variable's side.
TEST_F(ProtocolBuilders, ComparisonsFollowAutomationRules) {
  struct Case {
    Variant value;
    bool eq1, gt_double;
  };
  // Integers compare as integers; a double on either side compares as doubles; Empty is 0.
  std::vector<Case> cases = {{Variant::Long(1), true, false},    {Variant::Integer(1), true, false},
                             {Variant::Double(1.0), true, false}, {Variant::Double(25.6), false, true},
                             {Variant(), false, false},          {Variant::Byte(1), true, false}};
  // Each case overwrites "a", and a fresh Reader reads it. Describe() labels any failing case with
  // the variant that caused it.
  for (const auto& c : cases) {
    host_.SetValue("a", c.value);
    Reader r(host_.Kernel());
    EXPECT_EQ(r.Eq("a", 1), c.eq1) << c.value.Describe();
    // Only Double 25.6 exceeds 25.5906. Integer-valued 1 and Empty do not.
    EXPECT_EQ(r.Gt("a", 25.5906), c.gt_double) << c.value.Describe();
  }
  // Holds is true for the nonzero -3 and false for 0, so a negative value counts as holding.
  host_.SetValue("a", Variant::Long(-3));
  EXPECT_TRUE(Reader(host_.Kernel()).Holds("a"));
  host_.SetValue("a", Variant::Long(0));
  EXPECT_FALSE(Reader(host_.Kernel()).Holds("a"));
}

// The order string "LDCU" runs the label, handling, class and unit blocks. Each block takes its
// value from a run-time choice over a and b.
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
  // In the first case, a=1 picks the label "one" and class 4, and b=0 leaves the unless-condition
  // false, so write stays on. In the second case, a=2 finds no label, giving "" and class 12, and
  // b=1 turns write off.
  for (auto c : {Case{1, 0, "one", true, 4}, Case{2, 1, "", false, 12}}) {
    host_.SetValue("a", Variant::Long(c.a));
    host_.SetValue("b", Variant::Long(c.b));
    auto v = Compute(def);
    EXPECT_EQ(v->GetLabel(), c.label);
    // Handling index 1 is the read flag and index 0 the write flag, matching the SetHandling calls
    // traced in BlocksCallByCall. Read is expected on in both cases.
    EXPECT_TRUE(v->GetHandling(1));
    EXPECT_EQ(v->GetHandling(0), c.write);
    // Flags 0 through 12 are checked, and exactly one of them, the chosen class, may be set.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(v->GetClass()->GetFlag(i), i == c.cls) << i;
    EXPECT_EQ(v->GetConstantUnit(), "");
  }
}

// Actions without a condition are always listed. "m2" drops out when a is 0, and the remaining
// methods keep their definition order.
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
    // No post_edit list is defined, so the post-edit action list is expected to be null, not an
    // empty list.
    EXPECT_FALSE(Compute(def)->GetPostEditActions());
  }
}

// The source variable's own descriptor is filled directly with entries 0 and 1, each with a
// description.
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
  // Asking the source for entry 2 makes the host raise AutomationError, and that error propagates
  // out of ComputeAttributes.
  EXPECT_THROW(ComputeAttributes(def, host_.Kernel(), host_.ComponentModel(), obj), host::AutomationError);
  // Entries 0 and 1 were added before the failure and stay on the descriptor. The copied entry
  // takes the source's description but gets an empty help text.
  auto entries = obj->GetTypeDescriptor()->GetEnumValues();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1]->GetDescription(), "d1");
  EXPECT_EQ(entries[1]->GetHelp(), "");
}

// With both environment variables unset, the settings return their built-in defaults. A numeric
// value overrides the default, and a value containing a non-digit raises AutomationError.
TEST_F(ProtocolBuilders, AccessCodeSettingsDefaultAndRejectMalformedValues) {
  unsetenv("QRV_SERVICE_CODE");
  unsetenv("QRV_CUSTOMER_CODE");
  EXPECT_EQ(ServiceCodeSetting(), 3957);
  EXPECT_EQ(CustomerCodeSetting(), 84);
  setenv("QRV_SERVICE_CODE", "1234", 1);
  EXPECT_EQ(ServiceCodeSetting(), 1234);
  setenv("QRV_SERVICE_CODE", "12a4", 1);
  EXPECT_THROW(ServiceCodeSetting(), host::AutomationError);
  // Unsetting the variable at the end keeps the override from leaking into any later test in the
  // same process.
  unsetenv("QRV_SERVICE_CODE");
}

// Every call on the type descriptor goes to the one the variable returns at
// that moment: each operation is preceded by its own fetch.
TEST_F(ProtocolBuilders, EveryDescriptorOperationFetchesTheDescriptorAnew) {
  // Four shapes are covered: a fresh descriptor for FLOAT and INTEGER, held descriptors with
  // entries for ENUMERATED, and a plain size for PACKED_ASCII.
  const std::vector<VariableDef> defs = {
      {.name = "subject", .order = "T",
       .type = {.code = FLOAT, .display_format = ".2f", .edit_format = ".2f", .min = I16(0), .max = I16(100)}},
      {.name = "subject", .order = "T",
       .type = {.code = INTEGER, .size = 2, .display_format = "5d", .min = I16(-10000), .max = I16(10000)}},
      {.name = "subject", .order = "T", .type = {.code = ENUMERATED, .size = 1, .bound = 2,
                                                 .entries = {Entry(1, "one"), Entry(2, "two")}}},
      {.name = "subject", .order = "T", .type = {.code = PACKED_ASCII, .size = 8}},
  };
  for (const auto& def : defs) {
    SCOPED_TRACE(def.type.code);
    const auto calls = Recorded(def);
    std::size_t operations = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // Only calls on ITypeDescriptor count as operations here. Fetches and calls on other
      // interfaces are skipped.
      if (!calls[i].starts_with("ITypeDescriptor.")) continue;
      ++operations;
      // An operation at index 0 could have no preceding fetch. The ASSERT also keeps calls[i - 1]
      // from reading before the start of the vector.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(calls[i - 1], "IVariableAttrs.GetTypeDescriptor()") << calls[i];
    }
    // Requiring at least two operations keeps the check from passing vacuously on a definition
    // that makes none.
    EXPECT_GE(operations, 2u);
  }
}

// FLOAT and INTEGER: a fresh descriptor, the type (and for INTEGER the size),
// the four arithmetic defaults in their order, then the own formats and limits.
TEST_F(ProtocolBuilders, FloatAndIntegerTypeBlockCallByCall) {
  // Fetches of the descriptor are stripped out, because the previous test already checks where
  // they fall. What remains is compared as pure construction and setter order.
  auto without_fetches = [](const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c != "IVariableAttrs.GetTypeDescriptor()") out.push_back(c);
    return out;
  };
  // These four defaults follow the type (and size) in this order for both FLOAT and INTEGER, as
  // the expected sequences assemble them.
  const std::vector<std::string> defaults = {
      "ITypeDescriptor.SetScalingFactor(Integer 1)", "ITypeDescriptor.SetDisplayFormat(\"%G\")",
      "ITypeDescriptor.SetEditFormat(\"%G\")", "ITypeDescriptor.SetArithmeticOption(0)"};
  auto expected = [&](std::vector<std::string> head, const std::vector<std::string>& own) {
    head.insert(head.end(), defaults.begin(), defaults.end());
    head.insert(head.end(), own.begin(), own.end());
    return head;
  };
  struct Case {
    VariableDef def;
    std::vector<std::string> calls;
  };
  // The FLOAT case prints its type as SetType(0) and sets no size. The INTEGER case prints
  // SetType(2) followed by SetSize(1), and since only its edit format is its own, the default "%G"
  // display format is never overwritten.
  const std::vector<Case> cases = {
      {{.name = "subject", .order = "T",
        .type = {.code = FLOAT, .display_format = ".1f", .edit_format = ".1f", .min = I16(-10000), .max = F64(0.5)}},
       expected({"new.TypeDescriptor()", "IVariableAttrs.SetTypeDescriptor(<object>)", "ITypeDescriptor.SetType(0)"},
                {"ITypeDescriptor.SetDisplayFormat(\".1f\")", "ITypeDescriptor.SetEditFormat(\".1f\")",
                 "ITypeDescriptor.SetMinValue(0, Integer -10000)", "ITypeDescriptor.SetMaxValue(0, Double 0.5)"})},
      {{.name = "subject", .order = "T", .type = {.code = INTEGER, .size = 1, .edit_format = "3d"}},
       expected({"new.TypeDescriptor()", "IVariableAttrs.SetTypeDescriptor(<object>)", "ITypeDescriptor.SetType(2)",
                 "ITypeDescriptor.SetSize(1)"},
                {"ITypeDescriptor.SetEditFormat(\"3d\")"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.def.type.code);
    EXPECT_EQ(without_fetches(Recorded(c.def)), c.calls);
  }
}

// A format chosen at run time is decided from its read first and then set
// once, "%G" when no case holds.
TEST_F(ProtocolBuilders, FormatChosenAtRunTimeIsReadBeforeItIsSet) {
  VariableDef def{.name = "subject", .order = "T",
                  .type = {.code = FLOAT,
                           .display_choice = [](const Reader& r) -> std::optional<std::string> {
                             if (r.Eq("a", 3)) return ".2f";
                             return std::nullopt;
                           },
                           .edit_choice = [](const Reader& r) -> std::optional<std::string> {
                             if (r.Eq("a", 3)) return ".2f";
                             return std::nullopt;
                           }}};
  // With a=3 both choices return ".2f". With a=6 neither case holds, so "%G" is set once as the
  // default and again as the choice's fallback, which is why the count below expects two.
  for (auto [a, format] : {std::pair{3, ".2f"}, std::pair{6, "%G"}}) {
    SCOPED_TRACE(a);
    host_.SetValue("a", Variant::Long(a));
    const auto calls = Recorded(def);
    // The last twelve calls hold two runs, each a read of "a" and then one set. The display choice
    // is read and set before the edit choice is read, rather than both being read first.
    const auto tail = std::vector<std::string>(calls.end() - 12, calls.end());
    const std::string set = std::string("(\"") + format + "\")";
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "new.ItemReference()", "IItemReference.SetNameAndKind(\"a\", 0)",
                        "IKernel.GetVariable(ref(a,0))", "IVariableAttrs.GetValue()",
                        "IVariableAttrs.GetTypeDescriptor()",
                        "ITypeDescriptor.SetDisplayFormat" + set, "new.ItemReference()",
                        "IItemReference.SetNameAndKind(\"a\", 0)", "IKernel.GetVariable(ref(a,0))",
                        "IVariableAttrs.GetValue()", "IVariableAttrs.GetTypeDescriptor()",
                        "ITypeDescriptor.SetEditFormat" + set}));
    // The default "%G" and then the one setting of the choice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ITypeDescriptor.SetDisplayFormat" + set),
              format == std::string("%G") ? 2 : 1);
  }
}

// A bit entry with classes: the status classes handed over are fetched from
// the entry again for every call on them, and so is the output-class list.
TEST_F(ProtocolBuilders, BitEntryCallByCallWithStatusAndOutputClasses) {
  // The bits are listed as 128 and then 1. The recording below shows they are added in that
  // definition order, not sorted by value.
  VariableDef def{.name = "subject", .order = "T",
                  .type = {.code = BIT_ENUMERATED, .size = 1, .bound = 128,
                           .bits = {{.value = 128, .description = "x", .status_classes = {5, 15},
                                     .output_classes = {{2, true, false}}, .action = "m"},
                                    {.value = 1, .description = " "}}}};
  const auto calls = Recorded(def);
  // Everything before the first bit entry is the descriptor header: type 5, size 1 and the maximum
  // bit value 128, each set after its own fetch.
  const auto first = std::find(calls.begin(), calls.end(), "new.BitEnumValue()");
  ASSERT_NE(first, calls.end());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), first),
            (std::vector<std::string>{"IVariableAttrs.GetTypeDescriptor()", "ITypeDescriptor.SetType(5)",
                                      "IVariableAttrs.GetTypeDescriptor()", "ITypeDescriptor.SetSize(1)",
                                      "IVariableAttrs.GetTypeDescriptor()", "ITypeDescriptor.SetMaxBitValue(128)"}));
  // For the classified bit, an empty status-class object is attached first and the output list is
  // attached to it. Then the status flags 5 and 15 are set, and the built output class is added to
  // the list, with the entry's status classes fetched again before each of these calls.
  EXPECT_EQ(std::vector<std::string>(first, calls.end()),
            (std::vector<std::string>{
                "new.BitEnumValue()", "IBitEnumValue.SetValue(128)", "IBitEnumValue.SetDescription(\"x\")",
                "IBitEnumValue.SetHelp(\"\")", "new.ItemReference()", "IItemReference.SetNameAndKind(\"m\", 4)",
                "IBitEnumValue.SetActions(ref(m,4))", "IBitEnumValue.SetClass(Nothing)", "new.StatusClasses()",
                "IBitEnumValue.SetStatusClasses(<object>)", "IBitEnumValue.GetStatusClasses()",
                "new.OutputClassList()", "IStatusClasses.SetOutputClasses(<object>)",
                "IBitEnumValue.GetStatusClasses()", "IStatusClasses.SetStatusClass(5, True)",
                "IBitEnumValue.GetStatusClasses()", "IStatusClasses.SetStatusClass(15, True)", "new.OutputClass()",
                "IOutputClass.SetKind(2)", "IOutputClass.SetFlag(0, True)", "IOutputClass.SetFlag(1, False)",
                "IBitEnumValue.GetStatusClasses()", "IStatusClasses.GetOutputClasses()",
                "IOutputClassList.Add(<object>)", "IVariableAttrs.GetTypeDescriptor()",
                "ITypeDescriptor.AddBitEnumValue(128, <object>)",
                // A bit without meaning and without classes: no status-class object at all.
                "new.BitEnumValue()", "IBitEnumValue.SetValue(1)", "IBitEnumValue.SetDescription(\" \")",
                "IBitEnumValue.SetHelp(\"\")", "IBitEnumValue.SetActions(Nothing)", "IBitEnumValue.SetClass(Nothing)",
                "IBitEnumValue.SetStatusClasses(Nothing)", "IVariableAttrs.GetTypeDescriptor()",
                "ITypeDescriptor.AddBitEnumValue(1, <object>)"}));
}

// A copied entry: the new entry and its value, then the whole lookup of the
// source through a new reference, the description taken over, no help.
TEST_F(ProtocolBuilders, CopiedEntriesCallByCall) {
  // Both source entries carry "source help". The copies are expected to set an empty help text
  // instead, so any inheritance of help would show up here.
  auto source = host_.Variable("source")->GetTypeDescriptor();
  for (int v : {1, 2}) {
    auto e = host::Create<host::IEnumValue>(host::HostClass::EnumValue);
    e->SetValue(v);
    e->SetDescription("d" + std::to_string(v));
    e->SetHelp("source help");
    source->AddEnumValue(v, e);
  }
  // Builds the expected calls for one copied value. Each copy creates its entry and sets the
  // value, then resolves "source" through a new reference of kind 0, goes item → variable →
  // descriptor → entry, and takes the description over. Bit entries add three null settings before
  // the entry is added.
  auto lookup = [](int v, bool bit) {
    const std::string entry = bit ? "IBitEnumValue" : "IEnumValue";
    std::vector<std::string> out = {
        bit ? "new.BitEnumValue()" : "new.EnumValue()",
        entry + ".SetValue(" + std::to_string(v) + ")",
        "new.ItemReference()",
        "IItemReference.SetNameAndKind(\"source\", 0)",
        "IKernel.GetVariable(ref(source,0))",
        "IVariableAttrs.GetItem()",
        "IDDItem.AsVariable()",
        "IVariableAttrs.GetTypeDescriptor()",
        "ITypeDescriptor.GetEnumValue(" + std::to_string(v) + ")",
        "IEnumValue.GetDescription()",
        entry + ".SetDescription(\"d" + std::to_string(v) + "\")",
        entry + ".SetHelp(\"\")"};
    if (bit) {
      out.insert(out.end(), {"IBitEnumValue.SetActions(Nothing)", "IBitEnumValue.SetClass(Nothing)",
                             "IBitEnumValue.SetStatusClasses(Nothing)"});
    }
    out.insert(out.end(), {"IVariableAttrs.GetTypeDescriptor()", std::string("ITypeDescriptor.") +
                                                                       (bit ? "AddBitEnumValue(" : "AddEnumValue(") +
                                                                       std::to_string(v) + ", <object>)"});
    return out;
  };
  // The same copy definition runs once as ENUMERATED and once as BIT_ENUMERATED. The lookups for
  // values 2 and 1 are expected in the order the definition lists them.
  for (bool bit : {false, true}) {
    SCOPED_TRACE(bit);
    VariableDef def{.name = "subject", .order = "T",
                    .type = {.code = bit ? BIT_ENUMERATED : ENUMERATED, .size = 1, .bound = 2,
                             .copied = CopiedEntries{"source", {2, 1}}}};
    auto calls = Recorded(def);
    ASSERT_GE(calls.size(), 6u);
    // The first six calls are three fetch-and-set pairs, for type, size and bound. Removing them
    // leaves only the per-entry lookups.
    calls.erase(calls.begin(), calls.begin() + 6);  // type, size, bound
    auto expected = lookup(2, bit);
    const auto second = lookup(1, bit);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(calls, expected);
  }
}

// INDEX: type and size on the held descriptor, the indexed array looked up
// through a new reference of kind 8, a new valid-index list, then every
// element's index as a 16-bit variant in element order, afresh each time.
TEST_F(ProtocolBuilders, IndexVariableListsTheArraysElementIndexes) {
  // An item array is registered under a reference of kind kItemArray, so the INDEX definition can
  // resolve it by name.
  auto array = host::Create<host::IItemArrayAttrs>(host::HostClass::ItemArrayAttrs);
  array->SetID(host::NewReference("an_array", host::kItemArray));
  host_.Registry()->Add(array->GetItem());
  // Each call builds a new element list and replaces the array's previous one. The second
  // computation below can therefore see a different set of indexes.
  auto set_elements = [&](const std::vector<std::int32_t>& indexes) {
    auto list = host::Create<host::IArrayElementList>(host::HostClass::ArrayElementList);
    for (auto index : indexes) {
      auto e = host::Create<host::IArrayElement>(host::HostClass::ArrayElement);
      e->SetIndex(index);
      list->Add(e, 0, 0);
    }
    array->SetElements(list);
  };
  VariableDef def{.name = "subject", .order = "LCT", .label = "variable_array_index", .classes = {12},
                  .type = {.code = INDEX, .indexed_array = "an_array"}};
  auto held = host_.Variable("subject")->GetTypeDescriptor();
  auto valid = [&] {
    std::vector<Variant> out;
    auto list = host_.Variable("subject")->GetTypeDescriptor()->GetIndexList();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) out.push_back(list->GetAt(i));
    return out;
  };
  set_elements({0x0406, 0x0503, 0x1C06, 0x0702});
  const auto calls = Recorded(def);
  // INDEX keeps the host's held descriptor, like the shapes in
  // HeldDescriptorShapesKeepTheHostsDescriptor.
  EXPECT_EQ(host_.Variable("subject")->GetTypeDescriptor().Get(), held.Get());
  EXPECT_EQ(valid(), (std::vector<Variant>{Variant::Integer(0x0406), Variant::Integer(0x0503),
                                           Variant::Integer(0x1C06), Variant::Integer(0x0702)}));
  // The thirteen calls starting at SetType(6) are size 2, the array lookup through a reference of
  // kind 8, the setting of the indexed array, and then a new index list attached to the
  // descriptor.
  const auto type = std::find(calls.begin(), calls.end(), "ITypeDescriptor.SetType(6)");
  ASSERT_NE(type, calls.end());
  EXPECT_EQ(std::vector<std::string>(type, type + 13),
            (std::vector<std::string>{"ITypeDescriptor.SetType(6)", "IVariableAttrs.GetTypeDescriptor()",
                                      "ITypeDescriptor.SetSize(2)", "new.ItemReference()",
                                      "IItemReference.SetNameAndKind(\"an_array\", 8)",
                                      "IKernel.GetItemArray(ref(an_array,8))", "IItemArrayAttrs.GetItem()",
                                      "IDDItem.AsItemArray()", "IVariableAttrs.GetTypeDescriptor()",
                                      "ITypeDescriptor.SetIndexedArray(<object>)",
                                      "IVariableAttrs.GetTypeDescriptor()", "new.IndexList()",
                                      "ITypeDescriptor.SetIndexList(<object>)"}));
  // Each append goes to the list the descriptor returns at that moment.
  std::size_t appends = 0;
  // Each IIndexList.Add must follow a fetch of the descriptor and then of its index list. Indexing
  // two calls back is within range because SetType and SetIndexList always come earlier.
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].starts_with("IIndexList.Add(")) {
      ++appends;
      EXPECT_EQ(calls[i - 2], "IVariableAttrs.GetTypeDescriptor()");
      EXPECT_EQ(calls[i - 1], "ITypeDescriptor.GetIndexList()");
    }
  // Four appends for four elements means one append per element and no extra entries.
  EXPECT_EQ(appends, 4u);

  // The next computation attaches a new list that follows the elements as they are then.
  set_elements({0x1C01, 0x1C02, 0x1C04});
  // After the array's elements are replaced by three indexes, the valid list has exactly those
  // three. The four from the earlier run are gone, not appended to.
  Compute(def);
  EXPECT_EQ(valid(), (std::vector<Variant>{Variant::Integer(0x1C01), Variant::Integer(0x1C02),
                                           Variant::Integer(0x1C04)}));
  // "LCT" also runs the label block, so the fixed label is expected on the variable next to the
  // index data.
  EXPECT_EQ(host_.Variable("subject")->GetLabel(), "variable_array_index");
}

// Action lists: references made from the last method to the first, each
// inserted before the first entry, so the list ends in the variable's order.
TEST_F(ProtocolBuilders, ActionListsInsertTheirMethodsLastFirst) {
  VariableDef def{.name = "subject", .order = "A",
                  .pre_edit = std::vector<ActionDef>{{"m1"}, {"m2"}, {"m3"}},
                  .post_edit = std::vector<ActionDef>{{"p1"}}};
  // With order "A" only the action blocks run, and no conditions exist, so there are no reads and
  // no descriptor calls. Each list is built and filled, and only then set on the variable.
  EXPECT_EQ(Recorded(def),
            (std::vector<std::string>{
                "new.ItemReferenceList()", "new.ItemReference()", "IItemReference.SetNameAndKind(\"m3\", 4)",
                "IItemReferenceList.Add(ref(m3,4), 1, 0)", "new.ItemReference()",
                "IItemReference.SetNameAndKind(\"m2\", 4)", "IItemReferenceList.Add(ref(m2,4), 1, 0)",
                "new.ItemReference()", "IItemReference.SetNameAndKind(\"m1\", 4)",
                "IItemReferenceList.Add(ref(m1,4), 1, 0)", "IVariableAttrs.SetPreEditActions(<object>)",
                "new.ItemReferenceList()", "new.ItemReference()", "IItemReference.SetNameAndKind(\"p1\", 4)",
                "IItemReferenceList.Add(ref(p1,4), 1, 0)", "IVariableAttrs.SetPostEditActions(<object>)"}));
}

// The operands of a condition are read in the order they stand.
TEST_F(ProtocolBuilders, OperandsAreReadInTheOrderTheyStand) {
  // The expression contains four comparisons nested inside AnyOf, AllOf and a negation. None of
  // them may be skipped, whatever the partial results.
  VariableDef def{.name = "subject", .order = "",
                  .validity = {.when = [](const Reader& r) {
                    return AllOf({AnyOf({r.Eq("a", 1), r.Eq("b", 2)}), !AllOf({r.Ne("a", 0), r.Gt("b", 25.5906)})});
                  }}};
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Compute(def);
  }
  std::vector<std::string> reads;
  for (const auto& c : rec.Filter("IKernel", "GetVariable")) reads.push_back(c.args);
  // The reads follow the textual order of the comparisons, a, b, a, b, and are not grouped by
  // variable.
  EXPECT_EQ(reads, (std::vector<std::string>{"ref(a,0)", "ref(b,0)", "ref(a,0)", "ref(b,0)"}));
}

// Handling, class, label and unit, call by call: the presets first, then the
// reads of a run-time choice, then its settings.
TEST_F(ProtocolBuilders, BlocksCallByCall) {
  // The handling block always starts by clearing both flags. The run-time cases then read "a"
  // before setting read, and write only if the unless-condition fails.
  const std::vector<std::string> cleared = {"IVariableAttrs.SetHandling(0, False)",
                                            "IVariableAttrs.SetHandling(1, False)"};
  const std::vector<std::string> read_a = {"new.ItemReference()", "IItemReference.SetNameAndKind(\"a\", 0)",
                                           "IKernel.GetVariable(ref(a,0))", "IVariableAttrs.GetValue()"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // The class reset fetches the class flags once and then clears flags 0 through 12. Each class
  // set afterwards fetches them again.
  std::vector<std::string> reset = {"IVariableAttrs.GetClass()"};
  for (int i = 0; i <= 12; ++i) reset.push_back("IClassFlags.SetFlag(" + std::to_string(i) + ", False)");
  host_.SetValue("a", Variant::Long(1));
  struct Case {
    const char* what;
    VariableDef def;
    std::vector<std::string> calls;
  };
  // With a=1, the holding unless-condition (a ≠ 0) leaves only read on, while the failing one (a =
  // 0) adds write after read. The computed class yields 5. The label is preset to "" before its
  // choice is read. A unit choice where no case holds is read but never set after its preset.
  const std::vector<Case> cases = {
      {"READ", {.name = "subject", .order = "D", .handling = READ},
       join({cleared, {"IVariableAttrs.SetHandling(1, True)"}})},
      {"WRITE", {.name = "subject", .order = "D", .handling = WRITE},
       join({cleared, {"IVariableAttrs.SetHandling(0, True)"}})},
      {"READ then WRITE", {.name = "subject", .order = "D", .handling = READ_WRITE},
       join({cleared, {"IVariableAttrs.SetHandling(1, True)", "IVariableAttrs.SetHandling(0, True)"}})},
      {"WRITE unless a condition that holds",
       {.name = "subject", .order = "D", .handling = ReadWriteUnless([](const Reader& r) { return r.Ne("a", 0); })},
       join({cleared, read_a, {"IVariableAttrs.SetHandling(1, True)"}})},
      {"WRITE unless a condition that fails",
       {.name = "subject", .order = "D", .handling = ReadWriteUnless([](const Reader& r) { return r.Eq("a", 0); })},
       join({cleared, read_a, {"IVariableAttrs.SetHandling(1, True)", "IVariableAttrs.SetHandling(0, True)"}})},
      {"fixed classes in their order", {.name = "subject", .order = "C", .classes = {7, 9, 10}},
       join({reset,
             {"IVariableAttrs.GetClass()", "IClassFlags.SetFlag(7, True)", "IVariableAttrs.GetClass()",
              "IClassFlags.SetFlag(9, True)", "IVariableAttrs.GetClass()", "IClassFlags.SetFlag(10, True)"}})},
      {"computed class",
       {.name = "subject", .order = "C",
        .classes = {ClassIndex([](const Reader& r) { return r.Eq("a", 1) ? 5 : 12; })}},
       join({reset, read_a, {"IVariableAttrs.GetClass()", "IClassFlags.SetFlag(5, True)"}})},
      {"label chosen at run time",
       {.name = "subject", .order = "L",
        .label_choice = [](const Reader& r) -> std::optional<std::string> {
          if (r.Eq("a", 1)) return "one";
          return std::nullopt;
        }},
       join({{"IVariableAttrs.SetLabel(\"\")"}, read_a, {"IVariableAttrs.SetLabel(\"one\")"}})},
      {"unit chosen at run time, no case holding",
       {.name = "subject", .order = "U",
        .unit_choice = [](const Reader& r) -> std::optional<std::string> {
          if (r.Eq("a", 2)) return "m3";
          return std::nullopt;
        }},
       join({{"IVariableAttrs.SetConstantUnit(\"\")"}, read_a})},
      {"fixed texts in the variable's order",
       {.name = "subject", .order = "HLU", .label = "l", .help = "h", .unit = "u"},
       {"IVariableAttrs.SetHelp(\"h\")", "IVariableAttrs.SetLabel(\"l\")", "IVariableAttrs.SetConstantUnit(\"u\")"}},
  };
  // The case description labels every failure, so a mismatch points at the block that produced it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Recorded(c.def), c.calls);
  }
}

}  // namespace

namespace {

// The array is registered without SetElements, so it has no element list. Computing the INDEX type
// must then fail with an AutomationError.
TEST_F(ProtocolBuilders, IndexVariableOfAnArrayWithoutElementListFailsTheRequest) {
  auto array = host::Create<host::IItemArrayAttrs>(host::HostClass::ItemArrayAttrs);
  array->SetID(host::NewReference("bare_array", host::kItemArray));
  host_.Registry()->Add(array->GetItem());
  VariableDef def{.name = "subject", .order = "T", .type = {.code = INDEX, .indexed_array = "bare_array"}};
  // FAIL() after Compute makes a computation that returns normally fail the test. The catch clause
  // checks that the error's description mentions the missing element list.
  try {
    Compute(def);
    FAIL() << "no error";
  } catch (const host::AutomationError& e) {
    EXPECT_NE(e.Description().find("element list"), std::string::npos) << e.Description();
  }
}

// A ClassChoice returns a whole vector of class flags from one evaluation. With a=1 both 9 and 4
// are set, in that order, and otherwise only 12 is set.
TEST_F(ProtocolBuilders, ClassChoiceSetsSeveralFlagsFromOneEvaluation) {
  // "9 then 4 if the condition holds, else 12", read once.
  VariableDef def{.name = "subject", .order = "C",
                  .classes = {ClassChoice{[](const Reader& r) {
                    return r.Eq("a", 1) ? std::vector<std::int32_t>{9, 4} : std::vector<std::int32_t>{12};
                  }}}};
  for (auto [a, expected] : {std::pair{1, std::vector<std::string>{"9, True", "4, True"}},
                             std::pair{0, std::vector<std::string>{"12, True"}}}) {
    host_.SetValue("a", Variant::Long(a));
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      Compute(def);
    }
    std::vector<std::string> set;
    for (const auto& c : rec.Filter("IClassFlags", "SetFlag"))
      if (c.args.ends_with("True")) set.push_back(c.args);
    EXPECT_EQ(set, expected) << a;
    // One kernel read per computation shows the choice is evaluated once, not once per flag it
    // sets.
    EXPECT_EQ(rec.Count("IKernel", "GetVariable"), 1u);
  }
}

// This test runs without the fixture or a host. It checks AnyOf and AllOf as plain functions over
// already-evaluated booleans.
TEST(ProtocolConditions, AnyOfAndAllOfEvaluateEveryOperandInOrder) {
  std::vector<int> order;
  // note records each operand's position as it is evaluated. Elements of a braced initializer list
  // are evaluated left to right, so the recorded order is the order in which the operands stand.
  auto note = [&](int i, bool v) {
    order.push_back(i);
    return v;
  };
  EXPECT_TRUE(AnyOf({note(1, true), note(2, false), note(3, true)}));
  EXPECT_FALSE(AllOf({note(4, false), note(5, true)}));
  // With no operands, AnyOf yields false and AllOf yields true, and neither evaluates anything, so
  // the recorded order stays at five.
  EXPECT_FALSE(AnyOf({}));
  EXPECT_TRUE(AllOf({}));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
