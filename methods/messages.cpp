// The operator message methods: a prompt translated by the host into the
// current language, stored in a display array and shown from there, with the
// body's locals handed to the host for the time of the prompt.
#include "methods/runtime.h"

namespace methods {

namespace {

// Language sections are separated by "|code|" markers; Translate hands the whole string to the
// host's dictionary lookup, which picks the current language. This is the longest text, and it is
// used with the 126-element array.
constexpr std::string_view kWarningText =
    "WARN-Remove loop from automatic control before sending. You may return loop to automatic control after sending."
    "|fr|ATTENTION- Sortir la boucle du mode automatique avant de transmettre."
    "|de|WARNUNG-Vor Senden die automatische Steuerung abschalten. Nach Senden autom. Steuerg. ev. wieder einschalten."
    "|kt|.b.WARN - .e.de-tawo sousinnsurumaeni ru-puno o-tokonntoro-ruwo kaizyositekudasai. sousinnwo "
    "syuuryousitara ru-puwo o-tokonntoro-runi modositekudasai.";

constexpr std::string_view kNoteText =
    "NOTE-Loop may be returned to automatic control"
    "|fr|NOTA- La boucle peut être remise en mode automatique"
    "|de|HINWEIS- Autom. Steuerg ev. wieder einschalten"
    "|kt|.b.NOTE - .e.ru-puwo o-tokonntoro-runi modositekudasai";

constexpr std::string_view kLoopWarningText =
    "WARN-Loop should be removed from automatic control"
    "|fr|ATTENTION- Sortir la boucle du mode automatique"
    "|de|WARNUNG-Automat. Steuerg. sollte abgeschaltet werd"
    "|kt|.b.WARN .e.ru-puno o-tokonntoro-ruwo kaizyositekudasai";

// The sizes serve both as the lengths of the character arrays a body declares and as the slen
// values handed to the host.
constexpr std::int32_t kShortDisplay = 60;
constexpr std::int32_t kLongDisplay = 126;

using host::HostClass;

// A fresh collection for each prompt, so no locals carry over from one method run to the next.
ComPtr<host::IKeyedCollection> NewLocals() {
  return host::Create<host::IKeyedCollection>(HostClass::KeyedCollection);
}

// The array's content is replaced by the host's dictionary string for the current language.
void Translate(Execution& x, const ComPtr<host::IMethodCharArray>& into, std::string_view text) {
  into->SetString(x.Builtins().GetDictionaryString(std::string(text)));
}

// The locals are registered before Acknowledge, so the host can resolve disp_string and slen names
// while the prompt is up. Acknowledge then runs the abort check, so an abort at the prompt ends
// the body.
void Show(Execution& x, ComPtr<host::IKeyedCollection>& locals, const ComPtr<host::IMethodCharArray>& prompt) {
  x.Builtins().SetLocalVariables(locals);
  x.Acknowledge(prompt->GetString());
}

// One display array, disp_string1, and its length slen1.
Steps SinglePrompt(std::string_view text, std::int32_t length) {
  return [text, length](Execution& x) {
    // A stack local whose address is handed over through AddLongReference. It lives until Show
    // returns, which covers the whole prompt.
    std::int32_t slen1 = length;
    // Index 0 requires the body to declare at least one array; otherwise Array fails with
    // E_UNEXPECTED.
    const auto& disp_string1 = x.Array(0);
    Translate(x, disp_string1, text);
    auto locals = NewLocals();
    locals->AddObject(disp_string1, "disp_string1");
    locals->AddLongReference(slen1, "slen1");
    Show(x, locals, disp_string1);
  };
}

// The note when the simulation is off (1), else the warning to take the loop
// out of automatic control; the array not used keeps no text.
Steps LoopPrompt(std::string_view simulation) {
  return [simulation](Execution& x) {
    std::int32_t slen1 = kShortDisplay;
    std::int32_t slen2 = kShortDisplay;
    const auto& disp_string1 = x.Array(0);
    const auto& disp_string2 = x.Array(1);
    // Read into a local because it is also handed to the host by reference.
    std::int32_t act_value = x.Int(simulation);
    const bool off = act_value == 1;
    // Example: iout1sim at 1 puts the note into disp_string2 and leaves disp_string1 empty, and
    // the prompt shows disp_string2. Any other value puts the loop warning into disp_string1.
    if (off) Translate(x, disp_string2, kNoteText);
    else Translate(x, disp_string1, kLoopWarningText);
    auto locals = NewLocals();
    locals->AddLongReference(slen1, "slen1");
    locals->AddLongReference(slen2, "slen2");
    locals->AddObject(disp_string1, "disp_string1");
    locals->AddObject(disp_string2, "disp_string2");
    locals->AddLongReference(act_value, "act_value");
    Show(x, locals, off ? disp_string2 : disp_string1);
  };
}

// Five methods. Only the two loop warnings carry a class flag (3), so only their class flags are
// reset. give_update_notice has an empty body and its help set ahead of its label.
std::vector<MethodDef> Define() {
  std::vector<MethodDef> m;
  m.push_back({"warning_message",
               "Set loop to manual"
               "|fr|Mettre bcle en man"
               "|de|Kreis a.Hand nehm."
               "|kt|ru-puwo manyuarunisimasu",
               {}, false, {},
               // slen1 is one less than the array's 126 elements.
               {{kLongDisplay}, Preamble::kNone, std::nullopt, SinglePrompt(kWarningText, kLongDisplay - 1)}});
  m.push_back({"return_to_normal",
               "Aborting return to normal"
               "|fr|Abandon retour norm"
               "|de|Abbruch Rückk. zu normal"
               "|kt|no-marumo-doni modosimasu",
               {}, false, {},
               {{kShortDisplay}, Preamble::kNone, std::nullopt, SinglePrompt(kNoteText, kShortDisplay)}});
  // Its body declares no arrays and no steps, so Run only fetches the built-ins and returns.
  m.push_back({"give_update_notice", "Edit Notice",
               "Note to the operator that this information must be sent before further editing.", true, {}, {}});
  m.push_back({"loop_warning_message1", {}, {}, false, 3,
               {{kShortDisplay, kShortDisplay}, Preamble::kNone, std::nullopt, LoopPrompt("iout1sim")}});
  m.push_back({"loop_warning_message2", {}, {}, false, 3,
               {{kShortDisplay, kShortDisplay}, Preamble::kNone, std::nullopt, LoopPrompt("iout2sim")}});
  return m;
}

}  // namespace

// Built once on the first call and kept for the program's lifetime; AddMethods captures each
// definition by reference, which relies on this storage staying put.
const std::vector<MethodDef>& MessageMethods() {
  static const std::vector<MethodDef> methods = Define();
  return methods;
}

// The texts, for checks.
std::string_view MessageText(std::string_view which) {
  // Any other argument, not only "loop", returns the loop warning.
  if (which == "warning") return kWarningText;
  if (which == "note") return kNoteText;
  return kLoopWarningText;
}

}  // namespace methods
