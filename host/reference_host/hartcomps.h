// The host component library as the module sees it: the interfaces of the
// kernel, the component model and every attribute object, and the creatable
// classes the module instantiates. The reference host (reference_host.h)
// implements them in memory.
//
// Conventions: texts are UTF-8 std::string; kinds, indices and positions are
// 32-bit integers; sizes and the arithmetic option are 16-bit; "no item" is an
// empty ComPtr. A failing operation raises host::AutomationError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/com/com.h"
#include "host/com/variant.h"

namespace host {

#define QRV_IID(n) static constexpr GUID IID{0x51525600 + (n), 0x4852, 0x5443, {0x8F, 0x4D, 0x50, 0x53, 0, 0, 0, (n)}}

// Item kind codes.
enum ItemKind : std::int32_t {
  kVariable = 0,
  kCommand = 1,
  kMenu = 2,
  kEditDisplay = 3,
  kMethod = 4,
  kRefreshRelation = 5,
  kUnitRelation = 6,
  kWriteAsOneRelation = 7,
  kItemArray = 8,
  kCollection = 9,
};
const char* ItemKindName(std::int32_t kind);

struct IVariableAttrs;
struct IMethodAttrs;
struct IItemArrayAttrs;
struct ICollectionAttrs;
struct IMethodBuiltins;

// ---------------------------------------------------------------- core objects

struct IItemReference : IDispatch {
  using Base = IDispatch;
  QRV_IID(1);
  virtual void SetNameAndKind(const std::string& name, std::int32_t kind) = 0;
  virtual std::string GetName() = 0;
  virtual std::int32_t GetKind() = 0;
};

// Positions of Add: (0, 0) appends; (b, 0) with b >= 1 inserts before entry b
// (1-based); (0, a) with a >= 1 inserts after entry a.
struct IItemReferenceList : IDispatch {
  using Base = IDispatch;
  QRV_IID(2);
  virtual void Add(ComPtr<IItemReference> ref, std::int32_t before, std::int32_t after) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<IItemReference> GetAt(std::int32_t index) = 0;  // 0-based
};

// The generic item: what every item object registers as.
struct IDDItem : IDispatch {
  using Base = IDispatch;
  QRV_IID(3);
  virtual ComPtr<IItemReference> GetReference() = 0;
  virtual ComPtr<IVariableAttrs> AsVariable() = 0;      // empty unless a variable
  virtual ComPtr<IMethodAttrs> AsMethod() = 0;          // empty unless a method
  virtual ComPtr<IItemArrayAttrs> AsItemArray() = 0;    // empty unless an item array
  virtual ComPtr<ICollectionAttrs> AsCollection() = 0;  // empty unless a collection
};

struct IItemRegistry : IDispatch {
  using Base = IDispatch;
  QRV_IID(4);
  virtual void Add(ComPtr<IDDItem> item) = 0;
  // The item last registered under the reference's name and kind; empty if none.
  virtual ComPtr<IDDItem> GetItem(ComPtr<IItemReference> ref) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<IDDItem> GetAt(std::int32_t index) = 0;  // in registration order
};

struct IMessageLog : IDispatch {
  using Base = IDispatch;
  QRV_IID(5);
  virtual void ReportError(const std::string& line) = 0;
  virtual std::vector<std::string> GetLines() = 0;
};

struct IComponentModel : IDispatch {
  using Base = IDispatch;
  QRV_IID(6);
  virtual ComPtr<IItemRegistry> GetItems() = 0;
  virtual ComPtr<IMessageLog> GetMessageLog() = 0;
  virtual ComPtr<IMethodBuiltins> GetBuiltins(ComPtr<IUnknown> obj, const std::string& name) = 0;
};

struct IKernel : IDispatch {
  using Base = IDispatch;
  QRV_IID(7);
  // Each raises an automation error when no item of that name and kind is registered.
  virtual ComPtr<IVariableAttrs> GetVariable(ComPtr<IItemReference> ref) = 0;
  virtual ComPtr<IItemArrayAttrs> GetItemArray(ComPtr<IItemReference> ref) = 0;
  virtual ComPtr<ICollectionAttrs> GetCollection(ComPtr<IItemReference> ref) = 0;
  virtual ComPtr<IMethodAttrs> GetMethod(ComPtr<IItemReference> ref) = 0;
  // The registered item designated by the element or member; empty when there is none.
  virtual ComPtr<IDDItem> ResolveElement(ComPtr<IItemArrayAttrs> array, const Variant& index) = 0;
  virtual ComPtr<IDDItem> ResolveMember(ComPtr<ICollectionAttrs> collection, const Variant& member) = 0;
};

// Every item object: its identity and its generic item.
struct IItemObject : IDispatch {
  using Base = IDispatch;
  QRV_IID(8);
  virtual void SetID(ComPtr<IItemReference> ref) = 0;
  virtual ComPtr<IItemReference> GetID() = 0;
  virtual ComPtr<IDDItem> GetItem() = 0;
};

// ---------------------------------------------------------------- variables

struct IClassFlags : IDispatch {
  using Base = IDispatch;
  QRV_IID(10);
  virtual void SetFlag(std::int32_t index, bool value) = 0;  // 0..12
  virtual bool GetFlag(std::int32_t index) = 0;
};

struct IEnumValue : IDispatch {
  using Base = IDispatch;
  QRV_IID(11);
  virtual void SetValue(std::int32_t value) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual std::int32_t GetValue() = 0;
  virtual std::string GetDescription() = 0;
  virtual std::string GetHelp() = 0;
};

struct IOutputClass : IDispatch {
  using Base = IDispatch;
  QRV_IID(12);
  virtual void SetKind(std::int32_t kind) = 0;
  virtual void SetFlag(std::int32_t index, bool value) = 0;  // 0..1
  virtual std::int32_t GetKind() = 0;
  virtual bool GetFlag(std::int32_t index) = 0;
};

struct IOutputClassList : IDispatch {
  using Base = IDispatch;
  QRV_IID(13);
  virtual void Add(ComPtr<IOutputClass> item) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<IOutputClass> GetAt(std::int32_t index) = 0;
};

struct IStatusClasses : IDispatch {
  using Base = IDispatch;
  QRV_IID(14);
  virtual void SetStatusClass(std::int32_t index, bool value) = 0;  // 0..15
  virtual bool GetStatusClass(std::int32_t index) = 0;
  virtual void SetOutputClasses(ComPtr<IOutputClassList> list) = 0;
  virtual ComPtr<IOutputClassList> GetOutputClasses() = 0;
};

struct IBitEnumValue : IDispatch {
  using Base = IDispatch;
  QRV_IID(15);
  virtual void SetValue(std::int32_t value) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual void SetActions(ComPtr<IItemReference> method) = 0;
  virtual void SetClass(ComPtr<IClassFlags> flags) = 0;
  virtual void SetStatusClasses(ComPtr<IStatusClasses> classes) = 0;
  virtual std::int32_t GetValue() = 0;
  virtual std::string GetDescription() = 0;
  virtual std::string GetHelp() = 0;
  virtual ComPtr<IItemReference> GetActions() = 0;
  virtual ComPtr<IClassFlags> GetClass() = 0;
  virtual ComPtr<IStatusClasses> GetStatusClasses() = 0;
};

struct IIndexList : IDispatch {
  using Base = IDispatch;
  QRV_IID(16);
  virtual void Add(const Variant& index) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual Variant GetAt(std::int32_t index) = 0;
};

struct ITypeDescriptor : IDispatch {
  using Base = IDispatch;
  QRV_IID(17);
  virtual void SetType(std::int32_t code) = 0;
  virtual void SetSize(std::int16_t size) = 0;
  virtual void SetScalingFactor(const Variant& factor) = 0;
  virtual void SetDisplayFormat(const std::string& format) = 0;
  virtual void SetEditFormat(const std::string& format) = 0;
  virtual void SetArithmeticOption(std::int16_t option) = 0;
  virtual void SetMinValue(std::int32_t index, const Variant& value) = 0;
  virtual void SetMaxValue(std::int32_t index, const Variant& value) = 0;
  virtual void SetMaxEnumValue(std::int32_t bound) = 0;
  virtual void AddEnumValue(std::int32_t value, ComPtr<IEnumValue> entry) = 0;
  // Raises an automation error when the descriptor holds no entry of that value.
  virtual ComPtr<IEnumValue> GetEnumValue(std::int32_t value) = 0;
  virtual void SetMaxBitValue(std::int32_t value) = 0;
  virtual void AddBitEnumValue(std::int32_t value, ComPtr<IBitEnumValue> entry) = 0;
  virtual void SetIndexedArray(ComPtr<IItemArrayAttrs> array) = 0;
  virtual ComPtr<IItemArrayAttrs> GetIndexedArray() = 0;
  virtual void SetIndexList(ComPtr<IIndexList> list) = 0;
  virtual ComPtr<IIndexList> GetIndexList() = 0;

