// The reference host: kernel, component model, item registry and message log
// in memory, plus the requests a careful host makes of a data model.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/hartcomps.h"

namespace host {

class HostKernel;

class ReferenceHost {
 public:
  ReferenceHost();
  ~ReferenceHost();
  ReferenceHost(const ReferenceHost&) = delete;
  ReferenceHost& operator=(const ReferenceHost&) = delete;

  ComPtr<IKernel> Kernel() const { return kernel_; }
  ComPtr<IComponentModel> ComponentModel() const { return model_; }
  ComPtr<IItemReferenceList> CommandList() const { return commands_; }
  ComPtr<IItemReferenceList> RelationList() const { return relations_; }
  ComPtr<IItemRegistry> Registry() const;
  std::vector<std::string> LogLines() const;

  // Runs the eight registration members in the order of the interface.
  void RegisterAll(IDDDataModel& model);

  // The data model the host computes attributes with. With it attached, the
  // kernel computes a variable, array or collection before it first hands it
  // out (a copied entry text needs the source's entries), and computes an
  // array or collection afresh, inside the running request, whenever a path
  // through it is resolved.
  void AttachDataModel(ComPtr<IDDDataModel> model);

  // Failure injection, off by default: with k >= 1 the k-th host call of every
  // following request raises an automation error (host/call_gate.h); 0 turns it
  // off at once, even inside a request.
  void FailHostCall(std::uint64_t k);

  // Starts a request that the caller then sends to the data model itself (a
  // method body run): the same fresh start each Compute request below makes.
  void StartRequest();

  // Lookups of registered items (last registration of the name wins); empty when absent.
  ComPtr<IDDItem> Find(const std::string& name) const;
  ComPtr<IDDItem> Find(const std::string& name, std::int32_t kind) const;
  ComPtr<IVariableAttrs> Variable(const std::string& name) const;  // raises when absent

  // Current values, as the host holds them.
  void SetValue(const std::string& name, const Variant& value);
  Variant GetValue(const std::string& name) const;

  // Requests as a careful host makes them: the entry lists of a variable and
  // the transaction list of a command start empty for each computation.
  ComPtr<IVariableAttrs> ComputeVarAttrs(IDDDataModel& model, const std::string& name);
  ComPtr<IVariableAttrs> ComputeVarType(IDDDataModel& model, const std::string& name);
  bool ComputeVarValidity(IDDDataModel& model, const std::string& name);
  ComPtr<ICommandAttrs> ComputeCmdAttrs(IDDDataModel& model, const std::string& name);
  ComPtr<IItemArrayAttrs> ComputeArrayAttrs(IDDDataModel& model, const std::string& name);
  ComPtr<ICollectionAttrs> ComputeCollectionAttrs(IDDDataModel& model, const std::string& name);
  ComPtr<IMethodAttrs> ComputeMethodAttrs(IDDDataModel& model, const std::string& name);
  bool ComputeMethodValidity(IDDDataModel& model, const std::string& name);
  ComPtr<IMenuAttrs> ComputeMenuAttrs(IDDDataModel& model, const std::string& name);
  ComPtr<IEditDisplayAttrs> ComputeEditDisplayAttrs(IDDDataModel& model, const std::string& name);
  ComPtr<IRefreshRelationAttrs> ComputeRefreshSpecifier(IDDDataModel& model, const std::string& name);
  ComPtr<IUnitRelationAttrs> ComputeUnitSpecifier(IDDDataModel& model, const std::string& name);

 private:
  template <class I>
  ComPtr<I> Registered(const std::string& name, std::int32_t kind) const;
  ComPtr<IVariableAttrs> FreshVariable(const std::string& name);
  HostKernel* Kernel_() const;

  ComPtr<IKernel> kernel_;
  ComPtr<IComponentModel> model_;
  ComPtr<IItemReferenceList> commands_;
  ComPtr<IItemReferenceList> relations_;
};

// A new item reference, made through the host library like the module makes one.
ComPtr<IItemReference> NewReference(const std::string& name, std::int32_t kind);

}  // namespace host
