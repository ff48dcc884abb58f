// pvs_menu: the device variable behind each dynamic variable, read-only. One
// table of assignment codes serves all four code variables; each comparison
// reads its code variable afresh.
#include <array>
#include <string_view>

#include "menus/menus.h"

namespace menus {

namespace {

struct CodeRow {
  std::int32_t code;
  std::string_view variable;
};

// Codes 0, 1, 16 to 19 and 24 and above name no variable.
constexpr std::array<CodeRow, 18> kDeviceVariableCodes{{
    {2, "calcvolflow"},
    {3, "volumeflow1"},
    {4, "volumeflow2"},
    {5, "calcspeed"},
    {6, "speed1"},
    {7, "speed2"},
    {8, "signalgain1"},
    {9, "signalgain2"},
    {10, "netvolflow"},
    {11, "totvolflow"},
    {12, "flowdelta1"},
    {13, "flowdelta2"},
    {14, "flow1runtime1"},
    {15, "flow2runtime1"},
    {20, "tot1"},
    {21, "tot1ovl"},
    {22, "tot2"},
    {23, "tot2ovl"},
}};

constexpr std::array<std::string_view, 4> kCodeVariables{
    "primary_variable_code", "secondary_variable_code", "tertiary_variable_code", "fourth_variable_code"};

}  // namespace

MenuDef ParameterMenu() {
  MenuItems items;
  for (std::string_view code_variable : kCodeVariables)
    for (const CodeRow& row : kDeviceVariableCodes)
      items.push_back(If([code_variable, code = row.code](const Reader& r) { return r.Eq(code_variable, code); },
                         {Var(row.variable, kReadOnly)}));
  return {"pvs_menu", "PVs", std::move(items)};
}

}  // namespace menus