  // Read side, for hosts and tools.
  virtual std::optional<std::int32_t> GetType() = 0;
  virtual std::optional<std::int16_t> GetSize() = 0;
  virtual Variant GetScalingFactor() = 0;
  virtual std::optional<std::string> GetDisplayFormat() = 0;
  virtual std::optional<std::string> GetEditFormat() = 0;
  virtual std::optional<std::int16_t> GetArithmeticOption() = 0;
  virtual Variant GetMinValue(std::int32_t index) = 0;  // Empty when unset
  virtual Variant GetMaxValue(std::int32_t index) = 0;
  virtual std::optional<std::int32_t> GetMaxEnumValue() = 0;
  virtual std::optional<std::int32_t> GetMaxBitValue() = 0;
  virtual std::vector<ComPtr<IEnumValue>> GetEnumValues() = 0;
  virtual std::vector<ComPtr<IBitEnumValue>> GetBitEnumValues() = 0;
  // Starts the entry and bit-entry lists empty (a host's choice before a computation).
  virtual void ClearEntries() = 0;
};

struct IVariableAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(18);
  virtual void SetValidity(bool valid) = 0;
  virtual bool GetValidity() = 0;
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual void SetHandling(std::int32_t index, bool value) = 0;  // 0 WRITE, 1 READ
  virtual ComPtr<IClassFlags> GetClass() = 0;
  virtual void SetConstantUnit(const std::string& text) = 0;
  virtual void SetTypeDescriptor(ComPtr<ITypeDescriptor> descriptor) = 0;
  virtual ComPtr<ITypeDescriptor> GetTypeDescriptor() = 0;
  virtual void SetPreEditActions(ComPtr<IItemReferenceList> list) = 0;
  virtual void SetPostEditActions(ComPtr<IItemReferenceList> list) = 0;
  virtual void SetPostReadActions(ComPtr<IItemReferenceList> list) = 0;
  virtual Variant GetValue() = 0;

