#include "tools/ddhost/json_view.h"

namespace ddhost {

using host::ComPtr;

namespace {

template <class T>
Json Optional(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

Json RefName(const ComPtr<host::IItemReference>& ref) { return ref ? Json(ref->GetName()) : Json(nullptr); }

Json ActionNames(const ComPtr<host::IItemReferenceList>& list) {
  if (!list) return nullptr;
  Json out = Json::array();
  for (std::int32_t i = 0; i < list->GetCount(); ++i) out.push_back(list->GetAt(i)->GetName());
  return out;
}

Json TypeJson(host::ITypeDescriptor& t) {
  Json j;
  j["code"] = Optional(t.GetType());
  j["size"] = Optional(t.GetSize());
  j["scaling"] = VariantJson(t.GetScalingFactor());
  j["display_format"] = Optional(t.GetDisplayFormat());
  j["edit_format"] = Optional(t.GetEditFormat());
  j["arithmetic_option"] = Optional(t.GetArithmeticOption());
  j["min"] = VariantJson(t.GetMinValue(0));
  j["max"] = VariantJson(t.GetMaxValue(0));
  j["max_enum"] = Optional(t.GetMaxEnumValue());
  j["max_bit"] = Optional(t.GetMaxBitValue());
  Json entries = Json::array();
  for (auto& e : t.GetEnumValues())
    entries.push_back({{"value", e->GetValue()}, {"description", e->GetDescription()}, {"help", e->GetHelp()}});
  j["entries"] = entries;
  Json bits = Json::array();
  for (auto& b : t.GetBitEnumValues()) {
    Json bit{{"value", b->GetValue()}, {"description", b->GetDescription()}, {"help", b->GetHelp()},
             {"action", RefName(b->GetActions())}};
    auto status = b->GetStatusClasses();
    if (!status) {
      bit["status_classes"] = nullptr;
      bit["output_classes"] = Json::array();
    } else {
      Json indices = Json::array();
      for (std::int32_t i = 0; i < 16; ++i)
        if (status->GetStatusClass(i)) indices.push_back(i);
      bit["status_classes"] = indices;
      Json outputs = Json::array();
      if (auto list = status->GetOutputClasses())
        for (std::int32_t i = 0; i < list->GetCount(); ++i) {
          auto oc = list->GetAt(i);
          outputs.push_back({{"kind", oc->GetKind()}, {"flags", {oc->GetFlag(0), oc->GetFlag(1)}}});
        }
      bit["output_classes"] = outputs;
    }
    bits.push_back(bit);
  }
  j["bits"] = bits;
  auto array = t.GetIndexedArray();
  j["indexed_array"] = array ? RefName(array->GetID()) : Json(nullptr);
  if (auto list = t.GetIndexList()) {
    Json indices = Json::array();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) indices.push_back(VariantJson(list->GetAt(i)));
    j["index_list"] = indices;
  } else {
    j["index_list"] = nullptr;
  }
  return j;
}

Json DataItemJson(host::IDataItem& item) {
  auto type = item.GetType();
  if (type && *type == 0) return {{"type", 0}, {"constant", VariantJson(item.GetConstant())}};
  auto ref = item.GetReference();
  return {{"type", Optional(type)},
          {"ref", RefName(ref)},
          {"ref_kind", ref ? Json(ref->GetKind()) : Json(nullptr)},
          {"mask", Optional(item.GetMask())},
          {"info", item.GetInfoFlag()},
          {"index", item.GetIndexFlag()}};
}

Json DataItemsJson(const ComPtr<host::IDataItemList>& list) {
  Json out = Json::array();
  if (list)
    for (std::int32_t i = 0; i < list->GetCount(); ++i) out.push_back(DataItemJson(*list->GetAt(i)));
  return out;
}

}  // namespace

Json VariantJson(const host::Variant& v) {
  using host::VarType;
  switch (v.Type()) {
    case VarType::Empty: case VarType::Null: return nullptr;
    case VarType::Byte: case VarType::Integer: case VarType::Long: return v.ToInt64();
    case VarType::Boolean: return v.AsBoolean();
    case VarType::String: return v.AsString();
    case VarType::Single: case VarType::Double: case VarType::Currency: case VarType::Date: return v.ToDouble();
    case VarType::Object: return "<object>";
  }
  return nullptr;
}

Json VariableJson(const std::string& name, host::IVariableAttrs& v, bool valid) {
  Json j;
  j["name"] = name;
  j["kind"] = "variable";
  j["valid"] = valid;
  j["label"] = Optional(v.GetLabel());
  j["help"] = Optional(v.GetHelp());
  j["handling"] = {{"read", v.GetHandling(1)}, {"write", v.GetHandling(0)}};
  Json cls = Json::array();
  auto flags = v.GetClass();
  for (std::int32_t i = 0; i < 13; ++i)
    if (flags->GetFlag(i)) cls.push_back(i);
  j["class"] = cls;
  j["unit"] = Optional(v.GetConstantUnit());
  j["type"] = TypeJson(*v.GetTypeDescriptor());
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
  for (std::int32_t i = 0; i < list->GetCount(); ++i) {
    auto t = list->GetAt(i);
    transactions.push_back(
        {{"number", Optional(t->GetNumber())}, {"request", DataItemsJson(t->GetRequest())}, {"reply", DataItemsJson(t->GetReply())}});
  }
  j["transactions"] = transactions;
  Json codes = Json::array();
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
  Json j{{"name", name}, {"kind", "array"}, {"help", Optional(a.GetHelp())}};
  Json elements = Json::array();
  if (auto list = a.GetElements())
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto e = list->GetAt(i);
      elements.push_back({{"index", e->GetIndex()},
                          {"ref", RefName(e->GetReference())},
                          {"description", e->GetDescription()},
                          {"help", e->GetHelp()}});
    }
  j["elements"] = elements;
  return j;
}

Json CollectionJson(const std::string& name, host::ICollectionAttrs& c) {
  Json j{{"name", name}, {"kind", "collection"}, {"label", Optional(c.GetLabel())}};
  Json members = Json::array();
  if (auto list = c.GetMembers())
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto m = list->GetAt(i);
      members.push_back({{"member", m->GetName()},
                         {"ref", RefName(m->GetReference())},
                         {"description", m->GetDescription()},
                         {"help", m->GetHelp()}});
    }
  j["members"] = members;
  return j;
}

Json MethodJson(const std::string& name, host::IMethodAttrs& m, bool valid) {
  Json cls = Json::array();
  auto flags = m.GetClass();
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
  for (std::int32_t id = 0; id <= 13; ++id) menus[std::to_string(id)] = Optional(info.StdMenuEntry(id));
  j["std_menu_entries"] = menus;
  j["ext_menu_entry"] = info.ExtMenuEntry(0);
  for (auto [key, picture] : {std::pair{"manufacturer_icon", info.ManufacturerIcon()}, std::pair{"device_icon", info.DeviceIcon()}})
    j[key] = {{"width", picture->GetWidth()}, {"height", picture->GetHeight()}, {"bits_per_pixel", picture->GetBitsPerPixel()}};
  return j;
}

}  // namespace ddhost
