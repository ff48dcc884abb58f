// What every method body shares: its frame (character arrays, the built-in
// services, the status-handling preamble, the retry count), the abort check
// after each exchange with the user or the instrument, and the abort
// processing that runs the execution's abort methods. A body itself is a
// short function of steps over an Execution; its frame is data.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/procedures.h"

namespace methods {

using host::ComPtr;

// The status-handling preamble a body makes, in one of three forms.
enum class Preamble {
  kNone,
  kStandard,  // all four settings at the start, and again before every ordinary return
  kResetCcf,  // the four settings in the order of the configuration-flag reset, at the start only
  kSendOnly,  // the two first-source settings twice, at the start only
};

class Execution;
using Steps = std::function<void(Execution&)>;

struct BodyDef {
  // Character arrays, created and sized in this order before the built-in
  // services are obtained: a status array of 3, or the display arrays.
  std::vector<std::int32_t> arrays;
  Preamble preamble = Preamble::kNone;
  std::optional<std::int16_t> retries;  // set right after the opening preamble
  Steps steps;                          // empty: the body only obtains its built-in services
};

// One method: its attributes and its body. A label of none is the method's own name.
struct MethodDef {
  std::string_view name;
  std::optional<std::string_view> label;
  std::optional<std::string_view> help;
  bool help_first = false;  // the help is set before the label
  std::optional<std::int32_t> class_flag;
  BodyDef body;
};

inline constexpr std::int32_t kStatusArraySize = 3;

// One running body: its arguments, its arrays and its built-in services.
// The four operations after which the abort check runs are the only way a
// body sends or prompts; when an abort is acted on they do not return.
class Execution {
 public:
  Execution(const frame::Kernel& kernel, const frame::ComponentModel& model, std::string& name,
            ComPtr<host::IUnknown>& obj, std::int16_t& in_abort);

  // The character arrays of the frame, in the order of BodyDef::arrays.
  const ComPtr<host::IMethodCharArray>& Array(std::size_t index) const;
  host::IMethodBuiltins& Builtins() const;

  std::int16_t Int(std::string_view variable) const;   // GetIntValue
  std::int16_t Long(std::string_view variable) const;  // GetLongValue
  double Float(std::string_view variable) const;       // GetFloatValue
  void AssignInt(std::string_view variable, std::int32_t value) const;
  void AssignLong(std::string_view variable, std::int32_t value) const;
  void AssignVar(std::string_view destination, std::string_view source) const;

  // Each followed by the abort check.
  void Send(std::int16_t command);  // with the status array, the frame's first array
  void SendCommandTrans(std::int16_t command, std::int16_t transaction);
  void Acknowledge(const std::string& prompt);
  void DisplayResponseStatus(std::int16_t command, std::int16_t code);

  // Something the body must undo before the abort processing, should an abort
  // be acted on from now until it is cleared (an empty function).
  void BeforeAbortProcessing(std::function<void()> undo) { undo_ = std::move(undo); }

  // The frame around a body's steps (body frame steps 1 to 5).
  static void Run(const BodyDef& body, const frame::Kernel& kernel, const frame::ComponentModel& model,
                  std::string& name, ComPtr<host::IUnknown>& obj, std::int16_t& in_abort);

 private:
  struct Ended {};  // unwinds a body whose abort was acted on
  void AbortCheck();
  void ProcessAbort();
  void MakePreamble(Preamble form) const;

  const frame::Kernel& kernel_;
  const frame::ComponentModel& model_;
  std::string& name_;
  ComPtr<host::IUnknown>& obj_;
  std::int16_t& in_abort_;
  std::vector<ComPtr<host::IMethodCharArray>> arrays_;
  ComPtr<host::IMethodBuiltins> builtins_;
  ComPtr<host::IMethodBuiltins2> builtins2_;  // held to the end, never called
  std::function<void()> undo_;
};

// The attribute, validity and body procedures of each method.
void AddMethods(frame::ProvidedProcedures& provided, const std::vector<MethodDef>& methods);

// The families, each in its own file.
const std::vector<MethodDef>& ConfigurationOptionMethods();
const std::vector<MethodDef>& StatusMethods();
const std::vector<MethodDef>& MessageMethods();

}  // namespace methods