  // Host side.
  virtual void SetValue(const Variant& value) = 0;
  virtual std::optional<std::string> GetLabel() = 0;
  virtual std::optional<std::string> GetHelp() = 0;
  virtual bool GetHandling(std::int32_t index) = 0;
  virtual std::optional<std::string> GetConstantUnit() = 0;
  virtual ComPtr<IItemReferenceList> GetPreEditActions() = 0;
  virtual ComPtr<IItemReferenceList> GetPostEditActions() = 0;
  virtual ComPtr<IItemReferenceList> GetPostReadActions() = 0;
};

// ---------------------------------------------------------------- commands

struct IItemArrayAttrs;

struct IDataItem : IDispatch {
  using Base = IDispatch;
  QRV_IID(20);
  virtual void SetType(std::int32_t type) = 0;  // 1 reference, 0 constant
  virtual void SetReference(ComPtr<IItemReference> ref) = 0;
  virtual void SetMask(std::int32_t mask) = 0;
  virtual void SetConstant(const Variant& value) = 0;
  virtual void SetInfoFlag(bool value) = 0;
  virtual void SetIndexFlag(bool value) = 0;
  virtual std::optional<std::int32_t> GetType() = 0;
  virtual ComPtr<IItemReference> GetReference() = 0;
  // Host side: whether SetReference was called at all. A reference set to
  // none (an empty reference) differs from one never set.
  virtual bool IsReferenceSet() = 0;
  virtual std::optional<std::int32_t> GetMask() = 0;
  virtual Variant GetConstant() = 0;
  virtual bool GetInfoFlag() = 0;
  virtual bool GetIndexFlag() = 0;
};

struct IDataItemList : IDispatch {
  using Base = IDispatch;
  QRV_IID(21);
  virtual void Add(ComPtr<IDataItem> item, std::int32_t before, std::int32_t after) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<IDataItem> GetAt(std::int32_t index) = 0;
};

struct ITransaction : IDispatch {
  using Base = IDispatch;
  QRV_IID(22);
  virtual void SetNumber(std::int32_t number) = 0;
  virtual void SetRequest(ComPtr<IDataItemList> list) = 0;
  virtual void SetReply(ComPtr<IDataItemList> list) = 0;
  virtual ComPtr<IDataItemList> GetRequest() = 0;
  virtual ComPtr<IDataItemList> GetReply() = 0;
  virtual std::optional<std::int32_t> GetNumber() = 0;
};

