// Name dispatch: one dispatcher per member of the data model. A name is found
// by exact, case-sensitive comparison with the registered names of the
// member's kind; a miss leaves Obj as the host passed it.
#pragma once

#include <string>
#include <vector>

#include "frame/procedures.h"

namespace frame {

ComPtr<host::IVariableAttrs> DispatchVarAttrs(const Kernel&, const ComponentModel&, const std::string& Name,
                                              ComPtr<host::IVariableAttrs>& Obj);
bool DispatchVarValidity(const Kernel&, const ComponentModel&, const std::string& Name,
                         ComPtr<host::IVariableAttrs>& Obj);
ComPtr<host::ICommandAttrs> DispatchCmdAttrs(const Kernel&, const ComponentModel&, const std::string& Name,
                                             ComPtr<host::ICommandAttrs>& Obj);
ComPtr<host::IMenuAttrs> DispatchMenuAttrs(const Kernel&, const ComponentModel&, const std::string& Name,
                                           ComPtr<host::IMenuAttrs>& Obj);
ComPtr<host::IEditDisplayAttrs> DispatchEditDisplayAttrs(const Kernel&, const ComponentModel&,
                                                         const std::string& Name,
                                                         ComPtr<host::IEditDisplayAttrs>& Obj);
ComPtr<host::IMethodAttrs> DispatchMethodAttrs(const Kernel&, const ComponentModel&, const std::string& Name,
                                               ComPtr<host::IMethodAttrs>& Obj);
bool DispatchMethodValidity(const Kernel&, const ComponentModel&, const std::string& Name,
                            ComPtr<host::IMethodAttrs>& Obj);
void DispatchMethodBody(const Kernel&, const ComponentModel&, std::string& Name, ComPtr<host::IUnknown>& Obj,
                        std::int16_t& InAbort);
ComPtr<host::IRefreshRelationAttrs> DispatchRefreshSpecifier(const Kernel&, const ComponentModel&,
                                                             const std::string& Name,
                                                             ComPtr<host::IRefreshRelationAttrs>& Obj);
ComPtr<host::IUnitRelationAttrs> DispatchUnitSpecifier(const Kernel&, const ComponentModel&,
                                                       const std::string& Name,
                                                       ComPtr<host::IUnitRelationAttrs>& Obj);
ComPtr<host::IWriteAsOneRelationAttrs> DispatchWriteAsOneSpecifier(const Kernel&, const ComponentModel&,
                                                                   const std::string& Name,
                                                                   ComPtr<host::IWriteAsOneRelationAttrs>& Obj);
ComPtr<host::IItemArrayAttrs> DispatchArrayAttrs(const Kernel&, const ComponentModel&, const std::string& Name,
                                                 ComPtr<host::IItemArrayAttrs>& Obj);
ComPtr<host::ICollectionAttrs> DispatchCollectionAttrs(const Kernel&, const ComponentModel&,
                                                       const std::string& Name,
                                                       ComPtr<host::ICollectionAttrs>& Obj);

// Consistency of what the subsystems provide: names that are not registered
// names of their kind, or that are provided twice ("kind:name" each).
std::vector<std::string> ProvidedNameFaults();
// Whether an item has procedures yet (kind code and name).
bool IsDescribed(std::int32_t kind, std::string_view name);

}  // namespace frame
