// The host library's in-memory objects: list positions, what a getter hands
// back after repeated setting, and the errors a misuse raises. Item procedures
// rely on these rules without checking them, so a stand-in that bends one
// would hide a fault in the module.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "host/reference_host/hartcomps.h"
#include "host/reference_host/reference_host.h"

namespace {

using namespace host;

// ---------------------------------------------------------------- list positions

struct RefListKind {
  using List = IItemReferenceList;
  using Entry = IItemReference;
  // Each *Kind struct bundles a list interface, its entry interface and their host classes. This
  // lets one typed suite run the same position cases on every list type.
  static constexpr HostClass kList = HostClass::ItemReferenceList;
  static constexpr HostClass kEntry = HostClass::ItemReference;
};
struct DataItemListKind {
  using List = IDataItemList;
  using Entry = IDataItem;
  static constexpr HostClass kList = HostClass::DataItemList;
  static constexpr HostClass kEntry = HostClass::DataItem;
};
struct ArrayElementListKind {
  using List = IArrayElementList;
  using Entry = IArrayElement;
  static constexpr HostClass kList = HostClass::ArrayElementList;
  static constexpr HostClass kEntry = HostClass::ArrayElement;
};

// One Add on a list already holding the entries named by `initial`; the entry
// added is 'x'. `expected` is the order afterwards, or "" when Add must raise.
struct PositionCase {
  // Letters of the entries added, in order, before the Add under test. Each letter becomes a
  // separate entry object.
  const char* initial;
  // Position numbers are 1-based. before = n puts x in front of entry n, after = n puts it behind
  // entry n, and 0 for both appends.
  std::int32_t before;
  std::int32_t after;
  const char* expected;
};

// The table fixes these rules. Setting both positions raises, and so does any negative position.
// before must lie in 1..count, except that before = 1 is allowed on an empty list, where it places
// the entry as the only one. after must lie in 1..count. Worked example: "abc" with before = 2
// puts x in front of b, giving "axbc".
const PositionCase kPositionCases[] = {
    {"", 0, 0, "x"},        // append to an empty list
    {"ab", 0, 0, "abx"},    // append
    {"", 1, 0, "x"},        // before the first entry of an empty list
    {"ab", 1, 0, "xab"},    // before the first entry: the front
    {"abc", 2, 0, "axbc"},  // before entry 2
    {"abc", 3, 0, "abxc"},  // before the last entry
    {"ab", 0, 1, "axb"},    // after entry 1
    {"ab", 0, 2, "abx"},    // after the last entry
    {"ab", 3, 0, ""},       // before an entry that does not exist
    {"", 2, 0, ""},
    {"ab", 0, 3, ""},  // after an entry that does not exist
    {"", 0, 1, ""},
    {"ab", 1, 1, ""},  // both positions
    {"ab", -1, 0, ""},
    {"ab", 0, -1, ""},
};

template <class Kind>
class HostListPositions : public ::testing::Test {
 protected:
  using List = typename Kind::List;
  using Entry = typename Kind::Entry;

  // Records the letter under the entry's raw pointer. A list is then read back by identity, not by
  // content.
  ComPtr<Entry> NewEntry(char label) {
    auto e = Create<Entry>(Kind::kEntry);
    labels_[e.Get()] = label;
    return e;
  }
  std::string Order(const ComPtr<List>& list) {
    std::string out;
    // labels_.at throws std::out_of_range for an entry not made by NewEntry. A list that handed
    // back copies of its entries would therefore fail here. GetAt is 0-based, unlike Add's 1-based
    // positions.
    for (std::int32_t i = 0; i < list->GetCount(); ++i) out += labels_.at(list->GetAt(i).Get());
    return out;
  }

