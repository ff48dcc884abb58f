/*
 * The registered data-model items are kept in a registry keyed by name and kind. The data model
 * gets a kernel that looks items up and resolves array elements and collection members, and, while
 * a data model is attached, computes an item on its first lookup or before a path resolves through
 * it. Each Compute method of ReferenceHost begins a new request, which resets the kernel's
 * per-request marks and rearms the call gate, and then calls the module with the kernel, the
 * component model and the registered object. The host's own reads of the registry run inside
 * QuietHost scopes, so the record shows only the calls the module makes.
 */
#include "host/reference_host/reference_host.h"

#include <map>
#include <set>

#include "host/reference_host/call_gate.h"
#include "host/reference_host/recorder.h"

namespace host {

namespace {

// Throws an AutomationError whose source is the given class name behind a fixed prefix; callers
// use it for a missing argument (E_POINTER) or an unknown item (E_INVALIDARG).
[[noreturn]] void Fail(const char* cls, HRESULT hr, const std::string& what) {
  throw AutomationError(hr, std::string("QRVHartComps.") + cls, what);
}

// The registry key of a reference, read quietly so that a lookup never records the reference's own
// getters; the reference must not be null.
std::pair<std::string, std::int32_t> Key(const ComPtr<IItemReference>& ref) {
  QuietHost quiet;
  return {ref->GetName(), ref->GetKind()};
}

class ItemRegistry : public Object<IItemRegistry> {
 public:
  void Add(ComPtr<IDDItem> item) override {
    // Recorded before the null check, so an Add without an item still shows in the record before
    // it throws.
    RecordCall("IItemRegistry", "Add", {RecordObjectArg(item.Get())});
    if (!item) Fail("ItemRegistry", E_POINTER, "Add without an item");
    ComPtr<IItemReference> ref;
    {
      QuietHost quiet;
      ref = item->GetReference();
    }
    if (!ref) Fail("ItemRegistry", E_INVALIDARG, "an item without a reference cannot be registered");
    // A second item with the same name and kind takes over the key: after adding A and then B
    // under one key, items_ holds both and GetAt(0) still gives A, but GetItem gives B.
    index_[Key(ref)] = items_.size();
    items_.push_back(std::move(item));
  }
  ComPtr<IDDItem> GetItem(ComPtr<IItemReference> ref) override {
    auto handle = RecordCall("IItemRegistry", "GetItem", {RecordArg(ref)});
    // A null reference answers nothing and leaves the record's result unset.
    if (!ref) return {};
    auto it = index_.find(Key(ref));
    auto item = it == index_.end() ? ComPtr<IDDItem>() : items_[it->second];
    RecordResult(handle, RecordObjectArg(item.Get()));
    return item;
  }
  // Neither GetCount nor GetAt records a call, and GetAt throws for any index outside 0 to
  // GetCount() - 1.
  std::int32_t GetCount() override { return static_cast<std::int32_t>(items_.size()); }
  ComPtr<IDDItem> GetAt(std::int32_t index) override {
    if (index < 0 || index >= GetCount()) Fail("ItemRegistry", E_INVALIDARG, "no item at " + std::to_string(index));
    return items_[index];
  }

 private:
  std::vector<ComPtr<IDDItem>> items_;
  std::map<std::pair<std::string, std::int32_t>, std::size_t> index_;
};

class HostComponentModel : public Object<IComponentModel> {
 public:
  // The registry and the message log are created once here, and every later GetItems and
  // GetMessageLog hands out these same objects.
  HostComponentModel() : registry_(Make<ItemRegistry>()), log_(Create<IMessageLog>(HostClass::MessageLog)) {}
  ComPtr<IItemRegistry> GetItems() override {
    RecordCall("IComponentModel", "GetItems");
    return registry_;
  }
  ComPtr<IMessageLog> GetMessageLog() override {
    RecordCall("IComponentModel", "GetMessageLog");
    return log_;
  }
  ComPtr<IMethodBuiltins> GetBuiltins(ComPtr<IUnknown> obj, const std::string& name) override {
    auto handle = RecordCall("IComponentModel", "GetBuiltins", {RecordUnknownArg(obj), RecordArg(name)});
    // Whatever BuiltinsFor calls on host objects stays out of the record, which shows only
    // GetBuiltins and its result.
    QuietHost quiet;
    auto builtins = detail::BuiltinsFor(obj, name);
    RecordResult(handle, RecordObjectArg(builtins.Get()));
    return builtins;
  }
 private:
  ComPtr<IItemRegistry> registry_;
  ComPtr<IMessageLog> log_;
};

}  // namespace

// The kernel: lookups in the registry, and computations through the data model.
class HostKernel : public Object<IKernel> {
 public:
  explicit HostKernel(ComPtr<IItemRegistry> registry) : registry_(std::move(registry)) {}

