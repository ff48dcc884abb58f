// The layouts of the 29 commands as the host holds them after a computation:
// numbers, operations, items in device-description order, masks, constants,
// flags and response codes. Paths are resolved against a primary-variable
// stream given to the reference host, as the arrays subsystem will give it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>

#include "commands/definitions.h"
#include "commands/response_codes.h"
#include "frame/dispatch.h"
#include "frame/vocabulary.h"
#include "tests/test_support.h"

namespace {

using host::ComPtr;
using Items = std::vector<std::string>;

// One data item in a compact form: "=254" a constant (16-bit, no reference, no
// mask), a variable's name, "-" an empty reference, "&0xF8" a mask other than
// 0, "[I]" both index flags. Anything off the model shows as "?".
std::string Render(const ComPtr<host::IDataItem>& item) {
  // Type 0 is taken as a constant and type 1 as a reference item; anything else renders as
  // "?type", which no expected list holds.
  auto type = item->GetType();
  if (type == 0) {
    auto c = item->GetConstant();
    // A constant renders as "=N" only when it is an integer with no reference, no mask and neither
    // flag. Otherwise it renders as "?=N", so a stray attribute on a constant fails every
    // comparison.
    bool clean = c.Type() == host::VarType::Integer && !item->GetReference() && !item->GetMask() &&
                 !item->GetInfoFlag() && !item->GetIndexFlag();
    return (clean ? "=" : "?=") + std::to_string(c.ToInt64());
  }
  if (type != 1) return "?type";
  auto ref = item->GetReference();
  std::string text = ref ? ref->GetName() : "-";
  // A reference whose kind is not a variable gets "?kind" and its kind number appended, so it
  // cannot match a plain name.
  if (ref && ref->GetKind() != host::kVariable) text += "?kind" + std::to_string(ref->GetKind());
  auto mask = item->GetMask();
  // An absent mask adds "&?" and a mask of 0 adds nothing. Any other mask is written as two
  // upper-case hex digits, so 0xF8 gives "&0xF8".
  if (!mask) {
    text += "&?";
  } else if (*mask != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "&0x%02X", static_cast<unsigned>(*mask));
    text += hex;
  }
  // Only both flags together give "[I]". A single flag gives "[?]", which the last test rejects
  // through its '?'.
  if (item->GetInfoFlag() && item->GetIndexFlag()) text += "[I]";
  else if (item->GetInfoFlag() || item->GetIndexFlag()) text += "[?]";
  return text;
}

Items Render(const ComPtr<host::IDataItemList>& list) {
  Items out;
  // An absent list renders as the single entry "?absent", so it never compares equal to an empty
  // expected list.
  if (!list) return {"?absent"};
  for (std::int32_t i = 0; i < list->GetCount(); ++i) out.push_back(Render(list->GetAt(i)));
  return out;
}

// Puts the two status items every reply begins with in front: WithStatus({"message"}) gives
// {"response_code", "device_status", "message"}.
Items WithStatus(Items rest) {
  rest.insert(rest.begin(), {"response_code", "device_status"});
  return rest;
}

class CommandLayout : public qrvtest::RegisteredHost {
 protected:
  // The stream must be assigned before any test computes, because element paths are resolved
  // against it when the attributes are built.
  void SetUp() override {
    RegisteredHost::SetUp();
    // The primary variable's stream: the four members every stream has.
    AssignPrimaryStream();
  }

  // Asks the host for the command's attributes built from the registered model, so each check sees
  // what the host holds rather than the definitions in commands/definitions.h.
  ComPtr<host::ICommandAttrs> Compute(const std::string& name) { return Host().ComputeCmdAttrs(*Model(), name); }
};

// ---------------------------------------------------------------- the single-transaction commands

struct Layout {
  // Passed to Compute and shown by SCOPED_TRACE when a comparison fails.
  std::string name;
  int number;
  // The value GetOperation must return. In the table it is 0 for the reads, 1 for the writes, and
  // 2 for commands 11, 38, 40, 42, 45 and 46.
  int operation;
  Items request;
  Items reply;
  std::vector<std::pair<int, int>> codes;  // value, type
};

