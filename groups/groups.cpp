/*
 * Hands the device's process-value streams and its three groups of item arrays to the host's
 * provided procedures.
 */
#include "groups/groups.h"

#include "groups/builder.h"

namespace groups {

void Provide(frame::ProvidedProcedures& provided) {
  AddCollections(provided, Streams());
  AddArrays(provided, DeviceVariableArrays());
  AddArrays(provided, PageArrays());
  AddArrays(provided, OutputSelectorArrays());
}

}  // namespace groups
