// A variable described as data. One VariableDef holds everything the attribute
// and validity procedures of one variable do; the builders (builders.h) turn it
// into host calls. Run-time choices are small functions over a Reader, which
// fetches every operand afresh through the kernel.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/reference_host/hartcomps.h"

namespace protocol {

using host::ComPtr;
using host::Variant;
using Text = std::string_view;

// How one group of procedures reads: a renaming of the variables it reads and a
// mapping of the integer constants it compares a variable with. A measuring
// channel's procedures are its twin's, read through such a translation.
// Plain function pointers, so that a translation is a constant the module
// holds without running any code when it is loaded.
struct ReadTranslation {
  std::string (*name)(std::string_view variable) = nullptr;
  std::int64_t (*constant)(std::string_view variable, std::int64_t constant) = nullptr;
};

// Reads current values through the kernel: a new reference of kind variable,
// IKernel.GetVariable, IVariableAttrs.GetValue, every time it is asked.
class Reader {
 public:
  explicit Reader(ComPtr<host::IKernel> kernel, const ReadTranslation* translation = nullptr)
      : kernel_(std::move(kernel)), translation_(translation) {}
  Variant Value(std::string_view variable) const;
  // One comparison, one read. Integer constants compare as integers, double
  // constants as doubles.
  bool Eq(std::string_view variable, std::int64_t constant) const;
  bool Ne(std::string_view variable, std::int64_t constant) const;
  bool Lt(std::string_view variable, std::int64_t constant) const;
  bool Gt(std::string_view variable, std::int64_t constant) const;
  bool Lt(std::string_view variable, double constant) const;
  bool Gt(std::string_view variable, double constant) const;
  // A bare value as an operand: true when not 0.
  bool Holds(std::string_view variable) const;
  // An option flag counts as set when it equals 1.
  bool Set(std::string_view flag) const { return Eq(flag, 1); }
  // The access codes of the module, compared with what the user entered.
  std::int64_t ServiceCode() const;
  std::int64_t CustomerCode() const;
  const ComPtr<host::IKernel>& Kernel() const { return kernel_; }
  // The name actually read for a variable named in a condition.
  std::string NameOf(std::string_view variable) const;

 private:
  std::int64_t ConstantFor(std::string_view variable, std::int64_t constant) const;

  ComPtr<host::IKernel> kernel_;
  const ReadTranslation* translation_;
};

// A run-time condition over current values.
using Condition = std::function<bool(const Reader&)>;

// OR and AND of comparisons. Every operand is read, also when the result is
// already decided, and in the order written: the elements of a braced list are
// evaluated left to right, which the operands of | and & are not.
inline bool AnyOf(std::initializer_list<bool> operands) {
  bool result = false;
  for (bool b : operands) result = result || b;
  return result;
}
inline bool AllOf(std::initializer_list<bool> operands) {
  bool result = true;
  for (bool b : operands) result = result && b;
  return result;
}

// A long list written in parts, each part a function of its own: every
// element of one braced list stands at once in its function's stack frame,
// and hundreds of large elements would make that frame tens of kilobytes.
template <class T, class... Parts>
std::vector<T> Joined(std::vector<T> first, Parts&&... rest) {
  (first.insert(first.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end())), ...);
  return first;
}

// ---------------------------------------------------------------- types

enum TypeCode : std::int32_t {
  FLOAT = 0,
  INTEGER = 2,
  UNSIGNED_INTEGER = 3,
  ENUMERATED = 4,
  BIT_ENUMERATED = 5,
  INDEX = 6,
  PACKED_ASCII = 8,
  DATE = 11,
};

// Constants keep the subtype the description gives them.
inline Variant I16(std::int16_t v) { return Variant::Integer(v); }
inline Variant I32(std::int32_t v) { return Variant::Long(v); }
inline Variant F64(double v) { return Variant::Double(v); }

// An entry of an enumeration, or an IF block of entries. The tree is kept as
// the description has it, so the enumeration bound can be checked against it.
struct EnumNode {
  std::int32_t value = 0;
  Text description;
  Text help;
  Condition when;               // set: an IF block over `block`
  std::vector<EnumNode> block;  // the block's contents
  // An entry chosen at run time (a multi-way choice); `value` is the largest
  // value it can take. Returns nothing when no case holds.
  std::function<std::optional<std::pair<std::int32_t, std::string>>(const Reader&)> chosen;
};

inline EnumNode Entry(std::int32_t value, Text description, Text help = "") {
  return EnumNode{value, description, help, {}, {}, {}};
}
inline EnumNode If(Condition when, std::vector<EnumNode> block) {
  EnumNode n;
  n.when = std::move(when);
  n.block = std::move(block);
  return n;
}

struct OutputClassDef {
  std::int32_t kind;
  bool flag0;
  bool flag1;
};