// Commands 0 and 11 share this reply. It begins with the constant 254, and two items are masked
// from one byte: 0xF8 and 0x07 do not overlap and together cover all eight bits.
const Items kIdentity = WithStatus({"=254", "manufacturer_id", "device_type", "request_preambles",
                                    "universal_revision", "transmitter_revision", "software_revision",
                                    "hardware_revision&0xF8", "physical_signaling_code&0x07", "device_flags",
                                    "device_id"});
// The nineteen option flags in the order commands 151 and 152 carry them. A later test checks that
// the three error flags set by the status methods are not among them.
const Items kFlags = {"_assigncalc",     "_assignch1",       "_assignch2",      "_assign_net_or_totvolflow",
                      "_foutmode",       "_relassignfail12", "_dispassigntot1", "_dispassigntot2",
                      "_pzreturnonch12", "_pipoadj1annul",   "_pipoadj2annul",  "_4traversesch1",
                      "_3traversesch1",  "_2traversesch1",   "_1traversesch1",  "_4traversesch2",
                      "_3traversesch2",  "_2traversesch2",   "_1traversesch2"};
// The request and reply of command 51 and the reply of command 50.
const Items kCodes = {"primary_variable_code", "secondary_variable_code", "tertiary_variable_code",
                      "fourth_variable_code"};
// The ten transmitter-specific status bytes that make up the reply of command 48, after the two
// status items.
const Items kStatusBytes = {"xmtr_specific_status_0", "xmtr_specific_status_1", "xmtr_specific_status_2",
                            "xmtr_specific_status_3", "xmtr_specific_status_4", "xmtr_specific_status_5",
                            "xmtr_specific_status_6", "xmtr_specific_status_7", "xmtr_specific_status_8",
                            "xmtr_specific_status_9"};

