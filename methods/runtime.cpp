/*
 * Runs method bodies against the host's built-in services and registers each MethodDef with the
 * provided procedures. AddMethods wraps a definition in attribute, validity and body callbacks,
 * and the body callback calls Execution::Run. Run creates the body's character arrays, obtains the
 * built-ins from the component model, applies the preamble and retries, and then runs the steps.
 * Each send, command, prompt or status display is followed by AbortCheck. On an abort, AbortCheck
 * runs any pending undo, dispatches the host's abort methods and throws Ended, which Run catches.
 */
#include "methods/runtime.h"

#include "frame/dispatch.h"
#include "host/reference_host/recorder.h"
#include "variables/protocol/presets.h"

namespace methods {

namespace {

constexpr const char* kSource = "QRVTMB_HC9B30201.Methods";

// Every failure here becomes an AutomationError tagged with kSource.
[[noreturn]] void Fail(host::HRESULT hr, const std::string& what) { throw host::AutomationError(hr, kSource, what); }

// Returns the same reference it was given, so a check can wrap an expression in place.
template <class T>
const ComPtr<T>& Required(const ComPtr<T>& object, const std::string& what) {
  if (!object) Fail(host::E_POINTER, "the host gave no " + what);
  return object;
}

constexpr std::int32_t kAction = 0;
constexpr std::int32_t kAllStatusBits = 255;

}  // namespace

Execution::Execution(const frame::Kernel& kernel, const frame::ComponentModel& model, std::string& name,
                     ComPtr<host::IUnknown>& obj, std::int16_t& in_abort)
    : kernel_(kernel), model_(model), name_(name), obj_(obj), in_abort_(in_abort) {}

const ComPtr<host::IMethodCharArray>& Execution::Array(std::size_t index) const {
  // For example, Array(1) in a body that declared one size fails here rather than reading past the
  // vector.
  if (index >= arrays_.size()) Fail(host::E_UNEXPECTED, name_ + " has no character array " + std::to_string(index));
  return arrays_[index];
}

host::IMethodBuiltins& Execution::Builtins() const { return *builtins_; }

std::int16_t Execution::Int(std::string_view variable) const { return builtins_->GetIntValue(std::string(variable)); }
std::int16_t Execution::Long(std::string_view variable) const { return builtins_->GetLongValue(std::string(variable)); }
double Execution::Float(std::string_view variable) const {
  // Starts at 0, so a host that leaves the out parameter untouched yields 0.
  double value = 0;
  builtins_->GetFloatValue(std::string(variable), value);
  return value;
}
// The values bodies assign are 0, 1, small codes and matrix addresses, all within 16 bits.
void Execution::AssignInt(std::string_view variable, std::int32_t value) const {
  builtins_->AssignInt(std::string(variable), static_cast<std::int16_t>(value));
}
void Execution::AssignLong(std::string_view variable, std::int32_t value) const {
  builtins_->AssignLong(std::string(variable), static_cast<std::int16_t>(value));
}
void Execution::AssignVar(std::string_view destination, std::string_view source) const {
  builtins_->AssignVar(std::string(destination), std::string(source));
}

void Execution::Send(std::int16_t command) {
  // The first character array serves as the status buffer, so any body that calls Send must
  // declare at least one array.
  auto status = Array(0);
  builtins_->Send(command, status);
  AbortCheck();
}

void Execution::SendCommandTrans(std::int16_t command, std::int16_t transaction) {
  builtins_->SendCommandTrans(command, transaction);
  AbortCheck();
}

void Execution::Acknowledge(const std::string& prompt) {
  builtins_->Acknowledge(prompt, host::Variant::Integer(0));
  AbortCheck();
}

void Execution::DisplayResponseStatus(std::int16_t command, std::int16_t code) {
  builtins_->DisplayResponseStatus(command, code);
  AbortCheck();
}

// An abort is acted on only by a body that is not itself an abort method.
void Execution::AbortCheck() {
  std::int16_t aborted = host::VARIANT_FALSE;
  builtins_->GetAborted(aborted);
  if (aborted == host::VARIANT_FALSE || in_abort_ != host::VARIANT_FALSE) return;
  if (undo_) {
    auto undo = std::move(undo_);
    undo_ = nullptr;
    undo();
  }
  ProcessAbort();
  // Unwinds out of the steps to Run, which catches it and skips the closing preamble.
  throw Ended{};
}

// Each listed abort method is recorded and then dispatched with nested_in_abort set to true, so
// its own checks do not act on the pending abort. The item registry is required on every
// iteration, so a missing component model fails at the first listed method. Afterwards the list is
// fetched again, and the kernel is asked for each method's attributes.
void Execution::ProcessAbort() {
  auto list = builtins_->GetAbortMethods();
  for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
    auto ref = list->GetAt(i);
    if (!ref) Fail(host::E_POINTER, "abort method " + std::to_string(i + 1) + " of " + name_ + " is no item reference");
    auto registry = Required(model_ ? model_->GetItems() : nullptr, "item registry");
    // The view is held for the step and not used; a name the registry does not
    // know has none, and its body is looked for by name all the same.
    auto item = registry->GetItem(ref);
    const ComPtr<host::IMethodAttrs> view = item ? item->AsMethod() : nullptr;
    std::string method = ref->GetName();
    std::int16_t nested_in_abort = host::VARIANT_TRUE;
    host::RecordCall("IDDDataModel", "DispatchMethodBody",
                     {host::RecordArg(method), host::RecordUnknownArg(obj_), host::RecordArg(nested_in_abort)});
    frame::DispatchMethodBody(kernel_, model_, method, obj_, nested_in_abort);
  }
  auto again = builtins_->GetAbortMethods();
  ComPtr<host::IMethodAttrs> held;
  for (std::int32_t i = 0; again && i < again->GetCount(); ++i) held = Required(kernel_, "kernel")->GetMethod(again->GetAt(i));
}

