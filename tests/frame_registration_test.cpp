// Registration of the 635 items as the host sees it: what lands in the item
// registry and in the two lists, and every host call in its order.
#include <map>
#include <span>
#include <vector>

#include "frame/vocabulary.h"
#include "tests/test_support.h"

namespace {

using host::CallRecorder;
using host::ComPtr;
using host::IDDDataModel;
using host::IItemReferenceList;
using host::ScopedRecording;

using InitMember = void (IDDDataModel::*)(host::ComponentModel_t, ComPtr<IItemReferenceList>,
                                          ComPtr<IItemReferenceList>);

// Which host list a kind's references are also appended to during registration; None means the
// reference goes to the registry alone.
enum class List { None, Commands, Relations };

// One item kind as the host sees it: the code passed to SetNameAndKind, the strings the recorder
// writes for its creation and calls, its names, and its list.
struct Kind {
  std::int32_t code;
  const char* hostClass;  // as the host records a creation
  const char* iface;      // the item object's interface
  // The vocabulary's names of this kind; their order is the expected order of registration.
  std::span<const std::string_view> names;
  List list;
};

// Of the nine kinds, only commands use the command list and only the two relation kinds use the
// relation list.
const Kind kVariables{host::kVariable, "VariableAttrs", "IVariableAttrs", frame::kVariableNames, List::None};
const Kind kCommands{host::kCommand, "CommandAttrs", "ICommandAttrs", frame::kCommandNames, List::Commands};
const Kind kCollections{host::kCollection, "CollectionAttrs", "ICollectionAttrs", frame::kCollectionNames,
                        List::None};
const Kind kMenus{host::kMenu, "MenuAttrs", "IMenuAttrs", frame::kMenuNames, List::None};
const Kind kEditDisplays{host::kEditDisplay, "EditDisplayAttrs", "IEditDisplayAttrs", frame::kEditDisplayNames,
                         List::None};
const Kind kMethods{host::kMethod, "MethodAttrs", "IMethodAttrs", frame::kMethodNames, List::None};
const Kind kRefreshRelations{host::kRefreshRelation, "RefreshRelationAttrs", "IRefreshRelationAttrs",
                             frame::kRefreshRelationNames, List::Relations};
const Kind kUnitRelations{host::kUnitRelation, "UnitRelationAttrs", "IUnitRelationAttrs", frame::kUnitRelationNames,
                          List::Relations};
const Kind kArrays{host::kItemArray, "ItemArrayAttrs", "IItemArrayAttrs", frame::kItemArrayNames, List::None};

// The init method is called through Call with the host's component model and both lists; kinds
// lists what it registers.
struct Member {
  const char* name;
  InitMember member;
  std::vector<const Kind*> kinds;  // in registration order
};

// The eight members in the order the reference host calls them.
const std::vector<Member>& Members() {
  // InitRelations is the only member with two kinds: its refresh relations are registered before
  // its unit relations.
  static const std::vector<Member> members = {
      {"InitVariables", &IDDDataModel::InitVariables, {&kVariables}},
      {"InitCommands", &IDDDataModel::InitCommands, {&kCommands}},
      {"InitCollections", &IDDDataModel::InitCollections, {&kCollections}},
      {"InitMenus", &IDDDataModel::InitMenus, {&kMenus}},
      {"InitEditDisplays", &IDDDataModel::InitEditDisplays, {&kEditDisplays}},
      {"InitMethods", &IDDDataModel::InitMethods, {&kMethods}},
      {"InitRelations", &IDDDataModel::InitRelations, {&kRefreshRelations, &kUnitRelations}},
      {"InitArrays", &IDDDataModel::InitArrays, {&kArrays}},
  };
  return members;
}

// The recorder's text for an item reference: Ref("x", 1) gives "ref(x,1)".
std::string Ref(std::string_view name, std::int32_t kind) {
  return "ref(" + std::string(name) + "," + std::to_string(kind) + ")";
}

// The host calls of registering the items of one member, in their order.
std::vector<std::string> ExpectedSteps(const Member& m) {
  // Each name yields seven calls, or eight when its kind uses a list; InitCommands thus expects 29
  // x 8 = 232 calls and InitVariables 329 x 7 = 2303.
  std::vector<std::string> steps;
  for (const Kind* k : m.kinds) {
    for (auto name : k->names) {
      const std::string ref = Ref(name, k->code);
      steps.push_back(std::string("new.") + k->hostClass + "()");
      steps.push_back("new.ItemReference()");
      steps.push_back("IItemReference.SetNameAndKind(\"" + std::string(name) + "\", " + std::to_string(k->code) + ")");
      // The list append comes after the reference has its name and kind and before the registry
      // add, so a refused registry add still leaves the reference in the list.
      if (k->list != List::None) steps.push_back("IItemReferenceList.Add(" + ref + ", 0, 0)");
      steps.push_back(std::string(k->iface) + ".SetID(" + ref + ")");
      steps.push_back(std::string(k->iface) + ".GetItem()");
      // The registry is fetched from the component model anew for every item, right before that
      // item is added.
      steps.push_back("IComponentModel.GetItems()");
      steps.push_back("IItemRegistry.Add(<object>)");
    }
  }
  return steps;
}

using qrvtest::Recorded;

// Reports the first difference instead of two lists of thousands of lines.
void ExpectSameSteps(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  // The shared prefix is compared first; the first difference ends the check with a single
  // failure.
  const std::size_t n = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i)
    if (actual[i] != expected[i]) {
      ADD_FAILURE() << "call " << i << " is " << actual[i] << ", expected " << expected[i];
      return;
    }
  // With equal prefixes, a length mismatch names the first surplus call: actual[n] when the module
  // made extra calls, expected[n] when it stopped early.
  EXPECT_EQ(actual.size(), expected.size()) << "first call beyond the common part: "
                                            << (actual.size() > n ? actual[n] : expected[n]);
}

