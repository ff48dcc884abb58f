// The status variables as the host receives them through the loaded module.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/test_support.h"
#include "variables/universal/universal.h"

namespace {

using host::ComPtr;
using host::Variant;
using qrvtest::Reads;

// The ten transmitter-specific byte names, _0 to _9 in ascending order.
// TransmitterStatusLabelsAndHelpsFollowTheGroupNumber pairs this list by index with its list of
// group numbers, so reordering it would move every expected label.
const std::vector<std::string> kTransmitterStatus = {
    "xmtr_specific_status_0", "xmtr_specific_status_1", "xmtr_specific_status_2", "xmtr_specific_status_3",
    "xmtr_specific_status_4", "xmtr_specific_status_5", "xmtr_specific_status_6", "xmtr_specific_status_7",
    "xmtr_specific_status_8", "xmtr_specific_status_9"};

// Builds the full list of fifteen names: the three response and status bytes, the ten transmitter
// bytes, then header_status and header_state. That is 3 + 10 + 2 = 15, the count that
// DescribesTheFifteenStatusVariables asserts. Tests that loop over this list visit the variables
// in this order.
std::vector<std::string> AllStatusVariables() {
  std::vector<std::string> names = {"response_code", "comm_status", "device_status"};
  names.insert(names.end(), kTransmitterStatus.begin(), kTransmitterStatus.end());
  names.insert(names.end(), {"header_status", "header_state"});
  return names;
}

// A comparable snapshot of one output class: its kind and its two flags. The defaulted three-way
// comparison also declares a defaulted equality, so EXPECT_EQ can compare whole vectors and maps
// of these field by field.
struct OutputClass {
  std::int32_t kind;
  bool flag0;
  bool flag1;
  auto operator<=>(const OutputClass&) const = default;
};

// A bit entry as the host holds it; status classes empty and no object are told apart.
struct Bit {
  // The bit's value as the host returns it. In these tests it is always a single bit from 0x01 to
  // 0x80.
  std::int32_t mask;
  std::string description;
  // Set only when the host returns a status-class object for the bit. It can be true while
  // status_classes is empty, as with device_status 0x01, which has the object but switches on no
  // class.
  bool has_status_object;
  // A set, so it loses the order in which classes were switched on. EveryBitEntryInFull gets that
  // order from the recorded calls instead.
  std::set<std::int32_t> status_classes;
  // Filled only from the output-class list of a present status object. An empty vector covers both
  // "no object" and "object with an empty list".
  std::vector<OutputClass> output_classes;
  std::string action;  // "" for none
};

// Fixture on qrvtest::RegisteredHost. Its helpers recompute a variable's attributes through
// Host().ComputeVarAttrs against Model() and convert each bit entry into a plain Bit that tests
// can compare by value.
class UniversalStatus : public qrvtest::RegisteredHost {
 protected:
  // Recomputes the attributes of name, then walks the descriptor's bit entries in the order the
  // host returns them. The tests treat that order as the order the module added the bits. While it
  // converts the entries, it checks that no bit has help text or a class object.
  std::vector<Bit> Bits(const std::string& name) {
    auto obj = Host().ComputeVarAttrs(*Model(), name);
    std::vector<Bit> bits;
    for (auto& b : obj->GetTypeDescriptor()->GetBitEnumValues()) {
      // Starts each bit as having no status object, no classes, no output classes and no action.
      // The branches below fill in only what the host actually returns.
      Bit bit{b->GetValue(), b->GetDescription(), false, {}, {}, ""};
      EXPECT_EQ(b->GetHelp(), "") << name << " bit " << bit.mask;
      EXPECT_FALSE(b->GetClass()) << name << " bit " << bit.mask;
      // Only method actions are expected. A bit with an action of another kind still has its name
      // recorded, but the kind check fails.
      if (auto action = b->GetActions()) {
        EXPECT_EQ(action->GetKind(), host::kMethod);
        bit.action = action->GetName();
      }
      if (auto status = b->GetStatusClasses()) {
        bit.has_status_object = true;
        // Probes class indices 0 through 15 and records each one that is on. The highest class
        // used in this module is 15 (device_status 0x40 has 5 and 15), so a class at 16 or above
        // would go unnoticed here.
        for (std::int32_t i = 0; i < 16; ++i)
          if (status->GetStatusClass(i)) bit.status_classes.insert(i);
        auto list = status->GetOutputClasses();
        // A status object without an output-class list is reported as a failure. The bit then
        // keeps an empty output_classes, the same as it would with an empty list.
        EXPECT_TRUE(list) << name << " bit " << bit.mask << " has status classes without an output-class list";
        if (list)
          for (std::int32_t i = 0; i < list->GetCount(); ++i) {
            auto oc = list->GetAt(i);
            // Stores the kind followed by flags 0 and 1, in the field order of OutputClass.
            bit.output_classes.push_back({oc->GetKind(), oc->GetFlag(0), oc->GetFlag(1)});
          }
      }
      bits.push_back(bit);
    }
    return bits;
  }

  // Returns the first bit whose mask matches, recomputing the whole variable on each call. If no
  // bit matches, it records a non-fatal failure and returns a value-initialised Bit (mask 0, empty
  // text, no object). The caller's own checks then fail too, instead of crashing the test.
  Bit BitOf(const std::string& name, std::int32_t mask) {
    for (const Bit& b : Bits(name))
      if (b.mask == mask) return b;
    ADD_FAILURE() << name << " has no bit " << mask;
    return {};
  }
};

// Keeps the index part of each recorded iface.member call whose argument text ends in "True". For
// example, "12, True" yields "12" and "3, False" is dropped. The result stays in call order, so it
// also shows the order in which flags were set.
std::vector<std::string> TrueFlags(const host::CallRecorder& rec, const char* iface, const char* member) {
  std::vector<std::string> out;
  for (const auto& c : rec.Filter(iface, member))
    if (c.args.ends_with("True")) out.push_back(c.args.substr(0, c.args.find(',')));
  return out;
}

// Replaces every occurrence of from with to. Each search resumes just past the text that was
// inserted, so a replacement that contains from is not scanned again. For example, with "1" →
// "16", "Byte 1" becomes "Byte 16" and the next search starts after "16".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Checks both the count and the name set. Equal sets with fifteen expected names plus a list size
// of 15 together mean the module defines each name exactly once, with no duplicates and none
// missing.
TEST(UniversalStatusDefinitions, DescribesTheFifteenStatusVariables) {
  std::set<std::string> defined;
  // The definition's name is converted explicitly into std::string so the names can go into a set
  // of strings.
  for (const auto& def : universal::StatusVariables()) defined.insert(std::string(def.name));
  const auto expected = AllStatusVariables();
  EXPECT_EQ(universal::StatusVariables().size(), 15u);
  EXPECT_EQ(defined, std::set<std::string>(expected.begin(), expected.end()));
}

// Class flags in the order set, handling, type and bound; the three variables
// without handling leave what the host holds and make no handling call at all.
TEST_F(UniversalStatus, ClassHandlingAndTypeOfEachVariable) {
  // kNotSet means the module must make no SetHandling call. kRead means it must end with handling
  // 1 on and handling 0 off.
  enum Handling { kNotSet, kRead };
  struct Case {
    std::string name;
    std::vector<std::string> classes;
    Handling handling;
    std::int32_t type;
    std::optional<std::int32_t> max_enum, max_bit;
  };
  // Each case lists the class flags expected on (in call order), the handling mode, the type and
  // the optional maximums. An empty optional means the host must report no maximum. header_status
  // is left out because its handling depends on other variables;
  // HeaderStatusHandlingFollowsCommunicationAndSummary covers it.
  std::vector<Case> cases = {
      {"response_code", {"12", "10"}, kNotSet, 4, 0, {}},
      {"comm_status", {"7", "9", "10"}, kNotSet, 5, {}, 64},
      {"device_status", {"7", "9", "10"}, kRead, 5, {}, 128},
      {"header_state", {"12"}, kNotSet, 2, {}, {}},
  };
  // All ten transmitter bytes expect the same result: classes 8, 10, 9 in that order, read
  // handling, type 5 and a maximum bit value of 128.
  for (const auto& name : kTransmitterStatus) cases.push_back({name, {"8", "10", "9"}, kRead, 5, {}, 128});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto obj = Host().Variable(c.name);
    // Seeds handling with a pattern that is the reverse of kRead. A kNotSet variable must leave
    // this pattern unchanged, and a kRead variable must visibly flip both flags, so a module that
    // skipped handling could not pass either case.
    obj->SetHandling(0, true);  // what the host held before
    obj->SetHandling(1, false);
    // Only the calls made inside the braces, which is the single ComputeVarAttrs, are recorded.
    // The seeding above and the checks below stay out of rec.
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      Host().ComputeVarAttrs(*Model(), c.name);
    }
    // Compared as a vector, so the order in which the class flags are set matters as well as which
    // ones are set.
    EXPECT_EQ(TrueFlags(rec, "IClassFlags", "SetFlag"), c.classes);
    if (c.handling == kNotSet) {
      // For the kNotSet variables, there must be no SetHandling call at all, not even one that
      // writes back the same values.
      EXPECT_EQ(rec.Count("IVariableAttrs", "SetHandling"), 0u);
      EXPECT_TRUE(obj->GetHandling(0));
      EXPECT_FALSE(obj->GetHandling(1));
    } else {
      EXPECT_TRUE(obj->GetHandling(1));
      EXPECT_FALSE(obj->GetHandling(0));
    }
    auto td = obj->GetTypeDescriptor();
    EXPECT_EQ(td->GetType(), c.type);
    // Every variable here reports a size of 1.
    EXPECT_EQ(td->GetSize(), 1);
    EXPECT_EQ(td->GetMaxEnumValue(), c.max_enum);
    EXPECT_EQ(td->GetMaxBitValue(), c.max_bit);
    // None of these variables may read the last communication status or header_state. Those reads
    // belong to header_status alone.
    EXPECT_EQ(Reads(rec, "__QRV__LASTCOMMUNICATIONSTATUS") + Reads(rec, "header_state"), 0u);
  }
}

