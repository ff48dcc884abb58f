// Reference paths through arrays and collections that the module's own
// builders compute: the reference host computes an array afresh, inside the
// request, whenever a path runs through it. Definitions are made up for the
// test: "table" (keyed by a code, one element under a condition) and "slots"
// (its element 1 is the path table[code]), like the device-variable table and
// the dynamic variables; "odd" holds members of every kind.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/builder.h"
#include "frame/paths.h"
#include "groups/builder.h"
#include "host/reference_host/recorder.h"
#include "tests/test_model.h"
#include "tests/test_support.h"
#include "variables/protocol/builders.h"

namespace {

using frame::At;
using frame::AtValueOf;
using frame::ElementMemberPath;
using frame::ElementPath;
using frame::MemberPath;
using frame::Outcome;
using groups::Element;
using groups::ElementVia;
using host::ComPtr;
using host::HostClass;
using host::Variant;
using Lines = std::vector<std::string>;

// Drives frame::Resolve and the module's array, collection and command builders against a
// reference host that records both host calls and log lines. The fixture registers items of
// several kinds and attaches a defined model whose array and collection procedures build from the
// definitions above. It then sets code to 1 and mode to 0. Resolving a path through an array makes
// the host run that array's procedure inside the request, so "slots" itself resolves table[code]
// and may write its own line. The tests compare the log lines written during a call, the outcome
// and the recorded host calls.
const frame::SourcePosition kUserAt{frame::kUniversalLibrary, 694, 94};
const frame::SourcePosition kSlotAt{frame::kDeviceDescriptionFile, 9886, 30};

// These are the lines expected when a user path at kUserAt fails; which kind line appears depends
// on the KindTest the caller passes.
const std::string kNothing = R"(00\\02\\0501\\UNIV5.DDL: 694, 94: reference evaluates to Nothing)";
const std::string kNotVariable = R"(00\\02\\0501\\UNIV5.DDL: 694, 94: reference must evaluate to variable)";
const std::string kNotMenuEntry =
    R"(00\\02\\0501\\UNIV5.DDL: 694, 94: reference must evaluate to variables, menus, edit displays, or methods )";
// Written by the nested computation of "slots" when table[code] finds nothing.
const std::string kSlotNothing = R"(C9\\B3\\0201\\57_2_1.ddl:9886, 30: reference evaluates to Nothing)";

// Element 5 exists only while mode equals 1, so changing mode changes what table offers at its
// next computation.
const groups::ArrayDef kTable{"table", "table help", {
    Element(1, "s1", host::kCollection),
    Element(3, "v3"),
    groups::If([](const protocol::Reader& r) { return r.Eq("mode", 1); }, {Element(5, "odd", host::kCollection)}),
}};
// Element 1 is whatever table[code] designates, and it carries description and help texts.
const groups::ArrayDef kSlots{"slots", {}, {
    ElementVia(1, {"table", AtValueOf("code"), kSlotAt}, "PV", "primary"),
}};
// The four indexes are given in hex; the builder-order test expects 0x0406 to be sent as 1030.
const groups::ArrayDef kAddresses{"addresses", {}, {
    Element(0x0406, "v1"), Element(0x0503, "v1"), Element(0x1C06, "v3"), Element(0x0702, "v3"),
}};
// Only the first member has description and help; s1 has a label and odd has none.
const groups::CollectionDef kS1{"s1", "s1", {{"VALUE", "v1", "value", "the value"}, {"UNITS", "units"}}};
const groups::CollectionDef kOdd{"odd", {}, {{"VALUE", "v1"}}};

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    using qrvtest::RegisterItems;
    RegisterItems<host::IVariableAttrs>(h_, HostClass::VariableAttrs, host::kVariable,
                                        {"code", "mode", "idx", "v1", "v3", "units", "addr_index"});
    RegisterItems<host::IItemArrayAttrs>(h_, HostClass::ItemArrayAttrs, host::kItemArray, {"table", "slots", "addresses"});
    RegisterItems<host::ICollectionAttrs>(h_, HostClass::CollectionAttrs, host::kCollection, {"s1", "odd"});
    RegisterItems<host::IMenuAttrs>(h_, HostClass::MenuAttrs, host::kMenu, {"sub"});
    RegisterItems<host::IMethodAttrs>(h_, HostClass::MethodAttrs, host::kMethod, {"act"});
    RegisterItems<host::ICommandAttrs>(h_, HostClass::CommandAttrs, host::kCommand, {"cmd"});
    // Each procedure captures a pointer to a file-scope definition and builds from it afresh on
    // every request.
    for (const auto* def : {&kTable, &kSlots, &kAddresses})
      model_->arrays[std::string(def->name)] = [def](auto& k, auto& m, auto& o) { return groups::BuildArray(*def, k, m, o); };
    model_->collections["s1"] = [](auto& k, auto& m, auto& o) { return groups::BuildCollection(kS1, k, m, o); };
    // Members of every kind: the module's own collections hold variables only,
    // so this one is filled the way a host could hold it.
    model_->collections["odd"] = [](auto& k, auto& m, ComPtr<host::ICollectionAttrs>& o) {
      groups::BuildCollection(kOdd, k, m, o);
      // Adds a menu, a method, an array and a collection as members, so each kind test has
      // something to reject.
      for (auto [member, item, kind] : {std::tuple{"MENU", "sub", host::kMenu}, std::tuple{"METHOD", "act", host::kMethod},
                                        std::tuple{"ARRAY", "table", host::kItemArray},
                                        std::tuple{"STREAM", "s1", host::kCollection}}) {
        auto m2 = host::Create<host::ICollectionMember>(HostClass::CollectionMember);
        m2->SetName(member);
        m2->SetReference(host::NewReference(item, kind));
        o->GetMembers()->Add(m2);
      }
      return o;
    };
    h_.AttachDataModel(model_);
    // With code 1, slots[1] designates s1; with mode 0, table's element 5 is hidden.
    Set("code", Variant::Long(1));
    Set("mode", Variant::Long(0));
  }
  // Detaching drops the host's hold on the model at the end of each test.
  void TearDown() override { h_.AttachDataModel({}); }

  void Set(const std::string& name, const Variant& v) { h_.SetValue(name, v); }

  // The lines written while `f` runs.
  template <class F>
  Lines LinesDuring(F&& f) {
    // The host's log is never cleared, so only the lines added after this count are returned.
    auto before = h_.LogLines().size();
    f();
    auto lines = h_.LogLines();
    return Lines(lines.begin() + static_cast<long>(before), lines.end());
  }

  frame::Resolution Resolve(const frame::Path& path, const frame::KindTest& test = frame::kAnyKind) {
    // "test" is the source that a thrown AutomationError reports, as the MISSING test checks.
    return frame::Resolve({kernel_, cm_, "test"}, path, test);
  }

  host::ReferenceHost h_;
  ComPtr<qrvtest::DefinedModel> model_ = host::Make<qrvtest::DefinedModel>();
  frame::Kernel kernel_ = h_.Kernel();
  frame::ComponentModel cm_ = h_.ComponentModel();
};

