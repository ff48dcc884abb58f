// The reference host's kernel and requests, on items the test registers itself
// and a data model that only notes what it was handed: the module's own
// procedures play no part, so a fault found here is the host's.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/reference_host/hartcomps.h"
#include "host/reference_host/reference_host.h"
#include "tests/test_model.h"

namespace {

using namespace host;

// Creates an object of host class cls seen through interface I, gives it a new reference with the
// given name and kind, and adds its generic item to the host's registry. It returns the typed
// object so that a test can compare a lookup's result with SameObject. Calling it twice with one
// name adds two entries; TheLastRegistrationOfANameWins relies on that.
template <class I>
ComPtr<I> RegisterItem(ReferenceHost& h, HostClass cls, const std::string& name, std::int32_t kind) {
  auto obj = Create<I>(cls);
  obj->SetID(NewReference(name, kind));
  h.Registry()->Add(obj->GetItem());
  return obj;
}

// A data model that computes nothing: it notes each request and what the
// host's object held when the request arrived.
class NotingModel : public Object<IDDDataModel> {
 public:
  // One record per request. member names the override that ran and name is the item name the host
  // passed in. The three counts hold the sizes of the enum list, the bit-enum list and the
  // transaction list at the moment the request arrived. A count stays 0 when the override does not
  // read that list.
  struct Request {
    std::string member, name;
    std::size_t entries = 0, bitEntries = 0, transactions = 0;
  };
  // Records are kept in arrival order, and the tests index into this vector, so a request's
  // position in it carries meaning.
  std::vector<Request> requests;