  ComPtr<IVariableAttrs> GetVariable(ComPtr<IItemReference> ref) override {
    RecordCall("IKernel", "GetVariable", {RecordArg(ref)});
    // Lookup throws when the reference is null, names another kind or names nothing registered;
    // under an attached data model, the first lookup then computes the item before it is returned.
    auto v = Lookup(ref, kVariable, "variable").As<IVariableAttrs>();
    ComputeOnFirstLookup(ref, v);
    return v;
  }
  ComPtr<IItemArrayAttrs> GetItemArray(ComPtr<IItemReference> ref) override {
    RecordCall("IKernel", "GetItemArray", {RecordArg(ref)});
    auto a = Lookup(ref, kItemArray, "item array").As<IItemArrayAttrs>();
    ComputeOnFirstLookup(ref, a);
    return a;
  }
  ComPtr<ICollectionAttrs> GetCollection(ComPtr<IItemReference> ref) override {
    RecordCall("IKernel", "GetCollection", {RecordArg(ref)});
    auto col = Lookup(ref, kCollection, "collection").As<ICollectionAttrs>();
    ComputeOnFirstLookup(ref, col);
    return col;
  }
  ComPtr<IMethodAttrs> GetMethod(ComPtr<IItemReference> ref) override {
    // A name of no method answers none: the abort-method list may hold any name.
    auto handle = RecordCall("IKernel", "GetMethod", {RecordArg(ref)});
    if (!ref) Fail("Kernel", E_POINTER, "no reference given for the method");
    QuietHost quiet;
    // A reference of another kind gets nothing without the registry being asked, where Lookup
    // would throw.
    auto item = ref->GetKind() == kMethod ? registry_->GetItem(ref) : ComPtr<IDDItem>();
    auto method = item ? item->AsMethod() : ComPtr<IMethodAttrs>();
    RecordResult(handle, RecordObjectArg(method.Get()));
    return method;
  }

  // The element as the array stands now: with a data model attached the host
  // computes the array afresh first, inside the request that resolves the path.
  ComPtr<IDDItem> ResolveElement(ComPtr<IItemArrayAttrs> array, const Variant& index) override {
    RecordCall("IKernel", "ResolveElement", {RecordObjectArg(array.Get()), RecordArg(index)});
    if (!array) Fail("Kernel", E_POINTER, "ResolveElement without an item array");
    QuietHost quiet;
    // The array is recomputed, or left as it is under the rules of Recompute, before its elements
    // are read, so the index is matched against what the data model gives now.
    array = Recompute(array);
    auto elements = array->GetElements();
    if (!elements) return {};
    // Elements are scanned in order, and the first one whose index matches wins.
    for (std::int32_t i = 0; i < elements->GetCount(); ++i) {
      auto element = elements->GetAt(i);
      // An element that designates nothing resolves to nothing.
      if (Matches(index, element->GetIndex())) return registry_->GetItem(element->GetReference());
    }
    return {};
  }

  ComPtr<IDDItem> ResolveMember(ComPtr<ICollectionAttrs> collection, const Variant& member) override {
    RecordCall("IKernel", "ResolveMember", {RecordObjectArg(collection.Get()), RecordArg(member)});
    if (!collection) Fail("Kernel", E_POINTER, "ResolveMember without a collection");
    QuietHost quiet;
    collection = Recompute(collection);
    // The collection is recomputed even for a member that is not a string, which then resolves to
    // nothing; names compare exactly, case included, and the first matching member wins.
    if (member.Type() != VarType::String) return {};
    auto members = collection->GetMembers();
    if (!members) return {};
    for (std::int32_t i = 0; i < members->GetCount(); ++i) {
      auto m = members->GetAt(i);
      if (m->GetName() == member.AsString()) return registry_->GetItem(m->GetReference());
    }
    return {};
  }