// Types: 0 SUCCESS, 1 MISC_WARNING, 2 DATA_ENTRY_WARNING, 3 DATA_ENTRY_ERROR, 4 MODE_ERROR, 6 MISC_ERROR.
const std::vector<Layout> kSingleTransactionLayouts = {
    {"read_unique_identifier", 0, 0, {}, kIdentity, {{0, 0}, {6, 6}, {16, 4}}},
    {"read_pv_current_and_percent_range", 2, 0, {}, WithStatus({"iout1actcur", "flow_percent_range"}),
     {{0, 0}, {6, 6}, {8, 2}, {16, 4}}},
    {"write_polling_address", 6, 1, {"polling_address"}, WithStatus({"polling_address"}),
     {{0, 0}, {2, 3}, {5, 6}, {6, 6}, {7, 4}, {16, 4}}},
    {"read_unique_identifier_with_tag", 11, 2, {"tag"}, kIdentity, {{0, 0}, {5, 6}, {6, 6}, {16, 4}}},
    {"read_message", 12, 0, {}, WithStatus({"message"}), {{0, 0}, {6, 6}, {16, 4}}},
    {"read_tag_descriptor_date", 13, 0, {}, WithStatus({"tag", "descriptor", "date"}), {{0, 0}, {6, 6}, {16, 4}}},
    {"read_pv_sensor_info", 14, 0, {}, WithStatus({"-", "-", "-", "-", "-"}), {{0, 0}, {6, 6}, {16, 4}}},
    {"read_pv_output_info", 15, 0, {},
     WithStatus({"iout1failmode", "transfer_function", "units_code", "UPPERRANGEVALDUMMY", "LOWERRANGEVALDUMMY",
                 "iout1timeconst", "write_protect", "private_label_distributor"}),
     {{0, 0}, {6, 6}, {16, 4}}},
    {"read_final_assembly_number", 16, 0, {}, WithStatus({"final_assembly_number"}), {{0, 0}, {6, 6}, {16, 4}}},
    {"write_message", 17, 1, {"message"}, WithStatus({"message"}), {{0, 0}, {5, 6}, {6, 6}, {7, 4}, {16, 4}}},
    {"write_tag_descriptor_date", 18, 1, {"tag", "descriptor", "date"}, WithStatus({"tag", "descriptor", "date"}),
     {{0, 0}, {5, 6}, {6, 6}, {7, 4}, {16, 4}}},
    {"write_final_assembly_number", 19, 1, {"final_assembly_number"}, WithStatus({"final_assembly_number"}),
     {{0, 0}, {5, 6}, {6, 6}, {7, 4}, {16, 4}}},
    {"write_pv_damping_value", 34, 1, {"-"}, WithStatus({"-"}),
     {{0, 0}, {3, 3}, {4, 3}, {5, 6}, {6, 6}, {7, 4}, {8, 1}, {16, 4}}},
    {"reset_configuration_change_flag", 38, 2, {}, WithStatus({}), {{0, 0}, {6, 6}, {7, 4}, {16, 4}}},
    {"read_additional_transmitter_status", 48, 0, {}, WithStatus(kStatusBytes), {{0, 0}, {6, 6}, {8, 2}, {16, 4}}},
    {"write_number_of_response_preambles", 59, 1, {"response_preambles"}, WithStatus({"response_preambles"}),
     {{0, 0}, {3, 3}, {4, 3}, {5, 6}, {6, 6}, {7, 4}, {16, 4}}},
    {"write_burst_command_number", 108, 1, {"burst_command_number"}, WithStatus({"burst_command_number"}),
     {{0, 0}, {2, 3}, {5, 6}, {6, 6}, {7, 4}, {16, 4}}},
    {"burst_mode_control", 109, 1, {"burst_mode_select"}, WithStatus({"burst_mode_select"}),
     {{0, 0}, {2, 3}, {5, 6}, {6, 6}, {7, 4}, {16, 4}}},
    {"enter_exit_fixed_pv_current_mode", 40, 2, {"iout1actcur"}, WithStatus({"iout1actcur"}),
     {{0, 0}, {3, 3}, {4, 3}, {5, 6}, {6, 6}, {7, 4}, {11, 4}, {16, 4}}},
    {"perform_master_reset", 42, 2, {}, WithStatus({}), {{0, 0}, {6, 6}, {16, 4}}},
    {"trim_pv_current_dac_zero", 45, 2, {"iout1actcur"}, WithStatus({"iout1actcur"}),
     {{0, 0}, {3, 3}, {4, 3}, {5, 6}, {6, 6}, {7, 4}, {9, 4}, {11, 4}, {16, 4}}},
    {"trim_pv_current_dac_gain", 46, 2, {"iout1actcur"}, WithStatus({"iout1actcur"}),
     {{0, 0}, {3, 3}, {4, 3}, {5, 6}, {6, 6}, {7, 4}, {9, 4}, {11, 4}, {16, 4}}},
    {"write_pv_sensor_serial_number", 49, 1, {"-"}, WithStatus({"-"}), {{0, 0}, {5, 6}, {6, 6}, {7, 4}, {16, 4}}},
    {"read_transmitter_variable_assignments", 50, 0, {}, WithStatus(kCodes), {{0, 0}, {6, 6}, {16, 4}}},
    {"write_transmitter_variable_assignments", 51, 1, kCodes, WithStatus(kCodes),
     {{0, 0}, {2, 3}, {5, 6}, {6, 6}, {7, 4}, {16, 4}}},
    {"write_option_value", 151, 1, kFlags, WithStatus(kFlags), {{0, 0}, {2, 3}}},
    {"read_option_value", 152, 0, {}, WithStatus(kFlags), {{0, 0}, {2, 3}}},
};

// Collects (value, type) pairs in list order. An absent list yields no pairs, and since every
// expected set begins with {0, 0}, that case fails the comparison instead of crashing.
std::vector<std::pair<int, int>> CodesOf(const ComPtr<host::ICommandAttrs>& c) {
  std::vector<std::pair<int, int>> out;
  auto list = c->GetResponseCodes();
  for (std::int32_t i = 0; list && i < list->GetCount(); ++i)
    out.emplace_back(list->GetAt(i)->GetValue(), list->GetAt(i)->GetType());
  return out;
}

