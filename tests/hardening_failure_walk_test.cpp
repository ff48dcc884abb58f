// Every request of every registered item, with a host failure at each of its
// host calls in turn: the request ends with exactly that error, nothing follows
// it, nothing it made outlives it, and the next request succeeds. New items are
// walked as soon as they are registered and described.
//
// CI samples the failing call when a request makes many; QRV_FULL_FAILURE_WALK=1
// fails every one of them (and prints the figures).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/reference_host/call_gate.h"
#include "host/reference_host/instrument.h"
#include "host/reference_host/requests.h"
#include "tests/test_support.h"
#include "tools/ddhost/method_view.h"
#include "tools/ddhost/simulated_instrument.h"

namespace {

using namespace host;

bool FullWalk() {
  const char* v = std::getenv("QRV_FULL_FAILURE_WALK");
  return v && std::string(v) == "1";
}

// The host calls to fail: all of them, or in CI the first and last few and an
// even spread between them.
std::vector<std::uint64_t> CallsToFail(std::uint64_t n, bool full) {
  constexpr std::uint64_t kEnds = 8, kSpread = 8;
  std::set<std::uint64_t> ks;
  if (full || n <= 2 * kEnds + kSpread) {
    for (std::uint64_t k = 1; k <= n; ++k) ks.insert(k);
  } else {
    for (std::uint64_t k = 1; k <= kEnds; ++k) ks.insert(k), ks.insert(n + 1 - k);
    for (std::uint64_t i = 1; i <= kSpread; ++i) ks.insert(kEnds + i * (n - 2 * kEnds) / (kSpread + 1));
  }
  return {ks.begin(), ks.end()};
}

struct Figures {
  std::map<std::string, std::uint64_t> requestsOfKind;
  std::uint64_t requests = 0, calls = 0, failed = 0;
};

class FailureWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    objectsBefore_ = live_objects::Count();
    device_ = qrvtest::LoadDevice();
    host_ = std::make_unique<ReferenceHost>();
    host_->RegisterAll(*device_.model);
    host_->AttachDataModel(device_.model);
    for (const auto& [name, value] : ddhost::SimulatedInstrument())
      if (host_->Find(name, kVariable)) host_->SetValue(name, value);
    // Method bodies exchange commands with the simulated instrument.
    ddhost::LoadInstrument(instrument_, *host_);
    host_->AttachInstrument(&instrument_);
  }

  void Send(Request r, const std::string& name) { MakeRequest(*host_, *device_.model, r, name); }

  // Walks one request of one item; false after the first fault it reports.
  bool Walk(const RequestInfo& r, const std::string& name, bool full, Figures& figures) {
    SCOPED_TRACE(std::string(r.member) + " " + name);
    // Twice, so that whatever a first lookup computes is in place.
    Send(r.request, name);
    Send(r.request, name);
    const std::size_t baseline = live_objects::Count();
    std::uint64_t lastGood = live_objects::NextSerial();
    Send(r.request, name);
    const std::uint64_t n = call_gate::Calls();
    EXPECT_EQ(live_objects::Count(), baseline) << "a repeated request changed the number of live host objects";
    ++figures.requests;
    ++figures.requestsOfKind[ItemKindName(r.kind)];
    figures.calls += n;

    for (std::uint64_t k : CallsToFail(n, full)) {
      SCOPED_TRACE("host call " + std::to_string(k) + " of " + std::to_string(n) + " fails");
      ++figures.failed;
      host_->FailHostCall(k);
      const std::uint64_t failedFrom = live_objects::NextSerial();
      bool raised = false;
      try {
        Send(r.request, name);
      } catch (const AutomationError& e) {
        raised = true;
        const auto injected = call_gate::Injected();
        if (!injected) {
          ADD_FAILURE() << "the request failed before the injected call: " << e.Source() << ": " << e.Description();
        } else {
          EXPECT_EQ(injected->at, k);
          EXPECT_EQ(e.Number(), injected->error.Number()) << e.Description();
          EXPECT_EQ(e.Source(), injected->error.Source()) << e.Description();
          EXPECT_EQ(e.Description(), injected->error.Description());
        }
      }
      host_->FailHostCall(0);
      EXPECT_TRUE(raised) << "the request ended without the injected error";
      const auto after = call_gate::CallsAfterFailure();
      EXPECT_TRUE(after.empty()) << "host calls followed the failure, first " << after.front();

      // The next request succeeds, makes the same calls, and replaces whatever
      // the failed one and the last good one left attached.
      const std::uint64_t healFrom = live_objects::NextSerial();
      EXPECT_NO_THROW(Send(r.request, name));
      EXPECT_EQ(call_gate::Calls(), n) << "the request after the failure took another course";
      const auto ofFailed = live_objects::Made(failedFrom, healFrom);
      EXPECT_TRUE(ofFailed.empty()) << ofFailed.size() << " objects of the failed request outlive it, first "
                                    << ofFailed.front();
      const auto ofGood = live_objects::Made(lastGood, failedFrom);
      EXPECT_TRUE(ofGood.empty()) << ofGood.size() << " objects of the last good request outlive the next one, first "
                                  << ofGood.front();
      EXPECT_EQ(live_objects::Count(), baseline);
      lastGood = healFrom;
      if (::testing::Test::HasFailure()) return false;
    }
    return true;
  }

  std::size_t objectsBefore_ = 0;
  qrvtest::LoadedDevice device_;
  host::SimulatedInstrument instrument_;  // outlives the host that points to it
  std::unique_ptr<ReferenceHost> host_;
};

