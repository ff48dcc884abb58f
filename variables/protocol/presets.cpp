/*
 * Each preset first checks that the host handed over the object it works on, and raises an
 * E_POINTER automation error naming the preset if not. It then writes False to every flag it
 * covers, one call per index in ascending order. The kernel and component model arguments are not
 * used.
 */
#include "variables/protocol/presets.h"

namespace protocol {

namespace {
template <class T>
T& Present(T& object, const char* source, const char* what) {
  if (!object) throw host::AutomationError(host::E_POINTER, source, std::string("no ") + what + " was given");
  return object;
}
}  // namespace

void ResetVariableClass(const ComPtr<host::IKernel>&, const ComPtr<host::IComponentModel>&,
                        ComPtr<host::IClassFlags>& flags) {
  Present(flags, "ResetVariableClass", "class flag set");
  // The bound is inclusive, so indices 0 to 12 make 13 calls.
  for (std::int32_t i = 0; i <= 12; ++i) flags->SetFlag(i, false);
}

void ClearVariableHandling(const ComPtr<host::IKernel>&, const ComPtr<host::IComponentModel>&,
                           ComPtr<host::IVariableAttrs>& Obj) {
  Present(Obj, "ClearVariableHandling", "variable object");
  Obj->SetHandling(0, false);
  Obj->SetHandling(1, false);
}

void ResetMethodClass(const ComPtr<host::IKernel>&, const ComPtr<host::IComponentModel>&,
                      ComPtr<host::IMethodClassFlags>& flags) {
  Present(flags, "ResetMethodClass", "method class flag set");
  for (std::int32_t i = 0; i <= 10; ++i) flags->SetFlag(i, false);
}

}  // namespace protocol