  void AttachDataModel(ComPtr<IDDDataModel> model, ComPtr<IComponentModel> cm) {
    data_model_ = std::move(model);
    component_model_ = cm.Get();
    // A new data model starts with no item computed, so every item is computed again on its first
    // lookup; in_progress_ is left as it stands.
    computed_.clear();
    fresh_.clear();
  }
  // Marks an item that a ReferenceHost request computes directly, so a lookup of that item from
  // inside the same computation does not compute it a second time.
  void MarkComputed(const std::string& name, std::int32_t kind) { computed_.insert({name, kind}); }
  // A new request of the host: what a first lookup computed before is no longer
  // current, and the request's host calls are counted from one.
  void StartRequest() {
    fresh_.clear();
    ForgetValueRead();
    // The gate gets fail_at_ afresh at every request, matching the field's rule that it names the
    // failing host call of each request.
    call_gate::StartRequest(fail_at_);
  }
  void FailHostCall(std::uint64_t k) {
    // The gate is disarmed only when a failure was set: going from 3 to 0 disarms it at once,
    // while going from 0 to 0 leaves it untouched.
    if (k == 0 && fail_at_ != 0) call_gate::Disarm();
    fail_at_ = k;
  }

 private:
  static bool Matches(const Variant& index, std::int64_t elementIndex) {
    // Only numeric or string indexes can match; a variant of any other type never designates an
    // element.
    if (!index.IsNumeric() && index.Type() != VarType::String) return false;
    try {
      // A whole index compares as an integer. Any other index compares as a double, so 3.5 against
      // element 3 fails because 3.5 differs from 3.0.
      if (index.IsWhole()) return index.ToInt64() == elementIndex;
      // Equality of doubles, not Compare: a NaN index orders as neither less
      // nor greater, yet designates no element.
      return index.ToDouble() == static_cast<double>(elementIndex);
    } catch (const AutomationError&) {
      return false;  // an index of no numeric value designates no element
    }
  }

  ComPtr<IDDItem> Lookup(const ComPtr<IItemReference>& ref, std::int32_t kind, const char* what) {
    if (!ref) Fail("Kernel", E_POINTER, std::string("no reference given for the ") + what);
    QuietHost quiet;
    auto [name, refKind] = Key(ref);
    // The registry is asked only when the kinds agree, so passing a variable's reference to
    // GetItemArray fails with "no item array named ... is registered" even though the name exists.
    auto item = refKind == kind ? registry_->GetItem(ref) : ComPtr<IDDItem>();
    if (!item) Fail("Kernel", E_INVALIDARG, std::string("no ") + what + " named '" + name + "' is registered");
    return item;
  }

  // A host computes an item before it first hands it out, so what the item
  // holds (a variable's entries, an array's elements, a collection's members)
  // is there when another item reads it.
  template <class Attrs>
  void ComputeOnFirstLookup(const ComPtr<IItemReference>& ref, ComPtr<Attrs> obj) {
    // Nothing is computed without a data model, for an object lacking the requested interface, or
    // for an item already computed since the model was attached or marked by MarkComputed.
    if (!data_model_ || !obj) return;
    if (computed_.count(Key(ref))) return;
    QuietHost quiet;
    Compute(obj);
    // The fresh mark lets the next resolution through this item in the same request skip a second
    // computation; Compute has already put the key into computed_.
    fresh_.insert(Key(ref));
  }

