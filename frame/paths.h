// Reference paths: an entry of a command, an array, a menu or an edit display
// may name its item through an array element (A[i]), through a member of the
// collection an element designates (A[i].M) or through a member of a named
// collection (C.M). A path is data in the entry's definition; Resolve walks it
// through the kernel every time the entry is built, so it follows the current
// values that choose the element, and writes the diagnostic lines of a failed
// step. What the entry then gets is the user's policy (SetPathReference).
//
// The resolver lives in the frame because commands (subsystem 3) use it as
// well as the arrays, menus and edit displays of the later subsystems, and it
// needs nothing but the kernel and the message log that the frame hands every
// item procedure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "frame/diagnostic.h"
#include "frame/procedures.h"

namespace frame {

// The index of an element step: a constant, passed as a 16-bit Integer
// variant, or the current value of a variable, passed exactly as the host
// returned it.
struct PathIndex {
  std::int16_t constant = 0;
  std::string variable = {};  // empty: the constant
};
inline PathIndex At(std::int16_t constant) { return {constant, {}}; }
inline PathIndex AtValueOf(std::string variable) { return {0, std::move(variable)}; }

// A[i]: never kind-tested; a missing element writes one line.
struct ElementPath {
  std::string array;
  PathIndex index;
  SourcePosition at;
};

// A[i].M: a missing element writes the line twice (the member step is
// skipped), a missing member once, a kind the user does not accept its kind line.
struct ElementMemberPath {
  std::string array;
  PathIndex index;
  std::string member;
  SourcePosition at;
};

// C.M: no test and no line; the collections so named always hold the member,
// and one that does not fails the request.
struct MemberPath {
  std::string collection;
  std::string member;
  SourcePosition at;
};

using Path = std::variant<ElementPath, ElementMemberPath, MemberPath>;

// The item kinds a user accepts at the end of an element-member path, and the
// tail of the line written when the item is of another kind.
struct KindTest {
  std::uint32_t accepted;  // bit k set: kind code k is accepted
  std::string_view reason;
  constexpr bool Accepts(std::int32_t kind) const {
    return kind >= 0 && kind < 32 && (accepted >> kind & 1u) != 0;
  }
};
constexpr std::uint32_t KindBit(std::int32_t kind) { return 1u << kind; }
// Command data items: a variable only.
inline constexpr KindTest kCommandItemKinds{KindBit(host::kVariable), kMustEvaluateToVariable};
// Menu items: a variable, menu, edit display or method.
inline constexpr KindTest kMenuItemKinds{
    KindBit(host::kVariable) | KindBit(host::kMenu) | KindBit(host::kEditDisplay) | KindBit(host::kMethod),
    kMustEvaluateToMenuEntry};
// Users whose paths are element paths only; such paths are never kind-tested.
inline constexpr KindTest kAnyKind{~0u, {}};

enum class Outcome { Resolved, Nothing, RejectedKind };

struct Resolution {
  Outcome outcome = Outcome::Nothing;
  ComPtr<host::IItemReference> reference;  // only when resolved
};

// What one computation needs to walk paths: the kernel, the component model
// for the message log, and the procedure's name for an error it raises.
struct PathContext {
  const Kernel& kernel;
  const ComponentModel& model;
  std::string_view source;
};

// Walks the path, writing the diagnostic lines of its failed steps. `test`
// applies to element-member paths only. A host that hands back no object
// where the walk needs one (no kernel, no array, an element that is no
// collection, a member path that finds nothing) fails the request with an
// automation error naming `source`.
Resolution Resolve(const PathContext& context, const Path& path, const KindTest& test = kAnyKind);

// What an entry gets when its path failed.
enum class OnFailure {
  EmptyReference,  // SetReference is called with none
  NoReference,     // SetReference is not called at all
};

template <class Entry>
void SetPathReference(const ComPtr<Entry>& entry, const Resolution& resolution, OnFailure policy) {
  if (resolution.outcome == Outcome::Resolved) {
    entry->SetReference(resolution.reference);
  } else if (policy == OnFailure::EmptyReference) {
    entry->SetReference(nullptr);
  }
}

// The first steps of every element path and of an INDEX variable's range: a
// new reference of kind item array, IKernel.GetItemArray, then its generic item.
ComPtr<host::IDDItem> ArrayItem(const PathContext& context, std::string_view array);
// The generic item seen as an item array, as ResolveElement and SetIndexedArray take it.
ComPtr<host::IItemArrayAttrs> AsArrayView(const PathContext& context, const ComPtr<host::IDDItem>& item,
                                          std::string_view array);

// A new item reference naming an item by name and kind.
ComPtr<host::IItemReference> NewItemReference(std::string_view name, std::int32_t kind);

}  // namespace frame
