/*
 * Turns a VariableDef into calls on the host's variable-attribute object. ComputeAttributes runs a
 * Builder that writes the validity first and then each block in the order string. ComputeValidity
 * writes the validity alone. Every condition, choice and format goes through a Reader that fetches
 * the value from the kernel at each call, translating names and integer constants when the
 * definition gives a translation. AddVariables registers these computations for each definition
 * and holds the definition by reference. A missing host object or a malformed access-code setting
 * ends in an AutomationError carrying kSource.
 */
#include "variables/protocol/builders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "frame/paths.h"
#include "variables/protocol/presets.h"

namespace protocol {

using host::AutomationError;
using host::HostClass;

namespace {

constexpr const char* kSource = "QRVTMB_HC9B30201.Variables";

// Throws E_POINTER, naming `what`, when the host returned no object. Otherwise it hands the same
// pointer back, so a fetch and its check fit in one expression.
template <class T>
ComPtr<T> Present(ComPtr<T> object, const std::string& what) {
  if (!object) throw AutomationError(host::E_POINTER, kSource, what + " is missing");
  return object;
}

// An unset or empty variable gives the fallback. Anything else must be exactly `digits` decimal
// digits or the call throws E_INVALIDARG. For example, with digits 4, "0123" yields 123, while
// "123" or "12a4" throws.
std::int64_t CodeSetting(const char* env, std::int64_t fallback, std::size_t digits) {
  const char* text = std::getenv(env);
  if (!text || !*text) return fallback;
  std::string s(text);
  if (s.size() != digits || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
    throw AutomationError(host::E_INVALIDARG, kSource,
                          std::string("the setting ") + env + " must be a number of " + std::to_string(digits) + " digits");
  return std::stoll(s);
}

// One computation of one variable: the object, the kernel, and fresh fetches.
class Builder {
 public:
  // Checks the object once at construction, so a missing variable object fails before any block is
  // written.
  Builder(const VariableDef& def, const ComPtr<host::IKernel>& kernel, const ComPtr<host::IComponentModel>& model,
          ComPtr<host::IVariableAttrs>& obj)
      : def_(def), kernel_(kernel), model_(model), obj_(obj), reader_(kernel, def.reads) {
    Present(obj_, "the variable object of '" + std::string(def.name) + "'");
  }

  // Validity, when defined, is written ahead of every block. A 'V' in the order string is
  // therefore skipped, and any letter not listed throws E_UNEXPECTED.
  void Attributes() {
    if (def_.validity) Validity();
    for (char block : def_.order) {
      switch (block) {
        case 'V': break;  // always first, above
        case 'L': Label(); break;
        case 'H': Help(); break;
        case 'D': Handling(); break;
        case 'C': Class(); break;
        case 'U': Unit(); break;
        case 'T': Type(); break;
        case 'A': Actions(); break;
        default: throw AutomationError(host::E_UNEXPECTED, kSource, "unknown block in " + std::string(def_.name));
      }
    }
  }

  void Validity() {
    if (!def_.validity) return;
    // Validity starts out true. A tree that decides nothing (nullopt) leaves it true, and a plain
    // condition always overwrites it.
    obj_->SetValidity(true);
    if (def_.validity.tree) {
      if (auto v = def_.validity.tree(reader_)) obj_->SetValidity(*v);
    } else {
      obj_->SetValidity(def_.validity.when(reader_));
    }
  }

 private:
  // Fetches the type descriptor afresh on every call, so each setter goes to whatever descriptor
  // the object holds at that moment, including one just replaced in Type.
  ComPtr<host::ITypeDescriptor> TD() { return Present(obj_->GetTypeDescriptor(), "the type descriptor of '" + std::string(def_.name) + "'"); }

  void Label() {
    if (def_.label_choice) {
      // Clearing first means a choice that yields nothing leaves an empty label rather than the
      // previous one.
      obj_->SetLabel("");
      if (auto t = def_.label_choice(reader_)) obj_->SetLabel(*t);
    } else if (def_.label) {
      obj_->SetLabel(std::string(*def_.label));
    }
  }

  void Help() {
    if (def_.help) obj_->SetHelp(std::string(*def_.help));
  }

  void Handling() {
    if (!def_.handling) return;
    // Existing handling is cleared before new indexes are set. A computed handling wins over the
    // fixed pair, and negative members of the fixed pair are skipped.
    ClearVariableHandling(kernel_, model_, obj_);
    if (def_.handling->computed) {
      for (std::int32_t index : def_.handling->computed(reader_)) obj_->SetHandling(index, true);
      return;
    }
    for (std::int32_t index : {def_.handling->fixed.first, def_.handling->fixed.second})
      if (index >= 0) obj_->SetHandling(index, true);
  }

  void Class() {
    auto flags = Present(obj_->GetClass(), "the class flags of '" + std::string(def_.name) + "'");
    // Flags are reset and then set one definition at a time. A choice may set several indexes, a
    // computed entry sets one index read at run time, and otherwise the fixed index is used.
    ResetVariableClass(kernel_, model_, flags);
    for (const auto& c : def_.classes) {
      if (c.choice.choose) {
        for (std::int32_t index : c.choice.choose(reader_)) Present(obj_->GetClass(), "the class flags")->SetFlag(index, true);
        continue;
      }
      const std::int32_t index = c.computed ? c.computed(reader_) : c.index;
      Present(obj_->GetClass(), "the class flags")->SetFlag(index, true);
    }
  }

  void Unit() {
    if (def_.unit_choice) {
      // Same clear-then-set order as Label, so an empty choice leaves no unit.
      obj_->SetConstantUnit("");
      if (auto t = def_.unit_choice(reader_)) obj_->SetConstantUnit(*t);
    } else if (def_.unit) {
      obj_->SetConstantUnit(std::string(*def_.unit));
    }
  }

  void Type() {
    const TypeDef& t = def_.type;
    // Unless fresh_descriptor says otherwise, FLOAT and INTEGER get a newly created descriptor,
    // while every other type is written on the descriptor the object already has.
    if (t.fresh_descriptor.value_or(t.code == FLOAT || t.code == INTEGER))
      obj_->SetTypeDescriptor(host::Create<host::ITypeDescriptor>(HostClass::TypeDescriptor));
    TD()->SetType(t.code);
    switch (t.code) {
      case FLOAT:
        Arithmetic(t);
        break;
      case INTEGER:
      case UNSIGNED_INTEGER:
        TD()->SetSize(t.size);
        Arithmetic(t);
        break;
      case ENUMERATED:
        TD()->SetSize(t.size);
        TD()->SetMaxEnumValue(t.bound);
        // Copied entries are added before the defined ones, each with its description looked up on
        // the source variable.
        if (t.copied) CopiedEnumEntries(*t.copied);
        Entries(t.entries);
        break;
      case BIT_ENUMERATED:
        TD()->SetSize(1);
        TD()->SetMaxBitValue(t.bound);
        if (t.copied) CopiedBitEntries(*t.copied);
        for (const auto& bit : t.bits) Bit(bit);
        break;
      case INDEX:
        TD()->SetSize(2);
        IndexList(t.indexed_array);
        break;
      case PACKED_ASCII:
      case DATE:
        TD()->SetSize(t.size);
        break;
    }
  }

  void Arithmetic(const TypeDef& t) {
    // The defaults come first and are then overridden. A display choice that yields nothing
    // therefore keeps "%G".
    TD()->SetScalingFactor(I16(1));
    TD()->SetDisplayFormat("%G");
    TD()->SetEditFormat("%G");
    TD()->SetArithmeticOption(0);
    // A format chosen at run time is decided first, from its own reads, and
    // then set once on the descriptor fetched for that call.
    if (t.display_choice) {
      const std::string format = t.display_choice(reader_).value_or("%G");
      TD()->SetDisplayFormat(format);
    } else if (t.display_format) {
      TD()->SetDisplayFormat(std::string(*t.display_format));
    }
    auto edit = [&] {
      if (t.edit_choice) {
        const std::string format = t.edit_choice(reader_).value_or("%G");
        TD()->SetEditFormat(format);
      } else if (t.edit_format) {
        TD()->SetEditFormat(std::string(*t.edit_format));
      }
    };
    // max_before_edit decides whether the edit format is written before or after the minimum and
    // maximum. Both limits go to slot 0.
    if (!t.max_before_edit) edit();
    if (t.min) TD()->SetMinValue(0, *t.min);
    if (t.max) TD()->SetMaxValue(0, *t.max);
    if (t.max_before_edit) edit();
  }

  void AddEntry(std::int32_t value, const std::string& description, const std::string& help) {
    auto e = host::Create<host::IEnumValue>(HostClass::EnumValue);
    e->SetValue(value);
    e->SetDescription(description);
    e->SetHelp(help);
    TD()->AddEnumValue(value, e);
  }

  // Recursive. A conditioned node adds its whole block only while its condition holds, a chosen
  // node adds one entry with empty help or nothing, and a plain node adds its fixed value,
  // description and help.
  void Entries(const std::vector<EnumNode>& nodes) {
    for (const auto& n : nodes) {
      if (n.when) {
        if (n.when(reader_)) Entries(n.block);
      } else if (n.chosen) {
        if (auto e = n.chosen(reader_)) AddEntry(e->first, e->second, "");
      } else {
        AddEntry(n.value, std::string(n.description), std::string(n.help));
      }
    }
  }

  // The source entry of a value, looked up afresh for every copied entry.
  std::string SourceDescription(Text source, std::int32_t value) {
    // Each step of the lookup throws, naming the source, when the host returns nothing, including
    // an entry value the source lacks.
    auto var = kernel_->GetVariable(NewReference(source, host::kVariable));
    const std::string what = "the variable '" + std::string(source) + "'";
    auto item = Present(Present(var, what)->GetItem(), what + " as an item");
    auto view = Present(item->AsVariable(), what + " viewed as a variable");
    auto descriptor = Present(view->GetTypeDescriptor(), "the type descriptor of " + what);
    auto entry = Present(descriptor->GetEnumValue(value), what + "'s entry " + std::to_string(value));
    return entry->GetDescription();
  }

  void CopiedEnumEntries(const CopiedEntries& c) {
    for (std::int32_t v : c.values) {
      auto e = host::Create<host::IEnumValue>(HostClass::EnumValue);
      e->SetValue(v);
      e->SetDescription(SourceDescription(c.source, v));
      e->SetHelp("");
      TD()->AddEnumValue(v, e);
    }
  }

  void CopiedBitEntries(const CopiedEntries& c) {
    for (std::int32_t v : c.values) {
      auto b = host::Create<host::IBitEnumValue>(HostClass::BitEnumValue);
      b->SetValue(v);
      b->SetDescription(SourceDescription(c.source, v));
      b->SetHelp("");
      b->SetActions(nullptr);
      b->SetClass(nullptr);
      b->SetStatusClasses(nullptr);
      TD()->AddBitEnumValue(v, b);
    }
  }

  void Bit(const BitDef& bit) {
    auto b = host::Create<host::IBitEnumValue>(HostClass::BitEnumValue);
    b->SetValue(bit.value);
    b->SetDescription(std::string(bit.description));
    b->SetHelp("");
    // An empty action name leaves the bit without an action reference.
    b->SetActions(bit.action.empty() ? ComPtr<host::IItemReference>() : NewReference(bit.action, host::kMethod));
    b->SetClass(nullptr);
    if (bit.status_classes.empty() && bit.output_classes.empty()) {
      b->SetStatusClasses(nullptr);
    } else {
      // Once handed over, the status classes are the entry's: every call on
      // them goes to the object the entry returns at that moment.
      auto status = [&] {
        return Present(b->GetStatusClasses(), "the status classes of bit " + std::to_string(bit.value));
      };
      // Each bit gets its own status classes and output-class list. Every output class sets flags
      // 0 and 1 from the definition before it is appended.
      b->SetStatusClasses(host::Create<host::IStatusClasses>(HostClass::StatusClasses));
      status()->SetOutputClasses(host::Create<host::IOutputClassList>(HostClass::OutputClassList));
      for (std::int32_t index : bit.status_classes) status()->SetStatusClass(index, true);
      for (const auto& oc : bit.output_classes) {
        auto out = host::Create<host::IOutputClass>(HostClass::OutputClass);
        out->SetKind(oc.kind);
        out->SetFlag(0, oc.flag0);
        out->SetFlag(1, oc.flag1);
        Present(status()->GetOutputClasses(), "the output classes of bit " + std::to_string(bit.value))->Add(out);
      }
    }
    TD()->AddBitEnumValue(bit.value, b);
  }

  void IndexList(Text array) {
    const std::string what = "the item array '" + std::string(array) + "'";
    // The indexed array is looked up as an element path starts.
    const frame::PathContext paths{kernel_, model_, kSource};
    // The array is resolved through the same path helpers an element path uses. A fresh
    // valid-index list is installed, and then one index is added per element, in element order.
    auto view = frame::AsArrayView(paths, frame::ArrayItem(paths, array), array);
    TD()->SetIndexedArray(view);
    TD()->SetIndexList(host::Create<host::IIndexList>(HostClass::IndexList));
    auto indexed = Present(TD()->GetIndexedArray(), "the indexed array");
    // The walk needs the array's element list; a host that holds none for it
    // fails this request rather than leaving the valid indexes unsaid.
    auto elements = Present(indexed->GetElements(), "the element list of " + what);
    for (std::int32_t i = 0; i < elements->GetCount(); ++i) {
      const std::int16_t index = Present(elements->GetAt(i), "an element of " + what)->GetIndex();
      Present(TD()->GetIndexList(), "the valid-index list")->Add(I16(index));
    }
  }

  void ActionList(const std::optional<std::vector<ActionDef>>& actions,
                  void (host::IVariableAttrs::*setter)(ComPtr<host::IItemReferenceList>)) {
    if (!actions) return;
    auto list = host::Create<host::IItemReferenceList>(HostClass::ItemReferenceList);
    // Walks the actions from last to first, adding only those whose condition is absent or holds.
    // The host list thus receives them in reverse of the definition's order.
    for (auto it = actions->rbegin(); it != actions->rend(); ++it)
      if (!it->when || it->when(reader_)) list->Add(NewReference(it->method, host::kMethod), 1, 0);
    ((*obj_).*setter)(list);
  }

  void Actions() {
    ActionList(def_.pre_edit, &host::IVariableAttrs::SetPreEditActions);
    ActionList(def_.post_edit, &host::IVariableAttrs::SetPostEditActions);
    ActionList(def_.post_read, &host::IVariableAttrs::SetPostReadActions);
  }

  const VariableDef& def_;
  const ComPtr<host::IKernel>& kernel_;
  const ComPtr<host::IComponentModel>& model_;
  ComPtr<host::IVariableAttrs>& obj_;
  Reader reader_;
};

}  // namespace

// ---------------------------------------------------------------- Reader

std::string Reader::NameOf(std::string_view variable) const {
  // Without a translation, or without a name mapping, the variable is read under its own name.
  return translation_ && translation_->name ? translation_->name(variable) : std::string(variable);
}

std::int64_t Reader::ConstantFor(std::string_view variable, std::int64_t constant) const {
  return translation_ && translation_->constant ? translation_->constant(variable, constant) : constant;
}

Variant Reader::Value(std::string_view variable) const {
  const std::string name = NameOf(variable);
  // Every read is a fresh kernel lookup. It throws E_POINTER when there is no kernel or the name
  // is unknown.
  if (!kernel_) throw AutomationError(host::E_POINTER, kSource, "no kernel to read '" + name + "' through");
  auto var = kernel_->GetVariable(NewReference(name, host::kVariable));
  if (!var) throw AutomationError(host::E_POINTER, kSource, "the variable '" + name + "' was not found");
  return var->GetValue();
}

bool Reader::Eq(std::string_view v, std::int64_t c) const { return host::Compare(Value(v), ConstantFor(v, c)) == 0; }
bool Reader::Ne(std::string_view v, std::int64_t c) const { return host::Compare(Value(v), ConstantFor(v, c)) != 0; }
// The order tests take only -1 or 1 from Compare as less or greater. Integer constants are passed
// through ConstantFor first, while the double overloads compare the constant unchanged.
bool Reader::Lt(std::string_view v, std::int64_t c) const { return host::Compare(Value(v), ConstantFor(v, c)) == -1; }
bool Reader::Gt(std::string_view v, std::int64_t c) const { return host::Compare(Value(v), ConstantFor(v, c)) == 1; }
bool Reader::Lt(std::string_view v, double c) const { return host::Compare(Value(v), c) == -1; }
bool Reader::Gt(std::string_view v, double c) const { return host::Compare(Value(v), c) == 1; }
bool Reader::Holds(std::string_view v) const { return host::IsTrue(Value(v)); }
std::int64_t Reader::ServiceCode() const { return ServiceCodeSetting(); }
std::int64_t Reader::CustomerCode() const { return CustomerCodeSetting(); }

// ---------------------------------------------------------------- public

HandlingDef ReadWriteUnless(Condition write_blocked) {
  // Index 1 is always set, and 0 is added only while the write is not blocked.
  return HandlingDef([blocked = std::move(write_blocked)](const Reader& r) {
    return blocked(r) ? std::vector<std::int32_t>{1} : std::vector<std::int32_t>{1, 0};
  });
}

HandlingDef ReadWriteIf(Condition write_allowed) {
  return HandlingDef([allowed = std::move(write_allowed)](const Reader& r) {
    return allowed(r) ? std::vector<std::int32_t>{1, 0} : std::vector<std::int32_t>{1};
  });
}

// Adds the bound of each conditioned block to the largest plain value that follows the last block.
// Plain values before a block drop out. For example, {1, If{3, 5}, 2}: 1 is dropped at the block,
// the block adds 5, then 2 follows, giving 7.
std::int32_t BoundOf(const std::vector<EnumNode>& entries) {
  std::int32_t sum = 0, largest_after = 0;
  for (const auto& n : entries) {
    if (n.when) {
      sum += BoundOf(n.block);
      largest_after = 0;
    } else {
      largest_after = std::max(largest_after, n.value);
    }
  }
  return sum + largest_after;
}

ComPtr<host::IItemReference> NewReference(std::string_view name, std::int32_t kind) {
  auto ref = host::Create<host::IItemReference>(HostClass::ItemReference);
  ref->SetNameAndKind(std::string(name), kind);
  return ref;
}

ComPtr<host::IVariableAttrs> ComputeAttributes(const VariableDef& def, const ComPtr<host::IKernel>& Kernel,
                                               const ComPtr<host::IComponentModel>& ComponentModel,
                                               ComPtr<host::IVariableAttrs>& Obj) {
  // Returns the same object it was given, now filled in.
  Builder(def, Kernel, ComponentModel, Obj).Attributes();
  return Obj;
}

ComPtr<host::IVariableAttrs> ComputeValidity(const VariableDef& def, const ComPtr<host::IKernel>& Kernel,
                                             const ComPtr<host::IComponentModel>& ComponentModel,
                                             ComPtr<host::IVariableAttrs>& Obj) {
  Builder(def, Kernel, ComponentModel, Obj).Validity();
  return Obj;
}

void AddVariables(frame::ProvidedProcedures& provided, const std::vector<VariableDef>& defs) {
  for (const VariableDef& def : defs) {
    frame::VariableProcedures procs;
    // The procedures capture the definition by reference, so the vector passed in must outlive
    // them. The static vectors built by the variable tables do. A validity procedure is registered
    // only for definitions that have a validity.
    procs.attrs = [&def](const frame::Kernel& k, const frame::ComponentModel& m, ComPtr<host::IVariableAttrs>& obj) {
      return ComputeAttributes(def, k, m, obj);
    };
    if (def.validity)
      procs.validity = [&def](const frame::Kernel& k, const frame::ComponentModel& m,
                              ComPtr<host::IVariableAttrs>& obj) { return ComputeValidity(def, k, m, obj); };
    provided.variables.push_back({def.name, std::move(procs)});
  }
}

// Both codes are read from the environment at each call, each with its own fixed digit count.
std::int64_t ServiceCodeSetting() { return CodeSetting("QRV_SERVICE_CODE", 3957, 4); }
std::int64_t CustomerCodeSetting() { return CodeSetting("QRV_CUSTOMER_CODE", 84, 2); }

}  // namespace protocol
