// The Diagnostic line: its exact form (paths with doubled backslashes, the
// fixed widths of line and column, the reasons) and how it reaches the log.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/diagnostic.h"
#include "host/reference_host/recorder.h"
#include "host/reference_host/reference_host.h"

namespace {

using namespace frame;

TEST(CommandDiagnosticLine, ComposesPathPositionAndReasonWithFixedWidths) {
  struct Case {
    std::string_view file;
    int line, column;
    std::string_view reason;
    std::string expected;
  };
  const Case cases[] = {
      {kUniversalLibrary, 694, 131, kEvaluatesToNothing,
       R"(00\\02\\0501\\UNIV5.DDL: 694,131: reference evaluates to Nothing)"},
      {kUniversalLibrary, 694, 94, kMustEvaluateToVariable,
       R"(00\\02\\0501\\UNIV5.DDL: 694, 94: reference must evaluate to variable)"},
      {kCommonPracticeLibrary, 1215, 48, kMustEvaluateToVariable,
       R"(00\\03\\0701\\COMMON7.DDL:1215, 48: reference must evaluate to variable)"},
      {kDeviceDescriptionFile, 1126, 46, kEvaluatesToNothing,
       R"(C9\\B3\\0201\\57_2_1.ddl:1126, 46: reference evaluates to Nothing)"},
      {kDeviceSdkFile, 49, 32, kEvaluatesToNothing, R"(C9\\B3\\0201\\57_2_1.SDK:  49, 32: reference evaluates to Nothing)"},
      // A five-digit line takes five places and leaves no blank.
      {kDeviceDescriptionFile, 10972, 5, kEvaluatesToNothing,
       R"(C9\\B3\\0201\\57_2_1.ddl:10972,  5: reference evaluates to Nothing)"},
      // The menu reason keeps its trailing blank.
      {kDeviceDescriptionFile, 130, 48, kMustEvaluateToMenuEntry,
       R"(C9\\B3\\0201\\57_2_1.ddl: 130, 48: reference must evaluate to variables, menus, edit displays, or methods )"},
  };
  for (const auto& c : cases) EXPECT_EQ(DiagnosticLine(c.file, c.line, c.column, c.reason), c.expected);
  EXPECT_EQ(DiagnosticLine(SourcePosition{kUniversalLibrary, 930, 64}, kEvaluatesToNothing),
            R"(00\\02\\0501\\UNIV5.DDL: 930, 64: reference evaluates to Nothing)");
}

// Each of the four paths has three separators, each written as a pair of backslashes, so six in
// all. The loop skips the second of each pair, so a single backslash anywhere in a path fails the
// check.
TEST(CommandDiagnosticLine, PathsHoldTwoBackslashesBetweenPartsAndNeverOne) {
  for (auto path : {kUniversalLibrary, kCommonPracticeLibrary, kDeviceDescriptionFile, kDeviceSdkFile}) {
    EXPECT_EQ(std::count(path.begin(), path.end(), '\\'), 6) << path;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i] != '\\') continue;
      // Guards the read at i + 1: a path ending in a backslash would otherwise be read past its
      // end.
      ASSERT_LT(i + 1, path.size()) << path;
      EXPECT_EQ(path[i + 1], '\\') << path;
      ++i;
    }
  }
}

// Two reports must make two GetMessageLog calls, so ReportDiagnostic must not keep a log it
// fetched earlier. The recording scope closes before the counts are read, and the log keeps the
// lines in the order they were reported.
TEST(CommandDiagnosticLine, ReportFetchesTheLogAnewForEveryLine) {
  host::ReferenceHost host;
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    ReportDiagnostic(host.ComponentModel(), "first", "test");
    ReportDiagnostic(host.ComponentModel(), "second", "test");
  }
  EXPECT_EQ(rec.Count("IComponentModel", "GetMessageLog"), 2u);
  EXPECT_EQ(rec.Count("IMessageLog", "ReportError"), 2u);
  EXPECT_EQ(host.LogLines(), (std::vector<std::string>{"first", "second"}));
}

// A null component model must raise an AutomationError carrying E_POINTER, with the caller's third
// argument as its source. FAIL catches a call that returns without raising.
TEST(CommandDiagnosticLine, NoComponentModelIsAnAutomationError) {
  try {
    ReportDiagnostic(nullptr, "line", "CmdAttrs_x");
    FAIL() << "no error raised";
  } catch (const host::AutomationError& e) {
    EXPECT_EQ(e.Number(), host::E_POINTER);
    EXPECT_EQ(e.Source(), "CmdAttrs_x");
  }
}

}  // namespace