  // Computes an array or collection anew and hands back what the data model
  // returned. An item whose computation is under way (a path into itself)
  // is left as it stands: computing it again would never end.
  template <class Attrs>
  ComPtr<Attrs> Recompute(ComPtr<Attrs> obj) {
    if (!data_model_) return obj;
    auto id = obj->GetID();
    // An item without an ID cannot be keyed and is returned unchanged, as is an item whose own
    // computation encloses this call.
    if (!id || in_progress_.count(Key(id))) return obj;
    // Computed by the lookup that started this very path: once is enough.
    if (fresh_.erase(Key(id))) return obj;
    auto result = Compute(obj);
    // When the data model returns null, the object passed in is handed back instead.
    return result ? result : obj;
  }

  template <class Attrs>
  ComPtr<Attrs> Compute(ComPtr<Attrs> obj) {
    auto id = obj->GetID();
    if (!id) return obj;
    const auto key = Key(id);
    // Marked as computed before the module runs, so a lookup of this item from inside its own
    // computation does not start it again.
    computed_.insert(key);
    in_progress_.insert(key);
    // Removes the key from in_progress_ whenever Compute leaves, including when the module throws,
    // so a failed computation does not block later ones.
    struct Done {
      std::set<std::pair<std::string, std::int32_t>>& set;
      std::pair<std::string, std::int32_t> key;
      ~Done() { set.erase(key); }
    } done{in_progress_, key};
    std::string n = key.first;
    const ComPtr<IKernel> kernel(this);
    const ComPtr<IComponentModel> model(component_model_);
    // A variable's type-descriptor entries are cleared before the callout opens, so the clearing
    // stays internal work that the gate does not count.
    if constexpr (std::is_same_v<Attrs, IVariableAttrs>) obj->GetTypeDescriptor()->ClearEntries();
    // Inside the callout the module's host calls pass the gate again, but they are not recorded
    // because the enclosing QuietHost is still open.
    ModuleCallout callout;  // what the module calls now belongs to the request
    if constexpr (std::is_same_v<Attrs, IVariableAttrs>) {
      return data_model_->ComputeVarAttrs(kernel, model, n, obj);
    } else if constexpr (std::is_same_v<Attrs, IItemArrayAttrs>) {
      return data_model_->ComputeArrayAttrs(kernel, model, n, obj);
    } else {
      return data_model_->ComputeCollectionAttrs(kernel, model, n, obj);
    }
  }