  // Every Init* override below is empty, so the model adds no items of its own. Everything a
  // lookup finds comes from the test's RegisterItem calls.
  ComPtr<ICollection> GetCompilerAttrs() override { return Create<ICollection>(HostClass::Collection); }
  void InitVariables(ComponentModel_t, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>) override {}
  void InitCommands(ComponentModel_t, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>) override {}
  void InitCollections(ComponentModel_t, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>) override {}
  void InitMenus(ComponentModel_t, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>) override {}
  void InitEditDisplays(ComponentModel_t, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>) override {}
  void InitMethods(ComponentModel_t, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>) override {}
  void InitRelations(ComponentModel_t, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>) override {}
  void InitArrays(ComponentModel_t, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>) override {}
  // Records only the member and the name; all counts stay 0. It hands back the host's own object
  // unchanged, so the host keeps whatever it held before.
  ComPtr<IItemArrayAttrs> ComputeArrayAttrs(Kernel_t, ComponentModel_t, std::string& n,
                                            ComPtr<IItemArrayAttrs>& o) override {
    requests.push_back({"ComputeArrayAttrs", n});
    return o;
  }
  ComPtr<ICommandAttrs> ComputeCmdAttrs(Kernel_t, ComponentModel_t, std::string& n, ComPtr<ICommandAttrs>& o) override {
    // Stores the transaction count as it was on arrival.
    // ComputeCmdAttrsStartsTheTransactionListEmpty expects 0 here even though two transactions
    // were added beforehand.
    requests.push_back({"ComputeCmdAttrs", n, 0, 0, static_cast<std::size_t>(o->GetTransactions()->GetCount())});
    return o;
  }
  ComPtr<ICollectionAttrs> ComputeCollectionAttrs(Kernel_t, ComponentModel_t, std::string&,
                                                  ComPtr<ICollectionAttrs>& o) override {
    return o;
  }
  ComPtr<IEditDisplayAttrs> ComputeEditDisplayAttrs(Kernel_t, ComponentModel_t, std::string&,
                                                    ComPtr<IEditDisplayAttrs>& o) override {
    return o;
  }
  ComPtr<IMenuAttrs> ComputeMenuAttrs(Kernel_t, ComponentModel_t, std::string&, ComPtr<IMenuAttrs>& o) override {
    return o;
  }
  ComPtr<IMethodAttrs> ComputeMethodAttrs(Kernel_t, ComponentModel_t, std::string&, ComPtr<IMethodAttrs>& o) override {
    return o;
  }
  ComPtr<IRefreshRelationAttrs> ComputeRefreshSpecifier(Kernel_t, ComponentModel_t, std::string&,
                                                        ComPtr<IRefreshRelationAttrs>& o) override {
    return o;
  }
  ComPtr<IUnitRelationAttrs> ComputeUnitSpecifier(Kernel_t, ComponentModel_t, std::string&,
                                                  ComPtr<IUnitRelationAttrs>& o) override {
    return o;
  }
  ComPtr<IVariableAttrs> ComputeVarAttrs(Kernel_t, ComponentModel_t, std::string& n,
                                         ComPtr<IVariableAttrs>& o) override {
    // Reads the descriptor of the object the host handed in and records both entry-list sizes
    // before anything changes them. This is what shows whether the host emptied the lists first.
    auto t = o->GetTypeDescriptor();
    requests.push_back({"ComputeVarAttrs", n, t->GetEnumValues().size(), t->GetBitEnumValues().size(), 0});
    return o;
  }
  ComPtr<IWriteAsOneRelationAttrs> ComputeWriteAsOneSpecifier(Kernel_t, ComponentModel_t, std::string&,
                                                              ComPtr<IWriteAsOneRelationAttrs>& o) override {
    return o;
  }
  // Method bodies do nothing, and both validity requests answer VARIANT_TRUE.
  void ExecuteMethodBody(Kernel_t, ComponentModel_t, std::string&, ComPtr<IUnknown>&, std::int16_t&) override {}
  std::int16_t ComputeMethodValidity(Kernel_t, ComponentModel_t, std::string&, ComPtr<IMethodAttrs>&) override {
    return VARIANT_TRUE;
  }
  ComPtr<IVariableAttrs> ComputeVarType(Kernel_t k, ComponentModel_t cm, std::string& n,
                                        ComPtr<IVariableAttrs>& o) override {
    // Forwards to ComputeVarAttrs, so a ComputeVarType request is also recorded with member
    // "ComputeVarAttrs". The test's SCOPED_TRACE therefore shows that name for both records.
    return ComputeVarAttrs(k, cm, n, o);
  }
  std::int16_t ComputeVarValidity(Kernel_t, ComponentModel_t, std::string&, ComPtr<IVariableAttrs>&) override {
    return VARIANT_TRUE;
  }
};

// Puts two enum entries (keys 1 and 2) and one bit-enum entry (key 1) on v's descriptor. A host
// that starts the lists empty must drop all three before the model sees the object.
void FillEntries(const ComPtr<IVariableAttrs>& v) {
  auto t = v->GetTypeDescriptor();
  t->AddEnumValue(1, Create<IEnumValue>(HostClass::EnumValue));
  t->AddEnumValue(2, Create<IEnumValue>(HostClass::EnumValue));
  t->AddBitEnumValue(1, Create<IBitEnumValue>(HostClass::BitEnumValue));
}

// ---------------------------------------------------------------- lookups

TEST(HostKernel, LookupsOfUnregisteredItemsRaiseAutomationErrors) {
  ReferenceHost h;
  RegisterItem<IVariableAttrs>(h, HostClass::VariableAttrs, "flow", kVariable);
  RegisterItem<ICommandAttrs>(h, HostClass::CommandAttrs, "read_flow", kCommand);
  auto k = h.Kernel();

  // Baseline: the registered variable is found by its exact name and kind. This makes sure the
  // throws below come from the lookup rules and not from a broken setup.
  EXPECT_TRUE(k->GetVariable(NewReference("flow", kVariable)));
  // A matching name alone does not find an item. The reference's kind must match, and the
  // registered item must be of the kind asked for. "flow" exists only as a variable, so looking it
  // up as an item array or a collection must raise as well.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"unregistered variable", [&] { k->GetVariable(NewReference("no_such_variable", kVariable)); }},
      {"a command asked for as a variable", [&] { k->GetVariable(NewReference("read_flow", kVariable)); }},
      {"a variable through a reference of another kind", [&] { k->GetVariable(NewReference("flow", kCommand)); }},
      {"no reference", [&] { k->GetVariable(nullptr); }},
      {"unregistered item array", [&] { k->GetItemArray(NewReference("flow", kItemArray)); }},
      {"unregistered collection", [&] { k->GetCollection(NewReference("flow", kCollection)); }},
  };
  for (const auto& [what, call] : cases) {
    // Names the failing case in the gtest output, since every case runs the same assertion.
    SCOPED_TRACE(what);
    EXPECT_THROW(call(), AutomationError);
  }
  // Lookup by name on the host follows the same rule and raises for an unknown name.
  EXPECT_THROW(h.Variable("no_such_variable"), AutomationError);
  // A method is asked for by the abort processing with any name the list holds: none answers none.
  EXPECT_FALSE(k->GetMethod(NewReference("flow", kMethod)));
  // Unlike GetVariable, GetMethod returns null for names that are not methods, even for a
  // registered variable or command. Only a missing reference raises.
  EXPECT_FALSE(k->GetMethod(NewReference("read_flow", kMethod)));
  EXPECT_THROW(k->GetMethod(nullptr), AutomationError);
}

