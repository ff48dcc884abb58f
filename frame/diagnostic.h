// Diagnostic lines: the text written to the host's message log when a
// reference path of the device description finds no item, or an item of a
// kind the place does not accept. Commands, arrays, menus and edit displays
// all write them in this one form (paths.h writes them), so the host's log
// reads like the description compiler's.
#pragma once

#include <string>
#include <string_view>

#include "host/reference_host/hartcomps.h"

namespace frame {

// Source files of the device description, named as the description compiler
// names them. The texts hold two backslash characters between the parts.
inline constexpr std::string_view kUniversalLibrary = "00\\\\02\\\\0501\\\\UNIV5.DDL";
inline constexpr std::string_view kCommonPracticeLibrary = "00\\\\03\\\\0701\\\\COMMON7.DDL";
inline constexpr std::string_view kDeviceDescriptionFile = "C9\\\\B3\\\\0201\\\\57_2_1.ddl";
inline constexpr std::string_view kDeviceSdkFile = "C9\\\\B3\\\\0201\\\\57_2_1.SDK";

// Why a path failed.
inline constexpr std::string_view kEvaluatesToNothing = ": reference evaluates to Nothing";
inline constexpr std::string_view kMustEvaluateToVariable = ": reference must evaluate to variable";
// Menu entries; the trailing blank is part of the text.
inline constexpr std::string_view kMustEvaluateToMenuEntry =
    ": reference must evaluate to variables, menus, edit displays, or methods ";

// Where a reference stands in the sources: one position per reference, which
// every line that reference writes carries.
struct SourcePosition {
  std::string_view file;
  int line = 0;
  int column = 0;
};

// "<file>:<line in 4>,<column in 3><reason>", numbers right-aligned with
// blanks; a longer number takes the room it needs.
std::string DiagnosticLine(std::string_view file, int line, int column, std::string_view reason);
inline std::string DiagnosticLine(const SourcePosition& at, std::string_view reason) {
  return DiagnosticLine(at.file, at.line, at.column, reason);
}

// Fetches the message log from the component model anew and reports one line.
// A missing component model or log is the host's failure, raised as an
// automation error with `source` naming the procedure that wrote the line.
void ReportDiagnostic(const host::ComPtr<host::IComponentModel>& ComponentModel, const std::string& line,
                      const std::string& source);

}  // namespace frame