TEST_F(FailureWalk, EveryRequestOfEveryItemEndsAtAFailedHostCallAndLeavesNothingBehind) {
  const bool full = FullWalk();
  Figures figures;
  std::set<std::int32_t> kinds;
  std::vector<std::pair<std::string, std::int32_t>> items;
  {
    auto registry = host_->Registry();
    for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
      auto ref = registry->GetAt(i)->GetReference();
      items.emplace_back(ref->GetName(), ref->GetKind());
    }
  }
  for (const auto& [name, kind] : items) {
    kinds.insert(kind);
    for (const auto& r : RequestsFor(kind))
      if (!Walk(r, name, full, figures)) return;
  }

  // Every kind the module registers was walked, each with all of its requests.
  EXPECT_EQ(kinds.size(), 9u);
  std::cout << "[ figures  ] " << items.size() << " items, " << figures.requests << " requests, " << figures.calls
            << " host calls, " << figures.failed << " failed host calls" << (full ? " (full walk)" : " (sampled)")
            << '\n';
  for (const auto& [kind, count] : figures.requestsOfKind) std::cout << "[ figures  ]   " << kind << ": " << count << " requests\n";
  RecordProperty("requests", static_cast<int>(figures.requests));
  RecordProperty("host_calls", static_cast<int>(figures.calls));
  RecordProperty("failed_host_calls", static_cast<int>(figures.failed));

  // With everything released, no host object is left and the module may go.
  host_.reset();
  device_.info = nullptr;
  device_.model = nullptr;
  EXPECT_TRUE(device_.module->CanUnloadNow());
  const auto left = live_objects::Made(0);
  EXPECT_EQ(live_objects::Count(), objectsBefore_) << "still alive, first " << left.front();
}

// A name that no item of the request's kind bears is a miss: the module raises
// nothing and asks nothing of the host, except that a validity request reads the
// validity the host's object holds.
TEST_F(FailureWalk, ANameNoItemOfTheKindBearsAsksNothingOfTheHost) {
  const std::vector<std::string> names = {"", "TAG", "tag ", " tag", std::string("tag\0", 4), "menu_Diagnosis\xff",
                                          "\xC3\xA4"};
  for (const auto& r : AllRequests())
    for (const auto& name : names) {
      SCOPED_TRACE(std::string(r.member) + " '" + name + "'");
      CallRecorder rec;
      {
        ScopedRecording on(rec);
        EXPECT_NO_THROW(Send(r.request, name));
      }
      std::vector<std::string> expected;
      if (r.request == Request::VarValidity) expected = {"IVariableAttrs.GetValidity()"};
      if (r.request == Request::MethodValidity) expected = {"IMethodAttrs.GetValidity()"};
      EXPECT_EQ(call_gate::Calls(), expected.size());
      EXPECT_EQ(qrvtest::Recorded(rec), expected);
    }
}

// Registration is the host's first request of all: a failure at any of its host
// calls ends the registration member with that error, and a host that then lets
// go of everything keeps nothing alive.
TEST(FailureWalkOfRegistration, EveryRegistrationMemberEndsAtAFailedHostCall) {
  using Init = void (IDDDataModel::*)(ComponentModel_t, ComPtr<IItemReferenceList>, ComPtr<IItemReferenceList>);
  const std::pair<const char*, Init> members[] = {
      {"InitVariables", &IDDDataModel::InitVariables},   {"InitCommands", &IDDDataModel::InitCommands},
      {"InitCollections", &IDDDataModel::InitCollections}, {"InitMenus", &IDDDataModel::InitMenus},
      {"InitEditDisplays", &IDDDataModel::InitEditDisplays}, {"InitMethods", &IDDDataModel::InitMethods},
      {"InitRelations", &IDDDataModel::InitRelations},   {"InitArrays", &IDDDataModel::InitArrays},
  };
  const std::size_t objectsBefore = live_objects::Count();
  auto device = qrvtest::LoadDevice();
  auto run = [&](Init init, std::uint64_t failAt) {
    ReferenceHost h;
    call_gate::StartRequest(failAt);
    ((*device.model).*init)(h.ComponentModel(), h.CommandList(), h.RelationList());
  };
  std::uint64_t failed = 0;
  for (const auto& [member, init] : members) {
    SCOPED_TRACE(member);
    run(init, 0);
    const std::uint64_t n = call_gate::Calls();
    EXPECT_GT(n, 0u);
    for (std::uint64_t k : CallsToFail(n, FullWalk())) {
      SCOPED_TRACE(k);
      ++failed;
      try {
        run(init, k);
        ADD_FAILURE() << "no error";
      } catch (const AutomationError& e) {
        ASSERT_TRUE(call_gate::Injected());
        EXPECT_EQ(e.Number(), kInjectedFailureNumber);
        EXPECT_EQ(e.Source(), kInjectedFailureSource);
        EXPECT_EQ(e.Description(), call_gate::Injected()->error.Description());
      }
      EXPECT_TRUE(call_gate::CallsAfterFailure().empty());
      EXPECT_EQ(live_objects::Count(), objectsBefore);
      if (::testing::Test::HasFailure()) return;
    }
  }
  call_gate::StartRequest();
  std::cout << "[ figures  ] registration: " << failed << " failed host calls\n";
  device.model = nullptr;
  device.info = nullptr;
  EXPECT_TRUE(device.module->CanUnloadNow());
}

}  // namespace
