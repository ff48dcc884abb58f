// The option flags through the loaded module: label, class LOCAL and the type
// of their form, in that order; handling and validity left as the host holds
// them; the integer form on a fresh descriptor, the enumerated on the host's.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/vocabulary.h"
#include "methods/methods.h"
#include "tests/test_support.h"

namespace {

// Each flag's form decides what the second test expects of its type descriptor: kInteger means
// exactly one fresh descriptor of type 2 with "%G" display and edit formats, while kEnumerated
// means the host's own descriptor is kept and set to type 4 with the entries 0 and 1.
enum Form { kInteger, kEnumerated };

// Pairs a variable name with its form; the name doubles as the expected label for every flag but
// one.
struct Flag {
  const char* name;
  Form form;
};

// In registration order.
constexpr Flag kFlags[] = {
    {"_assigncalc", kEnumerated},    {"_assignch1", kEnumerated},     {"_assignch2", kEnumerated},
    {"_assign_net_or_totvolflow", kEnumerated},                       {"_foutmode", kInteger},
    {"_relassignfail12", kEnumerated}, {"_dispassigntot1", kInteger}, {"_dispassigntot2", kInteger},
    {"_pzreturnonch12", kEnumerated}, {"_pipoadj1annul", kEnumerated}, {"_pipoadj2annul", kEnumerated},
    {"_4traversesch1", kInteger},    {"_3traversesch1", kInteger},    {"_2traversesch1", kInteger},
    {"_1traversesch1", kInteger},    {"_4traversesch2", kInteger},    {"_3traversesch2", kInteger},
    {"_2traversesch2", kInteger},    {"_1traversesch2", kInteger},    {"_common_err", kInteger},
    {"_parameter_err", kInteger},    {"_totalizer_err", kInteger},
};

// Each test sees the module registered with the host, so variable attributes can be computed and
// recorded by flag name.
class OptionFlags : public qrvtest::RegisteredHost {};

// Three lists must agree name by name: this table, the module's own list and the vocabulary from
// zero-based index 300, so kFlags[0] is frame::kVariableNames[300].
TEST_F(OptionFlags, TwentyTwoFlagsFromTheThreeHundredAndFirstVariableOn) {
  ASSERT_EQ(std::size(kFlags), 22u);
  ASSERT_EQ(methods::OptionFlagVariables().size(), 22u);
  for (std::size_t i = 0; i < 22; ++i) {
    EXPECT_EQ(frame::kVariableNames[300 + i], kFlags[i].name);
    EXPECT_EQ(methods::OptionFlagVariables()[i].name, kFlags[i].name);
  }
  // Fourteen integer flags leave eight enumerated ones.
  EXPECT_EQ(std::count_if(std::begin(kFlags), std::end(kFlags), [](const Flag& f) { return f.form == kInteger; }),
            14);
}

TEST_F(OptionFlags, EveryFlagAsItsFormSays) {
  for (const auto& flag : kFlags) {
    SCOPED_TRACE(flag.name);
    // The handling, validity and class flags set below are the state the host holds before the
    // attributes are computed, so any of them the module leaves alone still shows afterwards.
    auto v = Host().Variable(flag.name);
    // What the host holds beforehand, so an untouched block shows.
    v->SetHandling(0, true);
    v->SetHandling(1, false);
    v->SetValidity(false);
    // All 13 class flags start set, so seeing only flag 12 set afterwards proves the class block
    // clears the other twelve.
    for (std::int32_t i = 0; i < 13; ++i) v->GetClass()->SetFlag(i, true);
    // Kept so that, for the enumerated form, reuse of the host's descriptor can be checked by
    // pointer identity.
    const auto held = v->GetTypeDescriptor();

    const auto calls = RecordedVarAttrs(flag.name);
    // "LCT" means the label block, then the class block, then the type block.
    EXPECT_EQ(qrvtest::BlockOrder(calls), "LCT");
    std::size_t fresh = 0, reads = 0, handling = 0, validity = 0;
    for (const auto& c : calls) {
      // Each comparison is a bool added to a size_t, so a matching call adds 1.
      fresh += c.iface == "new" && c.member == "TypeDescriptor";
      reads += c.iface == "IKernel";
      handling += c.member == "SetHandling";
      validity += c.member == "SetValidity";
    }
    EXPECT_EQ(fresh, flag.form == kInteger ? 1u : 0u);
    EXPECT_EQ(v->GetTypeDescriptor().Get() == held.Get(), flag.form == kEnumerated);
    // No kernel reads and no handling or validity setters, so the values set above must come
    // through unchanged, as the next three checks confirm.
    EXPECT_EQ(reads + handling + validity, 0u);
    EXPECT_TRUE(v->GetHandling(0));
    EXPECT_FALSE(v->GetHandling(1));
    EXPECT_FALSE(Host().ComputeVarValidity(*Model(), flag.name));

    // This is the only flag whose label differs from its name, by an extra underscore before
    // "volflow".
    const std::string label = flag.name == std::string("_assign_net_or_totvolflow") ? "_assign_net_or_tot_volflow"
                                                                                     : flag.name;
    EXPECT_EQ(v->GetLabel(), label);
    EXPECT_FALSE(v->GetHelp());
    // Flag 12 is the only one left set; it corresponds to the class LOCAL that the file header
    // names.
    for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(v->GetClass()->GetFlag(i), i == 12) << i;

    auto td = v->GetTypeDescriptor();
    // Both forms hold a single element.
    EXPECT_EQ(td->GetSize(), 1);
    if (flag.form == kInteger) {
      EXPECT_EQ(td->GetType(), 2);
      EXPECT_EQ(td->GetDisplayFormat(), "%G");
      EXPECT_EQ(td->GetEditFormat(), "%G");
      EXPECT_EQ(td->GetArithmeticOption(), 0);
      EXPECT_TRUE(td->GetEnumValues().empty());
    } else {
      EXPECT_EQ(td->GetType(), 4);
      EXPECT_EQ(td->GetMaxEnumValue(), 1);
      std::vector<std::tuple<std::int32_t, std::string, std::string>> entries;
      for (auto& e : td->GetEnumValues()) entries.emplace_back(e->GetValue(), e->GetDescription(), e->GetHelp());
      // Each entry is (value, description, help): values 0 and 1, described by their digits, with
      // empty help.
      EXPECT_EQ(entries, (decltype(entries){{0, "0", ""}, {1, "1", ""}}));
    }
  }
}

// The host calls of one flag of each form, in order.
TEST_F(OptionFlags, EachFormInItsOrder) {
  // Keeps only the calls that build or attach the type descriptor and its enum values, written as
  // "interface.member" in recorded order.
  auto order = [&](const char* name) {
    std::vector<std::string> out;
    for (const auto& c : RecordedVarAttrs(name))
      if (c.iface == "ITypeDescriptor" || c.iface == "IEnumValue" || c.member == "SetTypeDescriptor")
        out.push_back(c.iface + "." + c.member);
    return out;
  };
  // The integer form attaches its fresh descriptor before any setter runs, and it also sets a
  // scaling factor that the previous test never reads back.
  EXPECT_EQ(order("_1traversesch2"),
            (std::vector<std::string>{"IVariableAttrs.SetTypeDescriptor", "ITypeDescriptor.SetType",
                                      "ITypeDescriptor.SetSize", "ITypeDescriptor.SetScalingFactor",
                                      "ITypeDescriptor.SetDisplayFormat", "ITypeDescriptor.SetEditFormat",
                                      "ITypeDescriptor.SetArithmeticOption"}));
  // The enumerated form never calls SetTypeDescriptor; each enum value gets its value, description
  // and help set before it is added, once for 0 and once for 1.
  EXPECT_EQ(order("_pipoadj2annul"),
            (std::vector<std::string>{"ITypeDescriptor.SetType", "ITypeDescriptor.SetSize",
                                      "ITypeDescriptor.SetMaxEnumValue", "IEnumValue.SetValue",
                                      "IEnumValue.SetDescription", "IEnumValue.SetHelp",
                                      "ITypeDescriptor.AddEnumValue", "IEnumValue.SetValue",
                                      "IEnumValue.SetDescription", "IEnumValue.SetHelp",
                                      "ITypeDescriptor.AddEnumValue"}));
}

}  // namespace