// Their validity stays as the host holds it.
TEST_F(UniversalStatus, ValidityIsLeftToTheHost) {
  // Each of the fifteen variables is set to false and then to true, and each time the computed
  // validity must echo what was set. A module that returned a constant would fail one of the two
  // passes.
  for (const auto& name : AllStatusVariables()) {
    for (bool held : {false, true}) {
      Host().Variable(name)->SetValidity(held);
      EXPECT_EQ(Host().ComputeVarValidity(*Model(), name), held) << name;
    }
  }
}

TEST_F(UniversalStatus, DeviceStatusBitShapesAndOutputClasses) {
  struct Case {
    std::int32_t mask;
    std::set<std::int32_t> status_classes;
    std::vector<OutputClass> output_classes;
  };
  // Bit cases in the order they are added. The low four bits carry only an output class, and the
  // high four carry only status classes. 0x08 is the only one with flag 0 on and flag 1 off.
  const std::vector<Case> cases = {
      {0x01, {}, {{0, false, true}}}, {0x02, {}, {{0, false, true}}}, {0x04, {}, {{2, false, true}}},
      {0x08, {}, {{2, true, false}}}, {0x10, {13}, {}},               {0x20, {5}, {}},
      {0x40, {5, 15}, {}},            {0x80, {13}, {}},
  };
  const auto bits = Bits("device_status");
  // Stops before the indexed loop if the counts differ, so bits[i] cannot go out of range.
  ASSERT_EQ(bits.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].mask);
    EXPECT_EQ(bits[i].mask, cases[i].mask);
    EXPECT_TRUE(bits[i].has_status_object);  // also the bits with no status class
    EXPECT_EQ(bits[i].status_classes, cases[i].status_classes);
    EXPECT_EQ(bits[i].output_classes, cases[i].output_classes);
    EXPECT_EQ(bits[i].action, "");
  }
}

// Every output class of the module, each bit's flags: 24 in all, 20 of kind 3,
// flag 0 only where an output is held, flag 1 everywhere but device_status 0x08.
TEST_F(UniversalStatus, EveryOutputClass) {
  // The two kind-3 shapes. "held" differs from "affected" only by flag 0, which the comment above
  // ties to bits where an output is held.
  const OutputClass affected{3, false, true}, held{3, true, true};
  // There are 24 entries. device_status has 4. The affected shape appears 14 times (five in byte
  // 3, five in byte 4, one in byte 5, three in byte 7). The held shape appears 6 times, all in
  // byte 8. That gives kinds 0 and 2 twice each and kind 3 twenty times.
  const std::map<std::pair<std::string, std::int32_t>, OutputClass> expected = {
      {{"device_status", 0x01}, {0, false, true}},   {{"device_status", 0x02}, {0, false, true}},
      {{"device_status", 0x04}, {2, false, true}},   {{"device_status", 0x08}, {2, true, false}},
      {{"xmtr_specific_status_3", 0x01}, affected},  {{"xmtr_specific_status_3", 0x04}, affected},
      {{"xmtr_specific_status_3", 0x08}, affected},  {{"xmtr_specific_status_3", 0x10}, affected},
      {{"xmtr_specific_status_3", 0x80}, affected},  {{"xmtr_specific_status_4", 0x01}, affected},
      {{"xmtr_specific_status_4", 0x04}, affected},  {{"xmtr_specific_status_4", 0x08}, affected},
      {{"xmtr_specific_status_4", 0x40}, affected},  {{"xmtr_specific_status_4", 0x80}, affected},
      {{"xmtr_specific_status_5", 0x02}, affected},  {{"xmtr_specific_status_7", 0x01}, affected},
      {{"xmtr_specific_status_7", 0x02}, affected},  {{"xmtr_specific_status_7", 0x04}, affected},
      {{"xmtr_specific_status_8", 0x01}, held},      {{"xmtr_specific_status_8", 0x02}, held},
      {{"xmtr_specific_status_8", 0x04}, held},      {{"xmtr_specific_status_8", 0x10}, held},
      {{"xmtr_specific_status_8", 0x20}, held},      {{"xmtr_specific_status_8", 0x40}, held},
  };
  std::map<std::pair<std::string, std::int32_t>, OutputClass> found;
  std::map<std::int32_t, int> kinds;
  int total = 0;
  for (const auto& name : AllStatusVariables())
    for (const Bit& b : Bits(name)) {
      // A second output class on one bit would overwrite its map entry below. This bound together
      // with the separate total counter keeps such a bit from hiding.
      EXPECT_LE(b.output_classes.size(), 1u) << name << " bit " << b.mask;
      for (const auto& oc : b.output_classes) {
        found[{name, b.mask}] = oc;
        // The tally per kind and the total are counted independently of the map, so they catch
        // repeats that the map keyed by (variable, mask) would merge.
        ++kinds[oc.kind];
        ++total;
      }
    }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(total, 24);
  EXPECT_EQ(kinds, (std::map<std::int32_t, int>{{0, 2}, {2, 2}, {3, 20}}));
}

