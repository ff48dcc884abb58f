// The reference host: kernel, component model, item registry and message log
// in memory, plus the requests a careful host makes of a data model.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/reference_host/hartcomps.h"
#include "host/reference_host/method_run.h"

namespace host {

class HostKernel;
class SimulatedInstrument;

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
  // following request raises an automation error (host/reference_host/call_gate.h); 0 turns it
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
  // The request a host makes for an item of that kind (a variable's or a
  // method's attributes and then its validity), as a sweep over every item does.
  void ComputeItem(IDDDataModel& model, const std::string& name, std::int32_t kind);

  // ---- methods (host/reference_host/method_run.cpp)
  // The instrument the host talks to; not owned. Without one, a send fails.
  void AttachInstrument(SimulatedInstrument* instrument) { instrument_ = instrument; }
  SimulatedInstrument* Instrument() const { return instrument_; }
  // The language prompts are shown in (a host setting): "en", "de", "fr", "kt", "it".
  void SetLanguage(std::string language) { language_ = std::move(language); }
  const std::string& Language() const { return language_; }
  // Learns every command's number once, by computing each registered command
  // quietly, as a host reads its command table; afterwards a lookup by number.
  void LoadCommandTable(IDDDataModel& model);
  std::string CommandNamed(IDDDataModel& model, std::int32_t number);  // raises for no such command
  bool DescribesCommand(IDDDataModel& model, std::int32_t number);
  // One exchange: the command computed through the module, the request's
  // current values to the instrument, the reply's values stored. Without a
  // transaction number the command's only or first transaction.
  ExchangeRecord Exchange(IDDDataModel& model, std::int32_t command, std::optional<std::int32_t> transaction);
  // Runs a method as a host does: a new execution object as Obj, InAbort false.
  MethodTranscript RunMethod(IDDDataModel& model, const std::string& name, const MethodRunSettings& settings = {});

 private:
  template <class I>
  ComPtr<I> Registered(const std::string& name, std::int32_t kind) const;
  ComPtr<IVariableAttrs> FreshVariable(const std::string& name);
  HostKernel* Kernel_() const;

  ComPtr<IKernel> kernel_;
  ComPtr<IComponentModel> model_;
  ComPtr<IItemReferenceList> commands_;
  ComPtr<IItemReferenceList> relations_;
  SimulatedInstrument* instrument_ = nullptr;
  std::string language_ = "en";
  std::map<std::int32_t, std::string> command_numbers_;
};

// A new item reference, made through the host library like the module makes one.
ComPtr<IItemReference> NewReference(const std::string& name, std::int32_t kind);

}  // namespace host