// A command data item through the member of what element 1 of "slots" designates.
commands::DataItemDef SlotMember(const char* member) {
  return commands::PathItem{ElementMemberPath{"slots", At(1), member, kUserAt}};
}

// "-" stands for no reference in the expectations.
std::string NameOf(const ComPtr<host::IItemReference>& ref) { return ref ? ref->GetName() : "-"; }

TEST_F(Paths, EveryKindOfPathResolvesThroughWhatTheBuildersComputeNow) {
  struct Case {
    const char* what;
    frame::Path path;
    std::string name;
    std::int32_t kind;
  };
  // idx 3 serves the case whose index is read from a variable.
  Set("idx", Variant::Long(3));
  const Case cases[] = {
      {"element, constant index", ElementPath{"table", At(3), kUserAt}, "v3", host::kVariable},
      {"element, index from a variable", ElementPath{"table", AtValueOf("idx"), kUserAt}, "v3", host::kVariable},
      {"element of any kind", ElementPath{"table", At(1), kUserAt}, "s1", host::kCollection},
      {"element, then member", ElementMemberPath{"slots", At(1), "UNITS", kUserAt}, "units", host::kVariable},
      {"member of a named collection", MemberPath{"s1", "VALUE", kUserAt}, "v1", host::kVariable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame::Resolution r;
    // A successful resolution writes no line at all.
    EXPECT_EQ(LinesDuring([&] { r = Resolve(c.path, frame::kCommandItemKinds); }), Lines{});
    ASSERT_EQ(r.outcome, Outcome::Resolved);
    EXPECT_EQ(r.reference->GetName(), c.name);
    EXPECT_EQ(r.reference->GetKind(), c.kind);
  }
}

// Each failing step writes its lines; what a user accepts decides the kind
// lines. Lines marked kSlotNothing come from the host's computation of
// "slots" inside the resolution, not from the path itself.
TEST_F(Paths, FailuresWriteTheirLinesAndKindTestsAreTheUsers) {
  struct Case {
    const char* what;
    std::int32_t code, mode;
    frame::Path path;
    Lines commandLines;
    Outcome commandOutcome;
    Lines menuLines;
    Outcome menuOutcome;
  };
  const auto member = [](const char* m) { return ElementMemberPath{"slots", At(1), m, kUserAt}; };
  // With code 7, "slots" logs kSlotNothing while it is computed, then the missing element and the
  // member step each log kNothing. A path that fails only at the member writes a single line.
  const Case cases[] = {
      {"element path, no such element", 1, 0, ElementPath{"table", At(9), kUserAt},
       {kNothing}, Outcome::Nothing, {kNothing}, Outcome::Nothing},
      {"element designates nothing (table has no element 7)", 7, 0, member("VALUE"),
       {kSlotNothing, kNothing, kNothing}, Outcome::Nothing, {kSlotNothing, kNothing, kNothing}, Outcome::Nothing},
      {"no element at that index", 1, 0, ElementMemberPath{"slots", At(2), "VALUE", kUserAt},
       {kNothing, kNothing}, Outcome::Nothing, {kNothing, kNothing}, Outcome::Nothing},
      {"element only while its condition holds", 5, 0, member("VALUE"),
       {kSlotNothing, kNothing, kNothing}, Outcome::Nothing, {kSlotNothing, kNothing, kNothing}, Outcome::Nothing},
      {"no such member", 1, 0, member("NOPE"), {kNothing}, Outcome::Nothing, {kNothing}, Outcome::Nothing},
      {"member is a variable", 5, 1, member("VALUE"), {}, Outcome::Resolved, {}, Outcome::Resolved},
      {"member is a menu", 5, 1, member("MENU"), {kNotVariable}, Outcome::RejectedKind, {}, Outcome::Resolved},
      {"member is a method", 5, 1, member("METHOD"), {kNotVariable}, Outcome::RejectedKind, {}, Outcome::Resolved},
      {"member is an array", 5, 1, member("ARRAY"),
       {kNotVariable}, Outcome::RejectedKind, {kNotMenuEntry}, Outcome::RejectedKind},
      {"member is a collection", 5, 1, member("STREAM"),
       {kNotVariable}, Outcome::RejectedKind, {kNotMenuEntry}, Outcome::RejectedKind},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Set("code", Variant::Long(c.code));
    Set("mode", Variant::Long(c.mode));
    frame::Resolution r;
    // The same path is resolved under both kind tests: command items accept variables only, while
    // menu items also accept menus and methods but reject arrays and collections.
    EXPECT_EQ(LinesDuring([&] { r = Resolve(c.path, frame::kCommandItemKinds); }), c.commandLines);
    EXPECT_EQ(r.outcome, c.commandOutcome);
    // A reference is present exactly when the outcome is Resolved.
    EXPECT_EQ(static_cast<bool>(r.reference), c.commandOutcome == Outcome::Resolved);
    EXPECT_EQ(LinesDuring([&] { r = Resolve(c.path, frame::kMenuItemKinds); }), c.menuLines);
    EXPECT_EQ(r.outcome, c.menuOutcome);
    EXPECT_EQ(static_cast<bool>(r.reference), c.menuOutcome == Outcome::Resolved);
  }
}

TEST_F(Paths, EntriesGetAnEmptyReferenceOrNoneAsTheirUserSays) {
  // A command: the failed items stay in place with a reference set to none.
  const commands::CommandDef def{"cmd", 99, commands::kRead,
                                 commands::OneTransaction({}, {SlotMember("NOPE"), commands::Var("v3"),
                                                               commands::Element("table", "idx", kUserAt)}),
                                 {}};
  Set("idx", Variant::Long(3));
  auto obj = h_.Find("cmd", host::kCommand).As<host::ICommandAttrs>();
  commands::BuildCommand(def, kernel_, cm_, obj);
  auto reply = obj->GetTransactions()->GetAt(0)->GetReply();
  ASSERT_EQ(reply->GetCount(), 3);
  // The failed SlotMember("NOPE") item keeps its place with an empty reference, and the element
  // path table[idx = 3] gives v3 at position 2.
  EXPECT_TRUE(reply->GetAt(0)->IsReferenceSet());
  EXPECT_FALSE(reply->GetAt(0)->GetReference());
  EXPECT_EQ(NameOf(reply->GetAt(2)->GetReference()), "v3");

  // A menu item under either policy, after a failed path.
  const auto failed = Resolve(ElementPath{"table", At(9), kUserAt});
  for (auto [policy, set] : {std::pair{frame::OnFailure::EmptyReference, true}, std::pair{frame::OnFailure::NoReference, false}}) {
    auto item = host::Create<host::IMenuItem>(HostClass::MenuItem);
    // EmptyReference sets a null reference, and NoReference leaves the reference unset.
    frame::SetPathReference(item, failed, policy);
    EXPECT_EQ(item->IsReferenceSet(), set);
    EXPECT_FALSE(item->GetReference());
  }

  // An array element reached through a path: appended with its texts, no reference call.
  Set("code", Variant::Long(7));
  // With code 7, slots[1] finds nothing, yet the element is still appended with index and texts
  // and without a reference.
  auto slots = h_.ComputeArrayAttrs(*model_, "slots");
  auto element = slots->GetElements()->GetAt(0);
  EXPECT_FALSE(element->IsReferenceSet());
  EXPECT_EQ(element->GetIndex(), 1);
  EXPECT_EQ(element->GetDescription(), "PV");
  EXPECT_EQ(element->GetHelp(), "primary");
}

TEST_F(Paths, IndexComparesByValueWhateverItsSubtypeAndGoesToTheHostUnconverted) {
  struct Case {
    Variant index;
    std::string resolved;  // "-": nothing
  };
  // Integer, Long and Double 3 all find v3, and Integer 1 finds s1. 65539 would become 3 if cut to
  // 16 bits, yet it finds nothing, so the index is compared by its whole value.
  const Case cases[] = {
      {Variant::Long(3), "v3"},         {Variant::Integer(3), "v3"},       {Variant::Double(3.0), "v3"},
      {Variant::Integer(1), "s1"},      {Variant::Double(2.5), "-"},       {Variant::String("three"), "-"},
      {Variant::Null(), "-"},           {Variant::Long(65539), "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index.Describe());
    Set("idx", c.index);
    host::CallRecorder rec;
    frame::Resolution r;
    Lines lines;
    {
      host::ScopedRecording on(rec);
      lines = LinesDuring([&] { r = Resolve(ElementPath{"table", AtValueOf("idx"), kUserAt}); });
    }
    EXPECT_EQ(NameOf(r.reference), c.resolved);
    EXPECT_EQ(lines, c.resolved == "-" ? Lines{kNothing} : Lines{});
    // Exactly one ResolveElement call per case, receiving the value in its original subtype as
    // Describe prints it.
    const auto resolves = rec.Filter("IKernel", "ResolveElement");
    ASSERT_EQ(resolves.size(), 1u);
    EXPECT_EQ(resolves[0].args, "<object>, " + c.index.Describe());
  }
  // A constant index travels as a 16-bit Integer.
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    Resolve(ElementMemberPath{"slots", At(1), "VALUE", kUserAt});
  }
  // The constant At(1) goes out as a 16-bit Integer, and the member name goes as a String.
  EXPECT_EQ(rec.Filter("IKernel", "ResolveElement").at(0).args, "<object>, Integer 1");
  EXPECT_EQ(rec.Filter("IKernel", "ResolveMember").at(0).args, "<object>, String \"VALUE\"");
}

// The array is looked up before the index is read, for every path anew, and
// the host computes it afresh for every resolution.
TEST_F(Paths, EveryPathLooksItsArrayUpAfreshBeforeReadingTheIndex) {
  Set("idx", Variant::Long(3));
  // One request item and two reply items, all reading table[idx], give three paths.
  const commands::CommandDef def{"cmd", 99, commands::kRead,
                                 commands::OneTransaction({commands::Element("table", "idx", kUserAt)},
                                                          {commands::Element("table", "idx", kUserAt),
                                                           commands::Element("table", "idx", kUserAt)}),
                                 {}};
  auto obj = h_.Find("cmd", host::kCommand).As<host::ICommandAttrs>();
  const auto before = model_->Requests("array:table");
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    commands::BuildCommand(def, kernel_, cm_, obj);
  }
  // Each of the three paths makes the host compute table anew.
  EXPECT_EQ(model_->Requests("array:table") - before, 3u);
  std::vector<std::string> steps;
  for (const auto& c : rec.Calls())
    if (c.iface == "IKernel" || c.member == "GetItem" || c.member == "AsItemArray" || c.member == "GetValue")
      steps.push_back(c.ToString());
  // The calls of one path: GetItemArray comes before the idx variable is read, so the array is
  // looked up before its index.
  const std::vector<std::string> one{"IKernel.GetItemArray(ref(table,8))", "IItemArrayAttrs.GetItem()",
                                     "IKernel.GetVariable(ref(idx,0))",     "IVariableAttrs.GetValue()",
                                     "IDDItem.AsItemArray()",               "IKernel.ResolveElement(<object>, Long 3)",
                                     "IDDItem.GetReference()"};
  std::vector<std::string> three;
  for (int i = 0; i < 3; ++i) three.insert(three.end(), one.begin(), one.end());
  // GetReference calls are removed from both lists, so only the order of the other steps is
  // compared.
  steps.erase(std::remove_if(steps.begin(), steps.end(), [](const std::string& s) { return s == "IDDItem.GetReference()"; }),
              steps.end());
  three.erase(std::remove(three.begin(), three.end(), "IDDItem.GetReference()"), three.end());
  EXPECT_EQ(steps, three);
}