// The three shapes: no status-class object at all; status classes with an
// empty output-class list; status classes with an output class.
TEST_F(UniversalStatus, BitEntryShapes) {
  // The three shapes are: no status object; an object whose output-class list is empty; and an
  // object with one output class.
  enum Shape { kNoObject, kEmptyOutputList, kWithOutputClass };
  struct Case {
    std::string name;
    std::int32_t mask;
    Shape shape;
    std::set<std::int32_t> status_classes;
  };
  // Samples of each shape. device_status 0x01 shows that a status object can carry an output class
  // while switching on no class.
  const std::vector<Case> cases = {
      {"xmtr_specific_status_0", 0x01, kNoObject, {}},
      {"xmtr_specific_status_0", 0x02, kEmptyOutputList, {0}},
      {"xmtr_specific_status_1", 0x80, kNoObject, {}},
      {"xmtr_specific_status_5", 0x80, kEmptyOutputList, {0}},  // blank, but classed
      {"xmtr_specific_status_6", 0x20, kNoObject, {}},
      {"xmtr_specific_status_8", 0x80, kNoObject, {}},
      {"xmtr_specific_status_3", 0x02, kEmptyOutputList, {0, 6, 12}},
      {"xmtr_specific_status_4", 0x02, kEmptyOutputList, {0, 7, 9, 12}},
      {"xmtr_specific_status_4", 0x20, kEmptyOutputList, {0, 7, 9, 12}},
      {"xmtr_specific_status_3", 0x10, kWithOutputClass, {0, 7, 10, 12}},
      {"xmtr_specific_status_5", 0x02, kWithOutputClass, {1, 10, 12}},
      {"xmtr_specific_status_8", 0x40, kWithOutputClass, {1, 7, 9, 12}},
      {"comm_status", 0x08, kEmptyOutputList, {0, 9}},
      {"device_status", 0x01, kWithOutputClass, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " bit " + std::to_string(c.mask));
    const Bit b = BitOf(c.name, c.mask);
    // A status object is expected for every shape except kNoObject.
    EXPECT_EQ(b.has_status_object, c.shape != kNoObject);
    EXPECT_EQ(b.status_classes, c.status_classes);
    // Exactly one output class for kWithOutputClass, and none for the other two shapes.
    EXPECT_EQ(b.output_classes.size(), c.shape == kWithOutputClass ? 1u : 0u);
  }

  // Exactly these eight bits go without a status-class object.
  std::set<std::pair<std::string, std::int32_t>> without;
  // Sweeps all fifteen variables. Variables without bit entries add nothing, so the set ends up
  // with exactly the bits that have no status object anywhere in the module.
  for (const auto& name : AllStatusVariables())
    for (const Bit& b : Bits(name))
      if (!b.has_status_object) without.insert({name, b.mask});
  EXPECT_EQ(without, (std::set<std::pair<std::string, std::int32_t>>{
                         {"xmtr_specific_status_0", 0x01},
                         {"xmtr_specific_status_1", 0x80},
                         {"xmtr_specific_status_6", 0x20},
                         {"xmtr_specific_status_7", 0x08},
                         {"xmtr_specific_status_7", 0x20},
                         {"xmtr_specific_status_7", 0x40},
                         {"xmtr_specific_status_7", 0x80},
                         {"xmtr_specific_status_8", 0x80},
                     }));
}

// Status classes are switched on in the order listed, and an output class gets
// its kind and both flags, flag 0 first.
TEST_F(UniversalStatus, StatusClassAndOutputClassCallOrder) {
  host::CallRecorder rec;
  {
    host::ScopedRecording on(rec);
    // xmtr_specific_status_4 is used because it has both unordered class lists and output classes.
    Host().ComputeVarAttrs(*Model(), "xmtr_specific_status_4");
  }
  std::vector<std::string> classes;
  // Each recorded argument text has the form "index, True", so the vector keeps every class
  // switch-on of the variable in call order.
  for (const auto& c : rec.Filter("IStatusClasses", "SetStatusClass")) classes.push_back(c.args);
  // Bit 0x20 switches on 0, 9, 7, 12, which is not ascending. std::search requires this exact run,
  // back to back, somewhere among all of the variable's calls, so it checks call order and not
  // just set contents.
  const std::vector<std::string> bit_0x20 = {"0, True", "9, True", "7, True", "12, True"};
  EXPECT_NE(std::search(classes.begin(), classes.end(), bit_0x20.begin(), bit_0x20.end()), classes.end());
  std::vector<std::string> output;
  // Collects the calls to every IOutputClass member as text. The first three belong to the first
  // output class created, which is bit 0x01's {3, false, true}.
  for (const auto& c : rec.Filter("IOutputClass")) output.push_back(c.ToString());
  // Guards the three-element slice taken on the next line.
  ASSERT_GE(output.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(output.begin(), output.begin() + 3),
            (std::vector<std::string>{"IOutputClass.SetKind(3)", "IOutputClass.SetFlag(0, False)",
                                      "IOutputClass.SetFlag(1, True)"}));
}

TEST_F(UniversalStatus, TheThreeBitActionsAreMethods) {
  // Maps (variable, mask) to action name for every bit that has an action. Comparing the whole map
  // proves that only these three bits in all fifteen variables carry actions.
  std::map<std::pair<std::string, std::int32_t>, std::string> actions;
  for (const auto& name : AllStatusVariables())
    for (const Bit& b : Bits(name))
      if (!b.action.empty()) actions[{name, b.mask}] = b.action;
  EXPECT_EQ(actions, (std::map<std::pair<std::string, std::int32_t>, std::string>{
                         {{"xmtr_specific_status_3", 0x80}, "set_option_common_err"},
                         {{"xmtr_specific_status_4", 0x01}, "set_option_parameter_err"},
                         {{"xmtr_specific_status_4", 0x02}, "set_option_totalizer_err"},
                     }));
}

// Texts with irregular spacing, spelling or shared wording stand exactly as the device shows them.
TEST_F(UniversalStatus, BitTextsAsTheDeviceShowsThem) {
  // Shared by three bits, including the space before the separator, so one constant covers every
  // exact match.
  const std::string amplifier = "System error amplifier: |049Systemfehler Verstaerker:";
  // Each text is compared byte for byte, so spacing, spelling and separator sections must match
  // exactly. The entries whose text is a single space are still real bits, not missing ones.
  const std::vector<std::tuple<std::string, std::int32_t, std::string>> cases = {
      {"xmtr_specific_status_0", 0x01, "No error occured|049Kein Fehler aufgetreten"},
      {"xmtr_specific_status_0", 0x02, amplifier},
      {"xmtr_specific_status_0", 0x08, amplifier},
      {"xmtr_specific_status_1", 0x20, amplifier},
      {"xmtr_specific_status_0", 0x10, "System error amplifier :EEPROM failure|049Systemfehler Verstaerker: EEPROM Fehler"},
      {"xmtr_specific_status_4", 0x02,
       "System error COM-Module:EEPROM totalizer data error|049Systemfehler COM-Modul: EEPROM-Totalisator-Daten Fehler"},
      {"xmtr_specific_status_4", 0x08,
       "System error amplifier: Hardware version incompatble|049Systemfehler Verstaerker: Hardware Version incompatibel"},
      {"xmtr_specific_status_8", 0x40, "Current output 2 simulation acitve|049Stromausgang 2 Simulation aktiv"},
      {"xmtr_specific_status_5", 0x80, " "},
      {"xmtr_specific_status_7", 0x40, " "},
      {"comm_status", 0x40, "Vertical parity error|fr|Erreur parité verticale|de|Vertikalparitätsfehl"},
      {"comm_status", 0x02, "Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-"},
      {"device_status", 0x10,
       "Field device has more status available|fr|Il y a d'autres infos d'état|de|Feldgerät hat mehr "
       "Statusinformationen|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu"},
      {"device_status", 0x40,
       "A modification has been made to the configuration of the field device|fr|La configuration a "
       "changé|de|Feldgerät Konfiguration wurde verändert"},
  };
  for (const auto& [name, mask, text] : cases) EXPECT_EQ(BitOf(name, mask).description, text) << name << " " << mask;
}

