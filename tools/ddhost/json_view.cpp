/*
 * Turns the attribute objects the host computes into the JSON values ddhost prints. Each public
 * function reads one attribute interface through its getters and builds an object under fixed
 * keys, and the helpers in the anonymous namespaces share the conventions: an empty optional or an
 * unattached list becomes null, a reference keeps its three states through PutReference, and every
 * Variant passes through VariantJson. Lists are walked by index from 0 up to GetCount(), so the
 * output keeps each list's order.
 */
#include "tools/ddhost/json_view.h"

#include <cmath>

namespace ddhost {

using host::ComPtr;

namespace {

template <class T>
Json Optional(const std::optional<T>& v) {
  // An empty optional gives JSON null, so a field the module never set stays distinct from a zero
  // or an empty text.
  return v ? Json(*v) : Json(nullptr);
}

// A null reference pointer gives null instead of a name.
Json RefName(const ComPtr<host::IItemReference>& ref) { return ref ? Json(ref->GetName()) : Json(nullptr); }

// The reference of an entry in its three states: the item's name, "" when it
// was set to none, null when it was never set; with its kind code or null.
template <class Entry>
void PutReference(Json& j, Entry& entry) {
  auto ref = entry.GetReference();
  // A reference object wins; without one, IsReferenceSet tells the two other states apart. For
  // example, an entry set to none has no reference but IsReferenceSet true, so it gives "".
  j["ref"] = ref ? Json(ref->GetName()) : entry.IsReferenceSet() ? Json("") : Json(nullptr);
  j["ref_kind"] = ref ? Json(ref->GetKind()) : Json(nullptr);
}

// Names in list order, or null when no list was attached.
template <class List>
Json NamesOf(const ComPtr<List>& list) {
  // Null, not [], so that "no list attached" stays distinct from an empty list.
  if (!list) return nullptr;
  Json out = Json::array();
  // Each entry goes through RefName, so a null entry shows as null at its own position.
  for (std::int32_t i = 0; i < list->GetCount(); ++i) out.push_back(RefName(list->GetAt(i)));
  return out;
}

Json ActionNames(const ComPtr<host::IItemReferenceList>& list) { return NamesOf(list); }

Json TypeJson(host::ITypeDescriptor& t) {
  Json j;
  j["code"] = Optional(t.GetType());
  j["size"] = Optional(t.GetSize());
  j["scaling"] = VariantJson(t.GetScalingFactor());
  j["display_format"] = Optional(t.GetDisplayFormat());
  j["edit_format"] = Optional(t.GetEditFormat());
  j["arithmetic_option"] = Optional(t.GetArithmeticOption());
  // Only the bound at argument 0 is read, for both min and max.
  j["min"] = VariantJson(t.GetMinValue(0));
  j["max"] = VariantJson(t.GetMaxValue(0));
  j["max_enum"] = Optional(t.GetMaxEnumValue());
  j["max_bit"] = Optional(t.GetMaxBitValue());
  Json entries = Json::array();
  // Enumeration entries appear in the descriptor's order, as objects of value, description and
  // help.
  for (auto& e : t.GetEnumValues())
    entries.push_back({{"value", e->GetValue()}, {"description", e->GetDescription()}, {"help", e->GetHelp()}});
  j["entries"] = entries;
  Json bits = Json::array();
  for (auto& b : t.GetBitEnumValues()) {
    Json bit{{"value", b->GetValue()}, {"description", b->GetDescription()}, {"help", b->GetHelp()},
             {"action", RefName(b->GetActions())}};
    auto status = b->GetStatusClasses();
    // A bit without status classes still gets both keys: null for the classes and an empty array
    // for the output classes.
    if (!status) {
      bit["status_classes"] = nullptr;
      bit["output_classes"] = Json::array();
    } else {
      Json indices = Json::array();
      // Indices 0 through 15 are probed, and those for which GetStatusClass is true are listed.
      // For example, true at 2 and 5 gives [2, 5].
      for (std::int32_t i = 0; i < 16; ++i)
        if (status->GetStatusClass(i)) indices.push_back(i);
      bit["status_classes"] = indices;
      Json outputs = Json::array();
      if (auto list = status->GetOutputClasses())
        for (std::int32_t i = 0; i < list->GetCount(); ++i) {
          auto oc = list->GetAt(i);
          // The flags become a two-element array of GetFlag(0) and GetFlag(1).
          outputs.push_back({{"kind", oc->GetKind()}, {"flags", {oc->GetFlag(0), oc->GetFlag(1)}}});
        }
      bit["output_classes"] = outputs;
    }
    bits.push_back(bit);
  }
  j["bits"] = bits;
  auto array = t.GetIndexedArray();
  // The indexed array is named through its ID reference, and is null when the descriptor has none.
  j["indexed_array"] = array ? RefName(array->GetID()) : Json(nullptr);
  if (auto list = t.GetIndexList()) {
    Json indices = Json::array();
    // Index list entries are Variants, so each one goes through VariantJson. A missing list gives
    // null, not [].
    for (std::int32_t i = 0; i < list->GetCount(); ++i) indices.push_back(VariantJson(list->GetAt(i)));
    j["index_list"] = indices;
  } else {
    j["index_list"] = nullptr;
  }
  return j;
}

Json DataItemJson(host::IDataItem& item) {
  auto type = item.GetType();
  // An item whose type is 0 is shown as a constant, with only its type and its value: no
  // reference, mask or flags.
  if (type && *type == 0) return {{"type", 0}, {"constant", VariantJson(item.GetConstant())}};
  // Every other item, including one whose type is unset (null here), gets its reference, mask and
  // both flags.
  Json j{{"type", Optional(type)}};
  PutReference(j, item);
  j["mask"] = Optional(item.GetMask());
  j["info"] = item.GetInfoFlag();
  j["index"] = item.GetIndexFlag();
  return j;
}

Json DataItemsJson(const ComPtr<host::IDataItemList>& list) {
  Json out = Json::array();
  // A null list gives an empty array here, not null as NamesOf would.
  if (list)
    for (std::int32_t i = 0; i < list->GetCount(); ++i) out.push_back(DataItemJson(*list->GetAt(i)));
  return out;
}

}  // namespace

Json VariantJson(const host::Variant& v) {
  using host::VarType;
  switch (v.Type()) {
    case VarType::Empty: case VarType::Null: return nullptr;
    // The integer subtypes are widened to int64 through ToInt64.
    case VarType::Byte: case VarType::Integer: case VarType::Long: return v.ToInt64();
    case VarType::Boolean: return v.AsBoolean();
    case VarType::String: return v.AsString();
    case VarType::Single: case VarType::Double: case VarType::Currency: case VarType::Date: {
      // JSON has no such numbers, and null means "never set": name them as JavaScript does.
      const double d = v.ToDouble();
      // For example, a Double holding NaN is printed as the text "NaN", not as a number.
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      return d;
    }
    // An object cannot be shown, so it prints as placeholder text.
    case VarType::Object: return "<object>";
  }
  // A type the switch does not name gives null.
  return nullptr;
}

Json VariableJson(const std::string& name, host::IVariableAttrs& v, bool valid) {
  Json j;
  j["name"] = name;
  j["kind"] = "variable";
  j["valid"] = valid;
  j["label"] = Optional(v.GetLabel());
  j["help"] = Optional(v.GetHelp());
  // The read handling comes from GetHandling(1) and the write handling from GetHandling(0).
  j["handling"] = {{"read", v.GetHandling(1)}, {"write", v.GetHandling(0)}};
  Json cls = Json::array();
  auto flags = v.GetClass();
  // Class flags 0 through 12 are probed, and the indices of those set are listed. For example,
  // flags 0 and 4 set give [0, 4].
  for (std::int32_t i = 0; i < 13; ++i)
    if (flags->GetFlag(i)) cls.push_back(i);
  j["class"] = cls;
  j["unit"] = Optional(v.GetConstantUnit());
  // The type descriptor is nested whole, as TypeJson builds it.
  j["type"] = TypeJson(*v.GetTypeDescriptor());
  // Each action list is null when none is attached, and otherwise a list of method names.
  j["pre_edit"] = ActionNames(v.GetPreEditActions());
  j["post_edit"] = ActionNames(v.GetPostEditActions());
  j["post_read"] = ActionNames(v.GetPostReadActions());
  return j;
}

Json CommandJson(const std::string& name, host::ICommandAttrs& c) {
  Json j;
  j["name"] = name;
  j["kind"] = "command";
  j["number"] = Optional(c.GetNumber());
  j["operation"] = Optional(c.GetOperation());
  Json transactions = Json::array();
  auto list = c.GetTransactions();
  // Each transaction gives its number together with its request and reply data items, each a list
  // that is [] when absent.
  for (std::int32_t i = 0; i < list->GetCount(); ++i) {
    auto t = list->GetAt(i);
    transactions.push_back(
        {{"number", Optional(t->GetNumber())}, {"request", DataItemsJson(t->GetRequest())}, {"reply", DataItemsJson(t->GetReply())}});
  }
  j["transactions"] = transactions;
  Json codes = Json::array();
  // Without a response code list, the array stays empty.
  if (auto rc = c.GetResponseCodes())
    for (std::int32_t i = 0; i < rc->GetCount(); ++i) {
      auto code = rc->GetAt(i);
      codes.push_back({{"value", code->GetValue()},
                       {"type", code->GetType()},
                       {"description", code->GetDescription()},
                       {"help", code->GetHelp()}});
    }
  j["response_codes"] = codes;
  return j;
}

Json ArrayJson(const std::string& name, host::IItemArrayAttrs& a) {
  // "elements" starts as null and is replaced only when a list exists, so a missing list stays
  // distinct from an empty one.
  Json j{{"name", name}, {"kind", "array"}, {"help", Optional(a.GetHelp())}, {"elements", nullptr}};
  if (auto list = a.GetElements()) {
    Json elements = Json::array();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto e = list->GetAt(i);
      // Each element carries its index, its reference in three states, its description and its
      // help.
      Json element{{"index", e->GetIndex()}};
      PutReference(element, *e);
      element["description"] = e->GetDescription();
      element["help"] = e->GetHelp();
      elements.push_back(element);
    }
    j["elements"] = elements;
  }
  return j;
}

