// The process-value streams through the loaded module: every stream's four
// members in order, with the texts every stream shares; what a path asking a
// stream for a member it does not define finds.
#include <gtest/gtest.h>

#include "frame/vocabulary.h"
#include "groups/groups.h"
#include "tests/groups_support.h"

namespace {

using qrvtest::MemberSeen;

// Reads stream members and labels through the groups host.
class Streams : public qrvtest::GroupsHost {};

// Gives each stream the variables expected for its DIGITAL_UNITS and DIGITAL_VALUE members; the
// other two members are the same in every stream.
struct StreamCase {
  const char* name;
  const char* unit;
  const char* value;
};

// In registration order.
constexpr StreamCase kStreams[] = {
    {"off_stream", "unit_0", "off_value"},
    {"calcvolflow_stream", "unitvolflow", "calcvolflow"},
    {"volumeflow1_stream", "unitvolflow", "volumeflow1"},
    {"volumeflow2_stream", "unitvolflow", "volumeflow2"},
    {"netvolflow_stream", "unitvolflow", "netvolflow"},
    {"totvolflow_stream", "unitvolflow", "totvolflow"},
    {"calcspeed_stream", "unitspeed", "calcspeed"},
    {"speed1_stream", "unitspeed", "speed1"},
    {"speed2_stream", "unitspeed", "speed2"},
    {"signalgain1_stream", "unit_0", "signalgain1"},
    {"signalgain2_stream", "unit_0", "signalgain2"},
    {"flowdelta1_stream", "unitnanoseconds", "flowdelta1"},
    {"flowdelta2_stream", "unitnanoseconds", "flowdelta2"},
    {"flow1runtime1_stream", "unitmicroseconds", "flow1runtime1"},
    {"flow2runtime1_stream", "unitmicroseconds", "flow2runtime1"},
    {"tot1_stream", "unitvol", "tot1"},
    {"tot1ovl_stream", "unit_0", "tot1ovl"},
    {"tot2_stream", "unitvol", "tot2"},
    {"tot2ovl_stream", "unit_0", "tot2ovl"},
};

// The nineteen streams fill collection names 0 to 18 in registration order, and DTMData follows
// directly at index 19.
TEST_F(Streams, NineteenStreamsInRegistrationOrderBeforeTheConnectionData) {
  ASSERT_EQ(groups::Streams().size(), 19u);
  for (std::size_t i = 0; i < 19; ++i) {
    EXPECT_EQ(groups::Streams()[i].name, kStreams[i].name);
    EXPECT_EQ(frame::kCollectionNames[i], kStreams[i].name);
  }
  EXPECT_EQ(frame::kCollectionNames[19], "DTMData");
}

TEST_F(Streams, EveryStreamHasItsUnitAndValueAndTheSharedAnalogValueAndPercentOfRange) {
  // The first stream's member texts are the reference that every other stream must repeat exactly.
  const auto first = Members("off_stream");
  ASSERT_EQ(first.size(), 4u);
  for (const auto& s : kStreams) {
    SCOPED_TRACE(s.name);
    const auto members = Members(s.name);
    ASSERT_EQ(members.size(), 4u);
    // The member order is fixed: the stream's unit and value first, then the analog output
    // iout1actcur and flow_percent_range, which every stream shares.
    const std::pair<const char*, const char*> expected[] = {
        {"DIGITAL_UNITS", s.unit},
        {"DIGITAL_VALUE", s.value},
        {"ANALOG_VALUE", "iout1actcur"},
        {"PERCENT_RANGE", "flow_percent_range"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(members[i].name, expected[i].first);
      EXPECT_EQ(members[i].ref, expected[i].second);
      EXPECT_EQ(members[i].kind, host::kVariable);
      // The texts are the same in every stream.
      EXPECT_EQ(members[i].description, first[i].description);
      EXPECT_EQ(members[i].help, first[i].help);
    }
    // A stream's label is its own name.
    EXPECT_EQ(Host().Find(s.name, host::kCollection).As<host::ICollectionAttrs>()->GetLabel(), s.name);
  }
}

TEST_F(Streams, MemberTextsAreTheFourLanguageTextsAsKept) {
  const auto m = Members("tot2ovl_stream");
  ASSERT_EQ(m.size(), 4u);
  // Descriptions keep every language in a single string, marked by "|fr|", "|de|" and "|kt|"; the
  // DIGITAL_VALUE description is empty.
  EXPECT_EQ(m[0].description, "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni");
  EXPECT_EQ(m[1].description, "");
  EXPECT_EQ(m[2].description, "AO|fr|AO|de|Analogausgang|kt|.b.AO.e.");
  EXPECT_EQ(m[3].description, "% rnge|fr|% éch|de|% Meßspanne|kt|% rennzi");
  EXPECT_TRUE(m[0].help.starts_with("Field Device Variable Unit- Engineering unit")) << m[0].help;
  EXPECT_TRUE(m[0].help.ends_with(".b.Upper .e.sennsa-rimiltutono hyouzini siyousaremasu.")) << m[0].help;
  EXPECT_TRUE(m[1].help.starts_with("Field Device Variable Value- Digital value")) << m[1].help;
  EXPECT_TRUE(m[2].help.starts_with("Analog Output Value- ")) << m[2].help;
  // The slip "Bedinungen" is the device's own.
  EXPECT_NE(m[3].help.find("Für normale Betriebsbedinungen."), std::string::npos) << m[3].help;
  // DIGITAL_VALUE is skipped here because its help is not required to contain the language
  // markers.
  for (const auto& member : m) {
    if (member.name == "DIGITAL_VALUE") continue;
    for (const char* marker : {"|fr|", "|de|", "|kt|"}) EXPECT_NE(member.help.find(marker), std::string::npos);
  }
}

TEST_F(Streams, ARepeatedRequestReplacesTheMembersAndReadsNothing) {
  host::CallRecorder rec;
  std::vector<MemberSeen> once, twice;
  {
    host::ScopedRecording on(rec);
    // Two identical requests must give equal lists of four members, and each one calls SetMembers,
    // so the second request replaces the members rather than adding to them.
    once = Members("speed2_stream");
    twice = Members("speed2_stream");
  }
  EXPECT_EQ(once, twice);
  EXPECT_EQ(twice.size(), 4u);
  EXPECT_EQ(rec.Count("IKernel"), 0u);
  EXPECT_EQ(rec.Count("ICollectionAttrs", "SetMembers"), 2u);
}

// The percent member's help is the help of the variable it designates, word for word.
TEST_F(Streams, ThePercentMemberCarriesThePercentOfRangeHelp) {
  // The variable's attributes are computed first so that it has help; value_or supplies "(none)"
  // when it has none, so the find below fails instead of throwing.
  Host().ComputeVarAttrs(*Model(), "flow_percent_range");
  const std::string help = Host().Variable("flow_percent_range")->GetHelp().value_or("(none)");
  EXPECT_NE(help.find("|de|Prozent Me\xC3\x9Fspanne- Variable, die den dig. Wert darstellt"), std::string::npos);
  for (const auto& m : Members("calcvolflow_stream")) {
    if (m.name == "PERCENT_RANGE") {
      // The shared percent member must carry this help verbatim.
      EXPECT_EQ(m.help, help);
    }
  }
}

// A member no stream defines finds nothing; the four every stream defines are found.
TEST_F(Streams, OnlyTheFourMemberNamesResolve) {
  // Resolves a member name on calcspeed_stream through the kernel and returns the designated
  // variable's name, or "" when nothing is found.
  auto find = [&](const char* member) {
    auto attrs = Host().Kernel()->GetCollection(host::NewReference("calcspeed_stream", host::kCollection));
    auto found = Host().Kernel()->ResolveMember(attrs->GetItem()->AsCollection(), host::Variant::String(member));
    return found ? found->GetReference()->GetName() : "";
  };
  EXPECT_EQ(find("DIGITAL_VALUE"), "calcspeed");
  EXPECT_EQ(find("PERCENT_RANGE"), "flow_percent_range");
  // These standard-looking names, and a lowercase "digital_value", are not among the four member
  // names, so each must find nothing.
  for (const char* missing : {"DAMPING_VALUE", "SENSOR_SERIAL_NUMBER", "SENSOR_UNITS", "UPPER_SENSOR_LIMIT",
                              "LOWER_SENSOR_LIMIT", "MINIMUM_SPAN", "digital_value"})
    EXPECT_EQ(find(missing), "") << missing;
}

}  // namespace
