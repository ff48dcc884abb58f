/*
 * Host objects report each call through RecordCall, which appends a CallRecord to the active
 * recorder and also asks the call gate whether the call should fail. Two counters decide both.
 * g_quiet is above zero inside any QuietHost and stops recording. g_internal is raised by
 * QuietHost and zeroed by ModuleCallout, and keeps the gate from counting. RecordCall returns a
 * one-based handle that RecordResult later uses to attach the call's result.
 */
#include "host/reference_host/recorder.h"

#include "host/reference_host/call_gate.h"
#include "host/reference_host/hartcomps.h"

namespace host {

namespace {
CallRecorder* g_recorder = nullptr;
// Depth of nested QuietHost scopes; calls are recorded only while it is zero.
int g_quiet = 0;
int g_internal = 0;  // the host's own work, outside any module callout
}

QuietHost::QuietHost() {
  ++g_quiet;
  ++g_internal;
}
QuietHost::~QuietHost() {
  --g_quiet;
  --g_internal;
}

// Zeroes the internal depth but leaves g_quiet alone, so calls the module makes inside the callout
// pass the gate yet stay unrecorded; the destructor restores the depth of the enclosing quiet
// scope.
ModuleCallout::ModuleCallout() : saved_(g_internal) { g_internal = 0; }
ModuleCallout::~ModuleCallout() { g_internal = saved_; }

void PassHostCall(const char* iface, const char* member) {
  if (g_internal == 0 && call_gate::Pass(iface, member)) call_gate::Raise();
}

CallRecorder* ActiveRecorder() { return g_recorder; }
void SetActiveRecorder(CallRecorder* recorder) { g_recorder = recorder; }

std::string CallRecord::ToString() const { return iface + "." + member + "(" + args + ")"; }

std::vector<CallRecord> CallRecorder::Filter(const std::string& iface, const std::string& member) const {
  std::vector<CallRecord> out;
  for (const auto& c : calls_)
    if ((iface.empty() || c.iface == iface) && (member.empty() || c.member == member)) out.push_back(c);
  return out;
}

std::size_t CallRecorder::Count(const std::string& iface, const std::string& member) const {
  return Filter(iface, member).size();
}

std::string RecordArg(const std::string& text) { return "\"" + text + "\""; }
std::string RecordArg(const char* text) { return RecordArg(std::string(text)); }
std::string RecordArg(std::int64_t number) { return std::to_string(number); }
std::string RecordArg(std::int32_t number) { return std::to_string(number); }
std::string RecordArg(std::int16_t number) { return std::to_string(number); }
std::string RecordArg(bool value) { return value ? "True" : "False"; }
std::string RecordArg(const Variant& value) { return value.Describe(); }
std::string RecordArg(const ComPtr<IItemReference>& ref) {
  if (!ref) return "Nothing";
  QuietHost quiet;
  // The quiet scope keeps the reference's own GetName and GetKind calls out of both the record and
  // the gate.
  return "ref(" + ref->GetName() + "," + std::to_string(ref->GetKind()) + ")";
}
std::string RecordObjectArg(const void* object) { return object ? "<object>" : "Nothing"; }

std::size_t RecordCall(const char* iface, const char* member, std::initializer_list<std::string> args) {
  return RecordCall(iface, member, std::vector<std::string>(args));
}

std::size_t RecordCall(const char* iface, const char* member, const std::vector<std::string>& args) {
  // A call the gate fails is still recorded: it was made.
  const bool fails = g_internal == 0 && call_gate::Pass(iface, member);
  std::size_t handle = 0;
  if (g_recorder && g_quiet == 0) {
    std::string joined;
    for (const auto& a : args) {
      if (!joined.empty()) joined += ", ";
      joined += a;
    }
    g_recorder->Record({iface, member, std::move(joined), args, std::nullopt});
    // The handle is the new record's one-based position: the third call recorded gets 3, and
    // SetResult later writes calls_[2].
    handle = g_recorder->Calls().size();
  }
  // Raised only after recording, so a failed call still appears in the log.
  if (fails) call_gate::Raise();
  return handle;
}

void CallRecorder::SetResult(std::size_t handle, std::string result) {
  // Handle 0 (nothing recorded) and handles past the list, as after Clear, are ignored.
  if (handle >= 1 && handle <= calls_.size()) calls_[handle - 1].result = std::move(result);
}

void RecordResult(std::size_t handle, std::string result) {
  if (g_recorder && handle) g_recorder->SetResult(handle, std::move(result));
}

std::string RecordUnknownArg(const ComPtr<IUnknown>& object) {
  // The label is read quietly; any other object shows as "<object>" or "Nothing".
  if (auto execution = object.As<IMethodExecution>()) {
    QuietHost quiet;
    return execution->GetLabel();
  }
  return RecordObjectArg(object.Get());
}

}  // namespace host
