/*
 * Keeps at most one pending ErrorInfo per thread: SetErrorInfo replaces it, and TakeErrorInfo
 * hands it over once and leaves none.
 */
#include "host/com/com.h"

#include <optional>
#include <utility>

namespace host {

// ---------------------------------------------------------------- error information

namespace {
thread_local std::optional<ErrorInfo> t_errorInfo;
}  // namespace

void SetErrorInfo(ErrorInfo info) { t_errorInfo = std::move(info); }

std::optional<ErrorInfo> TakeErrorInfo() {
  std::optional<ErrorInfo> info = std::move(t_errorInfo);
  // A moved-from optional stays engaged, so the reset is what makes a second take return nothing.
  t_errorInfo.reset();
  return info;
}

}  // namespace host