struct ITransactionList : IDispatch {
  using Base = IDispatch;
  QRV_IID(23);
  virtual void Add(ComPtr<ITransaction> transaction) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<ITransaction> GetAt(std::int32_t index) = 0;
  virtual void Clear() = 0;  // host side
};

struct IResponseCode : IDispatch {
  using Base = IDispatch;
  QRV_IID(24);
  virtual void SetValue(std::int32_t value) = 0;
  virtual void SetType(std::int32_t type) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual std::int32_t GetValue() = 0;
  virtual std::int32_t GetType() = 0;
  virtual std::string GetDescription() = 0;
  virtual std::string GetHelp() = 0;
};

struct IResponseCodeList : IDispatch {
  using Base = IDispatch;
  QRV_IID(25);
  virtual void Add(ComPtr<IResponseCode> code) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<IResponseCode> GetAt(std::int32_t index) = 0;
};

struct ICommandAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(26);
  virtual void SetNumber(std::int32_t number) = 0;
  virtual void SetOperation(std::int32_t operation) = 0;  // 0 READ, 1 WRITE, 2 COMMAND
  virtual ComPtr<ITransactionList> GetTransactions() = 0;
  virtual void SetResponseCodes(ComPtr<IResponseCodeList> list) = 0;
  virtual ComPtr<IResponseCodeList> GetResponseCodes() = 0;
  virtual std::optional<std::int32_t> GetNumber() = 0;
  virtual std::optional<std::int32_t> GetOperation() = 0;
};

// ---------------------------------------------------------------- arrays and collections

struct IArrayElement : IDispatch {
  using Base = IDispatch;
  QRV_IID(30);
  virtual void SetIndex(std::int32_t index) = 0;
  virtual std::int16_t GetIndex() = 0;
  virtual void SetReference(ComPtr<IItemReference> ref) = 0;
  virtual ComPtr<IItemReference> GetReference() = 0;
  virtual bool IsReferenceSet() = 0;  // host side, as for IDataItem
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual std::string GetDescription() = 0;
  virtual std::string GetHelp() = 0;
};

struct IArrayElementList : IDispatch {
  using Base = IDispatch;
  QRV_IID(31);
  virtual void Add(ComPtr<IArrayElement> element, std::int32_t before, std::int32_t after) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<IArrayElement> GetAt(std::int32_t index) = 0;
};

struct IItemArrayAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(32);
  virtual void SetHelp(const std::string& text) = 0;
  virtual std::optional<std::string> GetHelp() = 0;
  virtual void SetElements(ComPtr<IArrayElementList> list) = 0;
  virtual ComPtr<IArrayElementList> GetElements() = 0;
};

struct ICollectionMember : IDispatch {
  using Base = IDispatch;
  QRV_IID(33);
  virtual void SetName(const std::string& name) = 0;
  virtual std::string GetName() = 0;
  virtual void SetReference(ComPtr<IItemReference> ref) = 0;
  virtual ComPtr<IItemReference> GetReference() = 0;
  virtual bool IsReferenceSet() = 0;  // host side, as for IDataItem
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual std::string GetDescription() = 0;
  virtual std::string GetHelp() = 0;
};

struct ICollectionMemberList : IDispatch {
  using Base = IDispatch;
  QRV_IID(34);
  virtual void Add(ComPtr<ICollectionMember> member) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<ICollectionMember> GetAt(std::int32_t index) = 0;
};

struct ICollectionAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(35);
  virtual void SetLabel(const std::string& text) = 0;
  virtual std::optional<std::string> GetLabel() = 0;
  virtual void SetMembers(ComPtr<ICollectionMemberList> list) = 0;
  virtual ComPtr<ICollectionMemberList> GetMembers() = 0;
};

// ---------------------------------------------------------------- methods, menus, relations

struct IMethodClassFlags : IDispatch {
  using Base = IDispatch;
  QRV_IID(40);
  virtual void SetFlag(std::int32_t index, bool value) = 0;  // 0..10
  virtual bool GetFlag(std::int32_t index) = 0;
};

struct IMethodAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(41);
  virtual void SetValidity(bool valid) = 0;
  virtual bool GetValidity() = 0;
  virtual void SetLabel(const std::string& text) = 0;
  virtual std::optional<std::string> GetLabel() = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual std::optional<std::string> GetHelp() = 0;
  virtual ComPtr<IMethodClassFlags> GetClass() = 0;
};