TEST(HostKernel, TheLastRegistrationOfANameWins) {
  ReferenceHost h;
  auto first = RegisterItem<IVariableAttrs>(h, HostClass::VariableAttrs, "flow", kVariable);
  auto second = RegisterItem<IVariableAttrs>(h, HostClass::VariableAttrs, "flow", kVariable);
  // Both the kernel and the host's name lookup return the object registered second.
  EXPECT_TRUE(SameObject(h.Kernel()->GetVariable(NewReference("flow", kVariable)), second));
  EXPECT_TRUE(SameObject(h.Variable("flow"), second));
  // The first registration is not replaced in the registry; both entries stay, and lookups simply
  // prefer the later one.
  EXPECT_EQ(h.Registry()->GetCount(), 2);
}

// ---------------------------------------------------------------- elements and members

class HostResolve : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixture: variables "one" and "two", an array "values" with elements 1→one, 2→two and
    // 5→never_registered, and a collection "group" with first→one, second→two and
    // ghost→never_registered. The targets that do not exist let the tests check that an
    // unregistered item resolves to nothing instead of raising.
    one_ = RegisterItem<IVariableAttrs>(h_, HostClass::VariableAttrs, "one", kVariable);
    two_ = RegisterItem<IVariableAttrs>(h_, HostClass::VariableAttrs, "two", kVariable);
    array_ = RegisterItem<IItemArrayAttrs>(h_, HostClass::ItemArrayAttrs, "values", kItemArray);
    auto elements = Create<IArrayElementList>(HostClass::ArrayElementList);
    // Add with positions (0, 0) appends, so the list holds elements 1, 2 and 5 in that order.
    // Resolution goes by each element's index value, not by its position in the list.
    elements->Add(Element(1, "one"), 0, 0);
    elements->Add(Element(2, "two"), 0, 0);
    elements->Add(Element(5, "never_registered"), 0, 0);
    array_->SetElements(elements);

    collection_ = RegisterItem<ICollectionAttrs>(h_, HostClass::CollectionAttrs, "group", kCollection);
    auto members = Create<ICollectionMemberList>(HostClass::CollectionMemberList);
    members->Add(Member("first", "one"));
    members->Add(Member("second", "two"));
    members->Add(Member("ghost", "never_registered"));
    collection_->SetMembers(members);
  }

  // Builds an element whose reference names a variable called target. Nothing checks that the
  // target is registered.
  static ComPtr<IArrayElement> Element(std::int32_t index, const std::string& target) {
    auto e = Create<IArrayElement>(HostClass::ArrayElement);
    e->SetIndex(index);
    e->SetReference(NewReference(target, kVariable));
    return e;
  }
  static ComPtr<ICollectionMember> Member(const std::string& name, const std::string& target) {
    auto m = Create<ICollectionMember>(HostClass::CollectionMember);
    m->SetName(name);
    m->SetReference(NewReference(target, kVariable));
    return m;
  }

  ReferenceHost h_;
  ComPtr<IVariableAttrs> one_, two_;
  ComPtr<IItemArrayAttrs> array_;
  ComPtr<ICollectionAttrs> collection_;
};

