// ddhost's method runs: the simulated instrument set up from the host's
// values, and a run printed as one JSON transcript.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/reference_host/instrument.h"
#include "host/reference_host/recorder.h"
#include "host/reference_host/reference_host.h"
#include "tools/ddhost/json_view.h"

namespace ddhost {

struct RunOptions {
  host::MethodRunSettings settings;
  bool log = false;
};

// "CMD=CODE" scripts the instrument's response code to every exchange of a
// command, "CMD=CODE@N" to its N-th exchange only (occurrence 0: every one).
struct ScriptedResponse {
  std::int32_t command = 0;
  std::int32_t code = 0;
  std::int32_t occurrence = 0;
};
// Throws InputError for anything but that form.
ScriptedResponse ParseResponse(const std::string& option);

// The instrument starts from the host's current values.
void LoadInstrument(host::SimulatedInstrument& instrument, host::ReferenceHost& host);

// Runs one method and gives its transcript: method, calls, exchanges,
// prompts, changed, device_changed, aborted (and log).
Json RunMethodJson(host::ReferenceHost& host, host::IDDDataModel& model, host::SimulatedInstrument& instrument,
                   const std::string& method, const RunOptions& options);

// The op name of a recorded call in a transcript.
std::string OpName(const host::CallRecord& call);

}  // namespace ddhost