TEST_F(UniversalStatus, EveryBitOfEachVariable) {
  // All eight masks in ascending order. Because the found masks are compared as a vector, the bits
  // must also be added in this order.
  const std::vector<std::int32_t> all = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> cases = {
      {"comm_status", {0x02, 0x08, 0x10, 0x20, 0x40}}, {"device_status", all}};
  for (const auto& name : kTransmitterStatus) cases.push_back({name, all});
  for (const auto& [name, masks] : cases) {
    std::vector<std::int32_t> found;
    for (const Bit& b : Bits(name)) found.push_back(b.mask);
    EXPECT_EQ(found, masks) << name;
  }
}

TEST_F(UniversalStatus, BlockOrderOfEachVariable) {
  // Expected strings from qrvtest::BlockOrder over the recorded attribute calls of each variable,
  // one string per variable.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"response_code", "HCT"}, {"comm_status", "HCT"},   {"device_status", "LHDCTA"},
      {"header_status", "LCTD"}, {"header_state", "LCT"},
  };
  for (const auto& name : kTransmitterStatus) cases.push_back({name, "HLDCT"});
  // Presets both inputs that header_status reads, so its recorded block order is taken on a fixed
  // path (communication 0, state 1).
  Host().SetValue("__QRV__LASTCOMMUNICATIONSTATUS", Variant::Long(0));
  Host().SetValue("header_state", Variant::Long(1));
  for (const auto& [name, order] : cases) EXPECT_EQ(qrvtest::BlockOrder(RecordedVarAttrs(name), true), order) << name;
}

