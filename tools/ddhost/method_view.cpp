/*
 * Runs one method on a reference host with a simulated instrument attached and reports the run as
 * one JSON transcript. RunMethodJson snapshots the host's variables and the instrument's values
 * first, records calls only while the method runs, then lists the recorded calls and exchanges and
 * diffs the snapshots with Changed. ParseResponse reads a --response option, and LoadInstrument
 * seeds the instrument from host variables through a lookup callback.
 */
#include "tools/ddhost/method_view.h"

#include <cmath>
#include <stdexcept>

#include "host/support/text.h"
#include "tools/ddhost/set_value.h"

namespace ddhost {

using namespace host;

namespace {

using Values = std::vector<std::pair<std::string, Variant>>;

// Walks the registry in order and keeps only references of kind kVariable, reading each one's
// value by name.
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
    // NaN never equals itself under ==, so two NaNs are matched here explicitly and count as
    // unchanged.
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  return a == b;
}

// Pairs entries by index, not by name, so both lists must name their values in the same order;
// entries past the shorter list are ignored. Example: before {a:1, b:2}, after {a:1, b:3} gives
// {"b": 3}.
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

ScriptedResponse ParseResponse(const std::string& option) {
  const auto eq = option.find('=');
  if (eq == std::string::npos)
    throw InputError("--response wants CMD=CODE or CMD=CODE@N (CMD a command number, CODE 0 to 255, N from 1), not '" +
                     host::Printable(option) + "'");
  // The search for '@' starts at '=', so an '@' before it never splits the text. Example: "3=16@2"
  // gives command 3, code 16, occurrence 2; without '@' the occurrence stays 0.
  const auto at = option.find('@', eq);
  // Each number by the value rule: decimal or 0x, the whole text.
  const auto number = [&](const char* what, const std::string& text, std::int64_t least, std::int64_t most) {
    try {
      return static_cast<std::int32_t>(ParseWholeNumber(text, least, most));
    } catch (const InputError& e) {
      throw InputError("--response " + host::Printable(option) + ": " + what + " " + e.what());
    }
  };
  ScriptedResponse r;
  r.command = number("the command", option.substr(0, eq), 0, INT32_MAX);
  r.code = number("the response code",
                  option.substr(eq + 1, at == std::string::npos ? std::string::npos : at - eq - 1), 0, 255);
  if (at != std::string::npos) r.occurrence = number("the exchange", option.substr(at + 1), 1, INT32_MAX);
  return r;
}

void LoadInstrument(SimulatedInstrument& instrument, ReferenceHost& host) {
  instrument.Load([&host](const std::string& name) -> std::optional<Variant> {
    // An unknown name or an Empty value gives nullopt to the instrument.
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
  // Counted after LoadCommandTable, so the "log" slice below holds only lines written by the run
  // itself.
  const std::size_t log_before = host.LogLines().size();
  const Values before = HostValues(host);
  const Values device_before = instrument.Values();
  CallRecorder recorder;
  MethodTranscript transcript;
  {
    // The braces end recording as soon as RunMethod returns, before the transcript is built.
    ScopedRecording on(recorder);
    transcript = host.RunMethod(model, method, options.settings);
  }
  Json j;
  j["method"] = method;
  Json calls = Json::array();
  for (const auto& c : recorder.Calls()) {
    Json call{{"op", OpName(c)}, {"args", c.arg_list}};
    // A call without a result is shown as null.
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
  // The host is read again after the run, so values the method assigned appear here.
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
