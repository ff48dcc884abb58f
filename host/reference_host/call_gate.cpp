/*
 * Keeps two kinds of process-wide bookkeeping for the reference host. The call gate counts the
 * host calls of the current request and, when armed, makes exactly one of them fail, then records
 * every call made after it. The live-object registry gives each host object a serial when it is
 * created and drops it when it is destroyed, so the objects still alive can be listed by creation
 * range. StartRequest resets the gate before a request's calls, Pass is asked at each host call,
 * and Raise throws the failure once Pass has answered true.
 */
#include "host/reference_host/call_gate.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_map>

namespace host {

namespace call_gate {

namespace {

struct Gate {
  std::uint64_t calls = 0;
  std::uint64_t fail_at = 0;
  std::optional<Failure> failure;
  std::vector<std::string> after;
};

Gate& TheGate() {
  static Gate gate;
  return gate;
}

}  // namespace

// Resets everything, including a failure left by the previous request; failAt 0 leaves the gate
// unarmed.
void StartRequest(std::uint64_t failAt) {
  Gate& g = TheGate();
  g.calls = 0;
  g.fail_at = failAt;
  g.failure.reset();
  g.after.clear();
}

// Only stops future failures: a failure already recorded stays for Injected and Raise, and later
// calls are still logged after it.
void Disarm() { TheGate().fail_at = 0; }

std::uint64_t Calls() { return TheGate().calls; }

std::optional<Failure> Injected() { return TheGate().failure; }

std::vector<std::string> CallsAfterFailure() { return TheGate().after; }

// Counts every call. With failAt 3, calls 1 and 2 answer false and call 3 records the failure and
// answers true. Call 4 onwards is appended to the after list and answers false, so one request
// fails at most once.
bool Pass(const char* iface, const char* member) {
  Gate& g = TheGate();
  ++g.calls;
  const std::string call = std::string(iface) + "." + member;
  if (g.failure) {
    g.after.push_back(call);
    return false;
  }
  if (g.fail_at == 0 || g.calls != g.fail_at) return false;
  g.failure = Failure{g.calls, call,
                      AutomationError(kInjectedFailureNumber, kInjectedFailureSource,
                                      "host call " + std::to_string(g.calls) + " of the request fails: " + call)};
  return true;
}

// Throws a copy of the recorded error; without one it throws E_UNEXPECTED instead.
void Raise() {
  const Gate& g = TheGate();
  if (!g.failure) throw AutomationError(E_UNEXPECTED, kInjectedFailureSource, "no host call was made to fail");
  throw g.failure->error;
}

}  // namespace call_gate

namespace live_objects {

namespace {

// The objects are kept under a disguised address: a leaked object must stay
// unreachable for a leak checker that scans memory for pointers.
constexpr std::uintptr_t kDisguise = static_cast<std::uintptr_t>(0xA5C3'96F0'0F69'3C5Aull);
std::uintptr_t Disguised(const IUnknown* object) { return reinterpret_cast<std::uintptr_t>(object) ^ kDisguise; }
const IUnknown* Revealed(std::uintptr_t key) { return reinterpret_cast<const IUnknown*>(key ^ kDisguise); }

// next starts at 1 and only grows, so a reused address still gets a serial never seen before.
struct Registry {
  std::uint64_t next = 1;
  std::unordered_map<std::uintptr_t, std::uint64_t> serials;
};

// Never destroyed: objects held in static storage may still die after main.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

std::string ClassName(const IUnknown* object) {
  const char* mangled = typeid(*object).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // Falls back to the mangled name when demangling fails.
  return status == 0 && name ? name.get() : mangled;
}

}  // namespace

std::size_t Count() { return TheRegistry().serials.size(); }

std::uint64_t NextSerial() { return TheRegistry().next; }

// The range is half-open, [from, to); the map orders survivors by serial, giving creation order,
// e.g. "#5 SomeClass".
std::vector<std::string> Made(std::uint64_t from, std::uint64_t to) {
  std::map<std::uint64_t, const IUnknown*> ordered;
  for (const auto& [key, s] : TheRegistry().serials)
    if (s >= from && s < to) ordered.emplace(s, Revealed(key));
  std::vector<std::string> out;
  for (const auto& [s, object] : ordered) out.push_back("#" + std::to_string(s) + " " + ClassName(object));
  return out;
}

}  // namespace live_objects

void HostObjectLifetime::Created(IUnknown* object) {
  auto& r = live_objects::TheRegistry();
  // An address already present gets a fresh serial in place of its old one.
  r.serials[live_objects::Disguised(object)] = r.next++;
}

void HostObjectLifetime::Destroyed(IUnknown* object) {
  live_objects::TheRegistry().serials.erase(live_objects::Disguised(object));
}

}  // namespace host