// Every bit entry of the twelve bit-enumerated status bytes, in the order added: its
// text, whether it has a status-class object, its status classes in the order
// switched on, its output classes and its action.
TEST_F(UniversalStatus, EveryBitEntryInFull) {
  // Unlike Bit, status_classes here is a vector, because this test checks the order of switch-on
  // and not only membership.
  struct Case {
    std::string name;
    std::int32_t mask;
    std::string description;
    bool has_status_object;
    std::vector<std::int32_t> status_classes;
    std::vector<OutputClass> output_classes;
    std::string action;
  };
  // Cases are grouped by variable and listed in the order each variable adds its bits. Grouping
  // them by name keeps that order within each variable.
  const std::vector<Case> cases = {
      {"comm_status", 0x02, "Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-",
       true, {0, 9}, {}, ""},
      {"comm_status", 0x08, "Longitudinal parity error|fr|Erreur parité longitudinale|de|Längsparitätsfehler",
       true, {0, 9}, {}, ""},
      {"comm_status", 0x10, "Framing error|fr|Erreur trame|de|Formfehler|kt|hure-mu era-",
       true, {0, 9}, {}, ""},
      {"comm_status", 0x20, "Overrun error|fr|Erreur cadence|de|Ueberlauffehler|kt|o-ba-rann era-",
       true, {0, 9}, {}, ""},
      {"comm_status", 0x40, "Vertical parity error|fr|Erreur parité verticale|de|Vertikalparitätsfehl",
       true, {0, 9}, {}, ""},
      {"device_status", 0x01,
       "Process applied to the primary variable is outside the operating limits of the field device"
       "|fr|Variable primaire hors limites"
       "|de|Prozeß der Hauptvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
       "|kt|purosesuno itizinyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
       true, {}, {{0, false, true}}, ""},
      {"device_status", 0x02,
       "Process applied to the non-primary variable is outside the operating limits of the field device"
       "|fr|Variable non primaire hors lim."
       "|de|Prozeß der Nebenvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
       "|kt|purosesuno itiziigainonyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
       true, {}, {{0, false, true}}, ""},
      {"device_status", 0x04,
       "Analog output 1 and its digital representation are outside the operating range limits, and not responding to input"
       "|fr|Var prim & sortie analog 1 sat"
       "|de|Analogausgang 1 und der digitale Wert sind außerhalb Meßbereich, keine Reaktion auf Eingangswert"
       "|kt|anarogusyuturyoku1to dezitaruhyouziga opere-thinngurennzirimiltutowo koeteimasu, nyuuryokuni outousimasenn",
       true, {}, {{2, false, true}}, ""},
      {"device_status", 0x08,
       "Analog output 1 and its digital representation are in fixed mode, and not responsive to input changes"
       "|fr|Var prim & sortie analog 1 const"
       "|de|Analogausgang 1 und der digitale Wert sind auf Festwert, keine Uebereinstimmung mit Eingangswert"
       "|kt|anarogusyuturyoku1to dezitaruhyouziga koteimo-doni naltuteimasu, nyuuryokuga hennkasitemo outousimasenn",
       true, {}, {{2, true, false}}, ""},
      {"device_status", 0x10,
       "Field device has more status available"
       "|fr|Il y a d'autres infos d'état"
       "|de|Feldgerät hat mehr Statusinformationen"
       "|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu",
       true, {13}, {}, ""},
      {"device_status", 0x20,
       "A reset or self test of the field device has occurred, or power has been removed and reapplied"
       "|fr|Démarrage initial"
       "|de|Feldgerät Kaltstart oder Selbsttest erfolgt, bzw.Energiezufuhr war unterbrochen"
       "|kt|fwi-rudodebaisuwo riseltutomataha seruhutesutosuruka, denngennwo irenaositekudasai",
       true, {5}, {}, ""},
      {"device_status", 0x40,
       "A modification has been made to the configuration of the field device"
       "|fr|La configuration a changé"
       "|de|Feldgerät Konfiguration wurde verändert",
       true, {5, 15}, {}, ""},
      {"device_status", 0x80,
       "Field device has malfunctioned due to a hardware error or failure"
       "|fr|Mauvais fonctionnement instr."
       "|de|Fehlfunktion Feldgerät: Gerätefehler oder Ausfall"
       "|kt|fwi-rudodebaisuha ha-dowheaera- mataha kosyounotame seizyounidousasimasenn",
       true, {13}, {}, ""},
      {"xmtr_specific_status_0", 0x01, "No error occured|049Kein Fehler aufgetreten",
       false, {}, {}, ""},
      {"xmtr_specific_status_0", 0x02, "System error amplifier: |049Systemfehler Verstaerker:",
       true, {0}, {}, ""},
      {"xmtr_specific_status_0", 0x04,
       "System error amplifier: Sensor CH1 downstream"
       "|049Systemfehler Verstaerker: Sensor K1 stromabwaerts",
       true, {0}, {}, ""},
      {"xmtr_specific_status_0", 0x08, "System error amplifier: |049Systemfehler Verstaerker:",
       true, {0}, {}, ""},
      {"xmtr_specific_status_0", 0x10,
       "System error amplifier :EEPROM failure"
       "|049Systemfehler Verstaerker: EEPROM Fehler",
       true, {0}, {}, ""},
      {"xmtr_specific_status_0", 0x20, "System error amplifier: RAM failure|049Systemfehler Verstaerker: RAM Fehler",
       true, {0}, {}, ""},
      {"xmtr_specific_status_0", 0x40,
       "System error amplifier: Sensor CH2 downstream"
       "|049Systemfehler Verstaerker: Sensor K2 stromabwaerts",
       true, {0}, {}, ""},
      {"xmtr_specific_status_0", 0x80,
       "System error amplifier: EC_AMPLIFIER set"
       "|049Systemfehler Verstaerker: EC_AMPLIFIER gesetzt",
       true, {0}, {}, ""},
      {"xmtr_specific_status_1", 0x01,
       "System error amplifier: Signal CH1 too low"
       "|049Systemfehler Verstaerker: Signal K1 zu klein",
       true, {0}, {}, ""},
      {"xmtr_specific_status_1", 0x02,
       "System error amplifier: Signal CH2 too low"
       "|049Systemfehler Verstaerker: Signal K2 zu klein",
       true, {0}, {}, ""},
      {"xmtr_specific_status_1", 0x04,
       "System error amplifier: Sensor CH1 upstream"
       "|049Systemfehler Verstaerker: Sensor K1 stromaufwaerts",
       true, {0}, {}, ""},
      {"xmtr_specific_status_1", 0x08,
       "System error amplifier: Sensor CH2 upstream"
       "|049Systemfehler Verstaerker: Sensor K2 stromaufwaerts",
       true, {0}, {}, ""},
      {"xmtr_specific_status_1", 0x10,
       "System error amplifier: EPLD failure"
       "|049Systemfehler Verstaerker: EPLD Fehler",
       true, {0}, {}, ""},
      {"xmtr_specific_status_1", 0x20, "System error amplifier: |049Systemfehler Verstaerker:",
       true, {0}, {}, ""},
      {"xmtr_specific_status_1", 0x40,
       "System error amplifier: Amplifier reset"
       "|049Systemfehler Verstaerker: Reset Verstaerker",
       true, {0}, {}, ""},
      {"xmtr_specific_status_1", 0x80, " ",
       false, {}, {}, ""},
      {"xmtr_specific_status_2", 0x01,
       "System error amplifier: Sensor CH1 downstream"
       "|049Systemfehler Verstaerker: Sensor K1 stromabwaerts",
       true, {0}, {}, ""},
      {"xmtr_specific_status_2", 0x02,
       "System error amplifier: Sensor CH2 downstream"
       "|049Systemfehler Verstaerker: Sensor K2 stromabwaerts",
       true, {0}, {}, ""},
      {"xmtr_specific_status_2", 0x04,
       "System error amplifier: Signal CH1 too low"
       "|049Systemfehler Verstaerker: Signal K1 zu klein",
       true, {0}, {}, ""},
      {"xmtr_specific_status_2", 0x08,
       "System error amplifier: Signal CH2 too low"
       "|049Systemfehler Verstaerker: Signal K2 zu klein",
       true, {0}, {}, ""},
      {"xmtr_specific_status_2", 0x10,
       "System error amplifier: Sensor CH1 upstream"
       "|049Systemfehler Verstaerker: Sensor K1 stromaufwaerts",
       true, {0}, {}, ""},
      {"xmtr_specific_status_2", 0x20,
       "System error amplifier: Sensor CH2 upstream"
       "|049Systemfehler Verstaerker: Sensor K2 stromaufwaerts",
       true, {0}, {}, ""},
      {"xmtr_specific_status_2", 0x40,
       "System error amplifier: Sound veloc. CH1 out of range"
       "|049Systemfehler Verstaerker: Schallgesch. K1 ausser Bereich",
       true, {2, 7, 9}, {}, ""},
      {"xmtr_specific_status_2", 0x80,
       "System error amplifier: Sound veloc. CH2 out of range"
       "|049Systemfehler Verstaerker: Schallgesch. K2 ausser Bereich",
       true, {2, 7, 9}, {}, ""},
      {"xmtr_specific_status_3", 0x01, "No amplifier response|049Kein Datenempfang",
       true, {0, 7, 9, 12}, {{3, false, true}}, ""},
      {"xmtr_specific_status_3", 0x02, "Value not accepted|049Wert nicht uebernommen",
       true, {0, 6, 12}, {}, ""},
      {"xmtr_specific_status_3", 0x04,
       "System error COM-Module: EEPROM failure"
       "|049Systemfehler COM-Modul: EEPROM Fehler",
       true, {0, 7, 9, 12}, {{3, false, true}}, ""},
      {"xmtr_specific_status_3", 0x08, "System error COM-Module: RAM failure|049Systemfehler COM-Modul: RAM Fehler",
       true, {0, 7, 9, 12}, {{3, false, true}}, ""},
      {"xmtr_specific_status_3", 0x10, "System error COM-Module: ROM failure|049Systemfehler COM-Modul: ROM Fehler",
       true, {0, 7, 10, 12}, {{3, false, true}}, ""},
      {"xmtr_specific_status_3", 0x20,
       "System error COM-Module: Low voltage detected"
       "|049Systemfehler COM-Modul: Unterspannung detektiert",
       true, {0, 7, 9, 12}, {}, ""},
      {"xmtr_specific_status_3", 0x40,
       "System error COM-Module: Voltage reference"
       "|049Systemfehler COM-Modul: Spannungsreferenz",
       true, {0, 7, 9, 12}, {}, ""},
      {"xmtr_specific_status_3", 0x80,
       "System error COM-Module: EEPROM HW data error"
       "|049Systemfehler COM-Modul: EEPROM-HW-Daten Fehler",
       true, {0, 7, 9, 12}, {{3, false, true}}, "set_option_common_err"},
      {"xmtr_specific_status_4", 0x01,
       "System error COM-Module: EEPROM parameter data error"
       "|049Systemfehler COM-Modul: EEPROM-Parameter-Daten Fehler",
       true, {0, 6, 9, 12}, {{3, false, true}}, "set_option_parameter_err"},
      {"xmtr_specific_status_4", 0x02,
       "System error COM-Module:EEPROM totalizer data error"
       "|049Systemfehler COM-Modul: EEPROM-Totalisator-Daten Fehler",
       true, {0, 7, 9, 12}, {}, "set_option_totalizer_err"},
      {"xmtr_specific_status_4", 0x04,
       "System error amplifier: Software version incompatible"
       "|049Systemfehler Verstaerker: Software Version inkompatibel",
       true, {0, 7, 10, 12}, {{3, false, true}}, ""},
      {"xmtr_specific_status_4", 0x08,
       "System error amplifier: Hardware version incompatble"
       "|049Systemfehler Verstaerker: Hardware Version incompatibel",
       true, {0, 10, 12}, {{3, false, true}}, ""},
      {"xmtr_specific_status_4", 0x10,
       "System error amplifier: Software typ changed"
       "|049Systemfehler Verstaerker: Software Typ ausgetauscht",
       true, {0, 6, 9, 12}, {}, ""},
      {"xmtr_specific_status_4", 0x20,
       "System error COM-Module: EEPROM default values"
       "|049Systemfehler COM-Modul: EEPROM-Default Werte",
       true, {0, 9, 7, 12}, {}, ""},
      {"xmtr_specific_status_4", 0x40,
       "System error COM-Module: Hardware typ incompatible"
       "|049Systemfehler COM-Modul: Hardware Typ inkompatibel",
       true, {0, 10, 12}, {{3, false, true}}, ""},
      {"xmtr_specific_status_4", 0x80,
       "System error COM-Module: Bus parameter error"
       "|049Systemfehler COM-Modul: Fehler Busparameter",
       true, {0, 10, 12}, {{3, false, true}}, ""},
      {"xmtr_specific_status_5", 0x01,
       "System error COM-Module: Software typ changed"
       "|049Systemfehler COM-Modul: Software Typ ausgetauscht",
       true, {1, 6, 9, 12}, {}, ""},
      {"xmtr_specific_status_5", 0x02,
       "System error COM-Module: Software downgrade not possible"
       "|049Systemfehler COM-Modul: Software Downgrade nicht moeglich",
       true, {1, 10, 12}, {{3, false, true}}, ""},
      {"xmtr_specific_status_5", 0x04,
       "System error power-supply: Low voltage detected"
       "|049Systemfehler Netzteil: Unterspannung detektiert",
       true, {0, 10}, {}, ""},
      {"xmtr_specific_status_5", 0x08,
       "System error power-supply: power fail without error relay"
       "|049Systemfehler Netzteil: kein Stoerungsrelais",
       true, {0}, {}, ""},
      {"xmtr_specific_status_5", 0x10,
       "System error power-supply: power fail with error relay"
       "|049Systemfehler Netzteil: Stoerungsrelais",
       true, {0}, {}, ""},
      {"xmtr_specific_status_5", 0x20, "System error COM-Module: Com-Module reset|049Systemfehler COM-Modul: Reset",
       true, {0}, {}, ""},
      {"xmtr_specific_status_5", 0x40,
       "System error COM-Module: Sensor configuration not possible"
       "|049Systemfehler COM-Modul: Sensorkonfiguration nicht moeglich",
       true, {0, 7, 9}, {}, ""},
      {"xmtr_specific_status_5", 0x80, " ",
       true, {0}, {}, ""},
      {"xmtr_specific_status_6", 0x01,
       "System warning amplifier: WC_SENSOR_DEFAULT_PRO_PARAM set"
       "|049Systemwarnung Verstaerker: WC_SENSOR_DEFAULT_PRO_PARAM gesetzt",
       true, {1, 7, 12}, {}, ""},
      {"xmtr_specific_status_6", 0x02,
       "System warning amplifier: Sound veloc. CH1 out of range"
       "|049Systemwarnung Verstaerker: Schallgesch. K1 ausser Bereich",
       true, {2, 7, 9}, {}, ""},
      {"xmtr_specific_status_6", 0x04,
       "System warning amplifier: Sound veloc. CH2 out of range"
       "|049Systemwarnung Verstaerker: Schallgesch. K2 ausser Bereich",
       true, {2, 7, 9}, {}, ""},
      {"xmtr_specific_status_6", 0x08, "Slug flow conditions CH1|049Medium inhomogen K1",
       true, {2, 7}, {}, ""},
      {"xmtr_specific_status_6", 0x10, "Slug flow conditions CH2|049Medium inhomogen K2",
       true, {2, 7}, {}, ""},
      {"xmtr_specific_status_6", 0x20, " ",
       false, {}, {}, ""},
      {"xmtr_specific_status_6", 0x40, "Zero adjust CH1 not possible|049Nullpunktabgleich K1 nicht moeglich",
       true, {1, 6, 9, 12}, {}, ""},
      {"xmtr_specific_status_6", 0x80, "Zero adjust CH2 not possible|049Nullpunktabgleich K2 nicht moeglich",
       true, {1, 6, 9, 12}, {}, ""},
      {"xmtr_specific_status_7", 0x01, "Current output 1 overflow|049Stromausgang 1 am Anschlag",
       true, {1, 7, 9}, {{3, false, true}}, ""},
      {"xmtr_specific_status_7", 0x02, "Current output 2 overflow|049Stromausgang 2 am Anschlag",
       true, {1, 7, 9}, {{3, false, true}}, ""},
      {"xmtr_specific_status_7", 0x04, "Frequency output overflow|049Frequenzausgang am Anschlag",
       true, {1, 7, 9}, {{3, false, true}}, ""},
      {"xmtr_specific_status_7", 0x08, " ",
       false, {}, {}, ""},
      {"xmtr_specific_status_7", 0x10, "Batch time exceeded|049Dosierzeit ueberschritten",
       true, {7, 9}, {}, ""},
      {"xmtr_specific_status_7", 0x20, " ",
       false, {}, {}, ""},
      {"xmtr_specific_status_7", 0x40, " ",
       false, {}, {}, ""},
      {"xmtr_specific_status_7", 0x80, " ",
       false, {}, {}, ""},
      {"xmtr_specific_status_8", 0x01, "Positive zero return active|049Messwertunterdrueckung aktiv",
       true, {1, 7, 9, 12}, {{3, true, true}}, ""},
      {"xmtr_specific_status_8", 0x02, "Positive zero return CH1 active|049Messwertunterdrueckung K1 aktiv",
       true, {1, 7, 9, 12}, {{3, true, true}}, ""},
      {"xmtr_specific_status_8", 0x04, "Frequency output simulation active|049Frequenzausgang Simulation aktiv",
       true, {1, 7, 9, 12}, {{3, true, true}}, ""},
      {"xmtr_specific_status_8", 0x08, "Batching is running|049Abfuellvorgang laeuft",
       true, {1, 7, 9, 12}, {}, ""},
      {"xmtr_specific_status_8", 0x10, "Positive zero return CH2 active|049Messwertunterdrueckung K2 aktiv",
       true, {1, 7, 9, 12}, {{3, true, true}}, ""},
      {"xmtr_specific_status_8", 0x20, "Current output 1 simulation active|049Stromausgang 1 Simulation aktiv",
       true, {1, 7, 9, 12}, {{3, true, true}}, ""},
      {"xmtr_specific_status_8", 0x40, "Current output 2 simulation acitve|049Stromausgang 2 Simulation aktiv",
       true, {1, 7, 9, 12}, {{3, true, true}}, ""},
      {"xmtr_specific_status_8", 0x80, " ",
       false, {}, {}, ""},
      {"xmtr_specific_status_9", 0x01, "Wall thickness measurement CH1 active|049Wandstaerkemessung K1 aktiv",
       true, {1, 7}, {}, ""},
      {"xmtr_specific_status_9", 0x02, "Wall thickness measurement CH2 active|049Wandstaerkemessung K2 aktiv",
       true, {1, 7}, {}, ""},
      {"xmtr_specific_status_9", 0x04,
       "Wall thickness calibration CH1 not okay"
       "|049Wandstaerke Kalibration K1 nicht in Ordnung",
       true, {1, 7}, {}, ""},
      {"xmtr_specific_status_9", 0x08,
       "Wall thickness calibration CH2 not okay"
       "|049Wandstaerke Kalibration K2 nicht in Ordnung",
       true, {1, 7}, {}, ""},
      {"xmtr_specific_status_9", 0x10, "S: Sensor CH1 incompatible|049S: Sensor K1 inkompatibel",
       true, {0, 7}, {}, ""},
      {"xmtr_specific_status_9", 0x20, "S: Sensor CH2 incompatible|049S: Sensor K2 inkompatibel",
       true, {0, 7}, {}, ""},
      {"xmtr_specific_status_9", 0x40, "S: Sensor CH1 simulation active|049S: Sensor K1 Simulation aktiv",
       true, {0, 7}, {}, ""},
      {"xmtr_specific_status_9", 0x80, "S: Sensor CH2 simulation active|049S: Sensor K2 Simulation aktiv",
       true, {0, 7}, {}, ""},
  };
  // push_back keeps each variable's cases in listed order, which the index-by-index comparison
  // below relies on.
  std::map<std::string, std::vector<Case>> expected;
  for (const auto& c : cases) expected[c.name].push_back(c);
  // These are the twelve bit-enumerated variables. The size check on the next line catches a case
  // list that names a variable outside them or leaves one out.
  std::set<std::string> with_bits = {"comm_status", "device_status"};
  with_bits.insert(kTransmitterStatus.begin(), kTransmitterStatus.end());
  EXPECT_EQ(expected.size(), with_bits.size());
  for (const auto& name : with_bits) {
    SCOPED_TRACE(name);
    // The status classes of each bit in the order they are switched on.
    std::vector<std::vector<std::int32_t>> switched_on;
    // Collects the classes switched on since the most recent bit object was created.
    std::vector<std::int32_t> current;
    for (const auto& c : RecordedVarAttrs(name)) {
      // A new bit object starts a fresh list, so a bit without a status object snapshots an empty
      // vector.
      if (c.iface == "new" && c.member == "BitEnumValue") current.clear();
      if (c.iface == "IStatusClasses" && c.member == "SetStatusClass") {
        EXPECT_TRUE(c.args.ends_with(", True")) << c.args;
        // std::stoi parses the leading index and stops at the comma. For example, "12, True" gives
        // 12.
        current.push_back(std::stoi(c.args));
      }
      // Takes a snapshot when the bit is added, giving one entry per bit in addition order. This
      // assumes a bit's classes are all set between its creation and its AddBitEnumValue.
      if (c.iface == "ITypeDescriptor" && c.member == "AddBitEnumValue") switched_on.push_back(current);
    }
    const std::vector<Bit> bits = Bits(name);
    const std::vector<Case>& want = expected[name];
    // Both lengths are asserted so that indexing bits and switched_on in the loop below stays in
    // range.
    ASSERT_EQ(bits.size(), want.size());
    ASSERT_EQ(switched_on.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE("bit " + std::to_string(want[i].mask));
      EXPECT_EQ(bits[i].mask, want[i].mask);
      EXPECT_EQ(bits[i].description, want[i].description);
      EXPECT_EQ(bits[i].has_status_object, want[i].has_status_object);
      EXPECT_EQ(switched_on[i], want[i].status_classes);
      EXPECT_EQ(bits[i].output_classes, want[i].output_classes);
      EXPECT_EQ(bits[i].action, want[i].action);
    }
  }
}

