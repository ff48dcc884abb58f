#include "commands/builder.h"

namespace commands {

namespace {

using host::ComPtr;
using host::HostClass;

// One computation of one command: what every step needs to make its host
// calls and to name itself in an error.
struct Build {
  const CommandDef& def;
  const frame::Kernel& kernel;
  const frame::ComponentModel& model;
  std::string source = "CmdAttrs_" + std::string(def.name);

  frame::PathContext Paths() const { return {kernel, model, source}; }

  // The host handed back no object where the description needs one. Going on
  // would call through nothing; the request fails instead, as any host error does.
  template <class T>
  const ComPtr<T>& Required(const ComPtr<T>& object, const char* what) const {
    if (!object) throw host::AutomationError(host::E_POINTER, source, std::string("the host gave no ") + what);
    return object;
  }
};

enum class Side { Request, Reply };

using frame::NewItemReference;

ComPtr<host::IDataItem> NewDataItem(std::int32_t type) {
  auto item = host::Create<host::IDataItem>(HostClass::DataItem);
  item->SetType(type);
  return item;
}

// ---------------------------------------------------------------- one builder per kind of item

struct ItemBuilder {
  const Build& b;

  ComPtr<host::IDataItem> operator()(const VariableItem& v) const {
    auto item = NewDataItem(kReferenceItem);
    item->SetReference(NewItemReference(v.name, host::kVariable));
    item->SetMask(v.mask);
    return item;
  }

  ComPtr<host::IDataItem> operator()(const IndexItem& v) const {
    auto item = (*this)(VariableItem{v.name, 0});
    item->SetInfoFlag(true);
    item->SetIndexFlag(true);
    return item;
  }

  ComPtr<host::IDataItem> operator()(const ConstantItem& c) const {
    auto item = NewDataItem(kConstantItem);
    item->SetConstant(host::Variant::Integer(c.value));
    return item;
  }

  ComPtr<host::IDataItem> operator()(const PathItem& p) const {
    auto item = NewDataItem(kReferenceItem);
    const frame::Resolution found = frame::Resolve(b.Paths(), p.path, frame::kCommandItemKinds);
    frame::SetPathReference(item, found, frame::OnFailure::EmptyReference);
    item->SetMask(0);
    return item;
  }
};

// Each item goes in front of those already held, so building last first leaves
// the host with the list in device-description order.
void FillList(const Build& b, const ComPtr<host::ITransaction>& transaction, Side side, const DataItems& items) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto item = std::visit(ItemBuilder{b}, *it);
    auto list = side == Side::Request ? transaction->GetRequest() : transaction->GetReply();
    b.Required(list, side == Side::Request ? "request list" : "reply list")->Add(item, 1, 0);
  }
}

void AppendTransaction(const Build& b, const TransactionDef& def, const ComPtr<host::ICommandAttrs>& Obj) {
  auto transaction = host::Create<host::ITransaction>(HostClass::Transaction);
  transaction->SetNumber(def.number);
  transaction->SetRequest(host::Create<host::IDataItemList>(HostClass::DataItemList));
  FillList(b, transaction, Side::Request, def.request);
  transaction->SetReply(host::Create<host::IDataItemList>(HostClass::DataItemList));
  FillList(b, transaction, Side::Reply, def.reply);
  b.Required(Obj->GetTransactions(), "transaction list")->Add(transaction);
}

void AttachResponseCodes(const Build& b, const ComPtr<host::ICommandAttrs>& Obj) {
  Obj->SetResponseCodes(host::Create<host::IResponseCodeList>(HostClass::ResponseCodeList));
  for (const ResponseCodeDef* def : b.def.codes) {
    auto code = host::Create<host::IResponseCode>(HostClass::ResponseCode);
    code->SetValue(def->value);
    code->SetType(def->type);
    code->SetDescription(std::string(def->description));
    code->SetHelp("");
    b.Required(Obj->GetResponseCodes(), "response-code list")->Add(code);
  }
}

}  // namespace

ComPtr<host::ICommandAttrs> BuildCommand(const CommandDef& def, const frame::Kernel& Kernel,
                                         const frame::ComponentModel& ComponentModel,
                                         ComPtr<host::ICommandAttrs>& Obj) {
  const Build b{def, Kernel, ComponentModel};
  b.Required(Obj, "command object");
  Obj->SetNumber(def.number);
  Obj->SetOperation(def.operation);
  for (const auto& transaction : def.transactions) AppendTransaction(b, transaction, Obj);
  AttachResponseCodes(b, Obj);
  return Obj;
}

}  // namespace commands