struct Entry {
  std::string name;
  std::int32_t kind;
};
// Name and kind of a reference, compared as values rather than as object identity.
Entry Describe(const ComPtr<host::IItemReference>& ref) { return {ref->GetName(), ref->GetKind()}; }

ComPtr<host::IItemReference> Identity(const ComPtr<host::IDDItem>& item) {
  // Yields null when the item does not expose IItemObject, so a SameObject check against it fails
  // instead of dereferencing nothing.
  auto object = item.As<host::IItemObject>();
  return object ? object->GetID() : nullptr;
}

class FrameRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with a freshly loaded device and an empty reference host.
    device_ = qrvtest::LoadDevice();
    host_ = std::make_unique<host::ReferenceHost>();
  }
  void TearDown() override {
    host_.reset();
    device_.info = nullptr;
    device_.model = nullptr;
  }
  IDDDataModel& Model() { return *device_.model; }
  host::ReferenceHost& Host() { return *host_; }
  // Calls an init member the way the reference host does: its component model plus both of its
  // lists.
  void Call(InitMember member) {
    (Model().*member)(Host().ComponentModel(), Host().CommandList(), Host().RelationList());
  }
  std::vector<ComPtr<host::IDDItem>> RegisteredItems() {
    auto registry = Host().Registry();
    std::vector<ComPtr<host::IDDItem>> items;
    // Registry order is registration order, which the tests compare against the expected names.
    for (std::int32_t i = 0; i < registry->GetCount(); ++i) items.push_back(registry->GetAt(i));
    return items;
  }

  qrvtest::LoadedDevice device_;
  std::unique_ptr<host::ReferenceHost> host_;
};

TEST_F(FrameRegistration, EveryMemberRegistersItsItemsStepByStep) {
  for (const auto& m : Members()) {
    SCOPED_TRACE(m.name);
    // A fresh host per member keeps each member's registrations apart, while the device model is
    // shared across members.
    host_ = std::make_unique<host::ReferenceHost>();
    CallRecorder recorder;
    {
      ScopedRecording recording(recorder);
      Call(m.member);
    }
    // Besides the item steps nothing is called: no kernel, no message log, no
    // lookups, and nothing is created after the last item.
    ExpectSameSteps(Recorded(recorder), ExpectedSteps(m));
  }
}

TEST_F(FrameRegistration, AllMembersRegister635ItemsOfTheirKinds) {
  // RegisterAll runs all eight members on one host.
  Host().RegisterAll(Model());
  const auto items = RegisteredItems();
  ASSERT_EQ(items.size(), 635u);

  // Expected entries in Members() order, kind by kind and name by name; items[i] must match
  // expected[i].
  std::vector<Entry> expected;
  for (const auto& m : Members())
    for (const Kind* k : m.kinds)
      for (auto name : k->names) expected.push_back({std::string(name), k->code});

  std::map<std::int32_t, int> perKind;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto ref = items[i]->GetReference();
    ASSERT_TRUE(ref) << i;
    const Entry e = Describe(ref);
    EXPECT_EQ(e.name, expected[i].name) << i;
    EXPECT_EQ(e.kind, expected[i].kind) << e.name;
    ++perKind[e.kind];
    // The reference the registry knows the item by is the object's identity.
    EXPECT_TRUE(host::SameObject(ref, Identity(items[i]))) << e.name;
  }
  // Item counts per kind code; the values add up to 635 and equal the per-kind name counts checked
  // in FirstAndLastNameOfEveryKind.
  const std::map<std::int32_t, int> counts = {{0, 329}, {1, 29}, {2, 51}, {3, 2},   {4, 34},
                                              {5, 50},  {6, 19}, {8, 101}, {9, 20}};
  EXPECT_EQ(perKind, counts);  // and so no write-as-one relation (7)

  EXPECT_EQ(Describe(items.front()->GetReference()).name, "header_status");
  // Variables are registered first and number 329, so index 328 is the last variable.
  EXPECT_EQ(Describe(items[328]->GetReference()).name, "__QRV__InterfaceVersion");
}