Json CollectionJson(const std::string& name, host::ICollectionAttrs& c) {
  Json j{{"name", name}, {"kind", "collection"}, {"label", Optional(c.GetLabel())}, {"members", nullptr}};
  if (auto list = c.GetMembers()) {
    Json members = Json::array();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto m = list->GetAt(i);
      // The member's own name goes under "member", apart from the name of the item it refers to
      // under "ref".
      Json member{{"member", m->GetName()}};
      PutReference(member, *m);
      member["description"] = m->GetDescription();
      member["help"] = m->GetHelp();
      members.push_back(member);
    }
    j["members"] = members;
  }
  return j;
}

Json MenuJson(const std::string& name, host::IMenuAttrs& m) {
  Json j{{"name", name}, {"kind", "menu"}, {"label", Optional(m.GetLabel())}, {"items", nullptr}};
  if (auto list = m.GetItems()) {
    Json items = Json::array();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto item = list->GetAt(i);
      Json entry;
      PutReference(entry, *item);
      Json qualifiers = Json::array();
      // Qualifiers 0 and 1 are probed, and those that are true are listed.
      for (std::int32_t q = 0; q < 2; ++q)
        if (item->GetQualifier(q)) qualifiers.push_back(q);
      entry["qualifiers"] = qualifiers;
      items.push_back(entry);
    }
    j["items"] = items;
  }
  return j;
}