// ---------------------------------------------------------------- method execution

// A method-local character array: a fixed number of byte elements holding a
// text. A longer text is cut at the last whole UTF-8 character that fits.
struct IMethodCharArray : IDispatch {
  using Base = IDispatch;
  QRV_IID(56);
  virtual void SetSize(std::int32_t count) = 0;
  virtual void SetString(const std::string& text) = 0;
  virtual std::string GetString() = 0;
  virtual void GetElement(std::int32_t index, std::uint8_t& value) = 0;  // 0-based
  // Host side.
  virtual std::int32_t GetSize() = 0;
  virtual void SetElement(std::int32_t index, std::uint8_t value) = 0;
};

// A keyed collection of a method's locals, in the order added: character
// arrays as objects, integers by reference (a read gives the local's value at
// that moment, so the list may be read only while the body that owns the
// locals is running).
struct IKeyedCollection : IDispatch {
  using Base = IDispatch;
  QRV_IID(57);
  virtual void AddObject(ComPtr<IUnknown> item, const std::string& key) = 0;
  virtual void AddLongReference(std::int32_t& item, const std::string& key) = 0;
  virtual std::int32_t Count() = 0;
  virtual std::string Key(std::int32_t index) = 0;  // 0-based
  virtual Variant Item(std::int32_t index) = 0;     // an object, or the integer's value now as Long
};

// The built-in services of one method execution.
struct IMethodBuiltins : IDispatch {
  using Base = IDispatch;
  QRV_IID(42);
  virtual std::string GetMethodName() = 0;
  // Status handling of the commands this execution sends.
  virtual void SetAllResponseCodesAction(std::int32_t action) = 0;
  virtual void SetDeviceStatusAction(std::int32_t mask, std::int32_t action) = 0;
  virtual void SetXmtrAllResponseCodesAction(std::int32_t action) = 0;
  virtual void SetXmtrDeviceStatusAction(std::int32_t mask, std::int32_t action) = 0;
  virtual void SetNumberOfRetries(std::int16_t count) = 0;
  // Current values; each raises when no variable of that name is registered.
  virtual std::int16_t GetIntValue(const std::string& name) = 0;
  virtual std::int16_t GetLongValue(const std::string& name) = 0;
  virtual void GetFloatValue(const std::string& name, double& value) = 0;
  virtual bool AssignInt(const std::string& name, std::int16_t value) = 0;
  virtual bool AssignLong(const std::string& name, std::int16_t value) = 0;
  virtual bool AssignVar(const std::string& destination, const std::string& source) = 0;
  virtual std::int32_t SaveValues() = 0;
  // Exchanges with the instrument.
  virtual std::int32_t Send(std::int16_t command, ComPtr<IMethodCharArray>& status) = 0;
  virtual std::int32_t SendCommandTrans(std::int16_t command, std::int16_t transaction) = 0;
  // The operator.
  virtual void DisplayResponseStatus(std::int16_t command, std::int16_t code) = 0;
  virtual std::string GetDictionaryString(const std::string& text) = 0;
  virtual void SetLocalVariables(ComPtr<IKeyedCollection>& locals) = 0;
  virtual std::int32_t Acknowledge(const std::string& prompt, const Variant& ids) = 0;
  // Aborts.
  virtual void GetAborted(std::int16_t& aborted) = 0;
  virtual ComPtr<IItemReferenceList> GetAbortMethods() = 0;
};

// The second view of the built-in services; the module calls nothing on it.
struct IMethodBuiltins2 : IDispatch {
  using Base = IDispatch;
  QRV_IID(58);
};

// The host's object for one method execution (the Obj of a method body).
struct IMethodExecution : IDispatch {
  using Base = IDispatch;
  QRV_IID(59);
  virtual std::string GetLabel() = 0;  // how records name it
};

// A menu entry: the item shown and the qualifiers 0 DISPLAY_VALUE and 1 READ_ONLY.
struct IMenuItem : IDispatch {
  using Base = IDispatch;
  QRV_IID(48);
  virtual void SetReference(ComPtr<IItemReference> ref) = 0;
  virtual ComPtr<IItemReference> GetReference() = 0;
  virtual bool IsReferenceSet() = 0;  // host side, as for IDataItem
  virtual void SetQualifier(std::int32_t index, bool value) = 0;  // 0..1
  virtual bool GetQualifier(std::int32_t index) = 0;
};

