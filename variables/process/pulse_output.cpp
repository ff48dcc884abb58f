// The pulse/frequency output: output 2 of hardware revisions 0, 1 and 8,
// carrying the secondary variable. Every variable is valid and marked
// FREQUENCY only in the operation it belongs to; `foutempty` stands where the
// output is not fitted.
#include "variables/process/outputs.h"
#include "variables/process/process.h"

namespace process {

using namespace protocol;

namespace {

// The output carries a value (code 1 switches it off).
bool OutputActive(const Reader& r) { return AllOf({PulseOutputFitted(r), r.Ne("secondary_variable_code", 1)}); }
// foutmode 1 is pulse and 2 is frequency, as its entries below show. Both also need an active
// output, so every pulse or frequency variable drops out when code 1 switches output 2 off or the
// hardware lacks it.
bool PulseOperation(const Reader& r) { return AllOf({OutputActive(r), r.Eq("foutmode", 1)}); }
bool FrequencyOperation(const Reader& r) { return AllOf({OutputActive(r), r.Eq("foutmode", 2)}); }

// Pulses count a volume, so pulse operation needs a volume quantity on the output.
bool CarriesVolume(const Reader& r) {
  // Checks fitted hardware and a volume code, not OutputActive, but code 1 is not in kVolumeCodes,
  // so a switched-off output fails here too. Example: revision 1 with secondary_variable_code 3
  // offers the Pulse entry, while code 5, a sound velocity, leaves Frequency as the only foutmode
  // entry.
  return AllOf({PulseOutputFitted(r), In(r, "secondary_variable_code", kVolumeCodes)});
}
// Revision 8 drives passive signals only.
bool ActiveSignalsFitted(const Reader& r) { return r.Ne("hardware_revision", 8); }

}  // namespace

// Returns the ten output-2 definitions followed by the foutempty placeholder.
const std::vector<VariableDef>& PulseOutputVariables() {
  // Built once on first call; the definitions hold conditions rather than values, so they keep
  // following the device afterwards.
  static const std::vector<VariableDef> defs = [] {
    // One handling shared by every writable entry: writable unless write_protect is nonzero.
    const HandlingDef rw = ReadWriteUnless(WriteProtected);
    // fitted_first puts PulseOutputFitted ahead of each code-group test. One closure serves zero
    // and full scale for both display and edit. So on revision 0, code 2 shows the flow format,
    // and code 8, a signal strength, shows ".0f".
    const FormatChoice scale =
        ScaleFormat({.code = "secondary_variable_code", .fitted = PulseOutputFitted, .fitted_first = true});
    // Each variable's validity and its FREQUENCY class use the same condition, so it carries the
    // class exactly while valid, and ClassIf falls back to LOCAL otherwise. foutactfreq alone adds
    // DYNAMIC and is read-only. Pulse width accepts 0.05 to 2, and full-scale frequency 2 to
    // 10000. fouttype offers the active signals only off revision 8. foutempty is valid only where
    // the output is not fitted, the reverse of the rest.
    return std::vector<VariableDef>{
        {
            .name = "foutmode",
            .order = "LCDAT",
            .validity = {.when = OutputActive},
            .label = "Operation mode|049Betriebsart",
            .handling = rw,
            .classes = {ClassIf(FREQUENCY, OutputActive)},
            .type = {.code = ENUMERATED, .size = 1, .bound = 3,
                     .entries = {If(CarriesVolume, {Entry(1, "Pulse|049Impuls")}), Entry(2, "Frequency|049Frequenz")}},
            .post_edit = std::vector<ActionDef>{{"send_foutmode_to_device"}},
        },
        {
            .name = "foutpulsevalue",
            .order = "LCDT",
            .validity = {.when = PulseOperation},
            .label = "Pulse value|049Impulswertigkeit",
            .handling = rw,
            .classes = {ClassIf(FREQUENCY, PulseOperation)},
            .type = {.code = FLOAT, .display_format = ".4f", .edit_format = ".4f"},
        },
        {
            .name = "foutpulsewidth",
            .order = "LCDT",
            .validity = {.when = PulseOperation},
            .label = "Pulse width|049Impulsbreite",
            .handling = rw,
            .classes = {ClassIf(FREQUENCY, PulseOperation)},
            .type = {.code = FLOAT, .display_format = "5.2f", .edit_format = "5.2f", .min = F64(0.05), .max = I16(2)},
        },
        {
            .name = "foutfreq",
            .order = "LCDT",
            .validity = {.when = FrequencyOperation},
            .label = "Full scale freq.|049Endfrequenz",
            .handling = rw,
            .classes = {ClassIf(FREQUENCY, FrequencyOperation)},
            .type = {.code = UNSIGNED_INTEGER, .size = 2, .display_format = "5u", .edit_format = "5u",
                     .min = I16(2), .max = I16(10000)},
        },
        {
            .name = "foutzeroscale",
            .order = "LCDT",
            .validity = {.when = FrequencyOperation},
            .label = "Zero scale|049Anfangswert",
            .handling = rw,
            .classes = {ClassIf(FREQUENCY, FrequencyOperation)},
            .type = {.code = FLOAT, .display_choice = scale, .edit_choice = scale},
        },
        {
            .name = "foutfullscale",
            .order = "LCDT",
            .validity = {.when = FrequencyOperation},
            .label = "Full scale|049Endwert",
            .handling = rw,
            .classes = {ClassIf(FREQUENCY, FrequencyOperation)},
            .type = {.code = FLOAT, .display_choice = scale, .edit_choice = scale},
        },
        {
            .name = "fouttype",
            .order = "LCDT",
            .validity = {.when = OutputActive},
            .label = "Output signal|049Ausgangssignal",
            .handling = rw,
            .classes = {ClassIf(FREQUENCY, OutputActive)},
            .type = {.code = ENUMERATED, .size = 1, .bound = 4,
                     .entries = {Entry(1, "Passive/positive|049Passiv-Positiv"),
                                 Entry(2, "Passive/negative|049Passiv-Negativ"),
                                 If(ActiveSignalsFitted, {Entry(3, "Active/positive|049Aktiv-Positiv"),
                                                          Entry(4, "Active/negative|049Aktiv-Negativ")})}},
        },
        {
            .name = "foutfailmode",
            .order = "LCDT",
            .validity = {.when = OutputActive},
            .label = "Failsafe mode|049Fehlerverhalten",
            .handling = rw,
            .classes = {ClassIf(FREQUENCY, OutputActive)},
            .type = {.code = ENUMERATED, .size = 1, .bound = 3,
                     .entries = {Entry(1, "Fallback value|049Ruhepegel"), Entry(2, "Hold value|049letzter Wert"),
                                 Entry(3, "Actual value|049aktueller Wert")}},
        },
        {
            .name = "foutsim",
            .order = "LCDT",
            .validity = {.when = OutputActive},
            .label = "Simulation freq.|049Simulation Freq.",
            .handling = rw,
            .classes = {ClassIf(FREQUENCY, OutputActive)},
            .type = {.code = ENUMERATED, .size = 1, .bound = 6,
                     .entries = {Entry(1, "Off|049Aus"), Entry(2, "0 Hz"), Entry(3, "2 Hz"), Entry(4, "10 Hz"),
                                 Entry(5, "1 kHz"), Entry(6, "10 kHz")}},
        },
        {
            .name = "foutactfreq",
            .order = "LHCDUT",
            .validity = {.when = OutputActive},
            .label = "FO|049Sollwert Frequenz",
            .help = "actual value of frequency output|049aktueller Wert des Frequenzausgangs",
            .handling = READ,
            .classes = {ClassesIf({DYNAMIC, FREQUENCY}, OutputActive)},
            .unit = "Hz",
            .type = {.code = FLOAT, .display_format = ".2f"},
        },
        Placeholder("foutempty", [](const Reader& r) { return !PulseOutputFitted(r); }),
    };
  }();
  // Every call returns the same static vector, so callers may keep the reference.
  return defs;
}

}  // namespace process