namespace {
Json EditItems(const ComPtr<host::IEditDisplayItemList>& list) {
  // A missing list gives null. Each entry holds only ref and ref_kind.
  if (!list) return nullptr;
  Json items = Json::array();
  for (std::int32_t i = 0; i < list->GetCount(); ++i) {
    Json entry;
    PutReference(entry, *list->GetAt(i));
    items.push_back(entry);
  }
  return items;
}
}  // namespace

Json EditDisplayJson(const std::string& name, host::IEditDisplayAttrs& e) {
  return {{"name", name},
          {"kind", "edit_display"},
          {"label", Optional(e.GetLabel())},
          {"pre_edit", NamesOf(e.GetPreEditActions())},
          {"edit_items", EditItems(e.GetEditItems())},
          {"display_items", EditItems(e.GetDisplayItems())}};
}

Json UnitRelationJson(const std::string& name, host::IUnitRelationAttrs& r) {
  // A missing dependent list shows as null, and a missing unit variable as a null name.
  return {{"name", name},
          {"kind", "unit_relation"},
          {"unit_variable", RefName(r.GetUnitVariable())},
          {"dependents", NamesOf(r.GetDependentList())}};
}

Json RefreshRelationJson(const std::string& name, host::IRefreshRelationAttrs& r) {
  return {{"name", name},
          {"kind", "refresh_relation"},
          {"triggers", NamesOf(r.GetTriggerList())},
          {"refresh", NamesOf(r.GetRefreshList())}};
}

Json MethodJson(const std::string& name, host::IMethodAttrs& m, bool valid) {
  Json cls = Json::array();
  auto flags = m.GetClass();
  // Method class flags are probed 0 through 10, two fewer than for a variable.
  for (std::int32_t i = 0; i < 11; ++i)
    if (flags->GetFlag(i)) cls.push_back(i);
  return {{"name", name}, {"kind", "method"}, {"valid", valid}, {"label", Optional(m.GetLabel())},
          {"help", Optional(m.GetHelp())}, {"class", cls}};
}

Json KernelInformationJson(host::IKernelInformation& info) {
  Json j;
  j["manufacturer_name"] = info.ManufacturerName();
  j["device_name"] = info.DeviceName();
  j["device_description"] = info.DeviceDescription();
  j["external_help_file"] = info.ExternalHelpFile();
  j["server_name"] = info.ServerName();
  j["server_path"] = info.ServerPath();
  j["local_version"] = info.GetLocalVersion();
  Json menus = Json::object();
  // Standard menu entries for ids 0 through 13 are keyed by their decimal text ("0" to "13"),
  // since JSON object keys are text. An unset entry is null.
  for (std::int32_t id = 0; id <= 13; ++id) menus[std::to_string(id)] = Optional(info.StdMenuEntry(id));
  j["std_menu_entries"] = menus;
  // Only the extended menu entry at argument 0 is shown.
  j["ext_menu_entry"] = info.ExtMenuEntry(0);
  // For both icons, only their size and depth are shown, not their pixels.
  for (auto [key, picture] : {std::pair{"manufacturer_icon", info.ManufacturerIcon()}, std::pair{"device_icon", info.DeviceIcon()}})
    j[key] = {{"width", picture->GetWidth()}, {"height", picture->GetHeight()}, {"bits_per_pixel", picture->GetBitsPerPixel()}};
  return j;
}

}  // namespace ddhost
