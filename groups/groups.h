// The arrays and collections of the device: the process-value streams, the
// device-variable and dynamic-variable arrays, the configuration page arrays
// and the output selectors.
#pragma once

#include <vector>

#include "frame/procedures.h"
#include "groups/model.h"

namespace groups {

void Provide(frame::ProvidedProcedures& provided);

// The 19 streams, in registration order.
const std::vector<CollectionDef>& Streams();
// `transmitter_variables`, `dynamic_variables` and the four per-slot arrays.
const std::vector<ArrayDef>& DeviceVariableArrays();
// The 72 configuration page arrays, keyed by `hardware_revision` or `transconf`.
const std::vector<ArrayDef>& PageArrays();
// `output2`, `iout1fullscale_select`, `loop_warning_variables`.
const std::vector<ArrayDef>& OutputSelectorArrays();

}  // namespace groups