// Positions of Add as for IItemReferenceList.
struct IMenuItemList : IDispatch {
  using Base = IDispatch;
  QRV_IID(49);
  virtual void Add(ComPtr<IMenuItem> item, std::int32_t before, std::int32_t after) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<IMenuItem> GetAt(std::int32_t index) = 0;
};

struct IMenuAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(43);
  virtual void SetLabel(const std::string& text) = 0;
  virtual std::optional<std::string> GetLabel() = 0;
  virtual void SetItems(ComPtr<IMenuItemList> list) = 0;
  virtual ComPtr<IMenuItemList> GetItems() = 0;
};

struct IEditDisplayItem : IDispatch {
  using Base = IDispatch;
  QRV_IID(52);
  virtual void SetReference(ComPtr<IItemReference> ref) = 0;
  virtual ComPtr<IItemReference> GetReference() = 0;
  virtual bool IsReferenceSet() = 0;  // host side, as for IDataItem
};

// Positions of Add as for IItemReferenceList.
struct IEditDisplayItemList : IDispatch {
  using Base = IDispatch;
  QRV_IID(53);
  virtual void Add(ComPtr<IEditDisplayItem> item, std::int32_t before, std::int32_t after) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<IEditDisplayItem> GetAt(std::int32_t index) = 0;
};

struct IEditDisplayAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(44);
  virtual void SetLabel(const std::string& text) = 0;
  virtual std::optional<std::string> GetLabel() = 0;
  virtual void SetPreEditActions(ComPtr<IItemReferenceList> list) = 0;
  virtual ComPtr<IItemReferenceList> GetPreEditActions() = 0;
  virtual void SetEditItems(ComPtr<IEditDisplayItemList> list) = 0;
  virtual ComPtr<IEditDisplayItemList> GetEditItems() = 0;
  virtual void SetDisplayItems(ComPtr<IEditDisplayItemList> list) = 0;
  virtual ComPtr<IEditDisplayItemList> GetDisplayItems() = 0;
};

// One side of a unit or refresh relation: variable references in the order added.
struct IRelationItemList : IDispatch {
  using Base = IDispatch;
  QRV_IID(54);
  virtual void Add(ComPtr<IItemReference> ref) = 0;  // appends
  virtual std::int32_t GetCount() = 0;
  virtual ComPtr<IItemReference> GetAt(std::int32_t index) = 0;
};

struct IRefreshRelationAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(45);
  virtual void SetRefreshList(ComPtr<IRelationItemList> list) = 0;
  virtual ComPtr<IRelationItemList> GetRefreshList() = 0;
  virtual void SetTriggerList(ComPtr<IRelationItemList> list) = 0;
  virtual ComPtr<IRelationItemList> GetTriggerList() = 0;
};

struct IUnitRelationAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(46);
  virtual void SetUnitVariable(ComPtr<IItemReference> ref) = 0;
  virtual ComPtr<IItemReference> GetUnitVariable() = 0;
  virtual void SetDependentList(ComPtr<IRelationItemList> list) = 0;
  virtual ComPtr<IRelationItemList> GetDependentList() = 0;
};

struct QRV_HOST_EXPORT IWriteAsOneRelationAttrs : IItemObject {
  using Base = IItemObject;
  QRV_IID(47);
 protected:
  // Its key function, defined in the host library: its table of virtual
  // functions and its type are the library's, so the check of the library's
  // exported interface compares the layout a module implements, and a module
  // that implements it takes them with the library's interface version.
  ~IWriteAsOneRelationAttrs() override;
};

// ---------------------------------------------------------------- automation helpers

// An automation collection (what GetCompilerAttrs hands out).
struct ICollection : IDispatch {
  using Base = IDispatch;
  QRV_IID(50);
  virtual std::int32_t Count() = 0;
  virtual Variant Item(std::int32_t index) = 0;  // 1-based
};

// An automation picture object.
struct IPicture : IDispatch {
  using Base = IDispatch;
  QRV_IID(51);
  virtual std::int32_t GetKind() = 0;  // 3: icon
  virtual std::int32_t GetWidth() = 0;
  virtual std::int32_t GetHeight() = 0;
  virtual std::int32_t GetBitsPerPixel() = 0;
  virtual const std::vector<std::uint8_t>& GetPixels() = 0;  // RGB, row by row
};
constexpr std::int32_t kPictureKindIcon = 3;

