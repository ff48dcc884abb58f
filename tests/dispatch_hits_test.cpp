// Requests for described items reach their procedures through the loaded module.
#include <set>

#include "frame/dispatch.h"
#include "frame/vocabulary.h"
#include "host/reference_host/recorder.h"
#include "tests/test_support.h"
#include "tools/ddhost/simulated_instrument.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/process.h"

namespace {

using host::ComPtr;

// The tests below add nothing to qrvtest::RegisteredHost: they use the Host() and Model() it
// provides.
class DispatchHits : public qrvtest::RegisteredHost {};

// The attribute request is checked three ways: it must return the object it was given, it must
// match a fresh Host().Variable lookup by pointer, and it must fill in that object's label.
TEST_F(DispatchHits, AttributeRequestRunsTheItemsProcedureAndReturnsTheSameObject) {
  auto obj = Host().Variable("tag");
  std::string name = "tag";
  auto returned = Model()->ComputeVarAttrs(Host().Kernel(), Host().ComponentModel(), name, obj);
  EXPECT_EQ(returned.Get(), Host().Variable("tag").Get());
  EXPECT_EQ(obj.Get(), returned.Get());
  // The whole label text is compared, including both parts on either side of '|'.
  EXPECT_EQ(obj->GetLabel(), "Tag number|049Messtellenbzng.");
  // The name is passed as a modifiable string, and it must still read "tag" after the request.
  EXPECT_EQ(name, "tag");
}

TEST_F(DispatchHits, TypeRequestAnswersExactlyAsTheAttributeRequest) {
  // The calls of each request are recorded separately and compared one by one in their ToString
  // form, so the type request must make the same calls in the same order.
  host::CallRecorder attrs, type;
  {
    host::ScopedRecording on(attrs);
    Host().ComputeVarAttrs(*Model(), "device_type");
  }
  {
    host::ScopedRecording on(type);
    Host().ComputeVarType(*Model(), "device_type");
  }
  // Two empty recordings would also pass the size check, so the attribute request must be seen to
  // make at least one call.
  ASSERT_FALSE(attrs.Calls().empty());
  ASSERT_EQ(attrs.Calls().size(), type.Calls().size());
  for (std::size_t i = 0; i < attrs.Calls().size(); ++i)
    EXPECT_EQ(attrs.Calls()[i].ToString(), type.Calls()[i].ToString()) << i;
}

// Lookup must be exact: the names differ only in case or by a trailing space, or are empty, and
// none may match.
TEST_F(DispatchHits, NearMissesOfADescribedNameReachNoProcedure) {
  for (std::string name : {"TAG", "tag ", "", "Tag"}) {
    auto obj = Host().Variable("tag");
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      auto returned = Model()->ComputeVarAttrs(Host().Kernel(), Host().ComponentModel(), name, obj);
      // With no match, the object comes back as it was given.
      EXPECT_EQ(returned.Get(), obj.Get());
    }
    // This is checked after the recording scope has closed, so every call made during the request
    // is counted.
    EXPECT_TRUE(rec.Calls().empty()) << "'" << name << "'";
  }
}

// Every registered item of every kind reaches a procedure of its own: 329
// variables, 29 commands, 51 menus, 2 edit displays, 34 methods, 50 refresh
// and 19 unit relations, 101 arrays and 20 collections.
TEST(DispatchCoverage, EveryRegisteredItemIsDescribed) {
  // Holds a host item kind code, the frame's name list for that kind, and the size that list must
  // have.
  struct Kind {
    std::int32_t code;
    std::vector<std::string_view> names;
    std::size_t count;
  };
  // Turns each frame name list into a vector of string_view, whatever its container, so that every
  // kind fits the one Kind row.
  const auto names = [](const auto& list) { return std::vector<std::string_view>(list.begin(), list.end()); };
  const Kind kinds[] = {
      {host::kVariable, names(frame::kVariableNames), 329},
      {host::kCommand, names(frame::kCommandNames), 29},
      {host::kMenu, names(frame::kMenuNames), 51},
      {host::kEditDisplay, names(frame::kEditDisplayNames), 2},
      {host::kMethod, names(frame::kMethodNames), 34},
      {host::kRefreshRelation, names(frame::kRefreshRelationNames), 50},
      {host::kUnitRelation, names(frame::kUnitRelationNames), 19},
      {host::kItemArray, names(frame::kItemArrayNames), 101},
      {host::kCollection, names(frame::kCollectionNames), 20},
  };
  std::size_t total = 0;
  for (const auto& kind : kinds) {
    // Pins each list's size, so adding or dropping a name fails here until the count is changed.
    EXPECT_EQ(kind.names.size(), kind.count) << kind.code;
    for (std::string_view name : kind.names) EXPECT_TRUE(frame::IsDescribed(kind.code, name)) << name;
    total += kind.names.size();
  }
  // The sum of the counts: 329+29+51+2+34+50+19+101+20 = 635.
  EXPECT_EQ(total, 635u);
  EXPECT_TRUE(frame::ProvidedNameFaults().empty());
}

// The instrument's own variables: 74 of process values, totalizers, display
// settings and outputs, and 133 of the measuring points and service, each
// reached through the variable dispatch and computed on the default
// simulated instrument without a host error.
TEST_F(DispatchHits, TheInstrumentsOwnTwoHundredSevenVariablesAreDescribed) {
  // A set, so a name found in more than one group counts once; a size of 207 equal to 74+133 means
  // no name is repeated.
  std::set<std::string> names;
  std::size_t process = 0, measuring_point = 0;
  for (const auto* group : {&process::ProcessValueVariables(), &process::SensorConfigurationVariables(),
                            &process::TotalizerVariables(), &process::UnitDisplayVariables(),
                            &process::LocalDisplayVariables(), &process::CurrentOutputVariables(),
                            &process::PulseOutputVariables(), &process::RelayVariables()}) {
    process += group->size();
    for (const auto& def : *group) names.emplace(def.name);
  }
  for (const auto* group : {&measuring_point::PlaceholderVariables(), &measuring_point::WallThicknessVariables(),
                            &measuring_point::ClampOnPipeVariables(), &measuring_point::ClampOnSensorVariables(),
                            &measuring_point::ProcessParameterVariables(), &measuring_point::InsertionPipeVariables(),
                            &measuring_point::InsertionSensorVariables(), &measuring_point::TimeMeasurementVariables(),
                            &measuring_point::CalibrationVariables(), &measuring_point::ServiceVariables()}) {
    measuring_point += group->size();
    for (const auto& def : *group) names.emplace(def.name);
  }
  EXPECT_EQ(process, 74u);
  EXPECT_EQ(measuring_point, 133u);
  EXPECT_EQ(names.size(), 207u);
  // The simulated instrument's values are set only for names the host finds as variables. This
  // happens before any procedure runs, so the procedures compute on a filled-in instrument.
  Host().AttachDataModel(Model());
  for (const auto& [name, value] : ddhost::SimulatedInstrument())
    if (Host().Find(name, host::kVariable)) Host().SetValue(name, value);
  for (const auto& name : names) {
    EXPECT_TRUE(frame::IsDescribed(host::kVariable, name)) << name;
    // For each name, both the attribute procedure and the validity procedure must run without
    // throwing.
    EXPECT_NO_THROW(Host().ComputeVarAttrs(*Model(), name)) << name;
    EXPECT_NO_THROW(Host().ComputeVarValidity(*Model(), name)) << name;
  }
}

}  // namespace
