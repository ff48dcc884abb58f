// In-memory implementation of every host component library class.
#include <algorithm>
#include <map>

#include "host/reference_host/hartcomps.h"
#include "host/reference_host/method_run.h"
#include "host/reference_host/recorder.h"

namespace host {

// The key functions of the interfaces a module implements for the host.
IKernelInformation::~IKernelInformation() = default;
// Defining these destructors out of line here gives each of the three interfaces a single
// translation unit that holds its vtable, instead of one copy in every file that includes the
// header.
IDDDataModel::~IDDDataModel() = default;
IWriteAsOneRelationAttrs::~IWriteAsOneRelationAttrs() = default;

// REC packs the trailing arguments into a braced list for RecordCall and yields whatever
// RecordCall returns; GetName and View hand that result to RecordResult so the returned value is
// attached to the same recorded call. Members that use neither REC nor PassHostCall leave no trace
// in the recorder.
#define REC(iface, member, ...) RecordCall(iface, member, {__VA_ARGS__})

// Maps an item kind constant to the lowercase name used in text output; any value not listed in
// the switch yields "unknown" instead of failing.
const char* ItemKindName(std::int32_t kind) {
  switch (kind) {
    case kVariable: return "variable";
    case kCommand: return "command";
    case kMenu: return "menu";
    case kEditDisplay: return "edit_display";
    case kMethod: return "method";
    case kRefreshRelation: return "refresh_relation";
    case kUnitRelation: return "unit_relation";
    case kWriteAsOneRelation: return "write_as_one_relation";
    case kItemArray: return "array";
    case kCollection: return "collection";
    default: return "unknown";
  }
}

namespace {

// Every failure in this file goes through here, so each error carries the source "QRVHartComps."
// followed by the class or interface string given. Being [[noreturn]] lets value-returning members
// such as GetEnumValue, Item and CreateHostObject end on a Fail call without a return statement.
[[noreturn]] void Fail(const char* cls, HRESULT hr, const std::string& what) {
  throw AutomationError(hr, std::string("QRVHartComps.") + cls, what);
}

// Indices are zero-based and must satisfy 0 <= index < count: with count 3, index 3 fails with
// "index 3 outside 0..2", and an empty list reports its range as 0..-1, so every index fails.
void CheckIndex(const char* cls, std::int32_t index, std::int32_t count) {
  if (index < 0 || index >= count)
    Fail(cls, E_INVALIDARG, "index " + std::to_string(index) + " outside 0.." + std::to_string(count - 1));
}

// An ordered list with the positions of the component library: (0, 0)
// appends, (b, 0) inserts before entry b, (0, a) inserts after entry a.
template <class T>
void InsertAt(const char* cls, std::vector<T>& items, T item, std::int32_t before, std::int32_t after) {
  // Positions are one-based entry numbers. With entries [A, B, C]: (2, 0) puts the item before B
  // at index 1, (0, 2) puts it after B at index 2, (0, 3) puts it after C, and (4, 0) or (0, 4)
  // fail. Negative positions, and pairs with both values non-zero, fall through to the final
  // error.
  const auto n = static_cast<std::int32_t>(items.size());
  if (before > 0 && after == 0) {
    // before may equal n but not exceed it; the one exception lets (1, 0) insert into an empty
    // list, where there is no entry 1 to stand before.
    if (before > n && !(n == 0 && before == 1)) Fail(cls, E_INVALIDARG, "position before " + std::to_string(before) + " outside the list");
    // The conditional only changes the outcome in that empty-list case, where before - 1 is 0 and
    // n is 0, so the item goes to index 0, the same place push_back would put it.
    items.insert(items.begin() + (before - 1 < n ? before - 1 : n), std::move(item));
  } else if (before == 0 && after > 0) {
    if (after > n) Fail(cls, E_INVALIDARG, "position after " + std::to_string(after) + " outside the list");
    // after == n places the item past the last entry, which is the same as appending with (0, 0).
    items.insert(items.begin() + after, std::move(item));
  } else if (before == 0 && after == 0) {
    items.push_back(std::move(item));
  } else {
    Fail(cls, E_INVALIDARG, "positions (" + std::to_string(before) + ", " + std::to_string(after) + ") are not valid");
  }
}

// ---------------------------------------------------------------- references and lists

class ItemReference : public Object<IItemReference> {
 public:
  // The call is recorded before the fields are stored, so the recorder shows every name and kind a
  // body sets, including later sets that overwrite earlier ones.
  void SetNameAndKind(const std::string& name, std::int32_t kind) override {
    REC("IItemReference", "SetNameAndKind", RecordArg(name), RecordArg(kind));
    name_ = name;
    kind_ = kind;
  }
  std::string GetName() override {
    // Unlike GetKind, the returned name is attached to the recorded call as its result, so the
    // record shows what the body read back and not only that it asked.
    RecordResult(REC("IItemReference", "GetName"), RecordArg(name_));
    return name_;
  }
  std::int32_t GetKind() override {
    REC("IItemReference", "GetKind");
    return kind_;
  }

 private:
  // The name stays empty and the kind 0 until SetNameAndKind runs.
  std::string name_;
  std::int32_t kind_ = 0;
};

class ItemReferenceList : public Object<IItemReferenceList> {
 public:
  // Null references are accepted and stored as they stand; only the positions are checked, by
  // InsertAt, which throws E_INVALIDARG after the call has already been recorded.
  void Add(ComPtr<IItemReference> ref, std::int32_t before, std::int32_t after) override {
    REC("IItemReferenceList", "Add", RecordArg(ref), RecordArg(before), RecordArg(after));
    InsertAt("ItemReferenceList", items_, std::move(ref), before, after);
  }
  std::int32_t GetCount() override {
    // Count and element reads go through PassHostCall instead of REC, the same split every list in
    // this file uses for its GetCount and GetAt.
    PassHostCall("IItemReferenceList", "GetCount");
    return static_cast<std::int32_t>(items_.size());
  }
  ComPtr<IItemReference> GetAt(std::int32_t index) override {
    PassHostCall("IItemReferenceList", "GetAt");
    // GetAt is zero-based while Add positions are one-based: the entry placed by Add(ref, 1, 0) is
    // read back with GetAt(0).
    CheckIndex("ItemReferenceList", index, static_cast<std::int32_t>(items_.size()));
    return items_[index];
  }