TEST_F(Paths, ACommandFollowsTheValuesReadInsideTheArraysItsPathRunsThrough) {
  const commands::CommandDef def{"cmd", 99, commands::kRead,
                                 commands::OneTransaction({}, {SlotMember("VALUE")}), {}};
  auto obj = h_.Find("cmd", host::kCommand).As<host::ICommandAttrs>();
  auto valueOf = [&] {
    // Clearing first means each rebuild leaves a single transaction, and only the newest reply is
    // read.
    obj->GetTransactions()->Clear();
    commands::BuildCommand(def, kernel_, cm_, obj);
    return NameOf(obj->GetTransactions()->GetAt(0)->GetReply()->GetAt(0)->GetReference());
  };
  struct Step {
    std::int32_t code, mode;
    std::string value;
    Lines lines;
  };
  const Step steps[] = {
      {1, 0, "v1", {}},
      {5, 0, "-", {kSlotNothing, kNothing, kNothing}},  // table offers 5 only in mode 1
      {5, 1, "v1", {}},                                  // odd.VALUE
      {3, 1, "-", {}},                                   // element 3 is a variable: no collection
  };
  for (const auto& s : steps) {
    SCOPED_TRACE("code " + std::to_string(s.code) + ", mode " + std::to_string(s.mode));
    Set("code", Variant::Long(s.code));
    Set("mode", Variant::Long(s.mode));
    // With code 3, table[3] is the variable v3, so the member step has no collection and the
    // request throws; the step's value and lines are not checked.
    if (s.code == 3) {
      EXPECT_THROW(valueOf(), host::AutomationError);
      continue;
    }
    std::string value;
    EXPECT_EQ(LinesDuring([&] { value = valueOf(); }), s.lines);
    EXPECT_EQ(value, s.value);
  }
}