  std::map<Entry*, char> labels_;
};

struct MenuItemListKind {
  using List = IMenuItemList;
  using Entry = IMenuItem;
  static constexpr HostClass kList = HostClass::MenuItemList;
  static constexpr HostClass kEntry = HostClass::MenuItem;
};
struct EditDisplayItemListKind {
  using List = IEditDisplayItemList;
  using Entry = IEditDisplayItem;
  static constexpr HostClass kList = HostClass::EditDisplayItemList;
  static constexpr HostClass kEntry = HostClass::EditDisplayItem;
};

using ListKinds = ::testing::Types<RefListKind, DataItemListKind, ArrayElementListKind, MenuItemListKind,
                                   EditDisplayItemListKind>;
// Runs every HostListPositions test once for each of the five list kinds.
TYPED_TEST_SUITE(HostListPositions, ListKinds);

TYPED_TEST(HostListPositions, AddPlacesTheEntryOrRaisesLeavingTheListUnchanged) {
  for (const auto& c : kPositionCases) {
    SCOPED_TRACE(std::string("initial \"") + c.initial + "\", Add(x, " + std::to_string(c.before) + ", " +
                 std::to_string(c.after) + ")");
    auto list = Create<typename TypeParam::List>(TypeParam::kList);
    // Appending with (0, 0) leaves the list in the order the letters of initial are written.
    for (const char* p = c.initial; *p; ++p) list->Add(this->NewEntry(*p), 0, 0);
    auto x = this->NewEntry('x');
    // An empty expected string marks a case whose Add must raise, and after it the list must still
    // read as initial.
    if (*c.expected) {
      list->Add(x, c.before, c.after);
      EXPECT_EQ(this->Order(list), c.expected);
    } else {
      EXPECT_THROW(list->Add(x, c.before, c.after), AutomationError);
      EXPECT_EQ(this->Order(list), c.initial);
    }
  }
}

TYPED_TEST(HostListPositions, RepeatedFrontInsertsReverseTheOrder) {
  // A procedure that builds a list with (1, 0) gets it back to front; the
  // module's builders depend on exactly that.
  auto list = Create<typename TypeParam::List>(TypeParam::kList);
  // Each (1, 0) puts the new entry in front: a, ba, cba, dcba.
  for (char c : std::string("abcd")) list->Add(this->NewEntry(c), 1, 0);
  EXPECT_EQ(this->Order(list), "dcba");
}

TYPED_TEST(HostListPositions, GetAtOutsideTheListRaises) {
  auto list = Create<typename TypeParam::List>(TypeParam::kList);
  // GetAt accepts only 0..count-1, so an empty list has no index 0.
  EXPECT_THROW(list->GetAt(0), AutomationError);
  list->Add(this->NewEntry('a'), 0, 0);
  EXPECT_THROW(list->GetAt(-1), AutomationError);
  EXPECT_THROW(list->GetAt(1), AutomationError);
  EXPECT_NO_THROW(list->GetAt(0));
}

// ---------------------------------------------------------------- attaching objects

// Attaching twice: the getter hands back the object attached last, the very
// object, not a copy and not the first.
struct AttachCase {
  // attach(n) sets object n on the holder, get reads the holder back, and attached(n) returns
  // object n itself. All three are seen as IUnknown, so SameObject compares identity across
  // interfaces.
  const char* name;
  std::function<void(int)> attach;  // attaches object number n (0 or 1)
  std::function<ComPtr<IUnknown>()> get;
  std::function<ComPtr<IUnknown>(int)> attached;
};

// Makes one holder and two objects with make. The objects sit in a shared vector so that the three
// lambdas, and every copy of the case, use the same pair and keep it alive.
template <class H, class A>
AttachCase Attach(const char* name, HostClass holderClass, void (H::*set)(ComPtr<A>), ComPtr<A> (H::*get)(),
                  std::function<ComPtr<A>()> make) {
  auto holder = Create<H>(holderClass);
  auto objects = std::make_shared<std::vector<ComPtr<A>>>(std::vector<ComPtr<A>>{make(), make()});
  // Member pointers are applied to the holder through .*, so a single builder serves every
  // setter/getter pair.
  return {name, [=](int n) { ((*holder).*set)((*objects)[n]); },
          [=] { return ((*holder).*get)().template As<IUnknown>(); },
          [=](int n) { return (*objects)[n].template As<IUnknown>(); }};
}

template <class A>
std::function<ComPtr<A>()> New(HostClass c) {
  // The factory captures the host class by value and makes a new object on each call, so the two
  // objects of a case differ.
  return [c] { return Create<A>(c); };
}

std::vector<AttachCase> AttachCases() {
  // Class flags are taken from a fresh variable, so each call yields flags from a different
  // variable. This lambda is not already a std::function, so A cannot be deduced from it; the
  // IBitEnumValue.Class case therefore names its template arguments.
  auto classFlags = [] { return Create<IVariableAttrs>(HostClass::VariableAttrs)->GetClass(); };
  return {
      Attach("IVariableAttrs.TypeDescriptor", HostClass::VariableAttrs, &IVariableAttrs::SetTypeDescriptor,
             &IVariableAttrs::GetTypeDescriptor, New<ITypeDescriptor>(HostClass::TypeDescriptor)),
      Attach("IVariableAttrs.PreEditActions", HostClass::VariableAttrs, &IVariableAttrs::SetPreEditActions,
             &IVariableAttrs::GetPreEditActions, New<IItemReferenceList>(HostClass::ItemReferenceList)),
      Attach("IVariableAttrs.PostEditActions", HostClass::VariableAttrs, &IVariableAttrs::SetPostEditActions,
             &IVariableAttrs::GetPostEditActions, New<IItemReferenceList>(HostClass::ItemReferenceList)),
      Attach("IVariableAttrs.PostReadActions", HostClass::VariableAttrs, &IVariableAttrs::SetPostReadActions,
             &IVariableAttrs::GetPostReadActions, New<IItemReferenceList>(HostClass::ItemReferenceList)),
      Attach("IVariableAttrs.ID", HostClass::VariableAttrs, &IVariableAttrs::SetID, &IVariableAttrs::GetID,
             New<IItemReference>(HostClass::ItemReference)),
      Attach("ITypeDescriptor.IndexedArray", HostClass::TypeDescriptor, &ITypeDescriptor::SetIndexedArray,
             &ITypeDescriptor::GetIndexedArray, New<IItemArrayAttrs>(HostClass::ItemArrayAttrs)),
      Attach("ITypeDescriptor.IndexList", HostClass::TypeDescriptor, &ITypeDescriptor::SetIndexList,
             &ITypeDescriptor::GetIndexList, New<IIndexList>(HostClass::IndexList)),
      Attach("IBitEnumValue.Actions", HostClass::BitEnumValue, &IBitEnumValue::SetActions, &IBitEnumValue::GetActions,
             New<IItemReference>(HostClass::ItemReference)),
      Attach<IBitEnumValue, IClassFlags>("IBitEnumValue.Class", HostClass::BitEnumValue, &IBitEnumValue::SetClass,
                                         &IBitEnumValue::GetClass, classFlags),
      Attach("IBitEnumValue.StatusClasses", HostClass::BitEnumValue, &IBitEnumValue::SetStatusClasses,
             &IBitEnumValue::GetStatusClasses, New<IStatusClasses>(HostClass::StatusClasses)),
      Attach("IStatusClasses.OutputClasses", HostClass::StatusClasses, &IStatusClasses::SetOutputClasses,
             &IStatusClasses::GetOutputClasses, New<IOutputClassList>(HostClass::OutputClassList)),
      Attach("IDataItem.Reference", HostClass::DataItem, &IDataItem::SetReference, &IDataItem::GetReference,
             New<IItemReference>(HostClass::ItemReference)),
      Attach("ITransaction.Request", HostClass::Transaction, &ITransaction::SetRequest, &ITransaction::GetRequest,
             New<IDataItemList>(HostClass::DataItemList)),
      Attach("ITransaction.Reply", HostClass::Transaction, &ITransaction::SetReply, &ITransaction::GetReply,
             New<IDataItemList>(HostClass::DataItemList)),
      Attach("ICommandAttrs.ResponseCodes", HostClass::CommandAttrs, &ICommandAttrs::SetResponseCodes,
             &ICommandAttrs::GetResponseCodes, New<IResponseCodeList>(HostClass::ResponseCodeList)),
      Attach("IArrayElement.Reference", HostClass::ArrayElement, &IArrayElement::SetReference,
             &IArrayElement::GetReference, New<IItemReference>(HostClass::ItemReference)),
      Attach("IItemArrayAttrs.Elements", HostClass::ItemArrayAttrs, &IItemArrayAttrs::SetElements,
             &IItemArrayAttrs::GetElements, New<IArrayElementList>(HostClass::ArrayElementList)),
      Attach("ICollectionMember.Reference", HostClass::CollectionMember, &ICollectionMember::SetReference,
             &ICollectionMember::GetReference, New<IItemReference>(HostClass::ItemReference)),
      Attach("ICollectionAttrs.Members", HostClass::CollectionAttrs, &ICollectionAttrs::SetMembers,
             &ICollectionAttrs::GetMembers, New<ICollectionMemberList>(HostClass::CollectionMemberList)),
      Attach("IMenuAttrs.Items", HostClass::MenuAttrs, &IMenuAttrs::SetItems, &IMenuAttrs::GetItems,
             New<IMenuItemList>(HostClass::MenuItemList)),
      Attach("IMenuItem.Reference", HostClass::MenuItem, &IMenuItem::SetReference, &IMenuItem::GetReference,
             New<IItemReference>(HostClass::ItemReference)),
      Attach("IEditDisplayAttrs.PreEditActions", HostClass::EditDisplayAttrs, &IEditDisplayAttrs::SetPreEditActions,
             &IEditDisplayAttrs::GetPreEditActions, New<IItemReferenceList>(HostClass::ItemReferenceList)),
      Attach("IEditDisplayAttrs.EditItems", HostClass::EditDisplayAttrs, &IEditDisplayAttrs::SetEditItems,
             &IEditDisplayAttrs::GetEditItems, New<IEditDisplayItemList>(HostClass::EditDisplayItemList)),
      Attach("IEditDisplayAttrs.DisplayItems", HostClass::EditDisplayAttrs, &IEditDisplayAttrs::SetDisplayItems,
             &IEditDisplayAttrs::GetDisplayItems, New<IEditDisplayItemList>(HostClass::EditDisplayItemList)),
      Attach("IEditDisplayItem.Reference", HostClass::EditDisplayItem, &IEditDisplayItem::SetReference,
             &IEditDisplayItem::GetReference, New<IItemReference>(HostClass::ItemReference)),
      Attach("IRefreshRelationAttrs.RefreshList", HostClass::RefreshRelationAttrs,
             &IRefreshRelationAttrs::SetRefreshList, &IRefreshRelationAttrs::GetRefreshList,
             New<IRelationItemList>(HostClass::RelationItemList)),
      Attach("IRefreshRelationAttrs.TriggerList", HostClass::RefreshRelationAttrs,
             &IRefreshRelationAttrs::SetTriggerList, &IRefreshRelationAttrs::GetTriggerList,
             New<IRelationItemList>(HostClass::RelationItemList)),
      Attach("IUnitRelationAttrs.UnitVariable", HostClass::UnitRelationAttrs, &IUnitRelationAttrs::SetUnitVariable,
             &IUnitRelationAttrs::GetUnitVariable, New<IItemReference>(HostClass::ItemReference)),
      Attach("IUnitRelationAttrs.DependentList", HostClass::UnitRelationAttrs, &IUnitRelationAttrs::SetDependentList,
             &IUnitRelationAttrs::GetDependentList, New<IRelationItemList>(HostClass::RelationItemList)),
  };
}

TEST(HostObjects, GettersHandBackTheObjectAttachedLast) {
  for (auto& c : AttachCases()) {
    SCOPED_TRACE(c.name);
    // The two objects must differ; otherwise the checks below could pass while proving nothing.
    ASSERT_FALSE(SameObject(c.attached(0), c.attached(1)));
    c.attach(0);
    // After each attach, the getter returns exactly the object attached last.
    EXPECT_TRUE(SameObject(c.get(), c.attached(0)));
    c.attach(1);
    EXPECT_TRUE(SameObject(c.get(), c.attached(1)));
  }
}

// Texts and values set twice: the second call wins.
struct TextCase {
  const char* name;
  std::function<void(const std::string&)> set;
  std::function<std::string()> get;
};

template <class I, class G>
TextCase Text(const char* name, HostClass c, void (I::*set)(const std::string&), G (I::*get)()) {
  // One object per case is shared by both lambdas through a ComPtr copied into each of them.
  auto obj = Create<I>(c);
  return {name, [=](const std::string& t) { ((*obj).*set)(t); },
          [=]() -> std::string {
            // if constexpr drops the branch that would not compile for G. A plain std::string is
            // returned as it is. Any other return type is read through value_or, so an unset text
            // reads as "<unset>" and cannot be mistaken for "".
            if constexpr (std::is_same_v<G, std::string>)
              return ((*obj).*get)();
            else
              return ((*obj).*get)().value_or("<unset>");
          }};
}

TEST(HostObjects, TheLastTextSetWins) {
  const TextCase cases[] = {
      Text("IVariableAttrs.Label", HostClass::VariableAttrs, &IVariableAttrs::SetLabel, &IVariableAttrs::GetLabel),
      Text("IVariableAttrs.Help", HostClass::VariableAttrs, &IVariableAttrs::SetHelp, &IVariableAttrs::GetHelp),
      Text("IVariableAttrs.ConstantUnit", HostClass::VariableAttrs, &IVariableAttrs::SetConstantUnit,
           &IVariableAttrs::GetConstantUnit),
      Text("ITypeDescriptor.DisplayFormat", HostClass::TypeDescriptor, &ITypeDescriptor::SetDisplayFormat,
           &ITypeDescriptor::GetDisplayFormat),
      Text("ITypeDescriptor.EditFormat", HostClass::TypeDescriptor, &ITypeDescriptor::SetEditFormat,
           &ITypeDescriptor::GetEditFormat),
      Text("IEnumValue.Description", HostClass::EnumValue, &IEnumValue::SetDescription, &IEnumValue::GetDescription),
      Text("IEnumValue.Help", HostClass::EnumValue, &IEnumValue::SetHelp, &IEnumValue::GetHelp),
      Text("IBitEnumValue.Description", HostClass::BitEnumValue, &IBitEnumValue::SetDescription,
           &IBitEnumValue::GetDescription),
      Text("IResponseCode.Description", HostClass::ResponseCode, &IResponseCode::SetDescription,
           &IResponseCode::GetDescription),
      Text("IArrayElement.Description", HostClass::ArrayElement, &IArrayElement::SetDescription,
           &IArrayElement::GetDescription),
      Text("IItemArrayAttrs.Help", HostClass::ItemArrayAttrs, &IItemArrayAttrs::SetHelp, &IItemArrayAttrs::GetHelp),
      Text("ICollectionMember.Name", HostClass::CollectionMember, &ICollectionMember::SetName,
           &ICollectionMember::GetName),
      Text("ICollectionAttrs.Label", HostClass::CollectionAttrs, &ICollectionAttrs::SetLabel,
           &ICollectionAttrs::GetLabel),
      Text("IMethodAttrs.Label", HostClass::MethodAttrs, &IMethodAttrs::SetLabel, &IMethodAttrs::GetLabel),
      Text("IMethodAttrs.Help", HostClass::MethodAttrs, &IMethodAttrs::SetHelp, &IMethodAttrs::GetHelp),
      Text("IMenuAttrs.Label", HostClass::MenuAttrs, &IMenuAttrs::SetLabel, &IMenuAttrs::GetLabel),
      Text("IEditDisplayAttrs.Label", HostClass::EditDisplayAttrs, &IEditDisplayAttrs::SetLabel,
           &IEditDisplayAttrs::GetLabel),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set("first");
    // The second value must replace the first, not be added to it.
    c.set("second");
    EXPECT_EQ(c.get(), "second");
    c.set("");  // an empty text is a value too, not "unset"
    EXPECT_EQ(c.get(), "");
  }
}

TEST(HostObjects, TypeDescriptorValuesKeepTheLastSettingAndItsSubtype) {
  auto t = Create<ITypeDescriptor>(HostClass::TypeDescriptor);
  t->SetType(3);
  t->SetType(5);
  EXPECT_EQ(t->GetType(), 5);
  t->SetSize(4);
  t->SetSize(2);
  EXPECT_EQ(t->GetSize(), 2);
  t->SetScalingFactor(Variant::Double(2.5));
  // The last setting wins, and its subtype is kept: Integer(3), not a Double.
  t->SetScalingFactor(Variant::Integer(3));
  EXPECT_EQ(t->GetScalingFactor(), Variant::Integer(3));

  // Minimum and maximum values are kept per index: setting one leaves the others.
  t->SetMinValue(0, Variant::Long(1));
  // Index 1 keeps its Single subtype while index 0 is set again.
  t->SetMinValue(1, Variant::Single(2.0f));
  t->SetMinValue(0, Variant::Integer(-7));
  t->SetMaxValue(0, Variant::Double(100.0));
  EXPECT_EQ(t->GetMinValue(0), Variant::Integer(-7));
  EXPECT_EQ(t->GetMinValue(1), Variant::Single(2.0f));
  // An index that was never set reads as an Empty variant, not as an error.
  EXPECT_TRUE(t->GetMinValue(2).IsEmpty());
  EXPECT_EQ(t->GetMaxValue(0), Variant::Double(100.0));
  // Setting the maximum for index 0 leaves index 1 without a maximum.
  EXPECT_TRUE(t->GetMaxValue(1).IsEmpty());
}

TEST(HostObjects, DataItemKeepsTheLastConstantWithItsSubtype) {
  auto d = Create<IDataItem>(HostClass::DataItem);
  d->SetConstant(Variant::Long(5));
  d->SetConstant(Variant::Byte(5));
  EXPECT_EQ(d->GetConstant(), Variant::Byte(5));
  // Long(5) compares unequal to Byte(5), so this checks that the subtype itself was kept and not
  // just the value 5.
  EXPECT_NE(d->GetConstant(), Variant::Long(5));
  d->SetMask(0x0F);
  // A later mask replaces the earlier one instead of being combined with it.
  d->SetMask(0xF0);
  EXPECT_EQ(d->GetMask(), 0xF0);
}

TEST(HostObjects, AFreshVariableIsValidAndMayBeReadAndWritten) {
  auto v = Create<IVariableAttrs>(HostClass::VariableAttrs);
  // A new variable starts valid, with both handling bits set, a type descriptor present, no enum
  // entries and an Empty value.
  EXPECT_TRUE(v->GetValidity());
  EXPECT_TRUE(v->GetHandling(0)) << "WRITE";
  EXPECT_TRUE(v->GetHandling(1)) << "READ";
  ASSERT_TRUE(v->GetTypeDescriptor());
  EXPECT_TRUE(v->GetTypeDescriptor()->GetEnumValues().empty());
  EXPECT_TRUE(v->GetValue().IsEmpty());

  v->SetHandling(0, false);
  EXPECT_FALSE(v->GetHandling(0));
  EXPECT_TRUE(v->GetHandling(1)) << "one handling bit must not move the other";

  // A new method object also starts valid.
  EXPECT_TRUE(Create<IMethodAttrs>(HostClass::MethodAttrs)->GetValidity());
}

TEST(HostObjects, ItemObjectsAreTheirOwnGenericItemAndOfferOnlyTheirKindsView) {
  struct Case {
    HostClass cls;
    bool variable, method, array, collection;
  };
  const Case cases[] = {
      {HostClass::VariableAttrs, true, false, false, false},
      {HostClass::MethodAttrs, false, true, false, false},
      {HostClass::ItemArrayAttrs, false, false, true, false},
      {HostClass::CollectionAttrs, false, false, false, true},
      {HostClass::CommandAttrs, false, false, false, false},
      {HostClass::MenuAttrs, false, false, false, false},
      {HostClass::EditDisplayAttrs, false, false, false, false},
      {HostClass::RefreshRelationAttrs, false, false, false, false},
      {HostClass::UnitRelationAttrs, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(HostClassName(c.cls));
    auto obj = Create<IItemObject>(c.cls);
    auto ref = NewReference("x", kVariable);
    obj->SetID(ref);
    auto item = obj->GetItem();
    ASSERT_TRUE(item);
    // The generic item is the attrs object itself, and its reference is the very object passed to
    // SetID.
    EXPECT_TRUE(SameObject(item, obj));
    EXPECT_TRUE(SameObject(item->GetReference(), ref));
    EXPECT_EQ(static_cast<bool>(item->AsVariable()), c.variable);
    EXPECT_EQ(static_cast<bool>(item->AsMethod()), c.method);
    EXPECT_EQ(static_cast<bool>(item->AsItemArray()), c.array);
    EXPECT_EQ(static_cast<bool>(item->AsCollection()), c.collection);
  }
}

// An entry's reference has three states: never set, set to none (an empty
// reference) and naming an item; a host tells the first two apart.
template <class Entry>
void ExpectThreeReferenceStates(HostClass cls) {
  SCOPED_TRACE(HostClassName(cls));
  auto entry = Create<Entry>(cls);
  // A new entry reports that no reference has been set. Setting a null reference then counts as
  // set, while the getter still returns null.
  EXPECT_FALSE(entry->IsReferenceSet());
  EXPECT_FALSE(entry->GetReference());
  entry->SetReference(nullptr);
  EXPECT_TRUE(entry->IsReferenceSet());
  EXPECT_FALSE(entry->GetReference());
  auto ref = NewReference("x", kVariable);
  entry->SetReference(ref);
  EXPECT_TRUE(entry->IsReferenceSet());
  EXPECT_TRUE(SameObject(entry->GetReference(), ref));
}

TEST(HostObjects, EntryReferencesKeepTheirThreeStates) {
  ExpectThreeReferenceStates<IDataItem>(HostClass::DataItem);
  ExpectThreeReferenceStates<IArrayElement>(HostClass::ArrayElement);
  ExpectThreeReferenceStates<ICollectionMember>(HostClass::CollectionMember);
  ExpectThreeReferenceStates<IMenuItem>(HostClass::MenuItem);
  ExpectThreeReferenceStates<IEditDisplayItem>(HostClass::EditDisplayItem);
}

TEST(HostObjects, MenuItemQualifiersStartOffAndMoveOneAtATime) {
  auto item = Create<IMenuItem>(HostClass::MenuItem);
  // Both qualifiers start false, and setting qualifier 1 leaves qualifier 0 unchanged.
  EXPECT_FALSE(item->GetQualifier(0));
  EXPECT_FALSE(item->GetQualifier(1));
  item->SetQualifier(1, true);
  EXPECT_FALSE(item->GetQualifier(0));
  EXPECT_TRUE(item->GetQualifier(1));
}

TEST(HostObjects, RelationItemListAppendsInOrderAndRefusesNoReference) {
  auto list = Create<IRelationItemList>(HostClass::RelationItemList);
  // This list's Add takes a reference and always appends; it has no position arguments.
  for (const char* name : {"b", "a", "c"}) list->Add(NewReference(name, kVariable));
  std::string order;
  for (std::int32_t i = 0; i < list->GetCount(); ++i) order += list->GetAt(i)->GetName();
  EXPECT_EQ(order, "bac");
  EXPECT_THROW(list->Add(nullptr), AutomationError);
  // The rejected null reference must not have been added.
  EXPECT_EQ(list->GetCount(), 3);
}

// ---------------------------------------------------------------- errors

TEST(HostObjects, GetEnumValueOfAMissingValueRaisesAnAutomationError) {
  auto t = Create<ITypeDescriptor>(HostClass::TypeDescriptor);
  auto e = Create<IEnumValue>(HostClass::EnumValue);
  t->AddEnumValue(1, e);
  EXPECT_TRUE(SameObject(t->GetEnumValue(1), e));
  try {
    t->GetEnumValue(2);
    // FAIL returns from the test body if no error was raised.
    FAIL() << "no error raised";
  } catch (const AutomationError& err) {
    EXPECT_EQ(err.Number(), E_INVALIDARG);
    // Searches for the character '2', so the description must mention the key that was asked for.
    EXPECT_NE(err.Description().find('2'), std::string::npos) << err.Description();
  }
  // Once the entries are started empty, the earlier entry is gone as well.
  t->ClearEntries();
  EXPECT_THROW(t->GetEnumValue(1), AutomationError);
}

TEST(HostObjects, IndicesOutsideTheirRangeRaiseAutomationErrors) {
  auto variable = Create<IVariableAttrs>(HostClass::VariableAttrs);
  auto flags = variable->GetClass();
  auto status = Create<IStatusClasses>(HostClass::StatusClasses);
  auto output = Create<IOutputClass>(HostClass::OutputClass);
  auto methodFlags = Create<IMethodAttrs>(HostClass::MethodAttrs)->GetClass();
  auto descriptor = Create<ITypeDescriptor>(HostClass::TypeDescriptor);
  // Each call must raise E_INVALIDARG with a non-empty source. Handling indices and menu
  // qualifiers accept 0..1, and an output class rejects flag 2. Empty lists reject GetAt(0), and
  // an empty collection rejects Item(1).
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"IClassFlags.SetFlag(13)", [&] { flags->SetFlag(13, true); }},
      {"IClassFlags.GetFlag(-1)", [&] { flags->GetFlag(-1); }},
      {"IStatusClasses.SetStatusClass(16)", [&] { status->SetStatusClass(16, true); }},
      {"IOutputClass.SetFlag(2)", [&] { output->SetFlag(2, true); }},
      {"IMethodClassFlags.SetFlag(11)", [&] { methodFlags->SetFlag(11, true); }},
      {"IVariableAttrs.SetHandling(2)", [&] { variable->SetHandling(2, true); }},
      {"IVariableAttrs.GetHandling(-1)", [&] { variable->GetHandling(-1); }},
      {"ITypeDescriptor.SetMinValue(-1)", [&] { descriptor->SetMinValue(-1, Variant::Long(0)); }},
      {"ITransactionList.GetAt(0)", [&] { Create<ICommandAttrs>(HostClass::CommandAttrs)->GetTransactions()->GetAt(0); }},
      {"IResponseCodeList.GetAt(0)", [&] { Create<IResponseCodeList>(HostClass::ResponseCodeList)->GetAt(0); }},
      {"ICollectionMemberList.GetAt(0)",
       [&] { Create<ICollectionMemberList>(HostClass::CollectionMemberList)->GetAt(0); }},
      {"IOutputClassList.GetAt(0)", [&] { Create<IOutputClassList>(HostClass::OutputClassList)->GetAt(0); }},
      {"IIndexList.GetAt(0)", [&] { Create<IIndexList>(HostClass::IndexList)->GetAt(0); }},
      {"IRelationItemList.GetAt(0)", [&] { Create<IRelationItemList>(HostClass::RelationItemList)->GetAt(0); }},
      {"IMenuItem.SetQualifier(2)", [&] { Create<IMenuItem>(HostClass::MenuItem)->SetQualifier(2, true); }},
      {"IMenuItem.GetQualifier(-1)", [&] { Create<IMenuItem>(HostClass::MenuItem)->GetQualifier(-1); }},
      {"ICollection.Item(1)", [&] { Create<ICollection>(HostClass::Collection)->Item(1); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    try {
      call();
      // ADD_FAILURE records the failure and lets the loop go on to the next case, where FAIL would
      // end the test.
      ADD_FAILURE() << "no error raised";
    } catch (const AutomationError& err) {
      EXPECT_EQ(err.Number(), E_INVALIDARG);
      EXPECT_FALSE(err.Source().empty());
    }
  }
  // The last valid index of each range is accepted.
  EXPECT_NO_THROW(flags->SetFlag(12, true));
  EXPECT_NO_THROW(status->SetStatusClass(15, true));
  EXPECT_NO_THROW(methodFlags->SetFlag(10, true));
}

TEST(HostObjects, AttachingNoTypeDescriptorRaises) {
  auto v = Create<IVariableAttrs>(HostClass::VariableAttrs);
  auto before = v->GetTypeDescriptor();
  // A null type descriptor is rejected, and the descriptor held before stays attached.
  EXPECT_THROW(v->SetTypeDescriptor(nullptr), AutomationError);
  EXPECT_TRUE(SameObject(v->GetTypeDescriptor(), before));
}

}  // namespace
