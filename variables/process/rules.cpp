/*
 * Implements the shared rule helpers: value-in-set tests, configuration conditions,
 * write-protection and access-code tests, number formats picked by a selector variable,
 * conditional class indices and placeholder definitions. Each helper reads through the Reader when
 * called, so results follow current values.
 */
#include "variables/process/rules.h"

#include <utility>

namespace process {

using protocol::AnyOf;

bool In(const Reader& r, std::string_view variable, ConfigSet set) {
  bool result = false;
  // r.Eq sits left of ||, so it runs for every member even after a match; an empty set yields
  // false.
  for (std::int32_t member : set) result = r.Eq(variable, member) || result;
  return result;
}

Condition ConfigIn(ConfigSet set) {
  return [set](const Reader& r) { return TransconfIn(r, set); };
}
Condition ConfigNotIn(ConfigSet set) {
  return [set](const Reader& r) { return !TransconfIn(r, set); };
}

bool WriteProtected(const Reader& r) { return r.Ne("write_protect", 0); }
bool ServiceCodeEntered(const Reader& r) { return r.Eq("hartaccesscode", r.ServiceCode()); }
bool ServiceCodeNotEntered(const Reader& r) { return r.Ne("hartaccesscode", r.ServiceCode()); }
bool CustomerCodeEntered(const Reader& r) { return r.Eq("hartaccesscode", r.CustomerCode()); }
bool ProtectedOrNoServiceCode(const Reader& r) { return AnyOf({WriteProtected(r), ServiceCodeNotEntered(r)}); }

namespace {

std::optional<std::string> Select(const Reader& r, std::string_view selector,
                                  std::initializer_list<const char*> formats) {
  const host::Variant value = r.Value(selector);
  // Formats map to selector values starting at 1. For dispformatflow, 3 selects ".2f", while 0 or
  // 6 gives nullopt.
  std::int64_t case_value = 1;
  for (const char* format : formats) {
    if (host::Compare(value, case_value++) == 0) return format;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FlowFormat(const Reader& r) {
  return Select(r, "dispformatflow", {".0f", ".1f", ".2f", ".3f", ".4f"});
}
std::optional<std::string> TotalFormat(const Reader& r) {
  return Select(r, "dispformattot", {"12.0f", "12.1f", "12.2f", "12.3f", "12.4f"});
}
std::optional<std::string> LengthFormat(const Reader& r) { return Select(r, "unitlength_display", {".1f", ".2f"}); }

ClassIndex ClassIf(std::int32_t k, Condition c) {
  return ClassIndex(std::function<std::int32_t(const Reader&)>(
      [k, c = std::move(c)](const Reader& r) { return c(r) ? k : std::int32_t{LOCAL}; }));
}

ClassIndex ClassesIf(std::vector<std::int32_t> flags, Condition c) {
  return ClassIndex(protocol::ClassChoice{[flags = std::move(flags), c = std::move(c)](const Reader& r) {
    return c(r) ? flags : std::vector<std::int32_t>{LOCAL};
  }});
}

VariableDef Placeholder(std::string_view name, Condition valid, std::optional<protocol::FixedHandling> handling) {
  // The order string gains its D only when a fixed handling is given; without one, handling keeps
  // its default.
  VariableDef def{
      .name = name,
      .order = handling ? "LCDT" : "LCT",
      .validity = {.when = std::move(valid)},
      .label = name,
      .classes = {LOCAL},
      .type = {.code = protocol::UNSIGNED_INTEGER, .size = 1},
  };
  if (handling) def.handling = protocol::HandlingDef(*handling);
  return def;
}

}  // namespace process