// Every action is kAction (0) for all response codes and all 255 status bits. kStandard and
// kResetCcf set the same four actions in a different order, and kSendOnly sets only the two
// non-transmitter actions, twice.
void Execution::MakePreamble(Preamble form) const {
  auto& b = *builtins_;
  switch (form) {
    case Preamble::kNone: break;
    case Preamble::kStandard:
      b.SetAllResponseCodesAction(kAction);
      b.SetDeviceStatusAction(kAllStatusBits, kAction);
      b.SetXmtrAllResponseCodesAction(kAction);
      b.SetXmtrDeviceStatusAction(kAllStatusBits, kAction);
      break;
    case Preamble::kResetCcf:
      b.SetAllResponseCodesAction(kAction);
      b.SetXmtrAllResponseCodesAction(kAction);
      b.SetDeviceStatusAction(kAllStatusBits, kAction);
      b.SetXmtrDeviceStatusAction(kAllStatusBits, kAction);
      break;
    case Preamble::kSendOnly:
      for (int i = 0; i < 2; ++i) {
        b.SetAllResponseCodesAction(kAction);
        b.SetDeviceStatusAction(kAllStatusBits, kAction);
      }
      break;
  }
}

void Execution::Run(const BodyDef& body, const frame::Kernel& kernel, const frame::ComponentModel& model,
                    std::string& name, ComPtr<host::IUnknown>& obj, std::int16_t& in_abort) {
  Execution x(kernel, model, name, obj, in_abort);
  // Arrays are created in declaration order, so Array(i) is the array of the i-th declared size.
  for (std::int32_t size : body.arrays) {
    auto array = host::Create<host::IMethodCharArray>(host::HostClass::MethodCharArray);
    array->SetSize(size);
    x.arrays_.push_back(std::move(array));
  }
  auto services = Required(model, "component model")->GetBuiltins(obj, name);
  x.builtins_ = Required(services.As<host::IMethodBuiltins>(), "built-in services for " + name);
  x.builtins2_ = Required(x.builtins_.As<host::IMethodBuiltins2>(), "second view of the built-in services for " + name);
  x.MakePreamble(body.preamble);
  // Retries are set only when the body gives a count; otherwise the host's setting stands.
  if (body.retries) x.builtins_->SetNumberOfRetries(*body.retries);
  try {
    if (body.steps) body.steps(x);
  } catch (const Ended&) {
    return;  // no closing preamble after the abort processing
  }
  // Only the standard preamble is applied again after the steps finish normally.
  if (body.preamble == Preamble::kStandard) x.MakePreamble(Preamble::kStandard);
}

void AddMethods(frame::ProvidedProcedures& provided, const std::vector<MethodDef>& methods) {
  for (const MethodDef& def : methods) {
    frame::MethodProcedures p;
    // The captured definition must outlive the provided procedures; the static method tables
    // supply that. The label defaults to the name, and help_first decides whether the help text is
    // set before or after the label. With a class flag, the class is reset and then only that flag
    // is set, on a freshly fetched class object.
    p.attrs = [&def](const frame::Kernel& k, const frame::ComponentModel& m, ComPtr<host::IMethodAttrs>& Obj) {
      if (!Obj) Fail(host::E_POINTER, "no method object was passed for " + std::string(def.name));
      const std::string label(def.label.value_or(def.name));
      if (def.help && def.help_first) Obj->SetHelp(std::string(*def.help));
      Obj->SetLabel(label);
      if (def.help && !def.help_first) Obj->SetHelp(std::string(*def.help));
      if (def.class_flag) {
        auto flags = Required(Obj->GetClass(), "class flags");
        protocol::ResetMethodClass(k, m, flags);
        Required(Obj->GetClass(), "class flags")->SetFlag(*def.class_flag, true);
      }
      return Obj;
    };
    // Every method keeps the validity the host holds.
    p.validity = [](const frame::Kernel&, const frame::ComponentModel&, ComPtr<host::IMethodAttrs>& Obj) { return Obj; };
    p.body = [&def](const frame::Kernel& k, const frame::ComponentModel& m, std::string& Name,
                    ComPtr<host::IUnknown>& Obj, std::int16_t& InAbort) {
      Execution::Run(def.body, k, m, Name, Obj, InAbort);
    };
    provided.methods.push_back({def.name, std::move(p)});
  }
}

}  // namespace methods