// ---------------------------------------------------------------- interfaces the module implements

struct QRV_HOST_EXPORT IKernelInformation : IDispatch {
  using Base = IDispatch;
  QRV_IID(60);
  virtual ComPtr<IPicture> ManufacturerIcon() = 0;
  virtual std::string ManufacturerName() = 0;
  virtual ComPtr<IPicture> DeviceIcon() = 0;
  virtual std::string DeviceName() = 0;
  virtual std::string DeviceDescription() = 0;
  virtual std::string ExternalHelpFile() = 0;
  // A null string (no text at all) is std::nullopt, distinct from "".
  virtual std::optional<std::string> StdMenuEntry(std::int32_t MenuId) = 0;
  virtual std::int32_t ExtMenuEntry(std::int32_t Index) = 0;
  virtual void GetExtMenuDescription(std::int32_t Index, std::int32_t& ApplicationID, std::string& Name,
                                     std::string& Description) = 0;
  virtual std::string ServerPath() = 0;
  virtual std::string ServerName() = 0;
  virtual std::string GetLocalVersion() = 0;
 protected:
  // Its key function, defined in the host library: its table of virtual
  // functions and its type are the library's, so the check of the library's
  // exported interface compares the layout a module implements, and a module
  // that implements it takes them with the library's interface version.
  ~IKernelInformation() override;
};

using Kernel_t = ComPtr<IKernel>;
using ComponentModel_t = ComPtr<IComponentModel>;

struct QRV_HOST_EXPORT IDDDataModel : IDispatch {
  using Base = IDispatch;
  QRV_IID(61);
  virtual ComPtr<ICollection> GetCompilerAttrs() = 0;
  virtual void InitVariables(ComponentModel_t ComponentModel, ComPtr<IItemReferenceList> CommandList,
                             ComPtr<IItemReferenceList> RelationList) = 0;
  virtual void InitCommands(ComponentModel_t ComponentModel, ComPtr<IItemReferenceList> CommandList,
                            ComPtr<IItemReferenceList> RelationList) = 0;
  virtual void InitCollections(ComponentModel_t ComponentModel, ComPtr<IItemReferenceList> CommandList,
                               ComPtr<IItemReferenceList> RelationList) = 0;
  virtual void InitMenus(ComponentModel_t ComponentModel, ComPtr<IItemReferenceList> CommandList,
                         ComPtr<IItemReferenceList> RelationList) = 0;
  virtual void InitEditDisplays(ComponentModel_t ComponentModel, ComPtr<IItemReferenceList> CommandList,
                                ComPtr<IItemReferenceList> RelationList) = 0;
  virtual void InitMethods(ComponentModel_t ComponentModel, ComPtr<IItemReferenceList> CommandList,
                           ComPtr<IItemReferenceList> RelationList) = 0;
  virtual void InitRelations(ComponentModel_t ComponentModel, ComPtr<IItemReferenceList> CommandList,
                             ComPtr<IItemReferenceList> RelationList) = 0;
  virtual void InitArrays(ComponentModel_t ComponentModel, ComPtr<IItemReferenceList> CommandList,
                          ComPtr<IItemReferenceList> RelationList) = 0;
  virtual ComPtr<IItemArrayAttrs> ComputeArrayAttrs(Kernel_t Kernel, ComponentModel_t ComponentModel,
                                                    std::string& Name, ComPtr<IItemArrayAttrs>& Obj) = 0;
  virtual ComPtr<ICommandAttrs> ComputeCmdAttrs(Kernel_t Kernel, ComponentModel_t ComponentModel,
                                                std::string& Name, ComPtr<ICommandAttrs>& Obj) = 0;
  virtual ComPtr<ICollectionAttrs> ComputeCollectionAttrs(Kernel_t Kernel, ComponentModel_t ComponentModel,
                                                          std::string& Name, ComPtr<ICollectionAttrs>& Obj) = 0;
  virtual ComPtr<IEditDisplayAttrs> ComputeEditDisplayAttrs(Kernel_t Kernel, ComponentModel_t ComponentModel,
                                                            std::string& Name, ComPtr<IEditDisplayAttrs>& Obj) = 0;
  virtual ComPtr<IMenuAttrs> ComputeMenuAttrs(Kernel_t Kernel, ComponentModel_t ComponentModel, std::string& Name,
                                              ComPtr<IMenuAttrs>& Obj) = 0;
  virtual ComPtr<IMethodAttrs> ComputeMethodAttrs(Kernel_t Kernel, ComponentModel_t ComponentModel,
                                                  std::string& Name, ComPtr<IMethodAttrs>& Obj) = 0;
  virtual ComPtr<IRefreshRelationAttrs> ComputeRefreshSpecifier(Kernel_t Kernel, ComponentModel_t ComponentModel,
                                                                std::string& Name,
                                                                ComPtr<IRefreshRelationAttrs>& Obj) = 0;
  virtual ComPtr<IUnitRelationAttrs> ComputeUnitSpecifier(Kernel_t Kernel, ComponentModel_t ComponentModel,
                                                          std::string& Name, ComPtr<IUnitRelationAttrs>& Obj) = 0;
  virtual ComPtr<IVariableAttrs> ComputeVarAttrs(Kernel_t Kernel, ComponentModel_t ComponentModel,
                                                 std::string& Name, ComPtr<IVariableAttrs>& Obj) = 0;
  virtual ComPtr<IWriteAsOneRelationAttrs> ComputeWriteAsOneSpecifier(Kernel_t Kernel,
                                                                      ComponentModel_t ComponentModel,
                                                                      std::string& Name,
                                                                      ComPtr<IWriteAsOneRelationAttrs>& Obj) = 0;
  virtual void ExecuteMethodBody(Kernel_t Kernel, ComponentModel_t ComponentModel, std::string& Name,
                                 ComPtr<IUnknown>& Obj, std::int16_t& InAbort) = 0;
  virtual std::int16_t ComputeMethodValidity(Kernel_t Kernel, ComponentModel_t ComponentModel, std::string& Name,
                                             ComPtr<IMethodAttrs>& Obj) = 0;
  virtual ComPtr<IVariableAttrs> ComputeVarType(Kernel_t Kernel, ComponentModel_t ComponentModel,
                                                std::string& Name, ComPtr<IVariableAttrs>& Obj) = 0;
  virtual std::int16_t ComputeVarValidity(Kernel_t Kernel, ComponentModel_t ComponentModel, std::string& Name,
                                          ComPtr<IVariableAttrs>& Obj) = 0;
 protected:
  // Its key function, defined in the host library: its table of virtual
  // functions and its type are the library's, so the check of the library's
  // exported interface compares the layout a module implements, and a module
  // that implements it takes them with the library's interface version.
  ~IDDDataModel() override;
};