TEST_F(Paths, AMemberPathThatFindsNothingFailsTheRequest) {
  try {
    // Unlike an element-then-member path, a member path through a named collection fails the whole
    // request instead of logging a line.
    Resolve(MemberPath{"s1", "MISSING", kUserAt});
    FAIL() << "no error";
  } catch (const host::AutomationError& e) {
    EXPECT_EQ(e.Source(), "test");
    EXPECT_NE(e.Description().find("MISSING"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(h_.LogLines(), Lines{});
}

// ---------------------------------------------------------------- the builders

TEST_F(Paths, RepeatedRequestsReplaceTheListsAndNeverGrowThem) {
  Set("mode", Variant::Long(1));
  auto table = h_.ComputeArrayAttrs(*model_, "table");
  auto first = table->GetElements();
  h_.ComputeArrayAttrs(*model_, "table");
  // Each request installs a new element list rather than adding to the old one.
  EXPECT_FALSE(host::SameObject(first, table->GetElements()));
  // In mode 1 table has elements 1, 3 and 5.
  EXPECT_EQ(table->GetElements()->GetCount(), 3);
  EXPECT_EQ(table->GetHelp(), "table help");
  Set("mode", Variant::Long(0));  // the conditional element goes at the next request
  h_.ComputeArrayAttrs(*model_, "table");
  EXPECT_EQ(table->GetElements()->GetCount(), 2);

  auto s1 = h_.ComputeCollectionAttrs(*model_, "s1");
  auto members = s1->GetMembers();
  h_.ComputeCollectionAttrs(*model_, "s1");
  EXPECT_FALSE(host::SameObject(members, s1->GetMembers()));
  ASSERT_EQ(s1->GetMembers()->GetCount(), 2);
  auto value = s1->GetMembers()->GetAt(0);
  EXPECT_EQ(value->GetName(), "VALUE");
  EXPECT_EQ(NameOf(value->GetReference()), "v1");
  EXPECT_EQ(value->GetReference()->GetKind(), host::kVariable);
  EXPECT_EQ(value->GetDescription(), "value");
  EXPECT_EQ(value->GetHelp(), "the value");
  EXPECT_EQ(s1->GetLabel(), "s1");
  // kOdd gives no label, so the collection's label stays absent.
  EXPECT_FALSE(h_.ComputeCollectionAttrs(*model_, "odd")->GetLabel().has_value());
}

TEST_F(Paths, ArrayProcedureMakesItsCallsInOrder) {
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    h_.ComputeArrayAttrs(*model_, "addresses");
  }
  auto calls = qrvtest::Recorded(rec);
  ASSERT_GE(calls.size(), 12u);
  // The new list is set before any element is made. Each element then runs new, SetIndex, new
  // reference, SetNameAndKind, SetReference, empty description and help, GetElements and Add.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 12),
            (std::vector<std::string>{"new.ArrayElementList()", "IItemArrayAttrs.SetElements(<object>)",
                                      "new.ArrayElement()", "IArrayElement.SetIndex(1030)", "new.ItemReference()",
                                      "IItemReference.SetNameAndKind(\"v1\", 0)",
                                      "IArrayElement.SetReference(ref(v1,0))", "IArrayElement.SetDescription(\"\")",
                                      "IArrayElement.SetHelp(\"\")", "IItemArrayAttrs.GetElements()",
                                      "IArrayElementList.Add(<object>, 0, 0)", "new.ArrayElement()"}));
  EXPECT_EQ(rec.Count("IItemArrayAttrs", "SetHelp"), 0u);  // no help: the host's stays
}

// An INDEX variable lists its array's indexes in element order; the kernel
// computes the array before it first hands it out.
TEST_F(Paths, IndexVariableListsTheIndexesOfTheArrayTheHostComputed) {
  static const protocol::VariableDef kIndex{.name = "addr_index", .order = "T",
                                            .type = {.code = protocol::INDEX, .indexed_array = "addresses"}};
  model_->variables["addr_index"] = [](auto& k, auto& m, auto& o) { return protocol::ComputeAttributes(kIndex, k, m, o); };
  auto valid = [&] {
    std::vector<Variant> out;
    auto list = h_.Variable("addr_index")->GetTypeDescriptor()->GetIndexList();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) out.push_back(list->GetAt(i));
    return out;
  };
  // The expected values are Integer, in element order.
  const std::vector<Variant> expected{Variant::Integer(0x0406), Variant::Integer(0x0503), Variant::Integer(0x1C06),
                                      Variant::Integer(0x0702)};
  h_.ComputeVarAttrs(*model_, "addr_index");
  EXPECT_EQ(valid(), expected);
  h_.ComputeVarAttrs(*model_, "addr_index");
  EXPECT_EQ(valid(), expected);  // a new list, not a doubled one
  // Two variable requests cause only one computation of addresses.
  EXPECT_EQ(model_->Requests("array:addresses"), 1u);
}

}  // namespace
