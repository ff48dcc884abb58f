// JSON views of host objects, as ddhost prints them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/reference_host/hartcomps.h"

namespace ddhost {

using Json = nlohmann::json;

// Maps a Variant to null, a number, a boolean or a text. A non-finite floating value becomes a
// text, because JSON null already means "never set".
Json VariantJson(const host::Variant& v);
// Each function takes the item's name, which it puts under "name" itself. Where given, `valid` is
// printed as the "valid" key without being checked.
Json VariableJson(const std::string& name, host::IVariableAttrs& v, bool valid);
Json CommandJson(const std::string& name, host::ICommandAttrs& c);
Json ArrayJson(const std::string& name, host::IItemArrayAttrs& a);
Json CollectionJson(const std::string& name, host::ICollectionAttrs& c);
Json MenuJson(const std::string& name, host::IMenuAttrs& m);
Json EditDisplayJson(const std::string& name, host::IEditDisplayAttrs& e);
Json UnitRelationJson(const std::string& name, host::IUnitRelationAttrs& r);
Json RefreshRelationJson(const std::string& name, host::IRefreshRelationAttrs& r);
Json MethodJson(const std::string& name, host::IMethodAttrs& m, bool valid);
Json KernelInformationJson(host::IKernelInformation& info);

}  // namespace ddhost
