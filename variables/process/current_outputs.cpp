// Current outputs 1 and 2. Output 1 carries the primary variable; output 2,
// fitted in hardware revision 3, carries the secondary variable and is built
// from output 1's definitions by one rule, with its own departures listed
// below the rule.
#include <optional>
#include <string>
#include <utility>

#include "variables/measuring_point/channel.h"
#include "variables/process/outputs.h"
#include "variables/process/process.h"

namespace process {

using namespace protocol;

namespace {

// The dual-range mode uses the full-scale value `range`, alone or with the other one.
bool DualRangeUses(const Reader& r, std::int32_t range) {
  return AnyOf({r.Eq("ioutfullscale1", range), r.Eq("ioutfullscale1", 3)});
}
bool FullScale1Used(const Reader& r) { return DualRangeUses(r, 1); }
bool FullScale2Used(const Reader& r) { return DualRangeUses(r, 2); }

std::vector<VariableDef> Output1() {
  const HandlingDef rw = ReadWriteUnless(WriteProtected);
  const FormatChoice scale = ScaleFormat({.code = "primary_variable_code"});
  const TypeDef scale_value{.code = FLOAT, .display_choice = scale, .edit_choice = scale};
  const TypeDef adjustment{.code = UNSIGNED_INTEGER, .size = 2, .display_format = "4u", .edit_format = "4u",
                           .min = I16(0), .max = I16(4095)};
  return {
      {
          .name = "iout1zeroscale",
          .order = "LCDT",
          .label = "Zero scale|049Anfangswert",
          .handling = rw,
          .classes = {ANALOG_OUTPUT},
          .type = scale_value,
      },
      {
          .name = "iout1fullscale1",
          .order = "LCDT",
          .validity = {.when = FullScale1Used},
          .label = "Full scale 1|049Endwert 1",
          .handling = rw,
          .classes = {ANALOG_OUTPUT},
          .type = scale_value,
      },
      {
          .name = "ioutfullscale1",
          .order = "LCDT",
          .label = "Dual range mode|049Endwertumschalt.",
          .handling = rw,
          .classes = {ANALOG_OUTPUT},
          .type = {.code = ENUMERATED, .size = 1, .bound = 3,
                   .entries = {Entry(1, "full scale 1|049Endwert 1"), Entry(2, "full scale 2|049Endwert 2"),
                               Entry(3, "automatic|049automatisch")}},
      },
      {
          .name = "iout1fullscale2",
          .order = "LCDT",
          .validity = {.when = FullScale2Used},
          .label = "Full scale 2|049Endwert 2",
          .handling = rw,
          .classes = {ANALOG_OUTPUT},
          .type = scale_value,
      },
      {
          .name = "iout1actfullscale",
          .order = "LCDT",
          .label = "Active range|049Aktiver Endwert",
          .handling = READ,
          .classes = {ANALOG_OUTPUT},
          .type = {.code = ENUMERATED, .size = 1, .bound = 2,
                   .entries = {Entry(1, "full scale 1|049Endwert 1"), Entry(2, "full scale 2|049Endwert 2")}},
      },
      {
          .name = "iout1timeconst",
          .order = "LCDT",
          .label = "Time constant|049Zeitkonstante",
          .handling = rw,
          .classes = {ANALOG_OUTPUT},
          .type = {.code = FLOAT, .display_format = "6.2f", .edit_format = "6.2f", .min = F64(0.5), .max = I16(100)},
      },
      {
          .name = "iout1currange",
          .order = "LCDT",
          .label = "Current span|049Strombereich",
          .handling = rw,
          .classes = {ANALOG_OUTPUT},
          // Output 1 offers only the spans starting at 4 mA; the bound stays 4.
          .type = {.code = ENUMERATED, .size = 1, .bound = 4,
                   .entries = {Entry(2, "4-20 mA (25 mA)"), Entry(4, "4-20 mA")}},
      },
      {
          .name = "iout1failmode",
          .order = "LCDT",
          .label = "Failsafe mode|049Fehlerverhalten",
          .handling = rw,
          .classes = {ANALOG_OUTPUT},
          .type = {.code = ENUMERATED, .size = 1, .bound = 4,
                   .entries = {Entry(1, "min. current|049min. Stromwert"), Entry(2, "max. current|049max. Stromwert"),
                               Entry(3, "hold value|049letzter Wert"), Entry(4, "actual value|049aktueller Wert")}},
      },
      {
          // An entry value names the same current on both outputs: 1 off, 2 0 mA,
          // 3 2 mA, 4 4 mA, 5 10 mA, 6 12 mA, 7 20 mA, 8 22 mA, 9 25 mA.
          .name = "iout1sim",
          .order = "LCDAT",
          .label = "Simulation curr.|049Simulation Strom",
          .handling = rw,
          .classes = {ANALOG_OUTPUT},
          .type = {.code = ENUMERATED, .size = 1, .bound = 17,
                   .entries = {Entry(1, "off|049aus"), Entry(3, " 2 mA"), Entry(4, " 4 mA"), Entry(6, "12 mA"),
                               Entry(7, "20 mA"),
                               If([](const Reader& r) { return r.Eq("iout1currange", 4); }, {Entry(8, "22 mA")}),
                               If([](const Reader& r) { return r.Eq("iout1currange", 2); }, {Entry(9, "25 mA")})}},
          .post_edit = std::vector<ActionDef>{{"loop_warning_message1"}},
      },
      {
          .name = "iout1cal1mA",
          .order = "LCT",
          .validity = {.when = ServiceCodeEntered},
          .label = "1 mA adjust|0491 mA Abgleich",
          .classes = {CORRECTION, ANALOG_OUTPUT},
          .type = adjustment,
      },
      {
          .name = "iout1cal24mA",
          .order = "LCT",
          .validity = {.when = ServiceCodeEntered},
          .label = "24 mA adjust|04924 mA Abgleich",
          .classes = {CORRECTION, ANALOG_OUTPUT},
          .type = adjustment,
      },
      {
          .name = "iout1actcur",
          .order = "LHCDUT",
          .label = "AO1|049Sollwert Strom 1",
          .help = "actual value of current output 1|049aktueller Wert von Stromausgang 1",
          .handling = READ,
          .classes = {DYNAMIC, ANALOG_OUTPUT},
          .unit = "mA",
          .type = {.code = FLOAT, .display_format = ".2f"},
      },
  };
}

// ---------------------------------------------------------------- output 2

// An output-1 variable or method name in its output-2 form: the output's digit
// is the first 1 in every one of them (iout1cal1mA, ioutfullscale1, loop_warning_message1).
std::string Output2Name(std::string_view output1_name) {
  std::string name(output1_name);
  if (auto at = name.find('1'); at != std::string::npos) name[at] = '2';
  return name;
}

// Output 2's procedures read output 2's own variables where output 1's read output 1's.
constexpr ReadTranslation kOutput2Reads{
    .name = [](std::string_view variable) {
      return variable.starts_with("iout") ? Output2Name(variable) : std::string(variable);
    },
    .constant = nullptr,
};

// Output 2 is fitted only in hardware revision 3, and its scale values follow
// the secondary variable, each code group only while that hardware is there.
bool Revision3(const Reader& r) { return r.Eq("hardware_revision", 3); }

// The rule: output 1's variable, valid only while output 2 is active (on top
// of its own condition), with every class flag following that validity and
// the scale format taken from the secondary variable.
VariableDef Output2(const VariableDef& output1) {
  VariableDef def = output1;
  def.name = measuring_point::Keep(Output2Name(output1.name));
  def.reads = &kOutput2Reads;
  Condition valid = [own = output1.validity.when](const Reader& r) {
    return own ? AllOf({SecondCurrentOutputActive(r), own(r)}) : SecondCurrentOutputActive(r);
  };
  std::vector<std::int32_t> flags;  // output 1's classes are fixed flags
  for (const ClassIndex& c : output1.classes) flags.push_back(c.index);
  def.classes = {ClassesIf(std::move(flags), valid)};
  def.validity = {.when = std::move(valid)};
  if (output1.type.display_choice) {
    const FormatChoice scale = ScaleFormat({.code = "secondary_variable_code", .fitted = Revision3});
    def.type.display_choice = scale;
    def.type.edit_choice = scale;
  }
  if (output1.post_edit)
    for (ActionDef& a : *def.post_edit) a.method = measuring_point::Keep(Output2Name(a.method));
  return def;
}

// Where output 2 departs from output 1 beyond the rule.
struct Output2Departure {
  Text name;
  std::optional<Text> label = {};
  std::optional<Text> help = {};
  std::int32_t bound = 0;  // 0: output 1's
  std::optional<std::vector<EnumNode>> entries = {};
};

Condition Span(std::int32_t span) {
  return [span](const Reader& r) { return r.Eq("iout2currange", span); };
}

std::vector<Output2Departure> Output2Departures() {
  return {
      {
          // All four spans; the first text is stored without its closing parenthesis.
          .name = "iout2currange",
          .entries = {{Entry(1, "0-20 mA (25 mA"), Entry(2, "4-20 mA (25 mA)"), Entry(3, "0-20 mA"),
                       Entry(4, "4-20 mA")}},
      },
      {
          // The currents each span can drive; none under any other span value.
          .name = "iout2sim",
          .bound = 34,
          .entries = {{Entry(1, "Off|049Aus"),
                       If(Span(1), {Entry(2, " 0 mA"), Entry(5, "10 mA"), Entry(7, "20 mA"), Entry(9, "25 mA")}),
                       If(Span(2), {Entry(3, " 2 mA"), Entry(4, " 4 mA"), Entry(6, "12 mA"), Entry(7, "20 mA"),
                                    Entry(9, "25 mA")}),
                       If(Span(3), {Entry(2, " 0 mA"), Entry(5, "10 mA"), Entry(7, "20 mA"), Entry(8, "22 mA")}),
                       If(Span(4), {Entry(3, " 2 mA"), Entry(4, " 4 mA"), Entry(6, "12 mA"), Entry(7, "20 mA"),
                                    Entry(8, "22 mA")})}},
      },
      {
          .name = "iout2actcur",
          .label = "AO2|049Sollwert Strom 2",
          .help = "actual value of current output 2|049aktueller Wert von Stromausgang 2",
      },
  };
}

void Depart(VariableDef& def, const std::vector<Output2Departure>& departures) {
  for (const Output2Departure& d : departures) {
    if (d.name != def.name) continue;
    if (d.label) def.label = d.label;
    if (d.help) def.help = d.help;
    if (d.bound) def.type.bound = d.bound;
    if (d.entries) def.type.entries = *d.entries;
  }
}

}  // namespace

const std::vector<VariableDef>& CurrentOutputVariables() {
  static const std::vector<VariableDef> defs = [] {
    std::vector<VariableDef> all = Output1();
    const std::vector<Output2Departure> departures = Output2Departures();
    const std::size_t output1_count = all.size();
    for (std::size_t i = 0; i < output1_count; ++i) {
      VariableDef two = Output2(all[i]);
      Depart(two, departures);
      all.push_back(std::move(two));
    }
    return all;
  }();
  return defs;
}

}  // namespace process