TEST_F(HostResolve, ElementOfAMatchingNumericIndexOfAnySubtype) {
  // Every numeric subtype whose value is the whole number 2 selects element 2. That includes the
  // floating-point 2.0 in both Double and Single.
  const Variant indices[] = {Variant::Integer(2), Variant::Long(2), Variant::Byte(2), Variant::Double(2.0),
                             Variant::Single(2.0f)};
  for (const auto& index : indices) {
    SCOPED_TRACE(index.Describe());
    auto item = h_.Kernel()->ResolveElement(array_, index);
    ASSERT_TRUE(item);
    EXPECT_TRUE(SameObject(item, two_));
  }
  // Long(1) selects element 1, so the match is not stuck on element 2.
  EXPECT_TRUE(SameObject(h_.Kernel()->ResolveElement(array_, Variant::Long(1)), one_));
}

TEST_F(HostResolve, NoElementYieldsNoItemWhateverTheIndexSubtype) {
  // None of these may select an element. 3 and 0 are not indices in the list, 2.5 has a fraction,
  // and NaN and infinity are not whole numbers. Strings, Empty, Null and Boolean are not numeric
  // subtypes at all. 5 is an index in the list, but its target is not registered.
  const Variant indices[] = {
      Variant::Integer(3),
      Variant::Long(0),
      Variant::Long(65537),  // 1 once cut to 16 bits: must not designate element 1
      Variant::Double(2.5),
      Variant::Double(std::numeric_limits<double>::quiet_NaN()),
      Variant::Double(std::numeric_limits<double>::infinity()),
      Variant::String("two"),
      Variant::String(""),
      Variant(),  // Empty: no element 0 here
      Variant::Null(),
      Variant::Boolean(true),
      Variant::Long(5),  // an element whose item is not registered
  };
  for (const auto& index : indices) {
    SCOPED_TRACE(index.Describe());
    ComPtr<IDDItem> item;
    // ASSERT_NO_THROW ends the loop at the first throw. A throw counts as a failure in its own
    // right, apart from a wrong item being returned.
    ASSERT_NO_THROW(item = h_.Kernel()->ResolveElement(array_, index));
    EXPECT_FALSE(item);
  }
}

TEST_F(HostResolve, ArrayWithoutElementsYieldsNoItem) {
  auto bare = RegisterItem<IItemArrayAttrs>(h_, HostClass::ItemArrayAttrs, "bare", kItemArray);
  // An array that was never given elements yields null, but a null array raises.
  EXPECT_FALSE(h_.Kernel()->ResolveElement(bare, Variant::Long(1)));
  EXPECT_THROW(h_.Kernel()->ResolveElement(nullptr, Variant::Long(1)), AutomationError);
}

TEST_F(HostResolve, MemberOfAMatchingName) {
  // Members are matched on their exact name. Declaration order does not matter, since "second" is
  // found as readily as "first".
  EXPECT_TRUE(SameObject(h_.Kernel()->ResolveMember(collection_, Variant::String("second")), two_));
  EXPECT_TRUE(SameObject(h_.Kernel()->ResolveMember(collection_, Variant::String("first")), one_));
}

TEST_F(HostResolve, NoMemberYieldsNoItemWhateverTheMemberSubtype) {
  // Only a String that equals a member's name selects a member, and "ghost" does equal one but its
  // target is not registered. Numbers never pick a member by position, whatever their subtype, and
  // neither do Empty, Null or Boolean.
  const Variant members[] = {
      Variant::String("third"), Variant::String(""),      Variant::String("ghost"),   Variant::Integer(1),
      Variant::Long(0),         Variant::Double(1.0),     Variant(),                  Variant::Null(),
      Variant::Boolean(false),  Variant::Byte(2),
  };
  for (const auto& member : members) {
    SCOPED_TRACE(member.Describe());
    ComPtr<IDDItem> item;
    ASSERT_NO_THROW(item = h_.Kernel()->ResolveMember(collection_, member));
    EXPECT_FALSE(item);
  }
  auto bare = RegisterItem<ICollectionAttrs>(h_, HostClass::CollectionAttrs, "bare", kCollection);
  // A collection that was never given members yields null.
  EXPECT_FALSE(h_.Kernel()->ResolveMember(bare, Variant::String("first")));
}

