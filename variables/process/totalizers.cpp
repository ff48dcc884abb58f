// The two totalizers, their overflows, reset and assignments. Both totalizers
// are described by one rule; only their names and labels differ. A totalizer
// assigned 1 ("Off") sums nothing, and then neither it nor its overflow exists.
#include <array>
#include <initializer_list>
#include <string_view>

#include "variables/process/process.h"
#include "variables/process/rules.h"

namespace process {

using namespace protocol;

namespace {

// One totalizer: the variables it consists of, the option flag and method
// that guard its "Off" entry, and its labels.
struct Totalizer {
  Text total;
  Text overflow;
  Text assign;
  Text off_withheld_flag;  // set while the totalizer is a display line's value
  Text off_withheld_test;  // the method that recomputes that flag
  Text total_label;
  Text overflow_label;
  Text assign_label;
};

constexpr Totalizer kTotalizer1{"tot1", "tot1ovl", "tot1assign", "_dispassigntot1", "test_dispassigntot1",
                                "Totalizer 1|049Summe 1", "Total.1 overflow|049Summe 1 Ueberlauf",
                                "Assign total.1|049Zuordng. Summe 1"};
constexpr Totalizer kTotalizer2{"tot2", "tot2ovl", "tot2assign", "_dispassigntot2", "test_dispassigntot2",
                                "Totalizer 2|049Summe 2", "Total.2 overflow|049Summe 2 Ueberlauf",
                                "Assign total.2|049Zuordng. Summe 2"};

// The overflow counts in units of ten million volume units.
constexpr double kOverflowAt = 1.0E7;

// The unit of an overflow count: the volume display unit with "e7 ". The
// selector offers 2, 3, 4, 5, 7 and 8; 1 and 6 are kept for the instrument's
// other volume units.
constexpr std::array<Text, 8> kOverflowUnits = {"e7 cm3", "e7 dm3", "e7 l", "e7 hl",
                                                "e7 m3",  "e7 cc",  "e7 gal", "e7 bbl"};

std::optional<std::string> OverflowUnit(const Reader& r) {
  const host::Variant selector = r.Value("unitvol_display");
  for (std::size_t i = 0; i < kOverflowUnits.size(); ++i)
    if (host::Compare(selector, static_cast<std::int64_t>(i + 1)) == 0) return std::string(kOverflowUnits[i]);
  return std::nullopt;
}

// The volumes a totalizer can sum; the same texts for both.
constexpr std::array<Text, 14> kSummedVolumes = {
    "Off|049Aus",
    "Calc. Volume|049Berechn. Volumen",
    "Calc. Volume(+)|049Berechn. Volumen(+)",
    "Calc. Volume(-)|049Berechn. Volumen(-)",
    "Volume CH1|049Volumen K1",
    "Volume(+) CH1|049Volumen(+) K1",
    "Volume(-) CH1|049Volumen(-) K1",
    "Volume CH2|049Volumen K2",
    "Volume(+) CH2|049Volumen(+) K2",
    "Volume(-) CH2|049Volumen(-) K2",
    "Calc. Net.Volume|049Berech. Nettovolumen",
    "Calc. Total.Volume|049Berech. Totalvol.",
    "Calc.Total.Vol.(+)|049Berech.Tot.Vol.(+)",
    "Calc.Total.Vol.(-)|049Berech.Tot.Vol.(-)",
};

std::vector<EnumNode> SummedVolumes(std::int32_t first, std::int32_t last) {
  std::vector<EnumNode> entries;
  for (std::int32_t value = first; value <= last; ++value) entries.push_back(Entry(value, kSummedVolumes[value - 1]));
  return entries;
}

Condition On(Text assign) {
  return [assign](const Reader& r) { return r.Ne(assign, 1); };
}

// Sums and overflows are corrected only by service, with writes allowed.
HandlingDef ServiceWritable() { return ReadWriteUnless(ProtectedOrNoServiceCode); }

VariableDef Total(const Totalizer& t) {
  return {
      .name = t.total,
      .order = "LCDT",
      .validity = {.when = On(t.assign)},
      .label = t.total_label,
      .handling = ServiceWritable(),
      .classes = {COMPUTATION},
      .type = {.code = FLOAT, .display_choice = TotalFormat},
  };
}

VariableDef Overflow(const Totalizer& t) {
  return {
      .name = t.overflow,
      .order = "LCDUT",
      // Shown while the sum lies beyond the count's unit, or to service.
      .validity = {.when =
                       [total = t.total, assign = t.assign](const Reader& r) {
                         return AllOf({AnyOf({AnyOf({r.Gt(total, kOverflowAt), r.Lt(total, -kOverflowAt)}),
                                              ServiceCodeEntered(r)}),
                                       r.Ne(assign, 1)});
                       }},
      .label = t.overflow_label,
      .handling = ServiceWritable(),
      .classes = {COMPUTATION},
      .unit_choice = OverflowUnit,
      .type = {.code = INTEGER, .size = 2, .display_format = "5d", .min = I16(-10000), .max = I16(10000)},
  };
}

// "Off" unless a display line shows the totalizer; then the volumes of the
// configuration, block by block (one applies at most).
VariableDef Assignment(const Totalizer& t) {
  return {
      .name = t.assign,
      .order = "LCDAT",
      .label = t.assign_label,
      .handling = ReadWriteUnless(WriteProtected),
      .classes = {DEVICE},
      .type = {.code = ENUMERATED,
               .size = 1,
               .bound = 42,
               .entries =
                   {
                       If([flag = t.off_withheld_flag](const Reader& r) { return !r.Set(flag); }, SummedVolumes(1, 1)),
                       If(ConfigIn(kChannel1Only), SummedVolumes(5, 7)),
                       If(ConfigIn(kOnePoint), SummedVolumes(2, 10)),
                       If(ConfigIn(kTwoPoints), SummedVolumes(5, 14)),
                       If(ConfigIn(kChannel2Only), SummedVolumes(8, 10)),
                   }},
      .pre_edit = std::vector<ActionDef>{{t.off_withheld_test}},
  };
}

bool BothOn(const Reader& r) { return AllOf({r.Ne("tot1assign", 1), r.Ne("tot2assign", 1)}); }

}  // namespace

const std::vector<VariableDef>& TotalizerVariables() {
  static const std::vector<VariableDef> defs = {
      Total(kTotalizer1),
      Overflow(kTotalizer1),
      Total(kTotalizer2),
      Overflow(kTotalizer2),
      {
          .name = "totrst",
          .order = "LCDT",
          .validity = {.when = [](const Reader& r) { return AnyOf({r.Ne("tot1assign", 1), r.Ne("tot2assign", 1)}); }},
          .label = "Reset totalizer|049Reset Summe",
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {DEVICE},
          .type = {.code = ENUMERATED,
                   .size = 1,
                   .bound = 6,
                   .entries =
                       {
                           Entry(0, "Cancel|049Abbrechen"),
                           If(On("tot1assign"), {Entry(1, "Totalizer 1|049Summe 1")}),
                           If(On("tot2assign"), {Entry(2, "Totalizer 2|049Summe 2")}),
                           If(BothOn, {Entry(3, "Total. 1&2|049Summen 1&2")}),
                       }},
      },
      Assignment(kTotalizer1),
      Assignment(kTotalizer2),
  };
  return defs;
}

}  // namespace process