// Each of these commands must have exactly one transaction, numbered 0. Requests and replies are
// compared as ordered lists, so two items in swapped positions fail even when both are present.
TEST_F(CommandLayout, SingleTransactionCommandsHoldTheirItemsInDeviceDescriptionOrder) {
  for (const auto& expected : kSingleTransactionLayouts) {
    SCOPED_TRACE(expected.name);
    auto c = Compute(expected.name);
    EXPECT_EQ(c->GetNumber(), expected.number);
    EXPECT_EQ(c->GetOperation(), expected.operation);
    auto transactions = c->GetTransactions();
    ASSERT_EQ(transactions->GetCount(), 1);
    auto t = transactions->GetAt(0);
    EXPECT_EQ(t->GetNumber(), 0);
    EXPECT_EQ(Render(t->GetRequest()), expected.request);
    EXPECT_EQ(Render(t->GetReply()), expected.reply);
    EXPECT_EQ(CodesOf(c), expected.codes);
  }
}

// ---------------------------------------------------------------- what holds for all 29

TEST_F(CommandLayout, TwentyNineCommandsAreDescribedInRegistrationOrder) {
  // Definitions and the frame's names must agree position by position. Because the set of numbers
  // must equal 29 listed values while there are 29 commands, no two commands may share a number.
  const auto& all = commands::AllCommands();
  ASSERT_EQ(all.size(), 29u);
  ASSERT_EQ(frame::kCommandNames.size(), 29u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->name, frame::kCommandNames[i]);
    EXPECT_TRUE(frame::IsDescribed(host::kCommand, frame::kCommandNames[i])) << frame::kCommandNames[i];
  }
  EXPECT_TRUE(frame::ProvidedNameFaults().empty());
  std::set<int> numbers;
  for (const auto* def : all) numbers.insert(def->number);
  EXPECT_EQ(numbers, (std::set<int>{0, 2, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 34, 38, 40, 42, 45, 46, 48, 49,
                                    50, 51, 59, 108, 109, 151, 152, 164, 165}));
}

// Walks the definitions rather than the computed attributes, so a name is checked even where its
// path would fail to resolve. Variable and index items must name registered variables. An element
// path must name a registered array and index variable. An element-member path must name a
// registered array and have an empty index variable.
TEST_F(CommandLayout, EveryNamedItemIsARegisteredItemOfItsKind) {
  for (const auto* def : commands::AllCommands())
    for (const auto& t : def->transactions)
      for (const auto* items : {&t.request, &t.reply})
        for (const auto& item : *items) {
          auto registered = [&](const std::string& name, std::int32_t kind) {
            EXPECT_TRUE(Host().Find(name, kind)) << def->name << ": " << name;
          };
          if (auto* v = std::get_if<commands::VariableItem>(&item)) registered(v->name, host::kVariable);
          if (auto* v = std::get_if<commands::IndexItem>(&item)) registered(v->name, host::kVariable);
          const auto* p = std::get_if<commands::PathItem>(&item);
          if (const auto* e = p ? std::get_if<frame::ElementPath>(&p->path) : nullptr) {
            registered(e->array, host::kItemArray);
            registered(e->index.variable, host::kVariable);
          }
          if (const auto* e = p ? std::get_if<frame::ElementMemberPath>(&p->path) : nullptr) {
            registered(e->array, host::kItemArray);
            EXPECT_TRUE(e->index.variable.empty()) << def->name;
          }
        }
}

// Covers every transaction of every command, including the nineteen of commands 164 and 165.
TEST_F(CommandLayout, EveryReplyStartsWithResponseCodeAndDeviceStatus) {
  for (auto name : frame::kCommandNames) {
    auto transactions = Compute(std::string(name))->GetTransactions();
    ASSERT_GT(transactions->GetCount(), 0) << name;
    for (std::int32_t i = 0; i < transactions->GetCount(); ++i) {
      Items reply = Render(transactions->GetAt(i)->GetReply());
      ASSERT_GE(reply.size(), 2u) << name;
      EXPECT_EQ(reply[0], "response_code") << name << " transaction " << i;
      EXPECT_EQ(reply[1], "device_status") << name << " transaction " << i;
    }
  }
}