TEST_F(HostResolve, ElementWithoutAReferenceYieldsNoItem) {
  auto elements = Create<IArrayElementList>(HostClass::ArrayElementList);
  auto bare = Create<IArrayElement>(HostClass::ArrayElement);
  // Element 7 never has its reference set, while element 8 gets an explicit null reference.
  // Neither may resolve.
  bare->SetIndex(7);
  elements->Add(bare, 0, 0);
  auto emptied = Element(8, "one");
  emptied->SetReference(nullptr);
  elements->Add(emptied, 0, 0);
  // This list replaces the fixture's list, so elements 1, 2 and 5 no longer exist on array_.
  array_->SetElements(elements);
  EXPECT_FALSE(h_.Kernel()->ResolveElement(array_, Variant::Long(7)));
  EXPECT_FALSE(h_.Kernel()->ResolveElement(array_, Variant::Long(8)));
}

// With a data model attached the host computes the array or collection
// afresh inside the resolution, so a path sees what it holds right now.
TEST_F(HostResolve, ResolutionComputesTheArrayOrCollectionAfreshFirst) {
  auto model = Make<qrvtest::DefinedModel>();
  // The model's functions capture turn by reference. On even turns element 1 and member "first"
  // point at "one"; on odd turns they point at "two".
  int turn = 0;
  model->arrays["values"] = [&](const Kernel_t&, const ComponentModel_t&, ComPtr<IItemArrayAttrs>& o) {
    auto list = Create<IArrayElementList>(HostClass::ArrayElementList);
    list->Add(Element(1, turn % 2 ? "two" : "one"), 0, 0);
    o->SetElements(list);
    return o;
  };
  model->collections["group"] = [&](const Kernel_t&, const ComponentModel_t&, ComPtr<ICollectionAttrs>& o) {
    auto list = Create<ICollectionMemberList>(HostClass::CollectionMemberList);
    list->Add(Member("first", turn % 2 ? "two" : "one"));
    o->SetMembers(list);
    return o;
  };
  // h_ is a fixture member and outlives this body, while the model's functions refer to the local
  // turn. That is why the model is detached again at the end.
  h_.AttachDataModel(model);
  for (turn = 0; turn < 4; ++turn) {
    SCOPED_TRACE(turn);
    // The expected item alternates one, two, one, two. It can only match if the host asks the
    // model again on every resolution.
    const auto& expected = turn % 2 ? two_ : one_;
    EXPECT_TRUE(SameObject(h_.Kernel()->ResolveElement(array_, Variant::Integer(1)), expected));
    EXPECT_TRUE(SameObject(h_.Kernel()->ResolveMember(collection_, Variant::String("first")), expected));
    // The list just computed holds only element 1, so element 2 from the fixture list must no
    // longer resolve.
    EXPECT_FALSE(h_.Kernel()->ResolveElement(array_, Variant::Integer(2)));  // the earlier content is gone
  }
  // Each turn makes two ResolveElement calls, and each computes the array once: 4 × 2 = 8. Each
  // turn makes one ResolveMember call: 4.
  EXPECT_EQ(model->Requests("array:values"), 8u);
  EXPECT_EQ(model->Requests("collection:group"), 4u);
  // Detaches by passing an empty pointer.
  h_.AttachDataModel({});
}

// An array whose own computation resolves a path into itself sees itself as
// it stands instead of being computed without end.
TEST_F(HostResolve, AnArrayResolvingIntoItselfIsNotComputedAgain) {
  auto model = Make<qrvtest::DefinedModel>();
  // The function resolves element 2 of the very array now being computed. The nested call must use
  // the list the array holds at that moment, not start another computation.
  model->arrays["values"] = [](const Kernel_t& k, const ComponentModel_t&, ComPtr<IItemArrayAttrs>& o) {
    auto found = k->ResolveElement(o, Variant::Integer(2));
    auto list = Create<IArrayElementList>(HostClass::ArrayElementList);
    list->Add(Element(1, found ? "two" : "one"), 0, 0);
    o->SetElements(list);
    return o;
  };
  h_.AttachDataModel(model);
  // On the first call the held list is still the fixture's, which has element 2. So found is
  // non-null, and element 1 of the new list points at "two".
  EXPECT_TRUE(SameObject(h_.Kernel()->ResolveElement(array_, Variant::Integer(1)), two_));  // held list had 2
  // Exactly one request shows that the nested resolution did not compute the array again.
  EXPECT_EQ(model->Requests("array:values"), 1u);
  // The outer call computes afresh. The held list now has only element 1, so the nested lookup
  // finds nothing and element 1 points at "one".
  EXPECT_TRUE(SameObject(h_.Kernel()->ResolveElement(array_, Variant::Integer(1)), one_));  // now it has not
  h_.AttachDataModel({});
}