// A bit entry. With neither status nor output classes the entry gets no
// status-class object at all; with either, a new object and output-class list.
struct BitDef {
  std::int32_t value;
  Text description;
  std::vector<std::int32_t> status_classes = {};
  std::vector<OutputClassDef> output_classes = {};
  Text action = {};  // method run for this bit, or none
};

// Entries whose descriptions are copied from another variable's entries of the same value.
struct CopiedEntries {
  Text source;
  std::vector<std::int32_t> values;
};

// A display or edit format chosen at run time: the case's text, or nothing for "%G".
using FormatChoice = std::function<std::optional<std::string>(const Reader&)>;

struct TypeDef {
  TypeCode code = FLOAT;
  std::int16_t size = 0;  // 0: no size set (FLOAT)
  // A fresh type descriptor is attached before the type is set, or the host's
  // own is kept. Unset: fresh for FLOAT and INTEGER, the host's otherwise.
  std::optional<bool> fresh_descriptor = {};
  // Arithmetic types: own formats and limits after the defaults, in this order
  // (maximum before edit format where max_before_edit says so).
  std::optional<Text> display_format = {};
  std::optional<Text> edit_format = {};
  FormatChoice display_choice = {};
  FormatChoice edit_choice = {};
  std::optional<Variant> min = {};
  std::optional<Variant> max = {};
  bool max_before_edit = false;
  // ENUMERATED and BIT_ENUMERATED.
  std::int32_t bound = 0;  // enumeration bound or highest bit value
  std::vector<EnumNode> entries = {};
  std::vector<BitDef> bits = {};
  std::optional<CopiedEntries> copied = {};
  // INDEX.
  Text indexed_array = {};
};

// ---------------------------------------------------------------- other blocks

// Handling: after both flags are cleared, the flags set in order (0 WRITE, 1 READ).
// The fixed forms are constants, so the module builds nothing when it is loaded.
struct FixedHandling {
  std::int32_t first;
  std::int32_t second;  // -1: none
};
inline constexpr FixedHandling READ{1, -1};
inline constexpr FixedHandling WRITE{0, -1};
inline constexpr FixedHandling READ_WRITE{1, 0};

struct HandlingDef {
  HandlingDef(FixedHandling f) : fixed(f) {}  // NOLINT: a fixed form reads naturally in a definition
  explicit HandlingDef(std::function<std::vector<std::int32_t>(const Reader&)> f) : computed(std::move(f)) {}
  FixedHandling fixed{-1, -1};
  std::function<std::vector<std::int32_t>(const Reader&)> computed;
};
// READ always, WRITE unless the condition holds.
HandlingDef ReadWriteUnless(Condition write_blocked);
// READ always, WRITE only when the condition holds.
HandlingDef ReadWriteIf(Condition write_allowed);

// Several class flags chosen by one condition ("9 then 4 if it holds, else 12").
struct ClassChoice {
  std::function<std::vector<std::int32_t>(const Reader&)> choose;
};

// One class flag: a fixed index or one computed at run time; or a choice of
// several, decided by one evaluation and set in the order returned.
struct ClassIndex {
  std::int32_t index = 12;
  std::function<std::int32_t(const Reader&)> computed;
  ClassChoice choice;
  ClassIndex(std::int32_t i) : index(i) {}  // NOLINT: a plain index reads naturally in a list
  ClassIndex(std::function<std::int32_t(const Reader&)> f) : computed(std::move(f)) {}
  ClassIndex(ClassChoice c) : choice(std::move(c)) {}  // NOLINT: as above
};

// Validity: True, then the condition; or a tree whose leaves may not apply.
struct ValidityDef {
  Condition when = {};
  std::function<std::optional<bool>(const Reader&)> tree = {};
  explicit operator bool() const { return when || tree; }
};

// A text chosen at run time (label or constant unit): the empty text first,
// then the chosen text, or nothing more when no case holds.
using TextChoice = std::function<std::optional<std::string>(const Reader&)>;

// An action-list entry, present unless its condition fails.
struct ActionDef {
  Text method;
  Condition when = {};
};

struct VariableDef {
  Text name;
  // Block order, by letter: V validity, L label, H help, D handling, C class,
  // U constant unit, T type, A action lists. Validity always runs first.
  Text order;
  ValidityDef validity = {};
  std::optional<Text> label = {};
  TextChoice label_choice = {};
  std::optional<Text> help = {};
  std::optional<HandlingDef> handling = {};
  std::vector<ClassIndex> classes = {};
  std::optional<Text> unit = {};
  TextChoice unit_choice = {};
  TypeDef type = {};
  std::optional<std::vector<ActionDef>> pre_edit = {};
  std::optional<std::vector<ActionDef>> post_edit = {};
  std::optional<std::vector<ActionDef>> post_read = {};
  // Set: every read of the procedures goes through this translation.
  const ReadTranslation* reads = nullptr;
};

// The enumeration bound that the structure of an entry list implies: the sum
// of the bounds of its IF blocks plus the largest value after the last block.
std::int32_t BoundOf(const std::vector<EnumNode>& entries);

}  // namespace protocol
