// Cost of registering every item and of finding a name: dispatch scans the
// names of a kind in registration order, so the first name is the cheapest
// request, the last one and a miss the dearest.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <type_traits>

#include "frame/dispatch.h"
#include "frame/identity.h"
#include "frame/registration.h"
#include "frame/vocabulary.h"
#include "host/modules/platform.h"
#include "host/reference_host/reference_host.h"
#include "tools/ddhost/simulated_instrument.h"

namespace {

using host::ComPtr;

constexpr double kMinTime = 0.05;  // seconds per benchmark: enough for a stable figure

void RegisterEverything(const host::ReferenceHost& h) {
  const auto model = h.ComponentModel();
  const auto commands = h.CommandList();
  const auto relations = h.RelationList();
  frame::RegisterVariables(model, commands, relations);
  frame::RegisterCommands(model, commands, relations);
  frame::RegisterCollections(model, commands, relations);
  frame::RegisterMenus(model, commands, relations);
  frame::RegisterEditDisplays(model, commands, relations);
  frame::RegisterMethods(model, commands, relations);
  frame::RegisterRelations(model, commands, relations);
  frame::RegisterArrays(model, commands, relations);
}

// All 635 items into a fresh host; creating and releasing the host is not counted.
void BM_RegisterAllItems(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto h = std::make_unique<host::ReferenceHost>();
    state.ResumeTiming();
    RegisterEverything(*h);
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 635);
}

// One host with everything registered, shared by the dispatch benchmarks.
const host::ReferenceHost& Registered() {
  static const auto h = [] {
    auto p = std::make_unique<host::ReferenceHost>();
    RegisterEverything(*p);
    // The dispatch tables are built on first use; keep that out of the first figure.
    benchmark::DoNotOptimize(frame::ProvidedNameFaults());
    return p;
  }();
  return *h;
}

// Requests for `name` with the registered object of `owner` as the host's object.
template <class I, class Dispatch>
void DispatchName(benchmark::State& state, Dispatch dispatch, const std::string& owner, std::string name,
                  std::int32_t kind) {
  const auto& h = Registered();
  ComPtr<I> obj = h.Find(owner, kind).template As<I>();
  if (!obj) {
    state.SkipWithError(("no registered object " + owner).c_str());
    return;
  }
  const auto kernel = h.Kernel();
  const auto model = h.ComponentModel();
  for (auto _ : state) {
    if constexpr (std::is_same_v<I, host::ICommandAttrs>) {
      // A command's layout appends transactions; start each request as a host would.
      state.PauseTiming();
      obj->GetTransactions()->Clear();
      state.ResumeTiming();
    }
    auto result = dispatch(kernel, model, name, obj);
    benchmark::DoNotOptimize(result);
  }
}

template <class I, class Dispatch, std::size_t N>
void AddKind(const char* kind, std::int32_t code, Dispatch dispatch, const std::array<std::string_view, N>& names) {
  const struct {
    const char* which;
    std::string name;
  } cases[] = {{"first", std::string(names.front())}, {"last", std::string(names.back())}};
  for (const auto& c : cases)
    benchmark::RegisterBenchmark((std::string("BM_Dispatch/") + kind + "/" + c.which).c_str(),
                                 [=](benchmark::State& s) { DispatchName<I>(s, dispatch, c.name, c.name, code); })
        ->MinTime(kMinTime);
}

void RegisterDispatchBenchmarks() {
  AddKind<host::IVariableAttrs>("variable", host::kVariable, frame::DispatchVarAttrs, frame::kVariableNames);
  AddKind<host::IVariableAttrs>("variable_validity", host::kVariable, frame::DispatchVarValidity,
                                frame::kVariableNames);
  AddKind<host::ICommandAttrs>("command", host::kCommand, frame::DispatchCmdAttrs, frame::kCommandNames);
  AddKind<host::IMenuAttrs>("menu", host::kMenu, frame::DispatchMenuAttrs, frame::kMenuNames);
  AddKind<host::IEditDisplayAttrs>("edit_display", host::kEditDisplay, frame::DispatchEditDisplayAttrs,
                                   frame::kEditDisplayNames);
  AddKind<host::IMethodAttrs>("method", host::kMethod, frame::DispatchMethodAttrs, frame::kMethodNames);
  AddKind<host::IRefreshRelationAttrs>("refresh_relation", host::kRefreshRelation, frame::DispatchRefreshSpecifier,
                                       frame::kRefreshRelationNames);
  AddKind<host::IUnitRelationAttrs>("unit_relation", host::kUnitRelation, frame::DispatchUnitSpecifier,
                                    frame::kUnitRelationNames);
  AddKind<host::IItemArrayAttrs>("array", host::kItemArray, frame::DispatchArrayAttrs, frame::kItemArrayNames);
  AddKind<host::ICollectionAttrs>("collection", host::kCollection, frame::DispatchCollectionAttrs,
                                  frame::kCollectionNames);

  // A name no variable bears is compared with all 329 before the miss is known.
  benchmark::RegisterBenchmark("BM_Dispatch/variable/miss", [](benchmark::State& s) {
    DispatchName<host::IVariableAttrs>(s, frame::DispatchVarAttrs, "units_code", "no_such_variable",
                                       host::kVariable);
  })->MinTime(kMinTime);
}

// Every registered item computed once through the reference host with the
// module attached, on the simulated instrument, as `ddhost dump` computes them
// without the printing. A request that ends in a host error is counted, not hidden.
void BM_FullSweep(benchmark::State& state) {
  auto module = host::LoadedModule::Load(QRV_MODULE_FILE);
  auto model = module->CreateInstance(frame::identity::kClsidDDDataModel).As<host::IDDDataModel>();
  host::ReferenceHost h;
  h.RegisterAll(*model);
  h.AttachDataModel(model);
  for (const auto& [name, value] : ddhost::SimulatedInstrument())
    if (h.Find(name, host::kVariable)) h.SetValue(name, value);
  std::vector<std::pair<std::string, std::int32_t>> items;
  auto registry = h.Registry();
  for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
    auto ref = registry->GetAt(i)->GetReference();
    items.emplace_back(ref->GetName(), ref->GetKind());
  }
  std::int64_t errors = 0;
  for (auto _ : state) {
    for (const auto& [name, kind] : items) {
      try {
        h.ComputeItem(*model, name, kind);
      } catch (const host::AutomationError&) {
        ++errors;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items.size()));
  state.counters["host_errors_per_sweep"] =
      benchmark::Counter(static_cast<double>(errors) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)));
  h.AttachDataModel({});
}

}  // namespace

BENCHMARK(BM_FullSweep)->MinTime(kMinTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterAllItems)->MinTime(kMinTime)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  RegisterDispatchBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
