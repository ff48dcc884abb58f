/*
 * Formats a diagnostic line from a source position and a reason, and writes one line to the log
 * the component model hands out.
 */
#include "frame/diagnostic.h"

#include <cstdio>

namespace frame {

std::string DiagnosticLine(std::string_view file, int line, int column, std::string_view reason) {
  char position[32];
  std::snprintf(position, sizeof position, ":%4d,%3d", line, column);
  std::string text;
  text.reserve(file.size() + 16 + reason.size());
  text.append(file).append(position).append(reason);
  return text;
}

void ReportDiagnostic(const host::ComPtr<host::IComponentModel>& ComponentModel, const std::string& line,
                      const std::string& source) {
  if (!ComponentModel)
    throw host::AutomationError(host::E_POINTER, source, "no component model was passed to write a diagnostic line");
  auto log = ComponentModel->GetMessageLog();
  if (!log) throw host::AutomationError(host::E_POINTER, source, "the component model returned no message log");
  log->ReportError(line);
}

}  // namespace frame
