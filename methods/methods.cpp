/*
 * Collects the status, message and configuration-option method families into one pointer list, and
 * registers the option flag variables first, then each family's methods, with the provided
 * procedures.
 */
#include "methods/methods.h"

#include "variables/protocol/builders.h"

namespace methods {

std::vector<const MethodDef*> AllMethods() {
  std::vector<const MethodDef*> all;
  for (const auto* family : {&StatusMethods(), &MessageMethods(), &ConfigurationOptionMethods()})
    for (const MethodDef& m : *family) all.push_back(&m);
  return all;
}

void Provide(frame::ProvidedProcedures& provided) {
  protocol::AddVariables(provided, OptionFlagVariables());
  AddMethods(provided, StatusMethods());
  AddMethods(provided, MessageMethods());
  AddMethods(provided, ConfigurationOptionMethods());
}

}  // namespace methods
