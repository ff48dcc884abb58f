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

  std::string Source() const { return "CmdAttrs_" + std::string(def.name); }

  // The host handed back no object where the description needs one. Going on
  // would call through nothing; the request fails instead, as any host error does.
  // The text is composed only on failure: a computation makes many of these checks.
  template <class T>
  const ComPtr<T>& Required(const ComPtr<T>& object, const char* what, std::string_view name = {}) const {
    if (!object) {
      std::string text = std::string("the host gave no ") + what;
      if (!name.empty()) text.append(" '").append(name).append("'");
      throw host::AutomationError(host::E_POINTER, Source(), text);
    }
    return object;
  }

  const frame::Kernel& Kernel() const { return Required(kernel, "kernel for a reference path"); }

  void Report(const SourcePosition& at, std::string_view reason) const {
    ReportDiagnostic(model, DiagnosticLine(at, reason), Source());
  }
};

enum class Side { Request, Reply };

ComPtr<host::IItemReference> NewReference(const std::string& name, std::int32_t kind) {
  auto ref = host::Create<host::IItemReference>(HostClass::ItemReference);
  ref->SetNameAndKind(name, kind);
  return ref;
}

ComPtr<host::IDataItem> NewDataItem(std::int32_t type) {
  auto item = host::Create<host::IDataItem>(HostClass::DataItem);
  item->SetType(type);
  return item;
}

// The array registered under `name`, seen as an item array, the way a path starts.
ComPtr<host::IItemArrayAttrs> PathBase(const Build& b, const std::string& name) {
  auto array = b.Required(b.Kernel()->GetItemArray(NewReference(name, host::kItemArray)), "item array", name);
  return b.Required(array->GetItem(), "generic item of the array", name)->AsItemArray();
}

// ---------------------------------------------------------------- one builder per kind of item

struct ItemBuilder {
  const Build& b;

  ComPtr<host::IDataItem> operator()(const VariableItem& v) const {
    auto item = NewDataItem(kReferenceItem);
    item->SetReference(NewReference(v.name, host::kVariable));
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

  // A missing element leaves the member step nothing to resolve, so the
  // "Nothing" line is written for the element and again for the member.
  ComPtr<host::IDataItem> operator()(const MemberPathItem& p) const {
    auto item = NewDataItem(kReferenceItem);
    auto base = PathBase(b, std::string(kPrimaryVariableArray));
    ComPtr<host::IDDItem> found = b.Kernel()->ResolveElement(base, host::Variant::Integer(kPrimaryVariableElement));
    if (!found) {
      b.Report(p.at, kEvaluatesToNothing);
    } else {
      // Element 1 must be a collection to hold members; anything else is a
      // missing object, reported as this request's failure.
      auto collection = b.Required(found->AsCollection(), "collection at element 1 of", "dynamic_variables");
      found = b.Kernel()->ResolveMember(collection, host::Variant::String(p.member));
    }
    ComPtr<host::IItemReference> ref;
    if (!found) {
      b.Report(p.at, kEvaluatesToNothing);
    } else {
      ref = b.Required(found->GetReference(), "reference of the member", p.member);
      if (ref->GetKind() != host::kVariable) {
        b.Report(p.at, kMustEvaluateToVariable);
        ref = nullptr;
      }
    }
    item->SetReference(ref);
    item->SetMask(0);
    return item;
  }

  ComPtr<host::IDataItem> operator()(const ElementPathItem& p) const {
    auto item = NewDataItem(kReferenceItem);
    auto array = b.Required(b.Kernel()->GetItemArray(NewReference(p.array, host::kItemArray)), "item array", p.array);
    auto generic = b.Required(array->GetItem(), "generic item of the array", p.array);
    auto index =
        b.Required(b.Kernel()->GetVariable(NewReference(p.index, host::kVariable)), "variable", p.index)->GetValue();
    ComPtr<host::IDDItem> element = b.Kernel()->ResolveElement(generic->AsItemArray(), index);
    ComPtr<host::IItemReference> ref;
    if (element) {
      ref = element->GetReference();
    } else {
      b.Report(p.at, kEvaluatesToNothing);
    }
    item->SetReference(ref);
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