TEST_F(UniversalStatus, HelpsOfTheHartStatusVariables) {
  // Only three variables are covered here. response_code has no kt section, which
  // ResponseCodeDescribesSuccessOnly checks separately.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"response_code",
       "Command Specific Response Code- Data that is returned in the Field Device response, that indicates the "
       "relative success of the Command sent in the Host request. This information may relate to the Data of the "
       "Host request or to the command itself."
       "|fr|Code de réponse propre à la commande- Information contenue dans la réponse de l'instrument indiquant le "
       "succès relatif de la commande contenue dans la requête de l'hôte. Cette information peut se rapporter aux "
       "données de la requête de l'hôte ou à la commande elle-même."
       "|de|Befehlspezifischer Antwortcode- Daten, die in der Antwort des Feldgerätes enthalten sind. Dies zeigt den "
       "Erfolg der vom Abfragemedium gestellten Anforderung. Die Daten können sich auf die Anforderung beziehen, oder "
       "auf den Befehl selbst."},
      {"comm_status",
       "Communications Error Summary- The Field Device has detected the following error condition while attempting "
       "to receive the Host request. Therefore the Command was not accepted, and the Host request caused no change "
       "to occur in the Field Device."
       "|fr|Compte rendu d'erreur de communication- L'instrument a détecté l'erreur suivante en tentant de recevoir "
       "la requête de l'hôte. La commande n'a donc pas été prise en compte et la requête de l'hôte n'a eu aucun effet "
       "sur l'instrument."
       "|de|Summe Kommunikationsfehler- Das Feldgerät hat die folgenden Fehlerzustände festgestellt während des "
       "Versuchs die Anforderungen vom Abfragemedium zu empfangen. Deshalb wurden die Befehle nicht durchgeführt und "
       "die Daten im Feldgerät blieben unverändert."
       "|kt|tuusinn era- naiyou - hosutonoyoukyuunitaisi fwi-rudodebaisuga tuginoyouna zyoutainotoki "
       "era-ninarimasu. komanndowo uketorenaitoki, hosutono youkyuunitasi fwi-rudodebaisuga "
       "hennkoudekinairibaaai."},
      {"device_status",
       "Field Device Status- Data indicating that the Field Device has detected condition(s) in the Field Device "
       "relating to: its hardware / the validity of a variable / its operating status / an internal process."
       "|fr|Etat d'instrument- Données indiquant que l'instrument a détecté, à son niveau, une ou plusieurs "
       "conditions relatives à son module électronique / à la validité d'une variable / à son état de "
       "fonctionnement / à un processus interne."
       "|de|Status Feldgerät- Daten die anzeigen, daß das Feldgerät Zustandsveränderungen festgestellt hat in "
       "Verbindung mit: seinen Bauteilen /die Zulässigkeit von Variablen /seiner Arbeitsweise /ein interner Prozeß."
       "|kt|fwi-rudodebaisu sute-tasu - fwi-rudodebaisuno ha-dowhea / bariaburuno zyoutai / opere-thinngu "
       "sute-tasu / naibusyorinitaisite kennsyutusareta konndhisyonnwo hyouzisimasu."},
  };
  for (const auto& [name, help] : cases) EXPECT_EQ(Host().ComputeVarAttrs(*Model(), name)->GetHelp(), help) << name;
}

