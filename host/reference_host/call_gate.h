// The host calls of one request, counted as the module makes them, and the
// failure a test can ask for at any one of them; plus the live objects of the
// host library. Together they let a test show that a host error ends a request
// at once, unchanged, and that nothing a request made outlives it.
//
// A host call is any member of a host object (and any creation of one) that the
// module calls, directly or while the host computes another item for it; the
// host's own internal calls are not counted. Single-threaded, like the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/com/com.h"

namespace host {

// What a failed host call raises when the failure was asked for.
constexpr HRESULT kInjectedFailureNumber = static_cast<HRESULT>(0x80042A19);
constexpr const char* kInjectedFailureSource = "QRVHartComps.InjectedFailure";

namespace call_gate {

// Starts counting a new request. With failAt k >= 1 the k-th host call of the
// request raises the injected failure; 0 fails nothing.
QRV_HOST_EXPORT void StartRequest(std::uint64_t failAt = 0);

// No host call of the running request fails any more; the figures stay.
QRV_HOST_EXPORT void Disarm();

// The host calls of the running (or last) request so far.
QRV_HOST_EXPORT std::uint64_t Calls();

// The failure the last request raised, if the call it was asked for came.
struct Failure {
  std::uint64_t at = 0;
  std::string call;  // "IVariableAttrs.SetLabel"
  AutomationError error{0, "", ""};
};
QRV_HOST_EXPORT std::optional<Failure> Injected();

// The host calls made after the injected failure, in the same request.
QRV_HOST_EXPORT std::vector<std::string> CallsAfterFailure();

// For the host objects: counts one call; true when this call must fail, after
// which the object raises with Raise().
QRV_HOST_EXPORT bool Pass(const char* iface, const char* member);
[[noreturn]] QRV_HOST_EXPORT void Raise();

}  // namespace call_gate

namespace live_objects {

// Host-library objects alive now.
QRV_HOST_EXPORT std::size_t Count();
// The serial the next object created will carry; objects made later carry larger ones.
QRV_HOST_EXPORT std::uint64_t NextSerial();
// The classes of the objects alive now that were created with a serial from
// `from` up to but not including `to`, oldest first, each with its serial
// ("#1234 host::(anonymous namespace)::DataItem").
QRV_HOST_EXPORT std::vector<std::string> Made(std::uint64_t from, std::uint64_t to = UINT64_MAX);

}  // namespace live_objects

}  // namespace host