 private:
  std::vector<ComPtr<IItemReference>> items_;
};

class MessageLog : public Object<IMessageLog> {
 public:
  // Lines are kept in the order reported, duplicates included; GetLines returns a copy of them and
  // is not recorded.
  void ReportError(const std::string& line) override {
    REC("IMessageLog", "ReportError", RecordArg(line));
    lines_.push_back(line);
  }
  std::vector<std::string> GetLines() override { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// ---------------------------------------------------------------- variable parts

class ClassFlags : public Object<IClassFlags> {
 public:
  // The interface name is a parameter so the same flag store can be recorded under another name;
  // by default it holds 13 flags, all false.
  explicit ClassFlags(const char* iface = "IClassFlags", std::int32_t count = 13) : iface_(iface), flags_(count) {}
  void SetFlag(std::int32_t index, bool value) override {
    // The call is recorded before the index check, so an out-of-range SetFlag appears in the
    // record and only then throws.
    RecordCall(iface_, "SetFlag", {RecordArg(index), RecordArg(value)});
    CheckIndex("ClassFlags", index, static_cast<std::int32_t>(flags_.size()));
    flags_[index] = value;
  }
  // Reads are not recorded; the valid range is the count the constructor received.
  bool GetFlag(std::int32_t index) override {
    CheckIndex("ClassFlags", index, static_cast<std::int32_t>(flags_.size()));
    return flags_[index];
  }

 private:
  const char* iface_;
  std::vector<bool> flags_;
};

class MethodClassFlags : public Object<IMethodClassFlags> {
 public:
  // Fixed at 11 flags, all false at construction; the bound appears in both members and in the
  // array size, so a change of count has to touch all three places.
  void SetFlag(std::int32_t index, bool value) override {
    REC("IMethodClassFlags", "SetFlag", RecordArg(index), RecordArg(value));
    CheckIndex("MethodClassFlags", index, 11);
    flags_[index] = value;
  }
  bool GetFlag(std::int32_t index) override {
    CheckIndex("MethodClassFlags", index, 11);
    return flags_[index];
  }

 private:
  bool flags_[11] = {};
};

class EnumValue : public Object<IEnumValue> {
 public:
  // All six members, getters included, are recorded, unlike BitEnumValue, whose getters mostly are
  // not.
  void SetValue(std::int32_t v) override { REC("IEnumValue", "SetValue", RecordArg(v)); value_ = v; }
  void SetDescription(const std::string& t) override { REC("IEnumValue", "SetDescription", RecordArg(t)); description_ = t; }
  void SetHelp(const std::string& t) override { REC("IEnumValue", "SetHelp", RecordArg(t)); help_ = t; }
  std::int32_t GetValue() override { REC("IEnumValue", "GetValue"); return value_; }
  std::string GetDescription() override { REC("IEnumValue", "GetDescription"); return description_; }
  std::string GetHelp() override { REC("IEnumValue", "GetHelp"); return help_; }

 private:
  // The value starts at 0 and both texts empty until their setters run.
  std::int32_t value_ = 0;
  std::string description_, help_;
};

class OutputClass : public Object<IOutputClass> {
 public:
  void SetKind(std::int32_t k) override { REC("IOutputClass", "SetKind", RecordArg(k)); kind_ = k; }
  // Two flags, indices 0 and 1; kind and flags start at 0 and false.
  void SetFlag(std::int32_t index, bool value) override {
    REC("IOutputClass", "SetFlag", RecordArg(index), RecordArg(value));
    CheckIndex("OutputClass", index, 2);
    flags_[index] = value;
  }
  // Only the setters of this class are recorded; GetKind and GetFlag return silently.
  std::int32_t GetKind() override { return kind_; }
  bool GetFlag(std::int32_t index) override {
    CheckIndex("OutputClass", index, 2);
    return flags_[index];
  }

 private:
  std::int32_t kind_ = 0;
  bool flags_[2] = {};
};

// Base for lists that only append: each subclass exposes an Add that records under its own
// interface name and then calls Append, so entries keep the order they were added and no positions
// are taken. iface_ serves both as the name passed to PassHostCall and as the error source for
// CheckIndex.
template <class Iface, class Item>
class SimpleList : public Object<Iface> {
 public:
  explicit SimpleList(const char* iface) : iface_(iface) {}
  std::int32_t GetCount() override {
    PassHostCall(iface_, "GetCount");
    return static_cast<std::int32_t>(items_.size());
  }
  ComPtr<Item> GetAt(std::int32_t index) override {
    PassHostCall(iface_, "GetAt");
    CheckIndex(iface_, index, static_cast<std::int32_t>(items_.size()));
    return items_[index];
  }

 protected:
  // No null check here; lists that refuse null, such as RelationItemList, check before calling
  // Append.
  void Append(ComPtr<Item> item) { items_.push_back(std::move(item)); }
  const char* iface_;
  std::vector<ComPtr<Item>> items_;
};

class OutputClassList : public SimpleList<IOutputClassList, IOutputClass> {
 public:
  OutputClassList() : SimpleList("IOutputClassList") {}
  void Add(ComPtr<IOutputClass> item) override {
    REC("IOutputClassList", "Add", RecordObjectArg(item.Get()));
    Append(std::move(item));
  }
};

// Holds sixteen status-class flags, indices 0 to 15, all false at start, plus an output-class list
// that stays null until SetOutputClasses runs.
class StatusClasses : public Object<IStatusClasses> {
 public:
  void SetStatusClass(std::int32_t index, bool value) override {
    REC("IStatusClasses", "SetStatusClass", RecordArg(index), RecordArg(value));
    CheckIndex("StatusClasses", index, 16);
    flags_[index] = value;
  }
  bool GetStatusClass(std::int32_t index) override {
    CheckIndex("StatusClasses", index, 16);
    return flags_[index];
  }
  // The list object is shared, not copied, so entries a body adds to it later through
  // OutputClassList::Add are seen through GetOutputClasses.
  void SetOutputClasses(ComPtr<IOutputClassList> list) override {
    REC("IStatusClasses", "SetOutputClasses", RecordObjectArg(list.Get()));
    list_ = std::move(list);
  }
  ComPtr<IOutputClassList> GetOutputClasses() override {
    REC("IStatusClasses", "GetOutputClasses");
    return list_;
  }

 private:
  bool flags_[16] = {};
  ComPtr<IOutputClassList> list_;
};

// Only GetStatusClasses among the getters is recorded; the others return the stored value
// silently. SetActions records its reference through RecordArg, while SetClass and
// SetStatusClasses record their objects through RecordObjectArg.
class BitEnumValue : public Object<IBitEnumValue> {
 public:
  void SetValue(std::int32_t v) override { REC("IBitEnumValue", "SetValue", RecordArg(v)); value_ = v; }
  void SetDescription(const std::string& t) override { REC("IBitEnumValue", "SetDescription", RecordArg(t)); description_ = t; }
  void SetHelp(const std::string& t) override { REC("IBitEnumValue", "SetHelp", RecordArg(t)); help_ = t; }
  void SetActions(ComPtr<IItemReference> m) override { REC("IBitEnumValue", "SetActions", RecordArg(m)); actions_ = std::move(m); }
  void SetClass(ComPtr<IClassFlags> f) override { REC("IBitEnumValue", "SetClass", RecordObjectArg(f.Get())); class_ = std::move(f); }
  void SetStatusClasses(ComPtr<IStatusClasses> c) override {
    REC("IBitEnumValue", "SetStatusClasses", RecordObjectArg(c.Get()));
    status_ = std::move(c);
  }
  std::int32_t GetValue() override { return value_; }
  std::string GetDescription() override { return description_; }
  std::string GetHelp() override { return help_; }
  ComPtr<IItemReference> GetActions() override { return actions_; }
  ComPtr<IClassFlags> GetClass() override { return class_; }
  ComPtr<IStatusClasses> GetStatusClasses() override {
    REC("IBitEnumValue", "GetStatusClasses");
    return status_;
  }

 private:
  // The value starts at 0, the texts empty, and all three referenced objects null until set.
  std::int32_t value_ = 0;
  std::string description_, help_;
  ComPtr<IItemReference> actions_;
  ComPtr<IClassFlags> class_;
  ComPtr<IStatusClasses> status_;
};

class IndexList : public Object<IIndexList> {
 public:
  // Indices are stored as Variants in add order, with no type or duplicate checks; GetAt(0)
  // returns the first one added.
  void Add(const Variant& index) override {
    REC("IIndexList", "Add", RecordArg(index));
    items_.push_back(index);
  }
  std::int32_t GetCount() override {
    PassHostCall("IIndexList", "GetCount");
    return static_cast<std::int32_t>(items_.size());
  }
  Variant GetAt(std::int32_t index) override {
    PassHostCall("IIndexList", "GetAt");
    CheckIndex("IndexList", index, static_cast<std::int32_t>(items_.size()));
    return items_[index];
  }

 private:
  std::vector<Variant> items_;
};

// Each scalar attribute is a std::optional, so a reader can tell "never set" from a set zero or
// empty text. The setters and the two object getters are recorded; the plain getters further down
// are not.
class TypeDescriptor : public Object<ITypeDescriptor> {
 public:
  void SetType(std::int32_t code) override { REC("ITypeDescriptor", "SetType", RecordArg(code)); type_ = code; }
  void SetSize(std::int16_t size) override { REC("ITypeDescriptor", "SetSize", RecordArg(size)); size_ = size; }
  void SetScalingFactor(const Variant& f) override { REC("ITypeDescriptor", "SetScalingFactor", RecordArg(f)); scaling_ = f; }
  void SetDisplayFormat(const std::string& f) override { REC("ITypeDescriptor", "SetDisplayFormat", RecordArg(f)); display_ = f; }
  void SetEditFormat(const std::string& f) override { REC("ITypeDescriptor", "SetEditFormat", RecordArg(f)); edit_ = f; }
  void SetArithmeticOption(std::int16_t o) override { REC("ITypeDescriptor", "SetArithmeticOption", RecordArg(o)); arith_ = o; }
  // Minimum values are kept per index in a sparse map: SetMinValue(2, v) alone leaves indices 0
  // and 1 unset, and setting index 2 again replaces its value. Only negative indices are refused,
  // after the call is recorded.
  void SetMinValue(std::int32_t index, const Variant& v) override {
    REC("ITypeDescriptor", "SetMinValue", RecordArg(index), RecordArg(v));
    if (index < 0) Fail("TypeDescriptor", E_INVALIDARG, "negative minimum index");
    min_[index] = v;
  }
  void SetMaxValue(std::int32_t index, const Variant& v) override {
    REC("ITypeDescriptor", "SetMaxValue", RecordArg(index), RecordArg(v));
    if (index < 0) Fail("TypeDescriptor", E_INVALIDARG, "negative maximum index");
    max_[index] = v;
  }
  void SetMaxEnumValue(std::int32_t bound) override { REC("ITypeDescriptor", "SetMaxEnumValue", RecordArg(bound)); max_enum_ = bound; }
  // The enumeration value is kept beside the IEnumValue object rather than read from it. A null
  // entry is refused after recording, and a repeated value adds a second pair instead of replacing
  // the first.
  void AddEnumValue(std::int32_t value, ComPtr<IEnumValue> entry) override {
    REC("ITypeDescriptor", "AddEnumValue", RecordArg(value), RecordObjectArg(entry.Get()));
    if (!entry) Fail("TypeDescriptor", E_POINTER, "AddEnumValue without an entry");
    entries_.push_back({value, std::move(entry)});
  }
  // The search runs in add order, so with two entries of value 5 the first one added wins; a value
  // with no entry throws E_INVALIDARG instead of returning null.
  ComPtr<IEnumValue> GetEnumValue(std::int32_t value) override {
    REC("ITypeDescriptor", "GetEnumValue", RecordArg(value));
    for (auto& [v, e] : entries_)
      if (v == value) return e;
    Fail("TypeDescriptor", E_INVALIDARG, "the type descriptor holds no enumeration entry of value " + std::to_string(value));
  }
  void SetMaxBitValue(std::int32_t v) override { REC("ITypeDescriptor", "SetMaxBitValue", RecordArg(v)); max_bit_ = v; }
  // A null entry is refused; accepted entries are kept in add order, and GetBitEnumValues returns
  // them in that order.
  void AddBitEnumValue(std::int32_t value, ComPtr<IBitEnumValue> entry) override {
    REC("ITypeDescriptor", "AddBitEnumValue", RecordArg(value), RecordObjectArg(entry.Get()));
    if (!entry) Fail("TypeDescriptor", E_POINTER, "AddBitEnumValue without an entry");
    bits_.push_back(std::move(entry));
  }
  void SetIndexedArray(ComPtr<IItemArrayAttrs> a) override {
    REC("ITypeDescriptor", "SetIndexedArray", RecordObjectArg(a.Get()));
    indexed_ = std::move(a);
  }
  ComPtr<IItemArrayAttrs> GetIndexedArray() override {
    REC("ITypeDescriptor", "GetIndexedArray");
    return indexed_;
  }
  void SetIndexList(ComPtr<IIndexList> l) override {
    REC("ITypeDescriptor", "SetIndexList", RecordObjectArg(l.Get()));
    index_list_ = std::move(l);
  }
  ComPtr<IIndexList> GetIndexList() override {
    REC("ITypeDescriptor", "GetIndexList");
    return index_list_;
  }

  // These getters are read without recording; each returns an empty optional for an attribute
  // never set.
  std::optional<std::int32_t> GetType() override { return type_; }
  std::optional<std::int16_t> GetSize() override { return size_; }
  Variant GetScalingFactor() override { return scaling_; }
  std::optional<std::string> GetDisplayFormat() override { return display_; }
  std::optional<std::string> GetEditFormat() override { return edit_; }
  std::optional<std::int16_t> GetArithmeticOption() override { return arith_; }
  // An index never set yields a default-constructed Variant, so a missing bound and a bound
  // explicitly set to an empty Variant read alike.
  Variant GetMinValue(std::int32_t index) override {
    auto it = min_.find(index);
    return it == min_.end() ? Variant() : it->second;
  }
  Variant GetMaxValue(std::int32_t index) override {
    auto it = max_.find(index);
    return it == max_.end() ? Variant() : it->second;
  }
  std::optional<std::int32_t> GetMaxEnumValue() override { return max_enum_; }
  std::optional<std::int32_t> GetMaxBitValue() override { return max_bit_; }
  // Returns the entry objects in add order without their values, duplicates included.
  std::vector<ComPtr<IEnumValue>> GetEnumValues() override {
    std::vector<ComPtr<IEnumValue>> out;
    for (auto& [v, e] : entries_) out.push_back(e);
    return out;
  }
  std::vector<ComPtr<IBitEnumValue>> GetBitEnumValues() override { return bits_; }
  // Empties both enumeration lists but keeps bounds, limits, formats and every other attribute;
  // the call is not recorded.
  void ClearEntries() override {
    entries_.clear();
    bits_.clear();
  }

 private:
  std::optional<std::int32_t> type_;
  std::optional<std::int16_t> size_;
  Variant scaling_;
  std::optional<std::string> display_, edit_;
  std::optional<std::int16_t> arith_;
  std::map<std::int32_t, Variant> min_, max_;
  std::optional<std::int32_t> max_enum_, max_bit_;
  std::vector<std::pair<std::int32_t, ComPtr<IEnumValue>>> entries_;
  std::vector<ComPtr<IBitEnumValue>> bits_;
  ComPtr<IItemArrayAttrs> indexed_;
  ComPtr<IIndexList> index_list_;
};

// ---------------------------------------------------------------- commands

class DataItem : public Object<IDataItem> {
 public:
  // Type and mask stay unset optionals until their setters run; the constant defaults to an empty
  // Variant and both flags to false.
  void SetType(std::int32_t t) override { REC("IDataItem", "SetType", RecordArg(t)); type_ = t; }
  // ref_set_ separates a reference explicitly set, even to null, from one never set; GetReference
  // returns null in both cases, so IsReferenceSet is the only way to tell them apart.
  void SetReference(ComPtr<IItemReference> r) override {
    REC("IDataItem", "SetReference", RecordArg(r));
    ref_ = std::move(r);
    ref_set_ = true;
  }
  void SetMask(std::int32_t m) override { REC("IDataItem", "SetMask", RecordArg(m)); mask_ = m; }
  void SetConstant(const Variant& v) override { REC("IDataItem", "SetConstant", RecordArg(v)); constant_ = v; }
  void SetInfoFlag(bool v) override { REC("IDataItem", "SetInfoFlag", RecordArg(v)); info_ = v; }
  void SetIndexFlag(bool v) override { REC("IDataItem", "SetIndexFlag", RecordArg(v)); index_ = v; }
  std::optional<std::int32_t> GetType() override { return type_; }
  ComPtr<IItemReference> GetReference() override { return ref_; }
  bool IsReferenceSet() override { return ref_set_; }
  std::optional<std::int32_t> GetMask() override { return mask_; }
  Variant GetConstant() override { return constant_; }
  bool GetInfoFlag() override { return info_; }
  bool GetIndexFlag() override { return index_; }

 private:
  std::optional<std::int32_t> type_, mask_;
  ComPtr<IItemReference> ref_;
  bool ref_set_ = false;
  Variant constant_;
  bool info_ = false, index_ = false;
};

class DataItemList : public Object<IDataItemList> {
 public:
  // As in ItemReferenceList, null items are accepted, and positions are one-based and checked by
  // InsertAt.
  void Add(ComPtr<IDataItem> item, std::int32_t before, std::int32_t after) override {
    REC("IDataItemList", "Add", RecordObjectArg(item.Get()), RecordArg(before), RecordArg(after));
    InsertAt("DataItemList", items_, std::move(item), before, after);
  }
  std::int32_t GetCount() override {
    PassHostCall("IDataItemList", "GetCount");
    return static_cast<std::int32_t>(items_.size());
  }
  ComPtr<IDataItem> GetAt(std::int32_t index) override {
    PassHostCall("IDataItemList", "GetAt");
    CheckIndex("DataItemList", index, static_cast<std::int32_t>(items_.size()));
    return items_[index];
  }

 private:
  std::vector<ComPtr<IDataItem>> items_;
};

class Transaction : public Object<ITransaction> {
 public:
  // The number stays an unset optional until SetNumber runs; the request and reply lists stay null
  // until set and are shared, not copied, so later changes to them show through the getters.
  void SetNumber(std::int32_t n) override { REC("ITransaction", "SetNumber", RecordArg(n)); number_ = n; }
  void SetRequest(ComPtr<IDataItemList> l) override { REC("ITransaction", "SetRequest", RecordObjectArg(l.Get())); request_ = std::move(l); }
  void SetReply(ComPtr<IDataItemList> l) override { REC("ITransaction", "SetReply", RecordObjectArg(l.Get())); reply_ = std::move(l); }
  ComPtr<IDataItemList> GetRequest() override { REC("ITransaction", "GetRequest"); return request_; }
  ComPtr<IDataItemList> GetReply() override { REC("ITransaction", "GetReply"); return reply_; }
  std::optional<std::int32_t> GetNumber() override { return number_; }

 private:
  std::optional<std::int32_t> number_;
  ComPtr<IDataItemList> request_, reply_;
};

class TransactionList : public SimpleList<ITransactionList, ITransaction> {
 public:
  // The name given to SimpleList is "TransactionList", so PassHostCall and index errors from this
  // list carry that string, while Add records under "ITransactionList".
  TransactionList() : SimpleList("TransactionList") {}
  void Add(ComPtr<ITransaction> t) override {
    REC("ITransactionList", "Add", RecordObjectArg(t.Get()));
    Append(std::move(t));
  }
  // Removes every transaction without recording the call.
  void Clear() override { items_.clear(); }
};

class ResponseCode : public Object<IResponseCode> {
 public:
  // Only the setters are recorded; value and type default to 0 and both texts to empty.
  void SetValue(std::int32_t v) override { REC("IResponseCode", "SetValue", RecordArg(v)); value_ = v; }
  void SetType(std::int32_t t) override { REC("IResponseCode", "SetType", RecordArg(t)); type_ = t; }
  void SetDescription(const std::string& d) override { REC("IResponseCode", "SetDescription", RecordArg(d)); description_ = d; }
  void SetHelp(const std::string& h) override { REC("IResponseCode", "SetHelp", RecordArg(h)); help_ = h; }
  std::int32_t GetValue() override { return value_; }
  std::int32_t GetType() override { return type_; }
  std::string GetDescription() override { return description_; }
  std::string GetHelp() override { return help_; }

 private:
  std::int32_t value_ = 0, type_ = 0;
  std::string description_, help_;
};

class ResponseCodeList : public SimpleList<IResponseCodeList, IResponseCode> {
 public:
  ResponseCodeList() : SimpleList("ResponseCodeList") {}
  void Add(ComPtr<IResponseCode> c) override {
    REC("IResponseCodeList", "Add", RecordObjectArg(c.Get()));
    Append(std::move(c));
  }
};

// ---------------------------------------------------------------- arrays and collections

class ArrayElement : public Object<IArrayElement> {
 public:
  // The index is stored at full 32-bit width and GetIndex narrows it to std::int16_t, so an index
  // of 70000 reads back as 4464 through GetIndex, while FullIndex, which is outside the interface
  // and not recorded, still returns 70000.
  void SetIndex(std::int32_t i) override { REC("IArrayElement", "SetIndex", RecordArg(i)); index_ = i; }
  std::int16_t GetIndex() override {
    REC("IArrayElement", "GetIndex");
    return static_cast<std::int16_t>(index_);
  }
  // Uses the same three-state reference as DataItem: set to an item, set to null, or never set.
  void SetReference(ComPtr<IItemReference> r) override {
    REC("IArrayElement", "SetReference", RecordArg(r));
    ref_ = std::move(r);
    ref_set_ = true;
  }
  ComPtr<IItemReference> GetReference() override { return ref_; }
  bool IsReferenceSet() override { return ref_set_; }
  void SetDescription(const std::string& t) override { REC("IArrayElement", "SetDescription", RecordArg(t)); description_ = t; }
  void SetHelp(const std::string& t) override { REC("IArrayElement", "SetHelp", RecordArg(t)); help_ = t; }
  std::string GetDescription() override { return description_; }
  std::string GetHelp() override { return help_; }
  std::int32_t FullIndex() const { return index_; }

 private:
  std::int32_t index_ = 0;
  ComPtr<IItemReference> ref_;
  bool ref_set_ = false;
  std::string description_, help_;
};

class ArrayElementList : public Object<IArrayElementList> {
 public:
  // Positions follow InsertAt; null elements are not refused here.
  void Add(ComPtr<IArrayElement> e, std::int32_t before, std::int32_t after) override {
    REC("IArrayElementList", "Add", RecordObjectArg(e.Get()), RecordArg(before), RecordArg(after));
    InsertAt("ArrayElementList", items_, std::move(e), before, after);
  }
  std::int32_t GetCount() override {
    PassHostCall("IArrayElementList", "GetCount");
    return static_cast<std::int32_t>(items_.size());
  }
  ComPtr<IArrayElement> GetAt(std::int32_t index) override {
    PassHostCall("IArrayElementList", "GetAt");
    CheckIndex("ArrayElementList", index, static_cast<std::int32_t>(items_.size()));
    return items_[index];
  }

 private:
  std::vector<ComPtr<IArrayElement>> items_;
};

class CollectionMember : public Object<ICollectionMember> {
 public:
  // The name is recorded when set; GetName and the other getters return silently.
  void SetName(const std::string& n) override { REC("ICollectionMember", "SetName", RecordArg(n)); name_ = n; }
  std::string GetName() override { return name_; }
  void SetReference(ComPtr<IItemReference> r) override {
    REC("ICollectionMember", "SetReference", RecordArg(r));
    ref_ = std::move(r);
    ref_set_ = true;
  }
  ComPtr<IItemReference> GetReference() override { return ref_; }
  bool IsReferenceSet() override { return ref_set_; }
  void SetDescription(const std::string& t) override { REC("ICollectionMember", "SetDescription", RecordArg(t)); description_ = t; }
  void SetHelp(const std::string& t) override { REC("ICollectionMember", "SetHelp", RecordArg(t)); help_ = t; }
  std::string GetDescription() override { return description_; }
  std::string GetHelp() override { return help_; }

 private:
  std::string name_;
  ComPtr<IItemReference> ref_;
  bool ref_set_ = false;
  std::string description_, help_;
};

class CollectionMemberList : public SimpleList<ICollectionMemberList, ICollectionMember> {
 public:
  CollectionMemberList() : SimpleList("CollectionMemberList") {}
  // Members are appended in the order added; a null member is accepted.
  void Add(ComPtr<ICollectionMember> m) override {
    REC("ICollectionMemberList", "Add", RecordObjectArg(m.Get()));
    Append(std::move(m));
  }
};

// ---------------------------------------------------------------- menus, edit displays, relations

// An ordered list whose Add takes the positions of the component library.
template <class Iface, class Item>
class PositionalList : public Object<Iface> {
 public:
  // Unlike ItemReferenceList, DataItemList and ArrayElementList, this list refuses a null entry
  // with E_POINTER. The refusal comes after recording and before InsertAt checks the positions, so
  // a null item with bad positions reports the null.
  explicit PositionalList(const char* iface) : iface_(iface) {}
  void Add(ComPtr<Item> item, std::int32_t before, std::int32_t after) override {
    RecordCall(iface_, "Add", {RecordObjectArg(item.Get()), RecordArg(before), RecordArg(after)});
    if (!item) Fail(iface_, E_POINTER, "Add without an entry");
    InsertAt(iface_, items_, std::move(item), before, after);
  }
  std::int32_t GetCount() override {
    PassHostCall(iface_, "GetCount");
    return static_cast<std::int32_t>(items_.size());
  }
  ComPtr<Item> GetAt(std::int32_t index) override {
    PassHostCall(iface_, "GetAt");
    CheckIndex(iface_, index, static_cast<std::int32_t>(items_.size()));
    return items_[index];
  }

 private:
  // iface_ is both the recorded interface name and the error source, which is how the two
  // instantiations made by CreateHostObject report under their own names.
  const char* iface_;
  std::vector<ComPtr<Item>> items_;
};

// The reference of an entry in three states: naming an item, set to none, never set.
template <class Iface>
class ReferenceHolder : public Object<Iface> {
 public:
  explicit ReferenceHolder(const char* iface) : iface_(iface) {}
  // Setting a null reference still marks the reference as set, which is how "set to none" differs
  // from "never set".
  void SetReference(ComPtr<IItemReference> r) override {
    RecordCall(iface_, "SetReference", {RecordArg(r)});
    ref_ = std::move(r);
    ref_set_ = true;
  }
  ComPtr<IItemReference> GetReference() override { return ref_; }
  bool IsReferenceSet() override { return ref_set_; }

 protected:
  const char* iface_;

 private:
  ComPtr<IItemReference> ref_;
  bool ref_set_ = false;
};

class MenuItem : public ReferenceHolder<IMenuItem> {
 public:
  MenuItem() : ReferenceHolder("IMenuItem") {}
  // Two qualifier flags, indices 0 and 1; only the setter is recorded.
  void SetQualifier(std::int32_t index, bool value) override {
    REC("IMenuItem", "SetQualifier", RecordArg(index), RecordArg(value));
    CheckIndex("MenuItem", index, 2);
    qualifiers_[index] = value;
  }
  bool GetQualifier(std::int32_t index) override {
    CheckIndex("MenuItem", index, 2);
    return qualifiers_[index];
  }

 private:
  bool qualifiers_[2] = {};  // both off in a new item
};

class EditDisplayItem : public ReferenceHolder<IEditDisplayItem> {
 public:
  // Adds nothing to the reference holder; only the recorded interface name differs from other
  // holders.
  EditDisplayItem() : ReferenceHolder("IEditDisplayItem") {}
};

class RelationItemList : public SimpleList<IRelationItemList, IItemReference> {
 public:
  RelationItemList() : SimpleList("RelationItemList") {}
  // Null is refused after recording; accepted references are appended in add order and may repeat.
  void Add(ComPtr<IItemReference> ref) override {
    REC("IRelationItemList", "Add", RecordArg(ref));
    if (!ref) Fail("RelationItemList", E_POINTER, "Add without a reference");
    Append(std::move(ref));
  }
};

// Has no items: Count is always 0 and every Item call throws E_INVALIDARG whatever the index;
// neither call is recorded.
class EmptyCollection : public Object<ICollection> {
 public:
  std::int32_t Count() override { return 0; }
  Variant Item(std::int32_t index) override {
    Fail("Collection", E_INVALIDARG, "the collection has no item " + std::to_string(index));
  }
};

// ---------------------------------------------------------------- values read

std::optional<ValueRead> g_last_read;

// Keeps only the most recent read, overwriting the previous one. A null reference gives an empty
// name, and a value holding an object is stored as an empty Variant, so the slot never holds an
// object. The QuietHost guard lives for the whole function, covering the GetName call on the
// reference.
void NoteValueRead(const ComPtr<IItemReference>& id, const Variant& value) {
  QuietHost quiet;
  g_last_read = ValueRead{id ? id->GetName() : std::string(), value.Type() == VarType::Object ? Variant() : value};
}

// ---------------------------------------------------------------- item objects

// Every item object is its own generic item: GetItem hands out the same object
// seen through IDDItem, so the identity and the views need no second object.
template <class Iface, std::int32_t Kind>
class ItemObject : public Object<Iface, IDDItem> {
 public:
  explicit ItemObject(const char* iface) : iface_(iface) {}
  // The ID set here is what both GetID and IDDItem::GetReference return; it stays null until SetID
  // runs, and a later SetID replaces it.
  void SetID(ComPtr<IItemReference> ref) override {
    RecordCall(iface_, "SetID", {RecordArg(ref)});
    id_ = std::move(ref);
  }
  ComPtr<IItemReference> GetID() override { return id_; }
  // The pointer is built from this, so the generic item and the typed object are the same object
  // with one set of attributes.
  ComPtr<IDDItem> GetItem() override {
    RecordCall(iface_, "GetItem");
    return ComPtr<IDDItem>(static_cast<IDDItem*>(this));
  }
  ComPtr<IItemReference> GetReference() override {
    REC("IDDItem", "GetReference");
    return id_;
  }
  // Each As* view is non-null only when its kind equals the Kind the class was built with: on a
  // VariableAttrs, AsVariable returns the object itself as IVariableAttrs, while AsMethod,
  // AsItemArray and AsCollection return null. Classes of kinds with no As* member here, such as
  // commands or menus, get null from all four.
  ComPtr<IVariableAttrs> AsVariable() override { return View<IVariableAttrs>("AsVariable", kVariable); }
  ComPtr<IMethodAttrs> AsMethod() override { return View<IMethodAttrs>("AsMethod", kMethod); }
  ComPtr<IItemArrayAttrs> AsItemArray() override { return View<IItemArrayAttrs>("AsItemArray", kItemArray); }
  ComPtr<ICollectionAttrs> AsCollection() override { return View<ICollectionAttrs>("AsCollection", kCollection); }

 protected:
  const char* iface_;

 private:
  template <class V>
  ComPtr<V> View(const char* member, std::int32_t kind) {
    auto handle = REC("IDDItem", member);
    // When the kinds match, the object is reached as IDDItem and then queried for V, landing on
    // the same object through its other interface; otherwise an empty ComPtr is returned without
    // any query. The result is attached to the recorded call either way.
    auto view = kind == Kind ? ComPtr<IDDItem>(static_cast<IDDItem*>(this)).template As<V>() : ComPtr<V>();
    RecordResult(handle, RecordObjectArg(view.Get()));
    return view;
  }
  ComPtr<IItemReference> id_;
};

class VariableAttrs : public ItemObject<IVariableAttrs, kVariable> {
 public:
  // The constructor fills in a 13-flag ClassFlags and an empty TypeDescriptor, so GetClass and
  // GetTypeDescriptor return an object before any setter runs. There is no class setter, so the
  // flags change only through the object GetClass returns.
  VariableAttrs() : ItemObject("IVariableAttrs") {
    class_ = Make<ClassFlags>();
    descriptor_ = Make<TypeDescriptor>();
  }
  void SetValidity(bool v) override { REC("IVariableAttrs", "SetValidity", RecordArg(v)); valid_ = v; }
  bool GetValidity() override { REC("IVariableAttrs", "GetValidity"); return valid_; }
  void SetLabel(const std::string& t) override { REC("IVariableAttrs", "SetLabel", RecordArg(t)); label_ = t; }
  void SetHelp(const std::string& t) override { REC("IVariableAttrs", "SetHelp", RecordArg(t)); help_ = t; }
  void SetHandling(std::int32_t index, bool value) override {
    REC("IVariableAttrs", "SetHandling", RecordArg(index), RecordArg(value));
    CheckIndex("VariableAttrs", index, 2);
    handling_[index] = value;
  }
  ComPtr<IClassFlags> GetClass() override { REC("IVariableAttrs", "GetClass"); return class_; }
  void SetConstantUnit(const std::string& t) override { REC("IVariableAttrs", "SetConstantUnit", RecordArg(t)); unit_ = t; }
  // Null descriptors are refused, which keeps descriptor_ non-null for the object's whole life;
  // the replaced descriptor is simply released by this object, and nothing is carried over from it
  // into the new one.
  void SetTypeDescriptor(ComPtr<ITypeDescriptor> d) override {
    REC("IVariableAttrs", "SetTypeDescriptor", RecordObjectArg(d.Get()));
    if (!d) Fail("VariableAttrs", E_POINTER, "SetTypeDescriptor without a descriptor");
    descriptor_ = std::move(d);
  }
  ComPtr<ITypeDescriptor> GetTypeDescriptor() override { REC("IVariableAttrs", "GetTypeDescriptor"); return descriptor_; }
  void SetPreEditActions(ComPtr<IItemReferenceList> l) override { REC("IVariableAttrs", "SetPreEditActions", RecordObjectArg(l.Get())); pre_edit_ = std::move(l); }
  void SetPostEditActions(ComPtr<IItemReferenceList> l) override { REC("IVariableAttrs", "SetPostEditActions", RecordObjectArg(l.Get())); post_edit_ = std::move(l); }
  void SetPostReadActions(ComPtr<IItemReferenceList> l) override { REC("IVariableAttrs", "SetPostReadActions", RecordObjectArg(l.Get())); post_read_ = std::move(l); }
  // Reading through the interface also stores this variable's name and value as the last value
  // read, so LastValueRead reports this read until the next GetValue on any variable or a
  // ForgetValueRead call.
  Variant GetValue() override {
    REC("IVariableAttrs", "GetValue");
    NoteValueRead(GetID(), value_);
    return value_;
  }

  // Neither recorded nor noted as a read, unlike GetValue.
  void SetValue(const Variant& v) override { value_ = v; }
  std::optional<std::string> GetLabel() override { return label_; }
  std::optional<std::string> GetHelp() override { return help_; }
  bool GetHandling(std::int32_t index) override {
    CheckIndex("VariableAttrs", index, 2);
    return handling_[index];
  }
  std::optional<std::string> GetConstantUnit() override { return unit_; }
  ComPtr<IItemReferenceList> GetPreEditActions() override { return pre_edit_; }
  ComPtr<IItemReferenceList> GetPostEditActions() override { return post_edit_; }
  ComPtr<IItemReferenceList> GetPostReadActions() override { return post_read_; }

 private:
  // Validity starts true, and the label, help and unit are unset optionals until their setters
  // run.
  bool valid_ = true;
  bool handling_[2] = {true, true};  // a fresh variable may be read and written
  std::optional<std::string> label_, help_, unit_;
  ComPtr<IClassFlags> class_;
  ComPtr<ITypeDescriptor> descriptor_;
  ComPtr<IItemReferenceList> pre_edit_, post_edit_, post_read_;
  Variant value_;
};

class CommandAttrs : public ItemObject<ICommandAttrs, kCommand> {
 public:
  // The transaction list is created here and has no setter, so GetTransactions always returns the
  // same list, and transactions are added to or cleared from it directly. Response codes stay null
  // until SetResponseCodes runs.
  CommandAttrs() : ItemObject("ICommandAttrs") { transactions_ = Make<TransactionList>(); }
  void SetNumber(std::int32_t n) override { REC("ICommandAttrs", "SetNumber", RecordArg(n)); number_ = n; }
  void SetOperation(std::int32_t o) override { REC("ICommandAttrs", "SetOperation", RecordArg(o)); operation_ = o; }
  ComPtr<ITransactionList> GetTransactions() override { REC("ICommandAttrs", "GetTransactions"); return transactions_; }
  void SetResponseCodes(ComPtr<IResponseCodeList> l) override { REC("ICommandAttrs", "SetResponseCodes", RecordObjectArg(l.Get())); codes_ = std::move(l); }
  ComPtr<IResponseCodeList> GetResponseCodes() override { REC("ICommandAttrs", "GetResponseCodes"); return codes_; }
  std::optional<std::int32_t> GetNumber() override { return number_; }
  std::optional<std::int32_t> GetOperation() override { return operation_; }

 private:
  // Number and operation are unset optionals until their setters run; their getters are not
  // recorded.
  std::optional<std::int32_t> number_, operation_;
  ComPtr<ITransactionList> transactions_;
  ComPtr<IResponseCodeList> codes_;
};

class ItemArrayAttrs : public ItemObject<IItemArrayAttrs, kItemArray> {
 public:
  // Help stays unset and the element list null until set; the list is shared, so elements added to
  // it afterwards are seen through GetElements.
  ItemArrayAttrs() : ItemObject("IItemArrayAttrs") {}
  void SetHelp(const std::string& t) override { REC("IItemArrayAttrs", "SetHelp", RecordArg(t)); help_ = t; }
  std::optional<std::string> GetHelp() override { return help_; }
  void SetElements(ComPtr<IArrayElementList> l) override { REC("IItemArrayAttrs", "SetElements", RecordObjectArg(l.Get())); elements_ = std::move(l); }
  ComPtr<IArrayElementList> GetElements() override { REC("IItemArrayAttrs", "GetElements"); return elements_; }

 private:
  std::optional<std::string> help_;
  ComPtr<IArrayElementList> elements_;
};

class CollectionAttrs : public ItemObject<ICollectionAttrs, kCollection> {
 public:
  // The label stays unset and the member list null until set; GetMembers returns the shared list,
  // not a copy.
  CollectionAttrs() : ItemObject("ICollectionAttrs") {}
  void SetLabel(const std::string& t) override { REC("ICollectionAttrs", "SetLabel", RecordArg(t)); label_ = t; }
  std::optional<std::string> GetLabel() override { return label_; }
  void SetMembers(ComPtr<ICollectionMemberList> l) override { REC("ICollectionAttrs", "SetMembers", RecordObjectArg(l.Get())); members_ = std::move(l); }
  ComPtr<ICollectionMemberList> GetMembers() override { REC("ICollectionAttrs", "GetMembers"); return members_; }

 private:
  std::optional<std::string> label_;
  ComPtr<ICollectionMemberList> members_;
};

class MethodAttrs : public ItemObject<IMethodAttrs, kMethod> {
 public:
  // The class flags are created here with 11 entries and cannot be replaced; validity starts true,
  // while label and help stay unset optionals.
  MethodAttrs() : ItemObject("IMethodAttrs") { class_ = Make<MethodClassFlags>(); }
  void SetValidity(bool v) override { REC("IMethodAttrs", "SetValidity", RecordArg(v)); valid_ = v; }
  bool GetValidity() override { REC("IMethodAttrs", "GetValidity"); return valid_; }
  void SetLabel(const std::string& t) override { REC("IMethodAttrs", "SetLabel", RecordArg(t)); label_ = t; }
  std::optional<std::string> GetLabel() override { return label_; }
  void SetHelp(const std::string& t) override { REC("IMethodAttrs", "SetHelp", RecordArg(t)); help_ = t; }
  std::optional<std::string> GetHelp() override { return help_; }
  ComPtr<IMethodClassFlags> GetClass() override { REC("IMethodAttrs", "GetClass"); return class_; }

 private:
  bool valid_ = true;
  std::optional<std::string> label_, help_;
  ComPtr<IMethodClassFlags> class_;
};

class MenuAttrs : public ItemObject<IMenuAttrs, kMenu> {
 public:
  // The item list stays null until SetItems runs; as an object of kind kMenu, all four As* views
  // return null.
  MenuAttrs() : ItemObject("IMenuAttrs") {}
  void SetLabel(const std::string& t) override { REC("IMenuAttrs", "SetLabel", RecordArg(t)); label_ = t; }
  std::optional<std::string> GetLabel() override { return label_; }
  void SetItems(ComPtr<IMenuItemList> l) override { REC("IMenuAttrs", "SetItems", RecordObjectArg(l.Get())); items_ = std::move(l); }
  ComPtr<IMenuItemList> GetItems() override { REC("IMenuAttrs", "GetItems"); return items_; }

 private:
  std::optional<std::string> label_;
  ComPtr<IMenuItemList> items_;
};

class EditDisplayAttrs : public ItemObject<IEditDisplayAttrs, kEditDisplay> {
 public:
  // The edit and display lists are separate objects, each null until set; GetPreEditActions is the
  // one list getter of this class that is not recorded.
  EditDisplayAttrs() : ItemObject("IEditDisplayAttrs") {}
  void SetLabel(const std::string& t) override { REC("IEditDisplayAttrs", "SetLabel", RecordArg(t)); label_ = t; }
  std::optional<std::string> GetLabel() override { return label_; }
  void SetPreEditActions(ComPtr<IItemReferenceList> l) override {
    REC("IEditDisplayAttrs", "SetPreEditActions", RecordObjectArg(l.Get()));
    pre_edit_ = std::move(l);
  }
  ComPtr<IItemReferenceList> GetPreEditActions() override { return pre_edit_; }
  void SetEditItems(ComPtr<IEditDisplayItemList> l) override {
    REC("IEditDisplayAttrs", "SetEditItems", RecordObjectArg(l.Get()));
    edit_ = std::move(l);
  }
  ComPtr<IEditDisplayItemList> GetEditItems() override { REC("IEditDisplayAttrs", "GetEditItems"); return edit_; }
  void SetDisplayItems(ComPtr<IEditDisplayItemList> l) override {
    REC("IEditDisplayAttrs", "SetDisplayItems", RecordObjectArg(l.Get()));
    display_ = std::move(l);
  }
  ComPtr<IEditDisplayItemList> GetDisplayItems() override { REC("IEditDisplayAttrs", "GetDisplayItems"); return display_; }

 private:
  std::optional<std::string> label_;
  ComPtr<IItemReferenceList> pre_edit_;
  ComPtr<IEditDisplayItemList> edit_, display_;
};

class RefreshRelationAttrs : public ItemObject<IRefreshRelationAttrs, kRefreshRelation> {
 public:
  // The refresh and trigger lists are independent and each stays null until its setter runs; both
  // getters are recorded.
  RefreshRelationAttrs() : ItemObject("IRefreshRelationAttrs") {}
  void SetRefreshList(ComPtr<IRelationItemList> l) override {
    REC("IRefreshRelationAttrs", "SetRefreshList", RecordObjectArg(l.Get()));
    refresh_ = std::move(l);
  }
  ComPtr<IRelationItemList> GetRefreshList() override { REC("IRefreshRelationAttrs", "GetRefreshList"); return refresh_; }
  void SetTriggerList(ComPtr<IRelationItemList> l) override {
    REC("IRefreshRelationAttrs", "SetTriggerList", RecordObjectArg(l.Get()));
    triggers_ = std::move(l);
  }
  ComPtr<IRelationItemList> GetTriggerList() override { REC("IRefreshRelationAttrs", "GetTriggerList"); return triggers_; }

 private:
  ComPtr<IRelationItemList> refresh_, triggers_;
};

class UnitRelationAttrs : public ItemObject<IUnitRelationAttrs, kUnitRelation> {
 public:
  UnitRelationAttrs() : ItemObject("IUnitRelationAttrs") {}
  // The unit variable reference stays null until set, and reading it back through GetUnitVariable
  // is not recorded.
  void SetUnitVariable(ComPtr<IItemReference> r) override {
    REC("IUnitRelationAttrs", "SetUnitVariable", RecordArg(r));
    unit_ = std::move(r);
  }
  ComPtr<IItemReference> GetUnitVariable() override { return unit_; }
  void SetDependentList(ComPtr<IRelationItemList> l) override {
    REC("IUnitRelationAttrs", "SetDependentList", RecordObjectArg(l.Get()));
    dependents_ = std::move(l);
  }
  ComPtr<IRelationItemList> GetDependentList() override { REC("IUnitRelationAttrs", "GetDependentList"); return dependents_; }

 private:
  ComPtr<IItemReference> unit_;
  ComPtr<IRelationItemList> dependents_;
};

}  // namespace

// Gives the name recorded with each "new" call; a value outside the enumeration falls out of the
// switch and gets "?".
const char* HostClassName(HostClass c) {
  switch (c) {
    case HostClass::ItemReference: return "ItemReference";
    case HostClass::ItemReferenceList: return "ItemReferenceList";
    case HostClass::TypeDescriptor: return "TypeDescriptor";
    case HostClass::EnumValue: return "EnumValue";
    case HostClass::BitEnumValue: return "BitEnumValue";
    case HostClass::StatusClasses: return "StatusClasses";
    case HostClass::OutputClassList: return "OutputClassList";
    case HostClass::OutputClass: return "OutputClass";
    case HostClass::IndexList: return "IndexList";
    case HostClass::Transaction: return "Transaction";
    case HostClass::DataItemList: return "DataItemList";
    case HostClass::DataItem: return "DataItem";
    case HostClass::ResponseCodeList: return "ResponseCodeList";
    case HostClass::ResponseCode: return "ResponseCode";
    case HostClass::ArrayElementList: return "ArrayElementList";
    case HostClass::ArrayElement: return "ArrayElement";
    case HostClass::CollectionMemberList: return "CollectionMemberList";
    case HostClass::CollectionMember: return "CollectionMember";
    case HostClass::RelationItemList: return "RelationItemList";
    case HostClass::MenuItemList: return "MenuItemList";
    case HostClass::MenuItem: return "MenuItem";
    case HostClass::EditDisplayItemList: return "EditDisplayItemList";
    case HostClass::EditDisplayItem: return "EditDisplayItem";
    case HostClass::Collection: return "Collection";
    case HostClass::MessageLog: return "MessageLog";
    case HostClass::MethodCharArray: return "MethodCharArray";
    case HostClass::KeyedCollection: return "KeyedCollection";
    case HostClass::VariableAttrs: return "VariableAttrs";
    case HostClass::CommandAttrs: return "CommandAttrs";
    case HostClass::MenuAttrs: return "MenuAttrs";
    case HostClass::EditDisplayAttrs: return "EditDisplayAttrs";
    case HostClass::MethodAttrs: return "MethodAttrs";
    case HostClass::RefreshRelationAttrs: return "RefreshRelationAttrs";
    case HostClass::UnitRelationAttrs: return "UnitRelationAttrs";
    case HostClass::ItemArrayAttrs: return "ItemArrayAttrs";
    case HostClass::CollectionAttrs: return "CollectionAttrs";
  }
  return "?";
}

ComPtr<IUnknown> CreateHostObject(HostClass c) {
  // The "new" call is recorded before the object is built, so the record shows it even when the
  // class is unknown, in which case the name is "?" and the factory then throws
  // CLASS_E_CLASSNOTAVAILABLE. Each call returns a fresh object.
  RecordCall("new", HostClassName(c));
  // One generic lambda turns each concrete ComPtr into the IUnknown view the factory returns,
  // whatever the class type.
  auto unknown = [](auto obj) { return obj.template As<IUnknown>(); };
  switch (c) {
    case HostClass::ItemReference: return unknown(Make<ItemReference>());
    case HostClass::ItemReferenceList: return unknown(Make<ItemReferenceList>());
    case HostClass::TypeDescriptor: return unknown(Make<TypeDescriptor>());
    case HostClass::EnumValue: return unknown(Make<EnumValue>());
    case HostClass::BitEnumValue: return unknown(Make<BitEnumValue>());
    case HostClass::StatusClasses: return unknown(Make<StatusClasses>());
    case HostClass::OutputClassList: return unknown(Make<OutputClassList>());
    case HostClass::OutputClass: return unknown(Make<OutputClass>());
    case HostClass::IndexList: return unknown(Make<IndexList>());
    case HostClass::Transaction: return unknown(Make<Transaction>());
    case HostClass::DataItemList: return unknown(Make<DataItemList>());
    case HostClass::DataItem: return unknown(Make<DataItem>());
    case HostClass::ResponseCodeList: return unknown(Make<ResponseCodeList>());
    case HostClass::ResponseCode: return unknown(Make<ResponseCode>());
    case HostClass::ArrayElementList: return unknown(Make<ArrayElementList>());
    case HostClass::ArrayElement: return unknown(Make<ArrayElement>());
    case HostClass::CollectionMemberList: return unknown(Make<CollectionMemberList>());
    case HostClass::CollectionMember: return unknown(Make<CollectionMember>());
    case HostClass::RelationItemList: return unknown(Make<RelationItemList>());
    // Menu item lists and edit-display item lists have no classes of their own; they are
    // PositionalList instances whose interface string names them in the recorder and in errors.
    case HostClass::MenuItemList: return unknown(Make<PositionalList<IMenuItemList, IMenuItem>>("IMenuItemList"));
    case HostClass::MenuItem: return unknown(Make<MenuItem>());
    case HostClass::EditDisplayItemList:
      return unknown(Make<PositionalList<IEditDisplayItemList, IEditDisplayItem>>("IEditDisplayItemList"));
    case HostClass::EditDisplayItem: return unknown(Make<EditDisplayItem>());
    // Collections made by the factory are always empty.
    case HostClass::Collection: return unknown(Make<EmptyCollection>());
    case HostClass::MessageLog: return unknown(Make<MessageLog>());
    // Char arrays and keyed collections are built by the functions declared in method_run.h, so
    // their recording and behaviour come from there.
    case HostClass::MethodCharArray: return detail::NewMethodCharArray();
    case HostClass::KeyedCollection: return detail::NewKeyedCollection();
    case HostClass::VariableAttrs: return unknown(Make<VariableAttrs>());
    case HostClass::CommandAttrs: return unknown(Make<CommandAttrs>());
    case HostClass::MenuAttrs: return unknown(Make<MenuAttrs>());
    case HostClass::EditDisplayAttrs: return unknown(Make<EditDisplayAttrs>());
    case HostClass::MethodAttrs: return unknown(Make<MethodAttrs>());
    case HostClass::RefreshRelationAttrs: return unknown(Make<RefreshRelationAttrs>());
    case HostClass::UnitRelationAttrs: return unknown(Make<UnitRelationAttrs>());
    case HostClass::ItemArrayAttrs: return unknown(Make<ItemArrayAttrs>());
    case HostClass::CollectionAttrs: return unknown(Make<CollectionAttrs>());
  }
  // Reached only for a HostClass value the switch does not name.
  Fail("ClassFactory", CLASS_E_CLASSNOTAVAILABLE, "unknown host class");
}

// Returns a copy of the slot and consumes nothing, so two calls in a row give the same read until
// ForgetValueRead or the next GetValue.
std::optional<ValueRead> LastValueRead() { return g_last_read; }
// After this, LastValueRead returns an empty optional until a variable's GetValue runs again.
void ForgetValueRead() { g_last_read.reset(); }

}  // namespace host