// One rule for the ten transmitter-specific bytes: the group number in the
// label and once in each language section of the help.
TEST_F(UniversalStatus, TransmitterStatusLabelsAndHelpsFollowTheGroupNumber) {
  // The reference help for group 1. The expected help of every other group comes from replacing
  // each '1' in this text with that group's number.
  const std::string help_of_group_1 =
      "Field Device Specific Status Byte 1- Data that has Field Device status information relating to: failures / "
      "warnings / status of process's."
      "|fr|Octet d'état d'instrument 1- Octet contenant des informations d'état relatives à des défaillances / des "
      "avertissements / des procédés."
      "|de|Feldgerätspezifischer Zustand Byte 1- Daten über feldgerätespezifische Informationen wie: Ausfall / "
      "Warnungen / Prozeßzustand."
      "|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito 1 - kosyou / keikoku / purosesuno sute-tasuni "
      "kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu.";
  // This guard matters because Replaced changes every '1'. Any other '1' in the text would also be
  // rewritten, and the expected helps would be wrong.
  ASSERT_EQ(std::count(help_of_group_1.begin(), help_of_group_1.end(), '1'), 4);  // once per section
  // Paired by index with kTransmitterStatus, so _0 to _5 map to 1 to 6 and _6 to _9 map to 15 to
  // 18. For example, xmtr_specific_status_7 must read "Status group 16".
  const std::vector<std::string> groups = {"1", "2", "3", "4", "5", "6", "15", "16", "17", "18"};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::string& n = groups[i];
    SCOPED_TRACE(kTransmitterStatus[i]);
    auto obj = Host().ComputeVarAttrs(*Model(), kTransmitterStatus[i]);
    // The kt section has no space before the number, unlike the other three sections.
    EXPECT_EQ(obj->GetLabel(),
              "Status group " + n + "|fr|Groupe états " + n + "|de|Zustandsgruppe " + n + "|kt|sute-tasu guru-pu" + n);
    // For example, with group 15, "Byte 1-" becomes "Byte 15-" in each of the four sections.
    EXPECT_EQ(obj->GetHelp(), Replaced(help_of_group_1, "1", n));
  }
}

