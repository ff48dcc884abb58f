// Requests for described items reach their procedures through the loaded module.
#include "host/recorder.h"
#include "tests/test_support.h"

namespace {

using host::ComPtr;

class DispatchHits : public qrvtest::RegisteredHost {};

TEST_F(DispatchHits, AttributeRequestRunsTheItemsProcedureAndReturnsTheSameObject) {
  auto obj = Host().Variable("tag");
  std::string name = "tag";
  auto returned = Model()->ComputeVarAttrs(Host().Kernel(), Host().ComponentModel(), name, obj);
  EXPECT_EQ(returned.Get(), Host().Variable("tag").Get());
  EXPECT_EQ(obj.Get(), returned.Get());
  EXPECT_EQ(obj->GetLabel(), "Tag number|049Messtellenbzng.");
  EXPECT_EQ(name, "tag");
}

TEST_F(DispatchHits, TypeRequestAnswersExactlyAsTheAttributeRequest) {
  host::CallRecorder attrs, type;
  {
    host::ScopedRecording on(attrs);
    Host().ComputeVarAttrs(*Model(), "device_type");
  }
  {
    host::ScopedRecording on(type);
    Host().ComputeVarType(*Model(), "device_type");
  }
  ASSERT_FALSE(attrs.Calls().empty());
  ASSERT_EQ(attrs.Calls().size(), type.Calls().size());
  for (std::size_t i = 0; i < attrs.Calls().size(); ++i)
    EXPECT_EQ(attrs.Calls()[i].ToString(), type.Calls()[i].ToString()) << i;
}

TEST_F(DispatchHits, NearMissesOfADescribedNameReachNoProcedure) {
  for (std::string name : {"TAG", "tag ", "", "Tag"}) {
    auto obj = Host().Variable("tag");
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      auto returned = Model()->ComputeVarAttrs(Host().Kernel(), Host().ComponentModel(), name, obj);
      EXPECT_EQ(returned.Get(), obj.Get());
    }
    EXPECT_TRUE(rec.Calls().empty()) << "'" << name << "'";
  }
}

}  // namespace