  ComPtr<IItemRegistry> registry_;
  ComPtr<IDDDataModel> data_model_;
  IComponentModel* component_model_ = nullptr;  // the host owns it; no cycle
  std::set<std::pair<std::string, std::int32_t>> computed_;     // computed at least once
  std::set<std::pair<std::string, std::int32_t>> in_progress_;  // being computed now
  // Computed on a first lookup during the running request, not yet resolved through.
  std::set<std::pair<std::string, std::int32_t>> fresh_;
  std::uint64_t fail_at_ = 0;  // the host call of each request that fails; 0: none
};

HostKernel* ReferenceHost::Kernel_() const { return static_cast<HostKernel*>(kernel_.Get()); }

ComPtr<IItemReference> NewReference(const std::string& name, std::int32_t kind) {
  auto ref = Create<IItemReference>(HostClass::ItemReference);
  ref->SetNameAndKind(name, kind);
  return ref;
}

ReferenceHost::ReferenceHost() {
  // Construction runs quietly, so creating the model and the two lists adds nothing to an active
  // record.
  QuietHost quiet;
  model_ = Make<HostComponentModel>();
  // The kernel shares the component model's registry, so items the module registers there are the
  // ones the kernel looks up.
  kernel_ = Make<HostKernel>(model_->GetItems());
  commands_ = Create<IItemReferenceList>(HostClass::ItemReferenceList);
  // These same command and relation lists are passed to every Init call of RegisterAll.
  relations_ = Create<IItemReferenceList>(HostClass::ItemReferenceList);
}

ReferenceHost::~ReferenceHost() {
  // The kernel may hold the data model, which the module owns: let go of it
  // before the module can be unloaded.
  static_cast<HostKernel*>(kernel_.Get())->AttachDataModel({}, {});
  // A failure this host asked for must not strike whatever runs next.
  FailHostCall(0);
}

ComPtr<IItemRegistry> ReferenceHost::Registry() const {
  // Reads made through Registry, LogLines, Find and GetValue run quietly and add nothing to the
  // record.
  QuietHost quiet;
  return model_->GetItems();
}

std::vector<std::string> ReferenceHost::LogLines() const {
  QuietHost quiet;
  return model_->GetMessageLog()->GetLines();
}

void ReferenceHost::RegisterAll(IDDDataModel& model) {
  // The Init calls run in this fixed order and outside any quiet scope, so any registry Add calls
  // they make are recorded and pass the call gate.
  model.InitVariables(model_, commands_, relations_);
  model.InitCommands(model_, commands_, relations_);
  model.InitCollections(model_, commands_, relations_);
  model.InitMenus(model_, commands_, relations_);
  model.InitEditDisplays(model_, commands_, relations_);
  model.InitMethods(model_, commands_, relations_);
  model.InitRelations(model_, commands_, relations_);
  model.InitArrays(model_, commands_, relations_);
}

void ReferenceHost::FailHostCall(std::uint64_t k) { Kernel_()->FailHostCall(k); }

void ReferenceHost::StartRequest() { Kernel_()->StartRequest(); }

void ReferenceHost::AttachDataModel(ComPtr<IDDDataModel> model) {
  static_cast<HostKernel*>(kernel_.Get())->AttachDataModel(std::move(model), model_);
}

ComPtr<IDDItem> ReferenceHost::Find(const std::string& name) const {
  QuietHost quiet;
  auto registry = Registry();
  // Walks back from the newest item, so when several items share a name, of any kind, the one
  // registered last is returned; no match gives nothing.
  for (std::int32_t i = registry->GetCount() - 1; i >= 0; --i) {
    auto item = registry->GetAt(i);
    if (item->GetReference()->GetName() == name) return item;
  }
  return {};
}

ComPtr<IDDItem> ReferenceHost::Find(const std::string& name, std::int32_t kind) const {
  QuietHost quiet;
  // Looks the item up by name and kind through a new reference; for a repeated key this gives the
  // item registered last, as Add keeps the index.
  return Registry()->GetItem(NewReference(name, kind));
}

template <class I>
ComPtr<I> ReferenceHost::Registered(const std::string& name, std::int32_t kind) const {
  auto item = Find(name, kind);
  // Unlike the kernel's Lookup, this error names the host as its source.
  if (!item)
    throw AutomationError(E_INVALIDARG, "QRVHartComps.Host",
                          std::string("no ") + ItemKindName(kind) + " named '" + name + "' is registered");
  return item.template As<I>();
}

ComPtr<IVariableAttrs> ReferenceHost::Variable(const std::string& name) const {
  return Registered<IVariableAttrs>(name, kVariable);
}

// The variable is found quietly, but unlike in GetValue below, SetValue itself runs outside any
// quiet scope.
void ReferenceHost::SetValue(const std::string& name, const Variant& value) { Variable(name)->SetValue(value); }

Variant ReferenceHost::GetValue(const std::string& name) const {
  QuietHost quiet;
  return Variable(name)->GetValue();
}

// A careful host starts the entry lists empty before each computation, so
// entries of a block that no longer holds never linger.
ComPtr<IVariableAttrs> ReferenceHost::FreshVariable(const std::string& name) {
  auto obj = Variable(name);
  {
    QuietHost quiet;
    // Cleared quietly, so the clearing is neither recorded nor counted by the gate.
    obj->GetTypeDescriptor()->ClearEntries();
  }
  // Marking the variable computed keeps a kernel lookup of it during this request from computing
  // it once more through ComputeOnFirstLookup.
  Kernel_()->MarkComputed(name, kVariable);
  return obj;
}

ComPtr<IVariableAttrs> ReferenceHost::ComputeVarAttrs(IDDDataModel& model, const std::string& name) {
  // The request starts first, so the fresh marks are cleared and the gate is rearmed before any
  // call of the module is counted.
  Kernel_()->StartRequest();
  auto obj = FreshVariable(name);
  std::string n = name;
  return model.ComputeVarAttrs(kernel_, model_, n, obj);
}

ComPtr<IVariableAttrs> ReferenceHost::ComputeVarType(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = FreshVariable(name);
  std::string n = name;
  return model.ComputeVarType(kernel_, model_, n, obj);
}

bool ReferenceHost::ComputeVarValidity(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Variable(name);
  std::string n = name;
  // The model's VARIANT_BOOL becomes true for any value other than VARIANT_FALSE.
  return model.ComputeVarValidity(kernel_, model_, n, obj) != VARIANT_FALSE;
}

ComPtr<ICommandAttrs> ReferenceHost::ComputeCmdAttrs(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Registered<ICommandAttrs>(name, kCommand);
  {
    QuietHost quiet;
    // The command's transaction list is emptied quietly before the module fills it.
    obj->GetTransactions()->Clear();
  }
  std::string n = name;
  return model.ComputeCmdAttrs(kernel_, model_, n, obj);
}

ComPtr<IItemArrayAttrs> ReferenceHost::ComputeArrayAttrs(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Registered<IItemArrayAttrs>(name, kItemArray);
  // Arrays and collections are marked computed but not cleared before the module runs.
  Kernel_()->MarkComputed(name, kItemArray);
  std::string n = name;
  return model.ComputeArrayAttrs(kernel_, model_, n, obj);
}

ComPtr<ICollectionAttrs> ReferenceHost::ComputeCollectionAttrs(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Registered<ICollectionAttrs>(name, kCollection);
  Kernel_()->MarkComputed(name, kCollection);
  std::string n = name;
  return model.ComputeCollectionAttrs(kernel_, model_, n, obj);
}

ComPtr<IMethodAttrs> ReferenceHost::ComputeMethodAttrs(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Registered<IMethodAttrs>(name, kMethod);
  std::string n = name;
  return model.ComputeMethodAttrs(kernel_, model_, n, obj);
}

ComPtr<IMenuAttrs> ReferenceHost::ComputeMenuAttrs(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Registered<IMenuAttrs>(name, kMenu);
  std::string n = name;
  return model.ComputeMenuAttrs(kernel_, model_, n, obj);
}

ComPtr<IEditDisplayAttrs> ReferenceHost::ComputeEditDisplayAttrs(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Registered<IEditDisplayAttrs>(name, kEditDisplay);
  std::string n = name;
  return model.ComputeEditDisplayAttrs(kernel_, model_, n, obj);
}

ComPtr<IRefreshRelationAttrs> ReferenceHost::ComputeRefreshSpecifier(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Registered<IRefreshRelationAttrs>(name, kRefreshRelation);
  std::string n = name;
  return model.ComputeRefreshSpecifier(kernel_, model_, n, obj);
}

ComPtr<IUnitRelationAttrs> ReferenceHost::ComputeUnitSpecifier(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Registered<IUnitRelationAttrs>(name, kUnitRelation);
  std::string n = name;
  return model.ComputeUnitSpecifier(kernel_, model_, n, obj);
}

void ReferenceHost::ComputeItem(IDDDataModel& model, const std::string& name, std::int32_t kind) {
  switch (kind) {
    // A variable and a method each take two requests, attributes then validity, and each request
    // counts its host calls anew; any kind not listed does nothing.
    case kVariable: ComputeVarAttrs(model, name); ComputeVarValidity(model, name); break;
    case kCommand: ComputeCmdAttrs(model, name); break;
    case kMenu: ComputeMenuAttrs(model, name); break;
    case kEditDisplay: ComputeEditDisplayAttrs(model, name); break;
    case kMethod: ComputeMethodAttrs(model, name); ComputeMethodValidity(model, name); break;
    case kRefreshRelation: ComputeRefreshSpecifier(model, name); break;
    case kUnitRelation: ComputeUnitSpecifier(model, name); break;
    case kItemArray: ComputeArrayAttrs(model, name); break;
    case kCollection: ComputeCollectionAttrs(model, name); break;
    default: break;
  }
}

bool ReferenceHost::ComputeMethodValidity(IDDDataModel& model, const std::string& name) {
  Kernel_()->StartRequest();
  auto obj = Registered<IMethodAttrs>(name, kMethod);
  std::string n = name;
  return model.ComputeMethodValidity(kernel_, model_, n, obj) != VARIANT_FALSE;
}

}  // namespace host
