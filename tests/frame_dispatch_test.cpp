// Requests whose name no item of the member's kind bears: the host's object
// comes back as it went in, nothing is asked of the host, and the validity
// members report what the object already holds.
#include <cctype>
#include <span>

#include "frame/dispatch.h"
#include "frame/vocabulary.h"
#include "tests/test_support.h"

namespace {

using host::CallRecorder;
using host::ComPtr;
using host::IDDDataModel;
using host::ScopedRecording;

// Checks that the data model's Compute members, given a name that no item of the member's kind
// bears, return the host's object unchanged, leave the name and object arguments as passed, and
// make no host call while a CallRecorder is active. NearMisses bends a registered name into close
// variants, and ExpectMisses drops any variant the host itself knows under that kind. ExpectMiss
// then makes one recorded request and compares everything afterwards. The validity members must
// instead make exactly one GetValidity call and report the held flag. Further tests cover the
// write-as-one specifier, method bodies of unknown names, compiler attributes and the
// provided-name check.
std::string Upper(std::string_view name) {
  std::string out(name);
  for (auto& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// Names that look like the given one but are not equal to it.
std::vector<std::string> NearMisses(std::string_view name) {
  // For "units_code" this gives "UNITS_CODE", "units_code ", " units_code", "units_cod",
  // "units_code_" and the empty string.
  return {
      Upper(name),
      std::string(name) + " ",
      " " + std::string(name),
      std::string(name.substr(0, name.size() - 1)),
      std::string(name) + "_",
      "",
  };
}

// Joins the recorded calls one per line, so a failed expectation prints every stray host call.
std::string Calls(const CallRecorder& recorder) {
  std::string out;
  for (const auto& c : recorder.Calls()) out += c.ToString() + "\n";
  return out;
}

// A pointer to any IDDDataModel member that takes the kernel, the component model, the name and
// the object, with the last two by reference, and returns the same interface. One helper can
// therefore drive every Compute member.
template <class I>
using DataModelRequest = ComPtr<I> (IDDDataModel::*)(host::Kernel_t, host::ComponentModel_t, std::string&, ComPtr<I>&);

class FrameDispatch : public qrvtest::RegisteredHost {
 protected:
  template <class I>
  ComPtr<I> Object(std::string_view name, std::int32_t kind) {
    // Host() and Model() come from the base fixture. Find looks the item up by name and kind, and
    // EXPECT_TRUE streams the name so a failed lookup says which item was missing.
    auto item = Host().Find(std::string(name), kind);
    EXPECT_TRUE(item) << name;
    return item.template As<I>();
  }

  // A miss leaves Name and Obj alone, returns Obj and calls nothing at all.
  template <class I>
  void ExpectMiss(DataModelRequest<I> member, const ComPtr<I>& obj, const std::string& name) {
    SCOPED_TRACE("name \"" + name + "\"");
    // These are copies because the member takes name and object by reference; the checks below
    // compare them with the caller's originals.
    std::string n = name;
    ComPtr<I> o = obj;
    ComPtr<I> result;
    // Recording covers only the request itself, so lookups made by the caller are not counted as
    // calls.
    CallRecorder recorder;
    {
      ScopedRecording recording(recorder);
      result = ((*Model()).*member)(Host().Kernel(), Host().ComponentModel(), n, o);
    }
    // SameObject compares identity, so a fresh object with equal content would still fail.
    EXPECT_TRUE(host::SameObject(result, obj));
    EXPECT_TRUE(host::SameObject(o, obj));
    EXPECT_EQ(n, name);
    EXPECT_TRUE(recorder.Calls().empty()) << Calls(recorder);
  }

  template <class I>
  void ExpectMisses(DataModelRequest<I> member, std::string_view own, std::int32_t kind,
                    const std::vector<std::string>& foreign) {
    // The object is looked up once and reused for every bent and foreign name.
    const auto obj = Object<I>(own, kind);
    // A bent name that is itself an item of the kind ("volumeflow" from
    // "volumeflow1") is no miss.
    for (const auto& name : NearMisses(own))
      if (!Host().Find(name, kind)) ExpectMiss(member, obj, name);
    // Foreign names belong to other kinds or to no item at all; each one must miss as well.
    for (const auto& name : foreign) ExpectMiss(member, obj, name);
  }
};

// Each member with names of its own kind bent slightly, and with names of
// other kinds (dispatch never crosses kinds).
TEST_F(FrameDispatch, MissesReturnTheObjectUntouched) {
  {
    SCOPED_TRACE("ComputeVarAttrs");
    // "read_unique_identifier" and "header_status_update" are the command and the method used
    // further down; "tag_" misses only by its trailing underscore.
    ExpectMisses(&IDDDataModel::ComputeVarAttrs, "units_code", host::kVariable,
                 {"read_unique_identifier", "header_status_update", "off_stream", "tag_"});
  }
  {
    SCOPED_TRACE("ComputeVarType");
    ExpectMisses(&IDDDataModel::ComputeVarType, "volumeflow1", host::kVariable, {"volumeflow1_stream"});
  }
  {
    SCOPED_TRACE("ComputeCmdAttrs");
    ExpectMisses(&IDDDataModel::ComputeCmdAttrs, "read_unique_identifier", host::kCommand,
                 {"units_code", "write_option_value_"});
  }
  {
    SCOPED_TRACE("ComputeMenuAttrs");
    ExpectMisses(&IDDDataModel::ComputeMenuAttrs, "menu_Simulation", host::kMenu,
                 {"tag", "__QRV__status_display", "sensdatach1_display"});
  }
  {
    SCOPED_TRACE("ComputeEditDisplayAttrs");
    ExpectMisses(&IDDDataModel::ComputeEditDisplayAttrs, "sensdatach1_display", host::kEditDisplay,
                 {"sensdatach1_menu_QZ_sensor", "sensdatach2_display "});
  }
  {
    SCOPED_TRACE("ComputeMethodAttrs");
    ExpectMisses(&IDDDataModel::ComputeMethodAttrs, "header_status_update", host::kMethod,
                 {"header_status", "menu_Reset"});
  }
  {
    SCOPED_TRACE("ComputeRefreshSpecifier");
    ExpectMisses(&IDDDataModel::ComputeRefreshSpecifier, "systemrst3_refresh", host::kRefreshRelation,
                 {"unitvolflow_unitrelation", "systemrst"});
  }
  {
    SCOPED_TRACE("ComputeUnitSpecifier");
    // The foreign names include the refresh relation of the block above and the relation's name
    // without its suffix.
    ExpectMisses(&IDDDataModel::ComputeUnitSpecifier, "unitnanoseconds_unitrelation", host::kUnitRelation,
                 {"systemrst3_refresh", "unitnanoseconds"});
  }
  {
    SCOPED_TRACE("ComputeArrayAttrs");
    ExpectMisses(&IDDDataModel::ComputeArrayAttrs, "loop_warning_variables", host::kItemArray,
                 {"variable_array_index", "DTMData"});
  }
  {
    SCOPED_TRACE("ComputeCollectionAttrs");
    // "dtmdata" differs from the own name only in case, so name matching must be case-sensitive.
    ExpectMisses(&IDDDataModel::ComputeCollectionAttrs, "DTMData", host::kCollection,
                 {"transmitter_variable_pv", "dtmdata"});
  }
}

// The module has no write-as-one relations: any name, registered under any
// kind or not at all, gives back the very object, which nobody calls.
class WriteAsOneProbe : public host::Object<host::IWriteAsOneRelationAttrs> {
 public:
  // Every member only counts, so any call the module makes on the object shows up in calls.
  void SetID(ComPtr<host::IItemReference>) override { ++calls; }
  ComPtr<host::IItemReference> GetID() override {
    ++calls;
    return {};
  }
  ComPtr<host::IDDItem> GetItem() override {
    ++calls;
    return {};
  }
  // This stays 0 as long as the module never touches the probe.
  int calls = 0;
};

TEST_F(FrameDispatch, WriteAsOneSpecifierReturnsTheVeryObject) {
  auto probe = host::Make<WriteAsOneProbe>();
  // obj shares the probe, so the identity check and the call counter observe the same object.
  const ComPtr<host::IWriteAsOneRelationAttrs> obj = probe;
  // Blanks and spellings of the relation's own name come first; then every registered name of the
  // nine listed kinds is added, and each must still miss.
  std::vector<std::string> names = {"", " ", "write_as_one", "WRITE_AS_ONE"};
  for (const auto& list : {std::span<const std::string_view>(frame::kVariableNames),
                           std::span<const std::string_view>(frame::kCommandNames),
                           std::span<const std::string_view>(frame::kMenuNames),
                           std::span<const std::string_view>(frame::kEditDisplayNames),
                           std::span<const std::string_view>(frame::kMethodNames),
                           std::span<const std::string_view>(frame::kRefreshRelationNames),
                           std::span<const std::string_view>(frame::kUnitRelationNames),
                           std::span<const std::string_view>(frame::kItemArrayNames),
                           std::span<const std::string_view>(frame::kCollectionNames)})
    for (auto name : list) names.emplace_back(name);
  for (const auto& name : names) ExpectMiss(&IDDDataModel::ComputeWriteAsOneSpecifier, obj, name);
  // Checked once after all names, so a call made for any of them fails the test.
  EXPECT_EQ(probe->calls, 0);
}

TEST_F(FrameDispatch, VariableValidityMissReportsTheHeldValidity) {
  auto obj = Object<host::IVariableAttrs>("units_code", host::kVariable);
  std::vector<std::string> names = NearMisses("units_code");
  names.push_back("read_unique_identifier");
  // The sequence false, true, false shows the flag is read afresh on every request, not remembered
  // from an earlier one.
  for (bool held : {false, true, false}) {
    obj->SetValidity(held);
    for (const auto& name : names) {
      SCOPED_TRACE("name \"" + name + "\", held " + std::to_string(held));
      std::string n = name;
      ComPtr<host::IVariableAttrs> o = obj;
      CallRecorder recorder;
      // Starts at 1, which is neither expected value, so the check cannot pass on the initial
      // value.
      std::int16_t valid = 1;
      {
        ScopedRecording recording(recorder);
        valid = Model()->ComputeVarValidity(Host().Kernel(), Host().ComponentModel(), n, o);
      }
      // An automation Boolean: True is -1, not merely non-zero.
      EXPECT_EQ(valid, held ? host::VARIANT_TRUE : host::VARIANT_FALSE);
      EXPECT_TRUE(host::SameObject(o, obj));
      EXPECT_EQ(n, name);
      // Exactly one host call: the held flag is read and nothing is written back.
      EXPECT_EQ(Calls(recorder), "IVariableAttrs.GetValidity()\n");
    }
  }
}

// header_status keeps whatever validity the host's object holds; so does
// every method, whose validity procedures never change it.
TEST_F(FrameDispatch, ValidityThatNoProcedureChangesIsReportedAsHeld) {
  for (bool held : {false, true}) {
    // The object is fetched inside the loop, so each pass sets the flag on the host's current
    // item.
    auto variable = Object<host::IVariableAttrs>("header_status", host::kVariable);
    variable->SetValidity(held);
    std::string name = "header_status";
    EXPECT_EQ(Model()->ComputeVarValidity(Host().Kernel(), Host().ComponentModel(), name, variable),
              held ? host::VARIANT_TRUE : host::VARIANT_FALSE);

    // Every registered method, not only bent names, must report the held validity and leave name
    // and object as passed.
    for (auto method : frame::kMethodNames) {
      auto obj = Object<host::IMethodAttrs>(method, host::kMethod);
      obj->SetValidity(held);
      std::string n(method);
      ComPtr<host::IMethodAttrs> o = obj;
      EXPECT_EQ(Model()->ComputeMethodValidity(Host().Kernel(), Host().ComponentModel(), n, o),
                held ? host::VARIANT_TRUE : host::VARIANT_FALSE)
          << method;
      EXPECT_TRUE(host::SameObject(o, obj)) << method;
      EXPECT_EQ(n, method);
    }
  }
}

TEST_F(FrameDispatch, MethodValidityMissReportsTheHeldValidity) {
  auto obj = Object<host::IMethodAttrs>("header_status_update", host::kMethod);
  std::vector<std::string> names = NearMisses("header_status_update");
  names.push_back("header_status");
  // Both flag values; each name must report whichever value was set just before it.
  for (bool held : {false, true}) {
    obj->SetValidity(held);
    for (const auto& name : names) {
      std::string n = name;
      ComPtr<host::IMethodAttrs> o = obj;
      CallRecorder recorder;
      std::int16_t valid = 1;
      {
        ScopedRecording recording(recorder);
        valid = Model()->ComputeMethodValidity(Host().Kernel(), Host().ComponentModel(), n, o);
      }
      EXPECT_EQ(valid, held ? host::VARIANT_TRUE : host::VARIANT_FALSE) << name;
      // As with variables, the only call is the single read of the held flag.
      EXPECT_EQ(Calls(recorder), "IMethodAttrs.GetValidity()\n") << name;
    }
  }
}

TEST_F(FrameDispatch, MethodBodyOfAnUnknownNameRunsNothing) {
  auto opaque = host::Make<WriteAsOneProbe>();  // any host object will do
  std::vector<std::string> names = NearMisses("header_status_update");
  // Names of other items and a bent method name are added to the near misses.
  for (auto other : {"header_status", "menu_Reset", "read_unique_identifier", "__QRV__ResetCCFMethod_"})
    names.emplace_back(other);
  // Both abort states must come back exactly as passed.
  for (std::int16_t inAbort : {host::VARIANT_FALSE, host::VARIANT_TRUE}) {
    for (const auto& name : names) {
      SCOPED_TRACE("name \"" + name + "\", InAbort " + std::to_string(inAbort));
      std::string n = name;
      // Passed as IUnknown, the probe gives the body no typed interface to call through.
      ComPtr<host::IUnknown> obj = opaque.As<host::IUnknown>();
      std::int16_t abort = inAbort;
      CallRecorder recorder;
      {
        ScopedRecording recording(recorder);
        Model()->ExecuteMethodBody(Host().Kernel(), Host().ComponentModel(), n, obj, abort);
      }
      // In particular no built-in service object is asked for.
      EXPECT_TRUE(recorder.Calls().empty()) << Calls(recorder);
      EXPECT_EQ(abort, inAbort);
      EXPECT_EQ(n, name);
      EXPECT_TRUE(host::SameObject(obj, opaque));
    }
  }
  // The counter confirms that the body made no call on the object it was given.
  EXPECT_EQ(opaque->calls, 0);
}

TEST_F(FrameDispatch, CompilerAttributesAreAFreshEmptyCollectionEachCall) {
  // Two calls must give two distinct empty collections, so adding to one cannot show up in the
  // next.
  auto first = Model()->GetCompilerAttrs();
  auto second = Model()->GetCompilerAttrs();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->Count(), 0);
  EXPECT_EQ(second->Count(), 0);
  EXPECT_FALSE(host::SameObject(first, second));
}

// What the subsystems provide is checked against the vocabulary when the
// dispatch tables are built; a stray or doubled name would show here.
TEST(FrameProvided, EveryProvidedNameIsARegisteredNameOfItsKind) {
  // ProvidedNameFaults returns one entry per fault it finds, so the empty vector compared here
  // shows there is none.
  EXPECT_EQ(frame::ProvidedNameFaults(), std::vector<std::string>{});
}

}  // namespace