// ---------------------------------------------------------------- requests

TEST(HostRequests, ComputeVarAttrsStartsTheEntryListsEmpty) {
  ReferenceHost h;
  // The model is passed straight to each request and never attached to the host.
  auto v = RegisterItem<IVariableAttrs>(h, HostClass::VariableAttrs, "unit", kVariable);
  // Sets a type value that must survive both requests, which shows that the host empties only the
  // entry lists and keeps the descriptor object's other settings.
  v->GetTypeDescriptor()->SetType(6);
  FillEntries(v);
  auto model = Make<NotingModel>();

  h.ComputeVarAttrs(*model, "unit");
  // Fills the lists again because the first request emptied them. This way the second request also
  // starts from non-empty lists.
  FillEntries(v);
  h.ComputeVarType(*model, "unit");

  ASSERT_EQ(model->requests.size(), 2u);
  for (const auto& r : model->requests) {
    SCOPED_TRACE(r.member);
    EXPECT_EQ(r.name, "unit");
    EXPECT_EQ(r.entries, 0u);
    EXPECT_EQ(r.bitEntries, 0u);
  }
  // Only the entry lists start empty; the rest of the descriptor is the host's to keep.
  EXPECT_EQ(v->GetTypeDescriptor()->GetType(), 6);
}

TEST(HostRequests, ComputeCmdAttrsStartsTheTransactionListEmpty) {
  ReferenceHost h;
  auto c = RegisterItem<ICommandAttrs>(h, HostClass::CommandAttrs, "read_flow", kCommand);
  // Two transactions are present before the request, and the model must see 0.
  c->GetTransactions()->Add(Create<ITransaction>(HostClass::Transaction));
  c->GetTransactions()->Add(Create<ITransaction>(HostClass::Transaction));
  auto model = Make<NotingModel>();

  auto result = h.ComputeCmdAttrs(*model, "read_flow");

  ASSERT_EQ(model->requests.size(), 1u);
  EXPECT_EQ(model->requests[0].transactions, 0u);
  // The result is the registered command object itself, not a new one.
  EXPECT_TRUE(SameObject(result, c));
  // A command name that was never registered raises instead of reaching the model.
  EXPECT_THROW(h.ComputeCmdAttrs(*model, "no_such_command"), AutomationError);
}

TEST(HostRequests, KernelComputesAVariableOnceBeforeItsFirstLookup) {
  ReferenceHost h;
  auto source = RegisterItem<IVariableAttrs>(h, HostClass::VariableAttrs, "source", kVariable);
  // "computed" is registered without entries. It is requested explicitly below, and a later lookup
  // must not request it again.
  RegisterItem<IVariableAttrs>(h, HostClass::VariableAttrs, "computed", kVariable);
  FillEntries(source);
  auto model = Make<NotingModel>();
  // With a model attached, kernel lookups may trigger computations. That is what this test counts.
  h.AttachDataModel(model);

  // This explicit request is the first record. It must also count as the variable's computation
  // for later lookups.
  h.ComputeVarAttrs(*model, "computed");
  ASSERT_EQ(model->requests.size(), 1u);

  auto k = h.Kernel();
  // The first lookup of "source" triggers one computation and still returns the registered object.
  EXPECT_TRUE(SameObject(k->GetVariable(NewReference("source", kVariable)), source));
  // A second lookup of the same variable must not compute it again.
  EXPECT_TRUE(SameObject(k->GetVariable(NewReference("source", kVariable)), source));
  EXPECT_TRUE(k->GetVariable(NewReference("computed", kVariable)));

  // One computation for "source" on its first lookup, with its lists started
  // empty; none for the second lookup, none for the variable computed already.
  ASSERT_EQ(model->requests.size(), 2u);
  // The second record is the one triggered by the lookup. It saw empty lists even though
  // FillEntries had filled them.
  EXPECT_EQ(model->requests[1].name, "source");
  EXPECT_EQ(model->requests[1].entries, 0u);
  EXPECT_EQ(model->requests[1].bitEntries, 0u);

  h.AttachDataModel({});
}

}  // namespace
