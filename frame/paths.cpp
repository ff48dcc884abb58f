#include "frame/paths.h"

#include <string>

namespace frame {

namespace {

using host::Variant;

// The host handed back no object where the walk needs one. Going on would
// call through nothing; the request fails instead, as any host error does.
// The text is composed only on failure: a computation makes many such checks.
template <class T>
const ComPtr<T>& Required(const PathContext& c, const ComPtr<T>& object, const char* what,
                          std::string_view name = {}) {
  if (!object) {
    std::string text = std::string("the host gave no ") + what;
    if (!name.empty()) text.append(" '").append(name).append("'");
    throw host::AutomationError(host::E_POINTER, std::string(c.source), text);
  }
  return object;
}

const Kernel& KernelOf(const PathContext& c) { return Required(c, c.kernel, "kernel to resolve a reference path"); }

void Report(const PathContext& c, const SourcePosition& at, std::string_view reason) {
  ReportDiagnostic(c.model, DiagnosticLine(at, reason), std::string(c.source));
}

// The value of the index: a constant as a 16-bit Integer, a variable's value as read.
Variant IndexValue(const PathContext& c, const PathIndex& index) {
  if (index.variable.empty()) return Variant::Integer(index.constant);
  auto variable = KernelOf(c)->GetVariable(NewItemReference(index.variable, host::kVariable));
  return Required(c, variable, "variable", index.variable)->GetValue();
}

// A[i] up to the element step: the array is looked up before the index is read.
ComPtr<host::IDDItem> ElementStep(const PathContext& c, std::string_view array, const PathIndex& index) {
  auto item = ArrayItem(c, array);
  const Variant value = IndexValue(c, index);
  return KernelOf(c)->ResolveElement(AsArrayView(c, item, array), value);
}

ComPtr<host::IItemReference> ReferenceOf(const PathContext& c, const ComPtr<host::IDDItem>& item,
                                         std::string_view step) {
  return Required(c, item->GetReference(), "reference of the item at", step);
}

struct Walk {
  const PathContext& c;
  const KindTest& test;

  Resolution operator()(const ElementPath& p) const {
    auto found = ElementStep(c, p.array, p.index);
    if (!found) {
      Report(c, p.at, kEvaluatesToNothing);
      return {Outcome::Nothing, nullptr};
    }
    return {Outcome::Resolved, ReferenceOf(c, found, p.array)};
  }

  Resolution operator()(const ElementMemberPath& p) const {
    auto found = ElementStep(c, p.array, p.index);
    if (!found) {
      Report(c, p.at, kEvaluatesToNothing);
    } else {
      // An element that designates no collection holds no members: a missing
      // object, reported as the request's failure.
      auto collection = Required(c, found->AsCollection(), "collection at an element of", p.array);
      found = KernelOf(c)->ResolveMember(collection, Variant::String(p.member));
    }
    if (!found) {
      Report(c, p.at, kEvaluatesToNothing);
      return {Outcome::Nothing, nullptr};
    }
    auto ref = ReferenceOf(c, found, p.member);
    if (!test.Accepts(ref->GetKind())) {
      Report(c, p.at, test.reason);
      return {Outcome::RejectedKind, nullptr};
    }
    return {Outcome::Resolved, ref};
  }

  Resolution operator()(const MemberPath& p) const {
    auto attrs = KernelOf(c)->GetCollection(NewItemReference(p.collection, host::kCollection));
    auto item = Required(c, Required(c, attrs, "collection", p.collection)->GetItem(), "generic item of the collection",
                         p.collection);
    auto view = Required(c, item->AsCollection(), "collection view of", p.collection);
    auto found = KernelOf(c)->ResolveMember(view, Variant::String(p.member));
    // The description names only members its collections define; one that is
    // missing all the same is no item to take a reference from.
    return {Outcome::Resolved, ReferenceOf(c, Required(c, found, "member", p.member), p.member)};
  }
};

}  // namespace

ComPtr<host::IItemReference> NewItemReference(std::string_view name, std::int32_t kind) {
  auto ref = host::Create<host::IItemReference>(host::HostClass::ItemReference);
  ref->SetNameAndKind(std::string(name), kind);
  return ref;
}

ComPtr<host::IDDItem> ArrayItem(const PathContext& c, std::string_view array) {
  auto attrs = KernelOf(c)->GetItemArray(NewItemReference(array, host::kItemArray));
  return Required(c, Required(c, attrs, "item array", array)->GetItem(), "generic item of the array", array);
}

ComPtr<host::IItemArrayAttrs> AsArrayView(const PathContext& c, const ComPtr<host::IDDItem>& item,
                                          std::string_view array) {
  return Required(c, item->AsItemArray(), "item-array view of", array);
}

Resolution Resolve(const PathContext& context, const Path& path, const KindTest& test) {
  return std::visit(Walk{context, test}, path);
}

}  // namespace frame
