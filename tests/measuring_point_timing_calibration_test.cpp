// Time measurement, signal diagnostics and calibration of both channels,
// through the module's dispatch: validity over every configuration with and
// without the service code and the wall-thickness mode, the fixed attributes
// (class order, constant units, formats, limits), handling with write
// protection, the reads one request makes, and the zero-point adjustment's
// entries and option method.
#include <set>

#include "tests/measuring_point_support.h"

namespace {

using host::Variant;

// An empty fixture: the tests use only what the host fixture it derives from provides.
class TimingCalibration : public qrvtest::MeasuringPointHost {};

// The transconf values under which channel 1's variables can be valid. Values 3, 4, 7 and 8 serve
// both channels, while 1 and 5 serve only channel 1. Any other value, -1, 0, 9 and 10 among them,
// leaves the variable invalid whatever the code and mode.
const std::set<std::int64_t> kActiveCh1{1, 3, 4, 5, 7, 8};
// Channel 2's set mirrors channel 1's, with 2 and 6 in place of 1 and 5.
const std::set<std::int64_t> kActiveCh2{2, 3, 4, 6, 7, 8};

// The condition a variable needs beyond an active configuration. ServiceCode means hartaccesscode
// must equal kServiceCode. NoWallThickness means the channel's own measurecd must be 1.
enum class Needs { Nothing, ServiceCode, NoWallThickness };

struct ValidityCase {
  const char* name;
  Needs needs;
};

// Channel 1's time-measurement and calibration variables; the writability test walks this table as
// well.
const ValidityCase kChannel1[] = {
    {"flowdelta1", Needs::ServiceCode},    {"flow1runtime1", Needs::ServiceCode}, {"flow1runtime2", Needs::ServiceCode},
    {"flowspeed1", Needs::ServiceCode},    {"minsvelocliq1", Needs::ServiceCode}, {"maxsvelocliq1", Needs::ServiceCode},
    {"signalgain1", Needs::Nothing},       {"calf1", Needs::ServiceCode},         {"corrfactor1", Needs::Nothing},
    {"pipo1", Needs::Nothing},             {"pipoadjust1", Needs::NoWallThickness},
};
const ValidityCase kChannel2[] = {
    {"flowdelta2", Needs::ServiceCode},    {"flow2runtime1", Needs::ServiceCode}, {"flow2runtime2", Needs::ServiceCode},
    {"flowspeed2", Needs::ServiceCode},    {"minsvelocliq2", Needs::ServiceCode}, {"maxsvelocliq2", Needs::ServiceCode},
    {"signalgain2", Needs::Nothing},       {"calf2", Needs::ServiceCode},         {"corrfactor2", Needs::Nothing},
    {"pipo2", Needs::Nothing},             {"pipoadjust2", Needs::NoWallThickness},
};

TEST_F(TimingCalibration, ValidityFollowsTheChannelServiceCodeAndWallThicknessMode) {
  // Only kServiceCode satisfies Needs::ServiceCode: the customer code counts the same as no code.
  for (std::int64_t code : {kServiceCode, kCustomerCode, std::int64_t{0}}) {
    for (std::int64_t mode : {1, 2, 3}) {
      Set("hartaccesscode", code);
      // Each channel's own mode: the other channel's must not count.
      Set("measurecd1", mode);
      // When channel 1 is in mode 1, channel 2 gets 2; otherwise channel 2 gets 1. So pipoadjust1
      // can be valid only in the mode-1 run, and pipoadjust2 only in the mode-2 and mode-3 runs.
      Set("measurecd2", mode == 1 ? 2 : 1);
      // Starting at -1 and running to 10 puts values outside both active sets on either side.
      for (std::int64_t transconf = -1; transconf <= 10; ++transconf) {
        Set("transconf", transconf);
        for (int channel : {1, 2}) {
          const bool active = (channel == 1 ? kActiveCh1 : kActiveCh2).contains(transconf);
          // Recomputes the mode each channel was given above, to see whether it is 1.
          const bool mode_off = (channel == 1 ? mode : (mode == 1 ? 2 : 1)) == 1;
          for (const auto& c : channel == 1 ? kChannel1 : kChannel2) {
            // With transconf 6 and the customer code, flowdelta2 is active but not valid, since it
            // needs the service code. pipo2 under the same settings is valid.
            const bool expected = active && (c.needs != Needs::ServiceCode || code == kServiceCode) &&
                                  (c.needs != Needs::NoWallThickness || mode_off);
            EXPECT_EQ(Valid(c.name), expected) << c.name << " transconf " << transconf << " code " << code
                                               << " mode " << mode;
            // The attribute computation must report the same validity as the validity check.
            EXPECT_EQ(Attrs(c.name)->GetValidity(), expected) << c.name << " transconf " << transconf;
          }
        }
      }
    }
  }
}

TEST_F(TimingCalibration, FixedAttributesOfBothChannels) {
  struct Case {
    const char* name;
    const char* label;
    // The order is compared, so a reordering of the flag calls fails.
    std::vector<std::string> flags;  // in the order set
    const char* unit;                // nullptr: none set
    const char* display;
    const char* edit;
    // Only the cases with a constant unit have a U in their expected order.
    const char* order;  // blocks after validity
  };
  // Most variables share one of these two flag lists; the signal gains have lists of their own,
  // and the two channels' lists differ.
  const std::vector<std::string> dynamic{"11", "8", "9"}, correction{"11", "8"};
  // Labels are compared exactly. They are not marked alike across channels: flowspeed2's label
  // carries no channel mark, and the shared labels carry none.
  const Case cases[] = {
      {"flowdelta1", "Delta T CH1|049Delta T K1", dynamic, "ns", ".2f", "%G", "LCDUT"},
      {"flowdelta2", "Delta T CH2|049Delta T K2", dynamic, "ns", ".2f", "%G", "LCDUT"},
      {"flow1runtime1", "Act.trans.time CH1|049Gemess.Laufzeit K1", dynamic, "us", ".4f", "%G", "LCDUT"},
      {"flow2runtime1", "Act.trans.time CH2|049Gemess.Laufzeit K2", dynamic, "us", ".4f", "%G", "LCDUT"},
      {"flow1runtime2", "Nom.trans.time CH1|049Soll Laufzeit K1", dynamic, "us", ".4f", "%G", "LCDUT"},
      {"flow2runtime2", "Nom.trans.time CH2|049Soll Laufzeit K2", dynamic, "us", ".4f", "%G", "LCDUT"},
      {"flowspeed1", "Flow velocity CH1|049Durchfl.geschw. K1", correction, nullptr, ".2f", "%G", "LCDT"},
      {"flowspeed2", "Flow velocity|049Durchfl.geschw.", correction, nullptr, ".2f", "%G", "LCDT"},
      {"minsvelocliq1", "Min.S.Veloc.Liq|049Min.Schallg.Flues", correction, nullptr, ".0f", ".0f", "LCDT"},
      {"minsvelocliq2", "Min.S.Veloc.Liq|049Min.Schallg.Flues", correction, nullptr, ".0f", ".0f", "LCDT"},
      {"maxsvelocliq1", "Max.S.Veloc.Liq|049Max.Schallg.Flues", correction, nullptr, ".0f", ".0f", "LCDT"},
      {"maxsvelocliq2", "Max.S.Veloc.Liq|049Max.Schallg.Flues", correction, nullptr, ".0f", ".0f", "LCDT"},
      {"signalgain1", "Sig.strength CH1|049Signalstaerke K1", {"8", "9"}, nullptr, ".0f", "%G", "LCDT"},
      {"signalgain2", "Sig.strength CH2|049Signalstaerke K2", {"8"}, nullptr, ".0f", "%G", "LCDT"},
      {"calf1", "Cal. factor|049K-Faktor", correction, nullptr, ".4f", "%G", "LCDT"},
      {"calf2", "Cal. factor|049K-Faktor", correction, nullptr, ".4f", "%G", "LCDT"},
      {"corrfactor1", "Corr. factor|049Korrekturfaktor", correction, nullptr, ".4f", ".4f", "LCDT"},
      {"corrfactor2", "Corr. factor|049Korrekturfaktor", correction, nullptr, ".4f", ".4f", "LCDT"},
      {"pipo1", "Zeropoint|049Nullpunkt", correction, nullptr, ".2f", ".2f", "LCDT"},
      {"pipo2", "Zeropoint|049Nullpunkt", correction, nullptr, ".2f", ".2f", "LCDT"},
  };
  // The configuration and code decide validity only.
  for (std::int64_t transconf : {0, 4}) {
    // Transconf 0 with no code leaves every listed variable invalid. Transconf 4 with the service
    // code makes each of them valid, because 4 is in both active sets.
    Set("transconf", transconf);
    // The attributes must come out the same both ways.
    Set("hartaccesscode", transconf == 4 ? kServiceCode : 0);
    for (const auto& c : cases) {
      const auto calls = RecordedVarAttrs(c.name);
      EXPECT_EQ(qrvtest::BlockOrder(calls), c.order) << c.name;
      EXPECT_EQ(FlagsSet(calls), c.flags) << c.name;
      // Exactly one SetTypeDescriptor call per computation, unlike pipoadjust, which keeps the
      // host's descriptor.
      EXPECT_EQ(Count(calls, "IVariableAttrs", "SetTypeDescriptor"), 1u) << c.name << ": a fresh descriptor";
      auto v = Host().Variable(c.name);
      EXPECT_EQ(v->GetLabel(), c.label) << c.name;
      EXPECT_FALSE(v->GetHelp().has_value()) << c.name;
      // A null unit in the table means the host must report no constant unit at all, not an empty
      // one.
      EXPECT_EQ(v->GetConstantUnit(), c.unit ? std::optional<std::string>(c.unit) : std::nullopt) << c.name;
      auto t = v->GetTypeDescriptor();
      EXPECT_EQ(t->GetType(), 0) << c.name;
      EXPECT_EQ(t->GetDisplayFormat(), c.display) << c.name;
      EXPECT_EQ(t->GetEditFormat(), c.edit) << c.name;
      // None of these variables gets pre-edit actions; only the zero-point adjustment has one.
      EXPECT_FALSE(v->GetPreEditActions()) << c.name;
    }
  }
}

TEST_F(TimingCalibration, LimitsKeepTheirSubtypes) {
  struct Case {
    const char* name;
    Variant min, max;
  };
  // Each bound is expected with its own subtype: corrfactor's lower bound is the Double 0.5, but
  // its upper bound is the Integer 2.
  const Case cases[] = {
      {"corrfactor1", Variant::Double(0.5), Variant::Integer(2)},
      {"corrfactor2", Variant::Double(0.5), Variant::Integer(2)},
      {"pipo1", Variant::Integer(-1000), Variant::Integer(1000)},
      {"pipo2", Variant::Integer(-1000), Variant::Integer(1000)},
  };
  for (const auto& c : cases) {
    auto t = Attrs(c.name)->GetTypeDescriptor();
    // The message prints the bound actually found, subtype included.
    EXPECT_EQ(t->GetMinValue(0), c.min) << c.name << " " << t->GetMinValue(0).Describe();
    EXPECT_EQ(t->GetMaxValue(0), c.max) << c.name << " " << t->GetMaxValue(0).Describe();
  }
  // These variables set no limits, so both bounds must stay empty.
  for (const char* name : {"flowdelta1", "flowspeed2", "minsvelocliq1", "signalgain2", "calf1", "calf2"}) {
    auto t = Attrs(name)->GetTypeDescriptor();
    EXPECT_TRUE(t->GetMinValue(0).IsEmpty() && t->GetMaxValue(0).IsEmpty()) << name;
  }
}

TEST_F(TimingCalibration, OnlyTheSettingsAreWritableAndOnlyWithoutWriteProtection) {
  const std::set<std::string> settings{"minsvelocliq1", "maxsvelocliq1", "corrfactor1", "pipo1", "pipoadjust1",
                                       "minsvelocliq2", "maxsvelocliq2", "corrfactor2", "pipo2", "pipoadjust2"};
  // Any nonzero protection value, 1 or 253 alike, takes writing away from every setting.
  for (std::int64_t protect : {0, 1, 253}) {
    Set("write_protect", protect);
    // Iterating through pointers keeps each array's length, so the inner loop sees every entry.
    for (const auto* table : {&kChannel1, &kChannel2}) {
      for (const auto& c : *table) {
        auto v = Attrs(c.name);
        // Handling flag 1 is expected on for every variable, whatever the protection.
        EXPECT_TRUE(v->GetHandling(1)) << c.name;
        EXPECT_EQ(Writable(v), settings.contains(c.name) && protect == 0) << c.name << " protect " << protect;
      }
    }
  }
}

TEST_F(TimingCalibration, OneRequestReadsEachOperandAfreshInOrder) {
  Set("transconf", 1);  // the first member already decides
  Set("hartaccesscode", kServiceCode);
  // Six reads of transconf, as many as the members of each channel's active set. They happen even
  // though transconf 1 already matches the first member.
  const std::vector<std::string> six(6, "transconf");
  // Builds the expected sequence: the six configuration reads, followed by the reads particular to
  // a variable.
  auto with = [&six](std::initializer_list<std::string> more) {
    std::vector<std::string> reads = six;
    reads.insert(reads.end(), more);
    return reads;
  };
  struct Case {
    const char* name;
    std::vector<std::string> reads;
  };
  // The service-code variables add hartaccesscode, and the settings add write_protect. A setting
  // needing both reads the code first. The zero-point adjustment reads its own channel's mode,
  // then the protection, then its own annul flag.
  const Case cases[] = {
      {"flowdelta2", with({"hartaccesscode"})},
      {"maxsvelocliq1", with({"hartaccesscode", "write_protect"})},
      {"signalgain2", six},
      {"calf1", with({"hartaccesscode"})},
      {"pipo2", with({"write_protect"})},
      {"pipoadjust1", with({"measurecd1", "write_protect", "_pipoadj1annul"})},
      {"pipoadjust2", with({"measurecd2", "write_protect", "_pipoadj2annul"})},
  };
  // The whole sequence is compared, so a read left out, repeated or moved fails.
  for (const auto& c : cases) EXPECT_EQ(ReadNames(RecordedVarAttrs(c.name)), c.reads) << c.name;
}

TEST_F(TimingCalibration, ZeroPointAdjustmentOffersAnnulWhileItsFlagIsSet) {
  using EntryList = std::vector<std::pair<std::int32_t, std::string>>;
  const EntryList plain{{0, "Cancel|049Abbrechen"}, {1, "Start"}};
  // Entry 3 is appended after Start, never in between.
  const EntryList with_annul{{0, "Cancel|049Abbrechen"}, {1, "Start"}, {3, "Annul."}};
  for (int channel : {1, 2}) {
    const std::string name = "pipoadjust" + std::to_string(channel);
    const std::string flag = "_pipoadj" + std::to_string(channel) + "annul";
    // 3 - channel names the other channel's flag, so 1 and 2 trade places.
    const std::string other = "_pipoadj" + std::to_string(3 - channel) + "annul";
    // Only the value 1 offers Annul; 0 and 2 both give the plain list.
    for (std::int64_t value : {0, 1, 2}) {
      // The other channel's flag is varied so that it is seen to have no effect.
      for (std::int64_t other_value : {0, 1}) {
        Set(flag, value);
        Set(other, other_value);
        auto before = Host().Variable(name)->GetTypeDescriptor();
        auto calls = RecordedVarAttrs(name);
        auto v = Host().Variable(name);
        auto t = v->GetTypeDescriptor();
        // Pointer identity: the computation fills in the descriptor the host already holds instead
        // of setting a new one.
        EXPECT_EQ(t.Get(), before.Get()) << name << ": keeps the host's descriptor";
        EXPECT_EQ(t->GetType(), 4);
        EXPECT_EQ(t->GetSize(), 1);
        // The upper bound stays 3 even when entry 3 is not offered.
        EXPECT_EQ(t->GetMaxEnumValue(), 3) << name << " flag " << value;
        EXPECT_EQ(EntriesOf(v), value == 1 ? with_annul : plain) << name << " flag " << value;
        EXPECT_EQ(FlagsSet(calls), (std::vector<std::string>{"11", "8"})) << name;
        EXPECT_EQ(v->GetLabel(), "Zeropoint adjust|049Nullpunkt Abgl.");
        auto actions = v->GetPreEditActions();
        ASSERT_TRUE(actions) << name;
        ASSERT_EQ(actions->GetCount(), 1) << name;
        // The action's name carries the channel digit: set_pipoadj1 or set_pipoadj2.
        EXPECT_EQ(actions->GetAt(0)->GetName(), "set_pipoadj" + std::to_string(channel));
        EXPECT_EQ(actions->GetAt(0)->GetKind(), host::kMethod);
        EXPECT_FALSE(v->GetPostEditActions()) << name;
        EXPECT_FALSE(v->GetPostReadActions()) << name;
        // The action list comes after the handling and before the type.
        std::string blocks;
        for (const auto& c : calls) {
          if (c.iface == "IVariableAttrs" && c.member == "SetHandling") blocks += 'D';
          if (c.iface == "IVariableAttrs" && c.member == "SetPreEditActions") blocks += 'A';
          if (c.iface == "ITypeDescriptor" && c.member == "SetType") blocks += 'T';
        }
        // Takes the letters from just before the first A to the end, which must be exactly DAT.
        // The handling directly precedes the actions, the type follows them, and none of the three
        // calls comes later.
        EXPECT_EQ(blocks.substr(blocks.find('A') - 1), "DAT") << name;
      }
    }
  }
}

}  // namespace