// An item is collected whenever Render wrote '&'. That happens for masks other than 0 and for an
// absent mask ("&?"), so an absent mask anywhere also breaks the expected map.
TEST_F(CommandLayout, MasksOtherThanZeroOnlyOnTheSharedRevisionByteOfCommandsZeroAndEleven) {
  std::map<std::string, std::vector<std::string>> masked;  // command -> item&mask
  for (auto name : frame::kCommandNames) {
    auto transactions = Compute(std::string(name))->GetTransactions();
    for (std::int32_t i = 0; i < transactions->GetCount(); ++i)
      for (auto list : {transactions->GetAt(i)->GetRequest(), transactions->GetAt(i)->GetReply()})
        for (const auto& item : Render(list))
          if (item.find('&') != std::string::npos) masked[std::string(name)].push_back(item);
  }
  const std::vector<std::string> shared{"hardware_revision&0xF8", "physical_signaling_code&0x07"};
  EXPECT_EQ(masked, (std::map<std::string, std::vector<std::string>>{
                        {"read_unique_identifier", shared}, {"read_unique_identifier_with_tag", shared}}));
}

// Values must rise strictly, so no value appears twice in one command. Values 6 and 8 each have
// more than one definition, so a code counts as a match only when its value, type and description
// all agree with one definition.
TEST_F(CommandLayout, ResponseCodesAscendOnceEachWithEmptyHelpAndOneOfTheFourteenDefinitions) {
  ASSERT_EQ(commands::codes::kAll.size(), 14u);
  for (auto name : frame::kCommandNames) {
    SCOPED_TRACE(std::string(name));
    auto list = Compute(std::string(name))->GetResponseCodes();
    ASSERT_TRUE(list);
    int previous = -1;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto code = list->GetAt(i);
      EXPECT_GT(code->GetValue(), previous);
      previous = code->GetValue();
      EXPECT_EQ(code->GetHelp(), "");
      auto definition = std::find_if(commands::codes::kAll.begin(), commands::codes::kAll.end(), [&](auto* d) {
        return d->value == code->GetValue() && d->type == code->GetType() && d->description == code->GetDescription();
      });
      EXPECT_NE(definition, commands::codes::kAll.end()) << code->GetValue();
    }
  }
}

// For every definition but the one-language one, English comes first (fr > 0), then the fr, de and
// kt sections. Each has text: 4 is the length of a marker such as "|fr|", so fr + 4 < de means the
// French section is not empty. The last check keeps the final section from being empty.
TEST(CommandResponseCodes, DescriptionsCarryTheirLanguageSectionsInOrder) {
  for (const auto* def : commands::codes::kAll) {
    std::string text(def->description);
    SCOPED_TRACE(text);
    if (def == &commands::codes::kInvalidValueSelection) {
      EXPECT_EQ(text, "INVALID VALUE SELECTION");
      continue;
    }
    auto fr = text.find("|fr|"), de = text.find("|de|"), kt = text.find("|kt|");
    ASSERT_NE(fr, std::string::npos);
    EXPECT_GT(fr, 0u);
    EXPECT_LT(fr + 4, de);
    EXPECT_LT(de + 4, kt);
    EXPECT_LT(kt + 4, text.size());
  }
}