TEST_F(UniversalStatus, ResponseCodeDescribesSuccessOnly) {
  auto obj = Host().ComputeVarAttrs(*Model(), "response_code");
  // response_code carries no label at all.
  EXPECT_FALSE(obj->GetLabel());
  // value_or("") turns a missing help into an empty string, so the find checks fail cleanly
  // instead of dereferencing nothing.
  const std::string help = obj->GetHelp().value_or("");
  // Checks the joint between the fr and de sections, and the next check confirms there is no kt
  // section at all.
  EXPECT_NE(help.find("ou à la commande elle-même.|de|Befehlspezifischer Antwortcode- "), std::string::npos);
  EXPECT_EQ(help.find("|kt|"), std::string::npos);
  auto entries = obj->GetTypeDescriptor()->GetEnumValues();
  // Only the value 0 is described, as success, and it has no help text.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->GetValue(), 0);
  EXPECT_EQ(entries[0]->GetDescription(), "Success|fr|Succès|de|Erfolg|kt|seikou");
  EXPECT_EQ(entries[0]->GetHelp(), "");
}

TEST_F(UniversalStatus, DeviceStatusRunsTheSummaryUpdateAfterEveryRead) {
  auto obj = Host().ComputeVarAttrs(*Model(), "device_status");
  // device_status has a label with only a de section. It attaches exactly one post-read method and
  // no pre-edit or post-edit actions.
  EXPECT_EQ(obj->GetLabel(), "Device status|de|Gerätestatus");
  auto first = obj->GetPostReadActions();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->GetCount(), 1);
  EXPECT_EQ(first->GetAt(0)->GetName(), "header_status_update");
  EXPECT_EQ(first->GetAt(0)->GetKind(), host::kMethod);
  EXPECT_FALSE(obj->GetPreEditActions());
  EXPECT_FALSE(obj->GetPostEditActions());
  // A fresh list on every request.
  Host().ComputeVarAttrs(*Model(), "device_status");
  // Compares raw pointers. The second computation must install a new list object, not return or
  // mutate the first one, and the new list must again hold a single entry.
  EXPECT_NE(obj->GetPostReadActions().Get(), first.Get());
  EXPECT_EQ(obj->GetPostReadActions()->GetCount(), 1);
}

// Write-only while the last exchange was clean and the summary says OK,
// read-only while it reports errors, both after a communication error, when
// header_state is not read.
TEST_F(UniversalStatus, HeaderStatusHandlingFollowsCommunicationAndSummary) {
  // One row per input pair. read and write are the expected handling flags 1 and 0, and the read
  // counts and call lists come from the recorded calls.
  struct Case {
    std::int32_t communication;
    std::int32_t state;
    bool read, write;
    std::size_t communication_reads, state_reads;
    std::vector<std::string> handling_calls;
    // Defaults to no reads. Every current row lists its reads explicitly.
    std::vector<std::string> reads_in_order = {};
  };
  // The recorded argument text of a GetVariable read for each input.
  const std::string communication = "ref(__QRV__LASTCOMMUNICATIONSTATUS,0)", state = "ref(header_state,0)";
  // With communication 0, header_state decides: 0 gives write-only and 1 gives read-only. With
  // communication 4, header_state is never read and both flags end up on. Every row starts by
  // clearing handling 0 and then 1 before setting the flags it needs.
  const std::vector<Case> cases = {
      {0, 0, false, true, 1, 1, {"0, False", "1, False", "0, True"}, {communication, state}},
      {0, 1, true, false, 1, 1, {"0, False", "1, False", "1, True"}, {communication, state}},
      {4, 0, true, true, 1, 0, {"0, False", "1, False", "1, True", "0, True"}, {communication}},
      {4, 1, true, true, 1, 0, {"0, False", "1, False", "1, True", "0, True"}, {communication}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("communication " + std::to_string(c.communication) + ", state " + std::to_string(c.state));
    // Both inputs are set before each pass, so no row depends on the value left by the previous
    // one.
    Host().SetValue("__QRV__LASTCOMMUNICATIONSTATUS", Variant::Long(c.communication));
    Host().SetValue("header_state", Variant::Long(c.state));
    host::CallRecorder rec;
    ComPtr<host::IVariableAttrs> obj;
    {
      host::ScopedRecording on(rec);
      obj = Host().ComputeVarAttrs(*Model(), "header_status");
    }
    EXPECT_EQ(obj->GetHandling(1), c.read);
    EXPECT_EQ(obj->GetHandling(0), c.write);
    EXPECT_EQ(Reads(rec, "__QRV__LASTCOMMUNICATIONSTATUS"), c.communication_reads);
    EXPECT_EQ(Reads(rec, "header_state"), c.state_reads);
    // The total GetVariable count equals the two per-variable counts, so header_status reads no
    // other variable.
    EXPECT_EQ(rec.Count("IKernel", "GetVariable"), c.communication_reads + c.state_reads);
    // The communication status is read first; header_state only after it.
    std::vector<std::string> reads;
    for (const auto& call : rec.Filter("IKernel", "GetVariable")) reads.push_back(call.args);
    EXPECT_EQ(reads, c.reads_in_order);
    std::vector<std::string> handling;
    for (const auto& call : rec.Filter("IVariableAttrs", "SetHandling")) handling.push_back(call.args);
    EXPECT_EQ(handling, c.handling_calls);
  }
}

TEST_F(UniversalStatus, HeaderStatusOffersOkAndErrors) {
  auto obj = Host().ComputeVarAttrs(*Model(), "header_status");
  EXPECT_EQ(obj->GetLabel(), "Device status|de|Gerätestatus");
  EXPECT_FALSE(obj->GetHelp());
  auto flags = obj->GetClass();
  // Probes flags 0 through 12 and expects only flag 12 to be on.
  for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(flags->GetFlag(i), i == 12) << i;
  auto td = obj->GetTypeDescriptor();
  EXPECT_EQ(td->GetType(), 4);
  // Type 4 with a maximum enum value of 1 matches the two entries, 0 and 1, checked below.
  EXPECT_EQ(td->GetMaxEnumValue(), 1);
  std::vector<std::pair<std::int32_t, std::string>> entries;
  for (auto& e : td->GetEnumValues()) {
    entries.push_back({e->GetValue(), e->GetDescription()});
    EXPECT_EQ(e->GetHelp(), "");
  }
  EXPECT_EQ(entries, (std::vector<std::pair<std::int32_t, std::string>>{
                         {0, "System OK"}, {1, "Errors, see menu Diagnosis|de|Fehler, siehe Menü Diagnose"}}));
}

TEST_F(UniversalStatus, HeaderStateIsAPlainIntegerOnAFreshDescriptor) {
  auto obj = Host().Variable("header_state");
  // Keeps the descriptor held before the computation, so the check below can show that the module
  // installs a new descriptor instead of editing the old one.
  auto before = obj->GetTypeDescriptor();
  Host().ComputeVarAttrs(*Model(), "header_state");
  auto td = obj->GetTypeDescriptor();
  EXPECT_NE(td.Get(), before.Get());
  EXPECT_EQ(obj->GetLabel(), "Device status|de|Gerätestatus");
  EXPECT_FALSE(obj->GetHelp());
  EXPECT_EQ(td->GetType(), 2);
  EXPECT_EQ(td->GetSize(), 1);
  EXPECT_EQ(td->GetScalingFactor(), Variant::Integer(1));
  EXPECT_EQ(td->GetDisplayFormat(), "%G");
  EXPECT_EQ(td->GetEditFormat(), "%G");
  EXPECT_EQ(td->GetArithmeticOption(), 0);
  // No lower or upper limit is set at index 0, so both come back as empty variants.
  EXPECT_TRUE(td->GetMinValue(0).IsEmpty());
  EXPECT_TRUE(td->GetMaxValue(0).IsEmpty());
}

}  // namespace
