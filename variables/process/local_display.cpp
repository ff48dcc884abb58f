// The local display settings: damping, decimals of flows and totals, LCD
// contrast, language and display test. All six are writable unless the
// instrument is write-protected and always valid; they differ in label, class
// and type. The two decimal selectors also choose the number formats of other
// variables (rules.h: FlowFormat, TotalFormat).
#include <utility>

#include "variables/process/process.h"
#include "variables/process/rules.h"

namespace process {

using namespace protocol;

namespace {

// Label, class, handling, type.
VariableDef DisplaySetting(Text name, Text label, ClassFlag flag, TypeDef type) {
  return VariableDef{
      .name = name,
      .order = "LCDT",
      .label = label,
      .handling = ReadWriteUnless(WriteProtected),
      .classes = {flag},
      .type = std::move(type),
  };
}

std::vector<EnumNode> Decimals() {
  return {Entry(1, "xxxxx."), Entry(2, "xxxx.x"), Entry(3, "xxx.xx"), Entry(4, "xx.xxx"), Entry(5, "x.xxxx")};
}

}  // namespace

const std::vector<VariableDef>& LocalDisplayVariables() {
  static const std::vector<VariableDef> defs = {
      // Unlike the contrast, the damping keeps the descriptor the host holds.
      DisplaySetting("dispdamping", "Display damping|049Daempfung Anzeige", DEVICE,
                     {.code = UNSIGNED_INTEGER, .size = 2, .fresh_descriptor = false, .display_format = "3u",
                      .edit_format = "3u", .min = I16(0), .max = I16(100)}),
      DisplaySetting("dispformatflow", "Format flow|049Format Durchfl.", DEVICE,
                     {.code = ENUMERATED, .size = 1, .bound = 5, .entries = Decimals()}),
      DisplaySetting("dispformattot", "Format totalizer|049Format Summe", DEVICE,
                     {.code = ENUMERATED, .size = 1, .bound = 5, .entries = Decimals()}),
      DisplaySetting("dispcontrast", "LCD contrast|049Kontrast LCD", LOCAL_DISPLAY,
                     {.code = INTEGER, .size = 1, .fresh_descriptor = true, .display_format = "2d",
                      .edit_format = "2d", .min = I16(0), .max = I16(32)}),
      DisplaySetting("displanguage", "Language|049Sprache", LOCAL_DISPLAY,
                     {.code = ENUMERATED, .size = 1, .bound = 12,
                      .entries = {Entry(1, "English"), Entry(2, "Deutsch"), Entry(3, "Francais"), Entry(4, "Espanol"),
                                  Entry(5, "Italiano"), Entry(6, "Nederlands"), Entry(7, "Dansk"), Entry(8, "Norsk"),
                                  Entry(9, "Svenska"), Entry(10, "Suomi"), Entry(11, "Bahasa Indonesia"),
                                  Entry(12, "Japanese")}}),
      DisplaySetting("disptst", "Display test|049Test Anzeige", LOCAL_DISPLAY,
                     {.code = ENUMERATED, .size = 1, .bound = 1,
                      .entries = {Entry(0, "Cancel|049Abbrechen"), Entry(1, "Start")}}),
  };
  return defs;
}

}  // namespace process