// Every definition's value, type and whole text, written out here rather than
// taken from the definitions, so a slip in a letter or an accent shows.
// Accented letters stay in UTF-8 as the instrument shows them.
TEST(CommandResponseCodes, EveryDefinitionHasItsValueTypeAndExactText) {
  using namespace commands::codes;
  // Each case holds the definition's address together with its expected value, type and full text.
  struct Case {
    const commands::ResponseCodeDef* def;
    int value;
    int type;
    std::string text;
  };
  const Case cases[] = {
      {&kNoSpecificError, 0, 0,
       "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"},
      {&kInvalidSelection, 2, 3, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"},
      {&kValueTooHigh, 3, 3, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
      {&kValueTooLow, 4, 3, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
      {&kTooFewDataBytes, 5, 6,
       "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang"
       "|kt|tadasiku tuusinnsaremasenndesita"},
      {&kFieldDeviceSpecificError, 6, 6,
       "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler"
       "|kt|fwi-rudodebaisu era-"},
      {&kInvalidValueSelection, 6, 3, "INVALID VALUE SELECTION"},
      {&kInWriteProtectMode, 7, 4,
       "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
      {&kSetToNearestPossibleValue, 8, 1,
       "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt"
       "|kt|tikai ataini seltutosimasu"},
      {&kUpdateFail, 8, 2,
       "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"},
      {&kUpdateInProgress, 8, 2,
       "Update In progress|fr|Mise à jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu"},
      {&kNotInFixedCurrentMode, 9, 4,
       "Not in fixed current mode|fr|Pas en mode courant constant|de|Stromausg.ni.auf Festwert"
       "|kt|kotei dennryuumo-doni naltuteimasenn"},
      {&kInMultidropMode, 11, 4,
       "In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu"},
      {&kAccessRestricted, 16, 4, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
  };
  // The counts must match, and cases[i] must be kAll[i], so the order of kAll is checked along
  // with each definition's contents.
  ASSERT_EQ(std::size(cases), kAll.size());
  for (std::size_t i = 0; i < kAll.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kAll[i], c.def);
    EXPECT_EQ(c.def->value, c.value);
    EXPECT_EQ(c.def->type, c.type);
    EXPECT_EQ(c.def->description, c.text);
  }
}

// Which commands carry each definition, stated per definition: a second view
// of the per-command sets above, so a slip in either shows.
TEST_F(CommandLayout, EachDefinitionIsCarriedByItsCommands) {
  using namespace commands::codes;
  // Definitions 6/6 and 16/4 go with every command except 151, 152, 164 and 165, which is the set
  // allButOwn.
  const std::set<int> all = {0, 2, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 34, 38, 40, 42, 45, 46, 48, 49,
                             50, 51, 59, 108, 109, 151, 152, 164, 165};
  std::set<int> allButOwn = all;
  for (int own : {151, 152, 164, 165}) allButOwn.erase(own);
  const std::vector<std::pair<const commands::ResponseCodeDef*, std::set<int>>> expected = {
      {&kNoSpecificError, all},
      {&kInvalidSelection, {6, 51, 108, 109, 151, 152, 164, 165}},
      {&kValueTooHigh, {34, 40, 45, 46, 59, 165}},
      {&kValueTooLow, {34, 40, 45, 46, 59, 165}},
      {&kTooFewDataBytes, {6, 11, 17, 18, 19, 34, 40, 45, 46, 49, 51, 59, 108, 109, 164, 165}},
      {&kFieldDeviceSpecificError, allButOwn},
      {&kInvalidValueSelection, {165}},
      {&kInWriteProtectMode, {6, 17, 18, 19, 34, 38, 40, 45, 46, 49, 51, 59, 108, 109, 165}},
      {&kSetToNearestPossibleValue, {34}},
      {&kUpdateFail, {2}},
      {&kUpdateInProgress, {48}},
      {&kNotInFixedCurrentMode, {45, 46}},
      {&kInMultidropMode, {40, 45, 46}},
      {&kAccessRestricted, allButOwn},
  };
  // Requiring one expected entry per definition means none can be left out. A definition that no
  // command carries reads back as an empty set through operator[], and so fails the comparison.
  ASSERT_EQ(expected.size(), kAll.size());
  std::map<const commands::ResponseCodeDef*, std::set<int>> carried;
  for (auto name : frame::kCommandNames) {
    auto c = Compute(std::string(name));
    auto list = c->GetResponseCodes();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto code = list->GetAt(i);
      for (const auto* def : kAll)
        if (def->value == code->GetValue() && def->type == code->GetType() && def->description == code->GetDescription())
          carried[def].insert(*c->GetNumber());
    }
  }
  for (const auto& [def, numbers] : expected) EXPECT_EQ(carried[def], numbers) << def->value << " " << def->description;
}

// Values 8 and 6 each have more than one definition, and the command decides which one applies.
// rfind(begins, 0) == 0 checks only that the description starts with the expected prefix.
TEST_F(CommandLayout, CodeEightAndCodeSixMeanWhatTheirCommandSays) {
  struct Case {
    std::string command;
    int value;
    int type;
    std::string begins;
  };
  const Case cases[] = {
      {"read_pv_current_and_percent_range", 8, 2, "Update fail|fr|"},
      {"write_pv_damping_value", 8, 1, "Set to nearest possible value|fr|"},
      {"read_additional_transmitter_status", 8, 2, "Update In progress|fr|"},
      {"write_member_of_variable_array", 6, 3, "INVALID VALUE SELECTION"},
      {"read_message", 6, 6, "Field device specific error|fr|"},
  };
  for (const auto& c : cases) {
    auto list = Compute(c.command)->GetResponseCodes();
    bool found = false;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      auto code = list->GetAt(i);
      if (code->GetValue() != c.value) continue;
      found = true;
      EXPECT_EQ(code->GetType(), c.type) << c.command;
      EXPECT_EQ(code->GetDescription().rfind(c.begins, 0), 0u) << c.command << ": " << code->GetDescription();
    }
    EXPECT_TRUE(found) << c.command;
  }
  // The one-language text is the whole description.
  auto codes = Compute("write_member_of_variable_array")->GetResponseCodes();
  // Command 165's codes are {0, 2, 3, 4, 5, 6, 7}, so position 5 is value 6, the one-language
  // definition.
  EXPECT_EQ(codes->GetAt(5)->GetDescription(), "INVALID VALUE SELECTION");
}

// Checks directly that the request list exists with zero items, not only that it renders as empty.
TEST_F(CommandLayout, ReadOptionValueAttachesAnEmptyRequestList) {
  auto t = Compute("read_option_value")->GetTransactions()->GetAt(0);
  ASSERT_TRUE(t->GetRequest());
  EXPECT_EQ(t->GetRequest()->GetCount(), 0);
}

// The three error flags that set_option_*_err sets and reset_err_option clears must appear in none
// of the three lists.
TEST_F(CommandLayout, NineteenOptionFlagsInOneOrderInAllThreeLists) {
  ASSERT_EQ(kFlags.size(), 19u);
  auto write = Compute("write_option_value")->GetTransactions()->GetAt(0);
  auto read = Compute("read_option_value")->GetTransactions()->GetAt(0);
  EXPECT_EQ(Render(write->GetRequest()), kFlags);
  EXPECT_EQ(Render(write->GetReply()), WithStatus(kFlags));
  EXPECT_EQ(Render(read->GetReply()), WithStatus(kFlags));
  for (const char* never : {"_common_err", "_parameter_err", "_totalizer_err"})
    EXPECT_EQ(std::count(kFlags.begin(), kFlags.end(), never), 0);
}

// ---------------------------------------------------------------- commands 164 and 165

// Unit variable of each transaction 1 to 18.
const std::vector<std::string> kUnitGroups = {
    "foutpulsevalueunits", "foutscaleunits", "frequnit",        "iout1scaleunits", "iout2scaleunits", "rel1units",
    "rel2units",           "unit_0",         "unitcablelength", "unitlength",      "unitmicroseconds",
    "unitnanoseconds",     "unitseconds",    "unitspeed",       "unittemp",        "unitvisc",
    "unitvol",             "unitvolflow"};

// Transactions 1 to 18 sit at positions 0 to 17, one unit group each. The flagged index item comes
// first; the read request holds only that index, while the write request adds the unit and the
// element. Transaction 19, at position 18, is built from constants and hartaccesscode, and the
// read request carries only the first two constants. The write command has seven codes and the
// read command three.
TEST_F(CommandLayout, MatrixMemberCommandsHoldNineteenTransactionsOneUnitGroupEach) {
  ASSERT_EQ(kUnitGroups.size(), 18u);
  for (const std::string name : {"read_member_of_variable_array", "write_member_of_variable_array"}) {
    SCOPED_TRACE(name);
    const bool write = name == "write_member_of_variable_array";
    auto c = Compute(name);
    EXPECT_EQ(c->GetNumber(), write ? 165 : 164);
    EXPECT_EQ(c->GetOperation(), write ? 1 : 0);
    auto transactions = c->GetTransactions();
    ASSERT_EQ(transactions->GetCount(), 19);
    for (int k = 1; k <= 18; ++k) {
      const std::string& unit = kUnitGroups[k - 1];
      // For k = 1 this gives "variable_array_index_foutpulsevalueunits[I]".
      const std::string index = "variable_array_index_" + unit + "[I]";
      auto t = transactions->GetAt(k - 1);
      EXPECT_EQ(t->GetNumber(), k);
      // Nothing stands in any array yet: every element item has an empty reference.
      EXPECT_EQ(Render(t->GetRequest()), (write ? Items{index, unit, "-"} : Items{index})) << k;
      EXPECT_EQ(Render(t->GetReply()), WithStatus({index, unit, "-"})) << k;
    }
    auto access = transactions->GetAt(18);
    EXPECT_EQ(access->GetNumber(), 19);
    const Items value = {"=26", "=8", "=250", "=0", "hartaccesscode"};
    EXPECT_EQ(Render(access->GetRequest()), (write ? value : Items{"=26", "=8"}));
    EXPECT_EQ(Render(access->GetReply()), WithStatus(value));
    EXPECT_EQ(CodesOf(c), write ? (std::vector<std::pair<int, int>>{{0, 0}, {2, 3}, {3, 3}, {4, 3}, {5, 6}, {6, 3}, {7, 4}})
                                : (std::vector<std::pair<int, int>>{{0, 0}, {2, 3}, {5, 6}}));
  }
}

// Totals for the read command: eighteen transactions of 1 request item + 5 reply items make 108,
// and transaction 19 adds 2 + 7 for 117. Index items: 18 requests + 18 replies = 36. Element
// items: 18 replies. Constants: 2 + 4 = 6. Other: 117 − 36 − 18 − 6 = 57. For the write command,
// 18 × 8 + 5 + 7 = 156, with 36 element items and 4 + 4 = 8 constants.
TEST_F(CommandLayout, MatrixMemberItemTotalsByKind) {
  struct Totals {
    int all = 0, index = 0, element = 0, constant = 0, other = 0;
    bool operator==(const Totals&) const = default;
  };
  struct Case {
    std::string command;
    Totals expected;
  };
  for (const auto& c : {Case{"read_member_of_variable_array", {117, 36, 18, 6, 57}},
                        Case{"write_member_of_variable_array", {156, 36, 36, 8, 76}}}) {
    Totals counted;
    auto transactions = Compute(c.command)->GetTransactions();
    for (std::int32_t i = 0; i < transactions->GetCount(); ++i)
      for (auto list : {transactions->GetAt(i)->GetRequest(), transactions->GetAt(i)->GetReply()})
        for (const auto& item : Render(list)) {
          ++counted.all;
          // "[I]" is tested first so an index item is never counted as other. A lone "-" means a
          // failed element path, since the arrays are still empty.
          if (item.ends_with("[I]")) ++counted.index;
          else if (item == "-") ++counted.element;  // the arrays are empty, so every element path fails
          else if (item.starts_with("=")) ++counted.constant;
          else ++counted.other;
        }
    EXPECT_TRUE(counted == c.expected) << c.command << ": " << counted.all << " items, " << counted.index
                                       << " index, " << counted.element << " element, " << counted.constant
                                       << " constant, " << counted.other << " other";
  }
}

// Rejects any '?' that Render produced. "[I]" may appear only in commands 164 and 165. Constants
// may appear only there, plus "=254" in commands 0 and 11.
TEST_F(CommandLayout, IndexFlagsAndConstantsOccurOnlyInTheMatrixMemberCommands) {
  for (auto name : frame::kCommandNames) {
    const bool matrix = name == "read_member_of_variable_array" || name == "write_member_of_variable_array";
    const bool identity = name == "read_unique_identifier" || name == "read_unique_identifier_with_tag";
    auto transactions = Compute(std::string(name))->GetTransactions();
    for (std::int32_t i = 0; i < transactions->GetCount(); ++i)
      for (auto list : {transactions->GetAt(i)->GetRequest(), transactions->GetAt(i)->GetReply()})
        for (const auto& item : Render(list)) {
          EXPECT_EQ(item.find('?'), std::string::npos) << name << ": " << item;
          if (item.find("[I]") != std::string::npos) {
            EXPECT_TRUE(matrix) << name;
          }
          if (item.starts_with("=")) {
            EXPECT_TRUE(matrix || (identity && item == "=254")) << name << ": " << item;
          }
        }
  }
}

}  // namespace
