// The texts of the outputs and relays as the host receives them: labels, help
// texts, constant units and every entry description, each as stored, slips
// included. Output 2 and relay 2 are compared with these elsewhere, so a slip
// in output 1's or relay 1's texts would reach both.
#include "tests/process_outputs_fixture.h"

namespace {

using Texts = std::map<std::int32_t, std::string>;

// Fixture for the text tests, adding a helper that collects entry texts across several settings.
class OutputTexts : public qrvtest::OutputVariables {
 protected:
  // Entry texts gathered over several settings, so every conditional entry is seen.
  Texts DescriptionsOver(const std::string& name, const std::vector<std::map<std::string, std::int32_t>>& settings) {
    Texts all;
    for (const auto& values : settings) {
      for (const auto& [variable, value] : values) Set(variable, value);
      all.merge(Descriptions(name));
    }
    return all;
  }
};

TEST_F(OutputTexts, LabelsHelpsAndUnits) {
  struct Row {
    const char* name;
    const char* label;
    // A null pointer stands for an unset text and is compared against std::nullopt, not against an
    // empty string.
    const char* help = nullptr;  // none set
    const char* unit = nullptr;
  };
  // Covers output 1, the frequency output and relay 1, since output 2 and relay 2 are compared
  // with these.
  const std::vector<Row> rows = {
      {"iout1zeroscale", "Zero scale|049Anfangswert"},
      {"iout1fullscale1", "Full scale 1|049Endwert 1"},
      {"ioutfullscale1", "Dual range mode|049Endwertumschalt."},
      {"iout1fullscale2", "Full scale 2|049Endwert 2"},
      {"iout1actfullscale", "Active range|049Aktiver Endwert"},
      {"iout1timeconst", "Time constant|049Zeitkonstante"},
      {"iout1currange", "Current span|049Strombereich"},
      {"iout1failmode", "Failsafe mode|049Fehlerverhalten"},
      {"iout1sim", "Simulation curr.|049Simulation Strom"},
      {"iout1cal1mA", "1 mA adjust|0491 mA Abgleich"},
      {"iout1cal24mA", "24 mA adjust|04924 mA Abgleich"},
      {"iout1actcur", "AO1|049Sollwert Strom 1", "actual value of current output 1|049aktueller Wert von Stromausgang 1",
       "mA"},
      {"foutmode", "Operation mode|049Betriebsart"},
      {"foutpulsevalue", "Pulse value|049Impulswertigkeit"},
      {"foutpulsewidth", "Pulse width|049Impulsbreite"},
      {"foutfreq", "Full scale freq.|049Endfrequenz"},
      {"foutzeroscale", "Zero scale|049Anfangswert"},
      {"foutfullscale", "Full scale|049Endwert"},
      {"fouttype", "Output signal|049Ausgangssignal"},
      {"foutfailmode", "Failsafe mode|049Fehlerverhalten"},
      {"foutsim", "Simulation freq.|049Simulation Freq."},
      {"foutactfreq", "FO|049Sollwert Frequenz", "actual value of frequency output|049aktueller Wert des Frequenzausgangs",
       "Hz"},
      {"rel1assign", "Relay 1 function|049Funktion Relais 1"},
      {"rel1on", "Relay 1 on-value|049Einschaltpt. Rel 1"},
      {"rel1off", "Relay 1 off-value|049Ausschaltpt. Rel 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto obj = Host().ComputeVarAttrs(*Model(), row.name);
    EXPECT_EQ(obj->GetLabel(), row.label);
    EXPECT_EQ(obj->GetHelp(), row.help ? std::optional<std::string>(row.help) : std::nullopt);
    EXPECT_EQ(obj->GetConstantUnit(), row.unit ? std::optional<std::string>(row.unit) : std::nullopt);
  }
}

TEST_F(OutputTexts, EntryDescriptions) {
  // Output 2 a pulse output carrying a volume, both measuring-point kinds of
  // configuration in turn, and output 2 as a current output for relay function 7.
  const std::vector<std::map<std::string, std::int32_t>> everything = {
      {{"hardware_revision", 0}, {"secondary_variable_code", 3}, {"transconf", 3}, {"iout1currange", 4}},
      {{"transconf", 4}, {"iout1currange", 2}},
      {{"hardware_revision", 3}},
  };
  struct Row {
    const char* name;
    Texts texts;
  };
  // The expected texts are the union over the three runs. For "iout1sim", span 4 in the first run
  // gives entry 8 and span 2 in the second gives entry 9. Neither run offers 2 or 5.
  const std::vector<Row> rows = {
      {"ioutfullscale1", {{1, "full scale 1|049Endwert 1"}, {2, "full scale 2|049Endwert 2"}, {3, "automatic|049automatisch"}}},
      {"iout1actfullscale", {{1, "full scale 1|049Endwert 1"}, {2, "full scale 2|049Endwert 2"}}},
      {"iout1currange", {{2, "4-20 mA (25 mA)"}, {4, "4-20 mA"}}},
      {"iout1failmode",
       {{1, "min. current|049min. Stromwert"}, {2, "max. current|049max. Stromwert"}, {3, "hold value|049letzter Wert"},
        {4, "actual value|049aktueller Wert"}}},
      {"iout1sim",
       {{1, "off|049aus"}, {3, " 2 mA"}, {4, " 4 mA"}, {6, "12 mA"}, {7, "20 mA"}, {8, "22 mA"}, {9, "25 mA"}}},
      {"foutmode", {{1, "Pulse|049Impuls"}, {2, "Frequency|049Frequenz"}}},
      {"fouttype",
       {{1, "Passive/positive|049Passiv-Positiv"}, {2, "Passive/negative|049Passiv-Negativ"},
        {3, "Active/positive|049Aktiv-Positiv"}, {4, "Active/negative|049Aktiv-Negativ"}}},
      {"foutfailmode",
       {{1, "Fallback value|049Ruhepegel"}, {2, "Hold value|049letzter Wert"}, {3, "Actual value|049aktueller Wert"}}},
      {"foutsim", {{1, "Off|049Aus"}, {2, "0 Hz"}, {3, "2 Hz"}, {4, "10 Hz"}, {5, "1 kHz"}, {6, "10 kHz"}}},
      {"rel1assign",
       {{1, "Off|049Aus"},
        {2, "On|049Ein"},
        {3, "Failure|049Stoerung"},
        {4, "Failure CH1|049Stoerung K1"},
        {5, "Failure CH2|049Stoerung K2"},
        {6, "Dual range mode 1|049Entwertumschalt. 1"},
        {7, "Dual range mode 2|049Entwertumschalt. 2"},
        {10, "Flow direction|049Durchfl.richtung"},
        {11, "Flow direct. CH1|049Durchfl.richt.K1"},
        {12, "Flow direct. CH2|049Durchfl.richt.K2"},
        {13, "Calc.Vol.Flow|049Berech.Vol.fluss"},
        {14, "Volume Flow CH1|049Volumenfluss K1"},
        {15, "Volume Flow CH2|049Volumenfluss K2"},
        {16, "Ave. Sound Veloc.|049Mittlere Schallg."},
        {17, "Sound veloc. CH1|049Schallgeschw. K1"},
        {18, "Sound veloc. CH2|049Schallgeschw. K2"},
        {19, "Sig.strength CH1|049Signalstaerke K1"},
        {20, "Sig.strength CH2|049Signalstaerke K2"},
        {21, "Net Flow|049Netto-Durchfluss"},
        {22, "Total Flow|049Durchfluss-Summe"}}},
  };
  // Each variable's merged texts must equal its row exactly, so an extra or missing entry fails as
  // well as a changed text.
  for (const Row& row : rows) EXPECT_EQ(DescriptionsOver(row.name, everything), row.texts) << row.name;
}

}  // namespace
