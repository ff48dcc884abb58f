// Registration of every item with the host: one new item object and one new
// reference per item, the reference being both the list entry (commands and
// relations) and the object's identity.
#pragma once

#include <string_view>

#include "host/reference_host/hartcomps.h"

namespace frame {

using host::ComPtr;
using RefList = ComPtr<host::IItemReferenceList>;
using Model = ComPtr<host::IComponentModel>;

void RegisterVariables(const Model& ComponentModel, const RefList& CommandList, const RefList& RelationList);
void RegisterVariable(const Model& ComponentModel, std::string_view name);
void RegisterCommands(const Model& ComponentModel, const RefList& CommandList, const RefList& RelationList);
void RegisterCollections(const Model& ComponentModel, const RefList& CommandList, const RefList& RelationList);
void RegisterMenus(const Model& ComponentModel, const RefList& CommandList, const RefList& RelationList);
void RegisterEditDisplays(const Model& ComponentModel, const RefList& CommandList, const RefList& RelationList);
void RegisterMethods(const Model& ComponentModel, const RefList& CommandList, const RefList& RelationList);
void RegisterRelations(const Model& ComponentModel, const RefList& CommandList, const RefList& RelationList);
void RegisterArrays(const Model& ComponentModel, const RefList& CommandList, const RefList& RelationList);

}  // namespace frame
