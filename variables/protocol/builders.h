// The builders that turn a VariableDef into the host calls of the attribute
// and validity procedures.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "variables/protocol/definition.h"

namespace protocol {

// The attribute procedure of a variable: every block of the definition in its order.
ComPtr<host::IVariableAttrs> ComputeAttributes(const VariableDef& def, const ComPtr<host::IKernel>& Kernel,
                                               const ComPtr<host::IComponentModel>& ComponentModel,
                                               ComPtr<host::IVariableAttrs>& Obj);
// The validity procedure: True, then the condition; nothing for an always-valid variable.
ComPtr<host::IVariableAttrs> ComputeValidity(const VariableDef& def, const ComPtr<host::IKernel>& Kernel,
                                             const ComPtr<host::IComponentModel>& ComponentModel,
                                             ComPtr<host::IVariableAttrs>& Obj);

// Adds the procedures of every definition; the definitions must outlive the module's use.
void AddVariables(frame::ProvidedProcedures& provided, const std::vector<VariableDef>& defs);

// A new item reference (the module never changes one after handing it over).
ComPtr<host::IItemReference> NewReference(std::string_view name, std::int32_t kind);

// The module's access-code settings: QRV_SERVICE_CODE (default 3957) and
// QRV_CUSTOMER_CODE (default 84). Only compared with what the user entered.
std::int64_t ServiceCodeSetting();
std::int64_t CustomerCodeSetting();

}  // namespace protocol