TEST_F(FrameRegistration, EachItemIsAnObjectOfItsKind) {
  Host().RegisterAll(Model());
  for (const auto& item : RegisteredItems()) {
    const Entry e = Describe(item->GetReference());
    SCOPED_TRACE(e.name);
    // Each accessor is non-null only for its own kind; for the other five kinds all four are null
    // and the interface query in the switch applies.
    EXPECT_EQ(static_cast<bool>(item->AsVariable()), e.kind == host::kVariable);
    EXPECT_EQ(static_cast<bool>(item->AsMethod()), e.kind == host::kMethod);
    EXPECT_EQ(static_cast<bool>(item->AsItemArray()), e.kind == host::kItemArray);
    EXPECT_EQ(static_cast<bool>(item->AsCollection()), e.kind == host::kCollection);
    switch (e.kind) {
      case host::kCommand: EXPECT_TRUE(item.As<host::ICommandAttrs>()); break;
      case host::kMenu: EXPECT_TRUE(item.As<host::IMenuAttrs>()); break;
      case host::kEditDisplay: EXPECT_TRUE(item.As<host::IEditDisplayAttrs>()); break;
      case host::kRefreshRelation: EXPECT_TRUE(item.As<host::IRefreshRelationAttrs>()); break;
      case host::kUnitRelation: EXPECT_TRUE(item.As<host::IUnitRelationAttrs>()); break;
      default: break;
    }
  }
}

TEST_F(FrameRegistration, FirstAndLastNameOfEveryKind) {
  const struct {
    const Kind* kind;
    std::size_t count;
    const char *first, *last;
  } cases[] = {
      {&kVariables, 329, "header_status", "__QRV__InterfaceVersion"},
      {&kCommands, 29, "read_unique_identifier", "write_member_of_variable_array"},
      {&kMenus, 51, "flow_root_status", "menu_Simulation_pulse_frequency_output"},
      {&kEditDisplays, 2, "sensdatach1_display", "sensdatach2_display"},
      {&kMethods, 34, "header_status_update", "__QRV__ResetCCFMethod"},
      {&kRefreshRelations, 50, "unitvolflowdisplay_refresh1", "systemrst3_refresh"},
      {&kUnitRelations, 19, "unitvolflow_unitrelation", "unitnanoseconds_unitrelation"},
      {&kArrays, 101, "transmitter_variable_pv", "loop_warning_variables"},
      {&kCollections, 20, "off_stream", "DTMData"},
  };
  Host().RegisterAll(Model());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind->iface);
    // Checks the vocabulary tables themselves first, then Find confirms that both ends were
    // registered under their kind code.
    ASSERT_EQ(c.kind->names.size(), c.count);
    EXPECT_EQ(c.kind->names.front(), c.first);
    EXPECT_EQ(c.kind->names.back(), c.last);
    EXPECT_TRUE(Host().Find(c.first, c.kind->code));
    EXPECT_TRUE(Host().Find(c.last, c.kind->code));
  }
}

