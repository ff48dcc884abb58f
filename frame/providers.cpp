// The subsystems that describe items. Each adds the procedures of its own
// items; an item no subsystem describes yet is registered but reaches no procedure.
#include "commands/commands.h"
#include "frame/procedures.h"
#include "methods/methods.h"
#include "units/units.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/process/process.h"
#include "variables/universal/universal.h"

namespace frame {

const std::vector<Provider>& Providers() {
  static const std::vector<Provider> providers = {
      &universal::Provide,
      &commands::Provide,
      &process::Provide,
      &measuring_point::Provide,
      &units::Provide,
      &methods::Provide,
  };
  return providers;
}

}  // namespace frame
