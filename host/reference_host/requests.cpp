#include "host/reference_host/requests.h"

#include "host/reference_host/recorder.h"

namespace host {

namespace {

// A request for a name the host does not hold as an item of the kind: a new
// object of the kind, named as asked, goes to the module, which must take it
// as a miss.
template <class I>
ComPtr<I> Stranger(HostClass cls, const std::string& name, std::int32_t kind) {
  QuietHost quiet;
  auto obj = Create<I>(cls);
  obj->SetID(NewReference(name, kind));
  return obj;
}

}  // namespace

const std::vector<RequestInfo>& AllRequests() {
  static const std::vector<RequestInfo> requests = {
      {Request::ArrayAttrs, "ComputeArrayAttrs", kItemArray},
      {Request::CmdAttrs, "ComputeCmdAttrs", kCommand},
      {Request::CollectionAttrs, "ComputeCollectionAttrs", kCollection},
      {Request::EditDisplayAttrs, "ComputeEditDisplayAttrs", kEditDisplay},
      {Request::MenuAttrs, "ComputeMenuAttrs", kMenu},
      {Request::MethodAttrs, "ComputeMethodAttrs", kMethod},
      {Request::RefreshSpecifier, "ComputeRefreshSpecifier", kRefreshRelation},
      {Request::UnitSpecifier, "ComputeUnitSpecifier", kUnitRelation},
      {Request::VarAttrs, "ComputeVarAttrs", kVariable},
      {Request::MethodBody, "ExecuteMethodBody", kMethod},
      {Request::MethodValidity, "ComputeMethodValidity", kMethod},
      {Request::VarType, "ComputeVarType", kVariable},
      {Request::VarValidity, "ComputeVarValidity", kVariable},
  };
  return requests;
}

std::vector<RequestInfo> RequestsFor(std::int32_t kind) {
  std::vector<RequestInfo> out;
  for (const auto& r : AllRequests())
    if (r.kind == kind) out.push_back(r);
  return out;
}

namespace {

// One request: through the host's own request when it holds the item, else
// straight to the module with a new object of the kind.
template <class I, class HostResult, class ModelResult>
void Ask(ReferenceHost& host, IDDDataModel& model, const std::string& name, std::int32_t kind, HostClass cls,
         HostResult (ReferenceHost::*viaHost)(IDDDataModel&, const std::string&),
         ModelResult (IDDDataModel::*direct)(Kernel_t, ComponentModel_t, std::string&, ComPtr<I>&)) {
  if (host.Find(name, kind)) {
    (host.*viaHost)(model, name);
    return;
  }
  auto obj = Stranger<I>(cls, name, kind);
  std::string n = name;
  host.StartRequest();
  (model.*direct)(host.Kernel(), host.ComponentModel(), n, obj);
}

// A body runs as the host runs a method: through its method runtime, with an
// execution object of its own as Obj and InAbort False, so that every builtin
// call of the body is a host call of the request.
void RunBody(ReferenceHost& host, IDDDataModel& model, const std::string& name, const MethodRunSettings& settings) {
  host.StartRequest();
  host.RunMethod(model, name, settings);
}

}  // namespace

void MakeRequest(ReferenceHost& host, IDDDataModel& model, Request request, const std::string& name,
                 const MethodRunSettings& settings) {
  using R = ReferenceHost;
  using M = IDDDataModel;
  switch (request) {
    case Request::VarAttrs:
      return Ask<IVariableAttrs>(host, model, name, kVariable, HostClass::VariableAttrs, &R::ComputeVarAttrs,
                                 &M::ComputeVarAttrs);
    case Request::VarType:
      return Ask<IVariableAttrs>(host, model, name, kVariable, HostClass::VariableAttrs, &R::ComputeVarType,
                                 &M::ComputeVarType);
    case Request::VarValidity:
      return Ask<IVariableAttrs>(host, model, name, kVariable, HostClass::VariableAttrs, &R::ComputeVarValidity,
                                 &M::ComputeVarValidity);
    case Request::CmdAttrs:
      return Ask<ICommandAttrs>(host, model, name, kCommand, HostClass::CommandAttrs, &R::ComputeCmdAttrs,
                                &M::ComputeCmdAttrs);
    case Request::MenuAttrs:
      return Ask<IMenuAttrs>(host, model, name, kMenu, HostClass::MenuAttrs, &R::ComputeMenuAttrs,
                             &M::ComputeMenuAttrs);
    case Request::EditDisplayAttrs:
      return Ask<IEditDisplayAttrs>(host, model, name, kEditDisplay, HostClass::EditDisplayAttrs,
                                    &R::ComputeEditDisplayAttrs, &M::ComputeEditDisplayAttrs);
    case Request::MethodAttrs:
      return Ask<IMethodAttrs>(host, model, name, kMethod, HostClass::MethodAttrs, &R::ComputeMethodAttrs,
                               &M::ComputeMethodAttrs);
    case Request::MethodValidity:
      return Ask<IMethodAttrs>(host, model, name, kMethod, HostClass::MethodAttrs, &R::ComputeMethodValidity,
                               &M::ComputeMethodValidity);
    case Request::MethodBody: return RunBody(host, model, name, settings);
    case Request::RefreshSpecifier:
      return Ask<IRefreshRelationAttrs>(host, model, name, kRefreshRelation, HostClass::RefreshRelationAttrs,
                                        &R::ComputeRefreshSpecifier, &M::ComputeRefreshSpecifier);
    case Request::UnitSpecifier:
      return Ask<IUnitRelationAttrs>(host, model, name, kUnitRelation, HostClass::UnitRelationAttrs,
                                     &R::ComputeUnitSpecifier, &M::ComputeUnitSpecifier);
    case Request::ArrayAttrs:
      return Ask<IItemArrayAttrs>(host, model, name, kItemArray, HostClass::ItemArrayAttrs, &R::ComputeArrayAttrs,
                                  &M::ComputeArrayAttrs);
    case Request::CollectionAttrs:
      return Ask<ICollectionAttrs>(host, model, name, kCollection, HostClass::CollectionAttrs,
                                   &R::ComputeCollectionAttrs, &M::ComputeCollectionAttrs);
  }
}

}  // namespace host
