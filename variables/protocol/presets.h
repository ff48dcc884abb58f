// Presets that bring a host object's flag set to a known state before an item
// procedure sets its own flags, so nothing set by an earlier request survives.
#pragma once

#include "host/reference_host/hartcomps.h"

namespace protocol {

using host::ComPtr;

// Sets the 13 class flags of a variable to False, index 0 first.
void ResetVariableClass(const ComPtr<host::IKernel>& Kernel, const ComPtr<host::IComponentModel>& ComponentModel,
                        ComPtr<host::IClassFlags>& flags);
// Sets WRITE (0) and then READ (1) to False.
void ClearVariableHandling(const ComPtr<host::IKernel>& Kernel, const ComPtr<host::IComponentModel>& ComponentModel,
                           ComPtr<host::IVariableAttrs>& Obj);
// Sets the 11 class flags of a method to False, index 0 first.
void ResetMethodClass(const ComPtr<host::IKernel>& Kernel, const ComPtr<host::IComponentModel>& ComponentModel,
                      ComPtr<host::IMethodClassFlags>& flags);

}  // namespace protocol
