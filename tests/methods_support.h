// A reference host running the module's methods against the simulated
// instrument, both starting from ddhost's defaults; each run's calls recorded.
#pragma once

#include <string>
#include <vector>

#include "host/reference_host/instrument.h"
#include "tests/test_support.h"
#include "tools/ddhost/method_view.h"
#include "tools/ddhost/simulated_instrument.h"

namespace qrvtest {

class MethodHost : public RegisteredHost {
 protected:
  void SetUp() override {
    RegisteredHost::SetUp();
    Host().AttachDataModel(Model());
    for (const auto& [name, value] : ddhost::SimulatedInstrument())
      if (Host().Find(name, host::kVariable)) Host().SetValue(name, value);
    ddhost::LoadInstrument(instrument_, Host());
    Host().AttachInstrument(&instrument_);
  }

  // A value in the host and in the instrument alike (as ddhost --set).
  void Set(const std::string& name, const host::Variant& value) {
    Host().SetValue(name, value);
    if (instrument_.Keeps(name)) instrument_.Set(name, value);
  }
  void Set(const std::string& name, std::int32_t value) { Set(name, host::Variant::Long(value)); }

  host::MethodTranscript Run(const std::string& method, const host::MethodRunSettings& settings = {}) {
    recorder_.Clear();
    host::ScopedRecording on(recorder_);
    return Host().RunMethod(*Model(), method, settings);
  }

  // The op names of the last run's calls, as a transcript shows them.
  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const auto& c : recorder_.Calls()) ops.push_back(ddhost::OpName(c));
    return ops;
  }
  // The calls of one op with their arguments, "op(a, b) -> result".
  std::vector<std::string> Calls(const std::string& op = "") const {
    std::vector<std::string> out;
    for (const auto& c : recorder_.Calls()) {
      if (!op.empty() && ddhost::OpName(c) != op) continue;
      std::string s = ddhost::OpName(c) + "(" + c.args + ")";
      if (c.result) s += " -> " + *c.result;
      out.push_back(s);
    }
    return out;
  }
  std::int64_t Value(const std::string& name) { return Host().GetValue(name).ToInt64(); }
  std::int64_t DeviceValue(const std::string& name) const { return instrument_.Get(name).ToInt64(); }

  // The commands of a run's exchanges in order.
  static std::vector<std::int32_t> Commands(const host::MethodTranscript& t) {
    std::vector<std::int32_t> out;
    for (const auto& e : t.exchanges) out.push_back(e.command);
    return out;
  }

  host::SimulatedInstrument instrument_;
  host::CallRecorder recorder_;
};

}  // namespace qrvtest