constexpr std::int16_t VARIANT_TRUE = -1;
constexpr std::int16_t VARIANT_FALSE = 0;

// ---------------------------------------------------------------- creatable classes

enum class HostClass {
  ItemReference,
  ItemReferenceList,
  TypeDescriptor,
  EnumValue,
  BitEnumValue,
  StatusClasses,
  OutputClassList,
  OutputClass,
  IndexList,
  Transaction,
  DataItemList,
  DataItem,
  ResponseCodeList,
  ResponseCode,
  ArrayElementList,
  ArrayElement,
  CollectionMemberList,
  CollectionMember,
  RelationItemList,
  MenuItemList,
  MenuItem,
  EditDisplayItemList,
  EditDisplayItem,
  Collection,  // an empty automation collection
  MessageLog,  // the host's own
  MethodCharArray,
  KeyedCollection,
  // Item objects, created at registration.
  VariableAttrs,
  CommandAttrs,
  MenuAttrs,
  EditDisplayAttrs,
  MethodAttrs,
  RefreshRelationAttrs,
  UnitRelationAttrs,
  ItemArrayAttrs,
  CollectionAttrs,
};
const char* HostClassName(HostClass c);

// Creates a new object of a host class (the component library's class factory).
ComPtr<IUnknown> CreateHostObject(HostClass c);

template <class I>
ComPtr<I> Create(HostClass c) {
  ComPtr<I> obj = CreateHostObject(c).template As<I>();
  if (!obj) throw AutomationError(E_NOINTERFACE, "QRVHartComps", std::string("class ") + HostClassName(c) + " lacks the interface asked for");
  return obj;
}

// The current value read last in the running request, and from which variable:
// every read of a value goes through the host's variable object, so where a
// computation fails on a value of the wrong subtype the host can say which
// variable held it. A new request (host/reference_host/reference_host.h) forgets it; an object
// value is kept as Empty, so that nothing here keeps an object alive.
struct ValueRead {
  std::string variable;
  Variant value;
};
std::optional<ValueRead> LastValueRead();
void ForgetValueRead();

}  // namespace host