TEST_F(FrameRegistration, NamesAreUniqueEvenIgnoringCase) {
  // Names are folded to lower case byte by byte, so two names differing only in ASCII case count
  // as a clash.
  std::map<std::string, std::string> seen;  // lower-cased name -> name
  for (const auto& m : Members())
    for (const Kind* k : m.kinds)
      for (auto name : k->names) {
        std::string folded(name);
        // The cast to unsigned char keeps tolower defined for bytes above 127.
        for (auto& ch : folded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        auto [it, fresh] = seen.emplace(folded, std::string(name));
        EXPECT_TRUE(fresh) << name << " clashes with " << it->second;
      }
  // With no clash the map holds one entry per name, 635 in all.
  EXPECT_EQ(seen.size(), 635u);
}

// Whatever the lists held before stays in front: entries are appended.
TEST_F(FrameRegistration, CommandListGetsEachCommandsIdentityInOrder) {
  auto earlier = host::NewReference("earlier_entry", host::kCommand);
  Host().CommandList()->Add(earlier, 0, 0);
  Call(&IDDDataModel::InitCommands);

  auto list = Host().CommandList();
  // One pre-existing entry plus the 29 commands.
  ASSERT_EQ(list->GetCount(), 1 + 29);
  EXPECT_TRUE(host::SameObject(list->GetAt(0), earlier));
  for (std::int32_t i = 0; i < 29; ++i) {
    const auto entry = list->GetAt(1 + i);
    const Entry e = Describe(entry);
    EXPECT_EQ(e.name, frame::kCommandNames[i]);
    EXPECT_EQ(e.kind, host::kCommand);
    // Each list entry is the very object the registered command holds as its identity, not merely
    // a reference with the same name.
    EXPECT_TRUE(host::SameObject(entry, Identity(Host().Find(e.name, host::kCommand)))) << e.name;
  }
  EXPECT_EQ(Describe(list->GetAt(1)).name, "read_unique_identifier");
  EXPECT_EQ(Describe(list->GetAt(29)).name, "write_member_of_variable_array");
  // InitCommands leaves the relation list untouched.
  EXPECT_EQ(Host().RelationList()->GetCount(), 0);
}

TEST_F(FrameRegistration, RelationListGetsRefreshThenUnitRelations) {
  auto earlier = host::NewReference("earlier_entry", host::kRefreshRelation);
  Host().RelationList()->Add(earlier, 0, 0);
  Call(&IDDDataModel::InitRelations);

  auto list = Host().RelationList();
  // One pre-existing entry plus 50 refresh relations and 19 unit relations.
  ASSERT_EQ(list->GetCount(), 1 + 69);
  EXPECT_TRUE(host::SameObject(list->GetAt(0), earlier));
  for (std::int32_t i = 0; i < 69; ++i) {
    // i counts from the first appended entry: i < 50 are refresh relations, and i - 50 indexes the
    // unit relations, so i = 50 is the first unit relation.
    const bool refresh = i < 50;
    const auto entry = list->GetAt(1 + i);
    const Entry e = Describe(entry);
    EXPECT_EQ(e.name, refresh ? frame::kRefreshRelationNames[i] : frame::kUnitRelationNames[i - 50]);
    EXPECT_EQ(e.kind, refresh ? host::kRefreshRelation : host::kUnitRelation) << e.name;
    EXPECT_TRUE(host::SameObject(entry, Identity(Host().Find(e.name, e.kind)))) << e.name;
  }
  // List position 50 is i = 49, the last refresh relation; position 51 is the first unit relation
  // and 69 the last.
  EXPECT_EQ(Describe(list->GetAt(50)).name, "systemrst3_refresh");
  EXPECT_EQ(Describe(list->GetAt(51)).name, "unitvolflow_unitrelation");
  EXPECT_EQ(Describe(list->GetAt(69)).name, "unitnanoseconds_unitrelation");
  EXPECT_EQ(Host().CommandList()->GetCount(), 0);
}

TEST_F(FrameRegistration, OtherMembersLeaveBothListsUntouched) {
  auto command = host::NewReference("earlier_command", host::kCommand);
  auto relation = host::NewReference("earlier_relation", host::kUnitRelation);
  Host().CommandList()->Add(command, 0, 0);
  Host().RelationList()->Add(relation, 0, 0);
  for (const auto& m : Members()) {
    // Skips InitCommands and InitRelations; the front kind is enough because both kinds of
    // InitRelations use the relation list.
    if (m.kinds.front()->list != List::None) continue;
    SCOPED_TRACE(m.name);
    CallRecorder recorder;
    {
      ScopedRecording recording(recorder);
      Call(m.member);
    }
    // Not a single list call is recorded, not even a read.
    EXPECT_EQ(recorder.Count("IItemReferenceList"), 0u);
    // Asserted so that a changed list stops the loop before the identity checks read it.
    ASSERT_EQ(Host().CommandList()->GetCount(), 1);
    ASSERT_EQ(Host().RelationList()->GetCount(), 1);
    EXPECT_TRUE(host::SameObject(Host().CommandList()->GetAt(0), command));
    EXPECT_TRUE(host::SameObject(Host().RelationList()->GetAt(0), relation));
  }
}

// A member that has no use for a list does not need one.
TEST_F(FrameRegistration, ListsAMemberDoesNotUseMayBeMissing) {
  for (const auto& m : Members()) {
    SCOPED_TRACE(m.name);
    host_ = std::make_unique<host::ReferenceHost>();
    const List used = m.kinds.front()->list;
    // A list the member does not use is passed as null.
    auto commands = used == List::Commands ? Host().CommandList() : nullptr;
    auto relations = used == List::Relations ? Host().RelationList() : nullptr;
    ASSERT_NO_THROW((Model().*m.member)(Host().ComponentModel(), commands, relations));
    std::size_t count = 0;
    for (const Kind* k : m.kinds) count += k->names.size();
    // Every item of the member still reaches the registry; the fresh host keeps the count to this
    // member's items.
    EXPECT_EQ(Host().Registry()->GetCount(), static_cast<std::int32_t>(count));
  }
}

TEST_F(FrameRegistration, SecondRegistrationRegistersEveryItemAgain) {
  Host().RegisterAll(Model());
  // Nothing is deduplicated: the second pass appends a full second set of new objects.
  Host().RegisterAll(Model());
  const auto items = RegisteredItems();
  ASSERT_EQ(items.size(), 2 * 635u);
  for (std::size_t i = 0; i < 635; ++i) {
    const Entry a = Describe(items[i]->GetReference()), b = Describe(items[635 + i]->GetReference());
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.kind, b.kind);
    // Same name and kind, but distinct item objects and distinct references.
    EXPECT_FALSE(host::SameObject(items[i], items[635 + i])) << a.name;
    EXPECT_FALSE(host::SameObject(items[i]->GetReference(), items[635 + i]->GetReference())) << a.name;
  }
  auto commands = Host().CommandList();
  auto relations = Host().RelationList();
  // Both lists also gain a full second copy: 58 command entries and 138 relation entries.
  ASSERT_EQ(commands->GetCount(), 2 * 29);
  ASSERT_EQ(relations->GetCount(), 2 * 69);
  for (std::int32_t i = 0; i < 29; ++i) {
    EXPECT_EQ(Describe(commands->GetAt(i)).name, Describe(commands->GetAt(29 + i)).name);
    EXPECT_FALSE(host::SameObject(commands->GetAt(i), commands->GetAt(29 + i)));
  }
  for (std::int32_t i = 0; i < 69; ++i) {
    EXPECT_EQ(Describe(relations->GetAt(i)).name, Describe(relations->GetAt(69 + i)).name);
    EXPECT_FALSE(host::SameObject(relations->GetAt(i), relations->GetAt(69 + i)));
  }
}

