// The simulated instrument: a flow meter of its own, on the far side of the
// HART line. It keeps its parameters and reaches them by matrix address
// through its own address table, takes and gives the option flags by their
// position in commands 151 and 152, and knows nothing of the module: the host
// hands it the values of a request in order and stores what it answers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/com/variant.h"

namespace host {

class SimulatedInstrument {
 public:
  SimulatedInstrument();

  // Takes the starting value of every parameter the instrument keeps from
  // `value_of` (a parameter it gives nothing for keeps its own default).
  void Load(const std::function<std::optional<Variant>(const std::string& name)>& value_of);
  // A parameter by name; raises an automation error for a name the instrument does not keep.
  void Set(const std::string& name, const Variant& value);
  // Why the instrument cannot keep `value` as the named parameter it keeps
  // (the status byte takes only a whole number from 0 to 255); nothing when it
  // can. For a host that checks what its user gives before anything runs: Set
  // and Load take any value, and a status that is no byte counts as its low byte.
  static std::optional<std::string> Refuses(const std::string& name, const Variant& value);
  Variant Get(const std::string& name) const;
  bool Keeps(const std::string& name) const { return values_.count(name) != 0; }
  // Every parameter kept, by name in the instrument's own order.
  std::vector<std::pair<std::string, Variant>> Values() const;

  // Scripts the response code of a command: for every exchange of it, or
  // (occurrence >= 1) for its n-th exchange only, which takes precedence.
  void ScriptResponse(std::int32_t command, std::int32_t code, std::int32_t occurrence = 0);

  struct Reply {
    std::int32_t response_code = 0;
    std::int32_t device_status = 0;
    // The reply's values in order, both status bytes first; only those two
    // when the command was answered with an error.
    std::vector<Variant> values;
  };
  // One exchange: the request's values in order. A command answered with an
  // error code changes nothing in the instrument.
  Reply Exchange(std::int32_t command, std::int32_t transaction, const std::vector<Variant>& request);

  // Whether a response code is a warning (the command still took effect) rather than an error.
  static bool IsWarning(std::int32_t code);

  // The matrix address of a parameter in the instrument's own table, if it has one.
  static std::optional<std::uint16_t> AddressOf(const std::string& name);

 private:
  Reply Answer(std::int32_t command, std::int32_t transaction, const std::vector<Variant>& request);
  std::int32_t DeviceStatus() const;

  std::vector<std::string> order_;  // every parameter kept, in the instrument's order
  std::map<std::string, Variant> values_;
  std::map<std::int32_t, std::int32_t> count_;  // exchanges so far, per command
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> script_;  // (command, occurrence or 0) -> code
};

}  // namespace host
