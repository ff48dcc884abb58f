// Every request a host makes of a data model about one named item, as data, so
// that a test or a fuzzer can send any of them for any name and walk them all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/reference_host/hartcomps.h"
#include "host/reference_host/method_run.h"
#include "host/reference_host/reference_host.h"

namespace host {

enum class Request {
  VarAttrs,
  VarType,
  VarValidity,
  CmdAttrs,
  MenuAttrs,
  EditDisplayAttrs,
  MethodAttrs,
  MethodValidity,
  MethodBody,
  RefreshSpecifier,
  UnitSpecifier,
  ArrayAttrs,
  CollectionAttrs,
};

struct RequestInfo {
  Request request;
  const char* member;  // the IDDDataModel member
  std::int32_t kind;   // the item kind it asks about
};

// Every request, in the order of the data-model interface's members.
const std::vector<RequestInfo>& AllRequests();
// The requests a host makes about an item of the kind.
std::vector<RequestInfo> RequestsFor(std::int32_t kind);

// Sends the request for the named item through the reference host and lets go
// of what came back. A name registered with the request's kind goes through the
// host's own request for that kind; any other name (a host asking about an item
// it does not know) reaches the module with a new object of the kind. A method
// body runs through the host's method runtime with `settings`.
void MakeRequest(ReferenceHost& host, IDDDataModel& model, Request request, const std::string& name,
                 const MethodRunSettings& settings = {});

}  // namespace host