// A registry that refuses its third item, as a failing host would.
class RefusingRegistry : public host::Object<host::IItemRegistry> {
 public:
  // Accepts two items and throws on the third; the items already accepted stay.
  void Add(ComPtr<host::IDDItem> item) override {
    if (items_.size() == 2) throw host::AutomationError(host::E_FAIL, "TestRegistry", "registry full");
    items_.push_back(std::move(item));
  }
  // Lookups find nothing; the test only counts the registry's items.
  ComPtr<host::IDDItem> GetItem(ComPtr<host::IItemReference>) override { return {}; }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(items_.size()); }
  ComPtr<host::IDDItem> GetAt(std::int32_t index) override { return items_.at(index); }

 private:
  std::vector<ComPtr<host::IDDItem>> items_;
};

class RefusingModel : public host::Object<host::IComponentModel> {
 public:
  // Hands out the same refusing registry on every call, so its count gathers across items.
  ComPtr<host::IItemRegistry> GetItems() override { return registry_; }
  ComPtr<host::IMessageLog> GetMessageLog() override { return {}; }
  ComPtr<host::IMethodBuiltins> GetBuiltins(ComPtr<host::IUnknown>, const std::string&) override { return {}; }
  ComPtr<host::IItemRegistry> registry_ = host::Make<RefusingRegistry>();
};

TEST_F(FrameRegistration, FailingHostEndsRegistrationAndKeepsWhatWasDone) {
  auto model = host::Make<RefusingModel>();
  try {
    // InitCommands runs against the refusing component model, while both lists still come from the
    // reference host.
    Model().InitCommands(model, Host().CommandList(), Host().RelationList());
    ADD_FAILURE() << "the registry's failure did not reach the caller";
  } catch (const host::AutomationError& e) {
    EXPECT_EQ(e.Number(), host::E_FAIL);
    EXPECT_EQ(e.Source(), "TestRegistry");
  }
  // The first two commands were registered before the refusal.
  EXPECT_EQ(model->registry_->GetCount(), 2);
  // The third command reached the list before the registry refused it; no
  // command after it was registered.
  ASSERT_EQ(Host().CommandList()->GetCount(), 3);
  // List index 2, the third command, is the one the registry refused.
  EXPECT_EQ(Describe(Host().CommandList()->GetAt(2)).name, frame::kCommandNames[2]);
}

}  // namespace
