#include "tools/ddhost/method_view.h"

#include <cmath>
#include <stdexcept>

namespace ddhost {

using namespace host;

namespace {

using Values = std::vector<std::pair<std::string, Variant>>;

Values HostValues(ReferenceHost& host) {
  QuietHost quiet;
  Values out;
  auto registry = host.Registry();
  for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
    auto ref = registry->GetAt(i)->GetReference();
    if (ref->GetKind() == kVariable) out.emplace_back(ref->GetName(), host.GetValue(ref->GetName()));
  }
  return out;
}

// Values that are the same number count as unchanged whatever their subtype
// (an assignment of Integer 0 to a Long 0 changes nothing).
bool Same(const Variant& a, const Variant& b) {
  if (a.IsNumeric() && b.IsNumeric() && !a.IsEmpty() && !b.IsEmpty()) {
    const double x = a.ToDouble(), y = b.ToDouble();
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  return a == b;
}

Json Changed(const Values& before, const Values& after) {
  Json out = Json::object();
  for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
    if (!Same(before[i].second, after[i].second)) out[after[i].first] = VariantJson(after[i].second);
  return out;
}

Json Items(const std::vector<ExchangeItem>& items) {
  Json out = Json::array();
  for (const auto& item : items) {
    Json j;
    if (item.constant) j["constant"] = true;
    else j["ref"] = item.ref;
    j["value"] = VariantJson(item.value);
    out.push_back(j);
  }
  return out;
}

}  // namespace

std::string OpName(const CallRecord& call) {
  if (call.iface == "IMethodBuiltins" || call.member == "GetBuiltins" || call.member == "DispatchMethodBody")
    return call.member;
  if (call.iface == "new") return "new " + call.member;
  std::string iface = call.iface;
  if (iface.size() > 1 && iface[0] == 'I') iface.erase(0, 1);
  return iface + "." + call.member;
}

void ScriptResponse(SimulatedInstrument& instrument, const std::string& option) {
  try {
    const auto eq = option.find('=');
    if (eq == std::string::npos) throw std::invalid_argument("no '='");
    const auto at = option.find('@', eq);
    std::size_t used = 0;
    const int command = std::stoi(option.substr(0, eq), &used);
    if (used != eq) throw std::invalid_argument("command");
    const std::string code_text = option.substr(eq + 1, at == std::string::npos ? std::string::npos : at - eq - 1);
    const int code = std::stoi(code_text, &used);
    if (used != code_text.size() || code < 0 || code > 255) throw std::invalid_argument("code");
    int occurrence = 0;
    if (at != std::string::npos) {
      const std::string n = option.substr(at + 1);
      occurrence = std::stoi(n, &used);
      if (used != n.size() || occurrence < 1) throw std::invalid_argument("occurrence");
    }
    instrument.ScriptResponse(command, code, occurrence);
  } catch (const std::logic_error&) {
    throw std::runtime_error("--response wants CMD=CODE or CMD=CODE@N (CODE 0 to 255), not '" + option + "'");
  }
}

void LoadInstrument(SimulatedInstrument& instrument, ReferenceHost& host) {
  instrument.Load([&host](const std::string& name) -> std::optional<Variant> {
    if (!host.Find(name, kVariable)) return std::nullopt;
    Variant v = host.GetValue(name);
    if (v.IsEmpty()) return std::nullopt;
    return v;
  });
}

Json RunMethodJson(ReferenceHost& host, IDDDataModel& model, SimulatedInstrument& instrument,
                   const std::string& method, const RunOptions& options) {
  host.AttachInstrument(&instrument);
  host.LoadCommandTable(model);  // before the log is read: a host knows its commands before it runs a method
  const std::size_t log_before = host.LogLines().size();
  const Values before = HostValues(host);
  const Values device_before = instrument.Values();
  CallRecorder recorder;
  MethodTranscript transcript;
  {
    ScopedRecording on(recorder);
    transcript = host.RunMethod(model, method, options.settings);
  }
  Json j;
  j["method"] = method;
  Json calls = Json::array();
  for (const auto& c : recorder.Calls()) {
    Json call{{"op", OpName(c)}, {"args", c.arg_list}};
    call["result"] = c.result ? Json(*c.result) : Json(nullptr);
    calls.push_back(call);
  }
  j["calls"] = calls;
  Json exchanges = Json::array();
  for (const auto& e : transcript.exchanges)
    exchanges.push_back({{"command", e.command},
                         {"transaction", e.transaction},
                         {"request", Items(e.request)},
                         {"reply", Items(e.reply)},
                         {"response_code", e.response_code},
                         {"device_status", e.device_status}});
  j["exchanges"] = exchanges;
  j["prompts"] = transcript.prompts;
  j["changed"] = Changed(before, HostValues(host));
  j["device_changed"] = Changed(device_before, instrument.Values());
  j["aborted"] = transcript.aborted;
  if (options.log) {
    auto lines = host.LogLines();
    j["log"] = std::vector<std::string>(lines.begin() + static_cast<long>(log_before), lines.end());
  }
  return j;
}

}  // namespace ddhost
