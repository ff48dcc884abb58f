// The operator message methods: the prompt in the current language, the
// display array it goes through, and the locals the host sees meanwhile.
#include "host/reference_host/method_run.h"
#include "methods/methods.h"
#include "tests/methods_support.h"

namespace {

using Strings = std::vector<std::string>;

// Adds nothing to MethodHost; its Run clears the recorder, so Ops and Calls see only the latest
// run.
class MessageMethods : public qrvtest::MethodHost {};

// Italian has no section of its own and expects the English text, the first section, as the "fr"
// lookup further down also shows.
TEST_F(MessageMethods, WarningInEachLanguageCutToItsArray) {
  const struct {
    const char* language;
    std::string prompt;
  } cases[] = {
      {"en", "WARN-Remove loop from automatic control before sending. You may return loop to automatic control after sending."},
      {"de", "WARNUNG-Vor Senden die automatische Steuerung abschalten. Nach Senden autom. Steuerg. ev. wieder einschalten."},
      {"fr", "ATTENTION- Sortir la boucle du mode automatique avant de transmettre."},
      // The 150 characters of this section do not fit the 126 elements: the first 126 do.
      {"kt", ".b.WARN - .e.de-tawo sousinnsurumaeni ru-puno o-tokonntoro-ruwo kaizyositekudasai. sousinnwo "
             "syuuryousitara ru-puwo o-tokonnto"},
      {"it", "WARN-Remove loop from automatic control before sending. You may return loop to automatic control after sending."},
  };
  // Reading the whole "kt" section proves the prompt is its first 126 of 150 characters, not a
  // shorter entry.
  const std::string kt = host::DictionarySection(std::string(methods::MessageText("warning")), "kt");
  EXPECT_EQ(kt.size(), 150u);
  EXPECT_EQ(cases[3].prompt, kt.substr(0, 126));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Host().SetLanguage(c.language);
    auto t = Run("warning_message");
    EXPECT_EQ(t.prompts, Strings{c.prompt});
    EXPECT_LE(c.prompt.size(), 126u);
    // The array is sized before GetBuiltins, filled from the dictionary and read back for the
    // prompt; the one GetAborted follows Acknowledge, the only exchange with the user.
    EXPECT_EQ(Ops(), (Strings{"new MethodCharArray", "MethodCharArray.SetSize", "GetBuiltins",
                              "GetDictionaryString", "MethodCharArray.SetString", "new KeyedCollection",
                              "KeyedCollection.AddObject", "KeyedCollection.AddLongReference", "SetLocalVariables",
                              "MethodCharArray.GetString", "Acknowledge", "GetAborted"}));
    // The length local reads 125 for every language, whatever the prompt's length.
    EXPECT_EQ(Calls("SetLocalVariables"),
              Strings{"SetLocalVariables(disp_string1: \"" + c.prompt + "\", slen1: 125)"});
  }
}

// The longest note, French at 53 bytes with its two-byte ê, fits the 60 elements, so no language
// is cut.
TEST_F(MessageMethods, ReturnToNormalShowsTheNote) {
  for (const auto& [language, text] : std::vector<std::pair<std::string, std::string>>{
           {"en", "NOTE-Loop may be returned to automatic control"},
           {"fr", "NOTA- La boucle peut être remise en mode automatique"},
           {"de", "HINWEIS- Autom. Steuerg ev. wieder einschalten"}}) {
    Host().SetLanguage(language);
    auto t = Run("return_to_normal");
    EXPECT_EQ(t.prompts, Strings{text});
    EXPECT_EQ(Calls("MethodCharArray.SetSize"), Strings{"MethodCharArray.SetSize(60)"});
    EXPECT_EQ(Calls("SetLocalVariables"), Strings{"SetLocalVariables(disp_string1: \"" + text + "\", slen1: 60)"});
  }
}

// Only a simulation value of 1 gives the note; 2, 0 and 5 give the warning, on either output.
TEST_F(MessageMethods, LoopMessagesByTheSimulationValue) {
  const std::string note = "NOTE-Loop may be returned to automatic control";
  const std::string warn = "WARN-Loop should be removed from automatic control";
  for (int output : {1, 2}) {
    const std::string method = "loop_warning_message" + std::to_string(output);
    const std::string simulation = "iout" + std::to_string(output) + "sim";
    for (int value : {1, 2, 0, 5}) {
      SCOPED_TRACE(testing::Message() << method << " with " << simulation << " " << value);
      Set(simulation, value);
      auto t = Run(method);
      const bool off = value == 1;
      EXPECT_EQ(t.prompts, Strings{off ? note : warn});
      // The array not chosen keeps no text; act_value holds the value that decided.
      EXPECT_EQ(Calls("SetLocalVariables"),
                Strings{"SetLocalVariables(slen1: 60, slen2: 60, disp_string1: \"" + (off ? "" : warn) +
                        "\", disp_string2: \"" + (off ? note : "") + "\", act_value: " + std::to_string(value) + ")"});
      // The choice rests on a single read of that variable.
      EXPECT_EQ(Calls("GetIntValue"), Strings{"GetIntValue(\"" + simulation + "\") -> " + std::to_string(value)});
    }
  }
}

// With no display array and no exchange the body makes no abort check, so GetBuiltins is its only
// call.
TEST_F(MessageMethods, GiveUpdateNoticeShowsAndSendsNothing) {
  auto t = Run("give_update_notice");
  EXPECT_TRUE(t.prompts.empty());
  EXPECT_TRUE(t.exchanges.empty());
  EXPECT_EQ(Ops(), Strings{"GetBuiltins"});
}

// Both dictionary forms: "|code|text" sections, and a leading default with a "|049" section that
// "de" picks; unmarked text serves every language.
TEST(MethodTexts, DictionarySectionsAndCutsAtWholeCharacters) {
  EXPECT_EQ(host::DictionarySection("|en|Clear|de|Löschen", "de"), "Löschen");
  EXPECT_EQ(host::DictionarySection("|en|Clear|de|Löschen", "fr"), "Clear");
  EXPECT_EQ(host::DictionarySection("Mode|049Modus", "de"), "Modus");
  EXPECT_EQ(host::DictionarySection("Mode|049Modus", "en"), "Mode");
  EXPECT_EQ(host::DictionarySection("plain", "kt"), "plain");
  // "ê" takes two bytes: an array that ends inside it keeps the text before it.
  EXPECT_EQ(host::FitUtf8("peut être", 6), "peut ");
  // "peut " fills bytes 0 to 4 and ê bytes 5 and 6, so a limit of 6 drops ê whole and 7 keeps it.
  EXPECT_EQ(host::FitUtf8("peut être", 7), "peut ê");
  EXPECT_EQ(host::FitUtf8("abc", 3), "abc");
  auto chars = host::Create<host::IMethodCharArray>(host::HostClass::MethodCharArray);
  chars->SetSize(7);
  chars->SetString("peut être");
  // The array cuts a string longer than its 7 elements just as FitUtf8 does.
  EXPECT_EQ(chars->GetString(), "peut ê");
  std::uint8_t byte = 0xFF;
  // Starting at 0xFF shows that element 6, the second byte of ê, was written.
  chars->GetElement(6, byte);
  EXPECT_EQ(byte, 0xAA);
  // Index 7 is one past the last element.
  EXPECT_THROW(chars->GetElement(7, byte), host::AutomationError);
}

}  // namespace
