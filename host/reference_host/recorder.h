// Optional log of every call into a host object, in order, so tests can check
// the orders and counts of the protocol from the host's side.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "host/com/com.h"
#include "host/com/variant.h"

namespace host {

struct IItemReference;

struct CallRecord {
  std::string iface;   // "IVariableAttrs", or "new" for an object creation
  std::string member;  // "SetLabel", or the class name for a creation
  std::string args;    // arguments joined with ", "
  std::vector<std::string> arg_list;  // the same arguments one by one
  std::optional<std::string> result;  // what the call gave back, where the object records it

  std::string ToString() const;  // "IVariableAttrs.SetLabel(\"Tag\")"
};

class CallRecorder {
 public:
  void Record(CallRecord record) { calls_.push_back(std::move(record)); }
  // Sets the result of the call recorded under a handle of RecordCall.
  void SetResult(std::size_t handle, std::string result);
  const std::vector<CallRecord>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // Calls matching interface and member ("" matches any).
  std::vector<CallRecord> Filter(const std::string& iface, const std::string& member = "") const;
  std::size_t Count(const std::string& iface, const std::string& member = "") const;

 private:
  std::vector<CallRecord> calls_;
};

// The recorder that host objects write to; none by default.
CallRecorder* ActiveRecorder();
void SetActiveRecorder(CallRecorder* recorder);

// Installs a recorder for a scope.
class ScopedRecording {
 public:
  explicit ScopedRecording(CallRecorder& recorder) : previous_(ActiveRecorder()) { SetActiveRecorder(&recorder); }
  ~ScopedRecording() { SetActiveRecorder(previous_); }
  ScopedRecording(const ScopedRecording&) = delete;
  ScopedRecording& operator=(const ScopedRecording&) = delete;

 private:
  CallRecorder* previous_;
};

// Argument formatting for records.
std::string RecordArg(const std::string& text);
std::string RecordArg(const char* text);
std::string RecordArg(std::int64_t number);
std::string RecordArg(std::int32_t number);
std::string RecordArg(std::int16_t number);
std::string RecordArg(bool value);
std::string RecordArg(const Variant& value);
std::string RecordArg(const ComPtr<IItemReference>& ref);
std::string RecordObjectArg(const void* object);  // "<object>" or "Nothing"

// Returns a handle for RecordResult, 0 when nothing was recorded.
std::size_t RecordCall(const char* iface, const char* member, std::initializer_list<std::string> args = {});
std::size_t RecordCall(const char* iface, const char* member, const std::vector<std::string>& args);
void RecordResult(std::size_t handle, std::string result);
// An object argument: a method execution by its label, else as RecordObjectArg.
std::string RecordUnknownArg(const ComPtr<IUnknown>& object);

// Host objects calling each other internally do so inside a QuietHost scope, so
// the record shows only what the caller asked for.
class QuietHost {
 public:
  QuietHost();
  ~QuietHost();
  QuietHost(const QuietHost&) = delete;
  QuietHost& operator=(const QuietHost&) = delete;
};

// A host that calls into the data model from inside its own quiet work (a
// computation on lookup or on path resolution) does so inside a ModuleCallout:
// what the module then calls are host calls of the running request again, which
// the call gate (host/reference_host/call_gate.h) counts and may fail. The record stays as quiet
// as before.
class ModuleCallout {
 public:
  ModuleCallout();
  ~ModuleCallout();
  ModuleCallout(const ModuleCallout&) = delete;
  ModuleCallout& operator=(const ModuleCallout&) = delete;

 private:
  int saved_;
};

// A host member that the module may call but that is not recorded (a list's
// GetCount or GetAt) still passes the call gate.
void PassHostCall(const char* iface, const char* member);

}  // namespace host
