// The service access and device-information variables as the host receives
// them through the loaded module: the access-code tests (with the module's two
// code settings, also malformed), the system reset and its error-flag entries,
// the second tag and the zero return by configuration, the function word.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/measuring_point/measuring_point.h"
#include "variables/protocol/builders.h"
#include "variables/protocol/definition.h"

namespace {

using host::CallRecord;
using host::ComPtr;
using host::Variant;
using qrvtest::Reads;

// Sets (or removes) an environment setting for the life of the object.
class ScopedSetting {
 public:
  // Saves the current value first, if the setting exists, then sets or removes it. name_ keeps
  // only the pointer, so the name must outlive the object, as the string literals used here do.
  ScopedSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Restores the saved value, or removes the setting if it was absent at construction, so each
  // test leaves the environment as it found it even when an expectation fails.
  ~ScopedSetting() {
    if (previous_)
      ::setenv(name_, previous_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // Not copyable, so two objects never restore the same setting.
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  const char* name_;
  // Empty when the setting did not exist at construction.
  std::optional<std::string> previous_;
};

// What a variable's attribute procedure does with access: no SetHandling call at all; read only;
// write granted by the service code regardless of protection; or write granted only while
// write_protect is 0.
enum class Handling { kNone, kRead, kServiceWrite, kUnprotectedWrite };

// The expected outcome of one attribute computation; Rows holds one per service variable, in the
// order ServiceVariables defines them.
struct Row {
  const char* name;
  // Empty for a variable whose procedure sets no label, as for the function word.
  std::optional<std::string> label;
  // Class flags set after the reset call with 12, False, in the order set.
  std::vector<std::int32_t> classes;  // in the order set
  Handling handling;
  std::int32_t type;
  // Empty where the descriptor reports no size, as for the float serial number.
  std::optional<std::int16_t> size;
  // Whether the procedure replaces the host's descriptor object; only the access code and the
  // serial number do.
  bool fresh_descriptor;
  // Empty where neither format is set.
  std::optional<std::string> format;  // display and edit alike
  // Empty Variants where no limit is set; for example, the access code runs from -1 to 9999.
  Variant min, max;
  // Letters of the call blocks in order, as qrvtest::BlockOrder reports them; for example, LHCDT
  // for the second tag, the only row with an H.
  const char* blocks;
  // Names of the methods in the post-edit action list; empty when the list is null.
  std::vector<std::string> post_edit;
};

// Function-local static, built once on first use and shared by every test.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"hartaccesscode", "Access code|049Code-Eingabe", {0}, Handling::kNone, protocol::INTEGER, 2, true, "4d",
       Variant::Integer(-1), Variant::Integer(9999), "LCT", {}},
      {"privatecode", "Def. private code|049Kundencode", {0}, Handling::kNone, protocol::UNSIGNED_INTEGER, 2, false,
       "4u", Variant::Integer(0), Variant::Integer(9999), "LCT", {"send_privatecode_to_device"}},
      {"systemrst", "System reset|049Systemreset", {11, 8}, Handling::kServiceWrite, protocol::ENUMERATED, 1, false,
       std::nullopt, {}, {}, "LCDT", {"reset_err_option"}},
      {"serialnumber", "Serial number|049Seriennummer", {8}, Handling::kServiceWrite, protocol::FLOAT, std::nullopt,
       true, "6.0f", {}, {}, "LCDT", {}},
      {"versionamp", "Software version|049SW-Version", {8}, Handling::kRead, protocol::PACKED_ASCII, 8, false,
       std::nullopt, {}, {}, "LCDT", {}},
      {"versioncom", "Software ver. COM|049SW-Version COM", {8}, Handling::kRead, protocol::PACKED_ASCII, 8, false,
       std::nullopt, {}, {}, "LCDT", {}},
      {"comhwtyp", "Commodul HW type|049Commodul HARDW.", {8}, Handling::kRead, protocol::ENUMERATED, 1, false,
       std::nullopt, {}, {}, "LCDT", {}},
      {"amplswgeneration", "Amp.-Modul SW-Gen.", {8}, Handling::kRead, protocol::ENUMERATED, 1, false, std::nullopt,
       {}, {}, "LCDT", {}},
      {"hart_functions", std::nullopt, {12}, Handling::kNone, protocol::BIT_ENUMERATED, 1, false, std::nullopt, {},
       {}, "CT", {}},
      {"bustag2number", "Tag number CH2|049Messstellenbez. K2", {8}, Handling::kUnprotectedWrite,
       protocol::PACKED_ASCII, 8, false, std::nullopt, {}, {}, "LHCDT", {}},
      {"pzreturn", "Pos. zero return|049Messwertunterdr.", {8}, Handling::kUnprotectedWrite, protocol::ENUMERATED, 1,
       false, std::nullopt, {}, {}, "LCDT", {}},
  };
  return rows;
}

// Each test starts with no protection, no code entered, configuration 4 and all three error flags
// at 0. The members below remove both code settings for the whole test.
class Service : public qrvtest::RegisteredHost {
 protected:
  void SetUp() override {
    RegisteredHost::SetUp();
    Set("write_protect", 0);
    Set("hartaccesscode", 0);
    // Configuration 4 is one of the two in which the second tag is valid.
    Set("transconf", 4);
    for (const char* flag : {"_common_err", "_parameter_err", "_totalizer_err"}) Set(flag, 0);
  }


  // Computes the variable's attributes afresh, then lists its entry values in the descriptor's
  // order.
  std::vector<std::int32_t> EntryValues(const std::string& name) {
    std::vector<std::int32_t> out;
    for (auto& e : Compute(name)->GetTypeDescriptor()->GetEnumValues()) out.push_back(e->GetValue());
    return out;
  }

  // The validity procedure on its own, with the calls it made.
  bool Validity(const std::string& name, host::CallRecorder& rec) {
    // Recording covers only the validity call.
    host::ScopedRecording on(rec);
    return Host().ComputeVarValidity(*Model(), name);
  }

  // A null list yields an empty vector, so a variable without post-edit actions matches a row's
  // empty post_edit.
  static std::vector<std::string> Names(const ComPtr<host::IItemReferenceList>& list) {
    std::vector<std::string> out;
    if (!list) return out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      // Every post-edit entry must be a method reference.
      EXPECT_EQ(list->GetAt(i)->GetKind(), host::kMethod);
      out.push_back(list->GetAt(i)->GetName());
    }
    return out;
  }

  // Members are built before SetUp and destroyed after the test. The module therefore sees its
  // default codes, 3957 and 84 by the case comments below, unless a test sets its own.
  ScopedSetting service_{"QRV_SERVICE_CODE", nullptr};
  ScopedSetting customer_{"QRV_CUSTOMER_CODE", nullptr};
};

// Names and their order must match Rows exactly.
TEST_F(Service, DefinesTheElevenVariables) {
  std::vector<std::string> defined, expected;
  for (const auto& def : measuring_point::ServiceVariables()) defined.emplace_back(def.name);
  for (const auto& row : Rows()) expected.emplace_back(row.name);
  EXPECT_EQ(defined, expected);
}

TEST_F(Service, EachVariableHasItsShape) {
  for (const auto& row : Rows()) {
    SCOPED_TRACE(row.name);
    // Taken before computing, so the identity check below can tell a replaced descriptor from an
    // edited one.
    auto before = Host().Variable(row.name)->GetTypeDescriptor();
    auto calls = RecordedVarAttrs(row.name);
    auto obj = Host().Variable(row.name);
    EXPECT_EQ(qrvtest::BlockOrder(calls), row.blocks);
    EXPECT_EQ(obj->GetLabel(), row.label);
    EXPECT_FALSE(obj->GetConstantUnit().has_value());
    std::vector<std::int32_t> classes;
    // SetFlag calls up to and including the reset with 12, False are skipped; for systemrst the
    // calls after it give 11 then 8.
    bool after_preset = false;
    for (const auto& c : calls)
      if (c.iface == "IClassFlags" && c.member == "SetFlag") {
        if (c.args == "12, False") after_preset = true;
        else if (after_preset) classes.push_back(std::stoi(c.args));
      }
    EXPECT_EQ(classes, row.classes);
    // Only kNone is checked here, as the absence of SetHandling; the granting rules of the other
    // kinds are tested by value further down.
    if (row.handling == Handling::kNone) {
      for (const auto& c : calls) EXPECT_NE(c.member, "SetHandling");
    }

    auto td = obj->GetTypeDescriptor();
    EXPECT_EQ(td.Get() != before.Get(), row.fresh_descriptor);
    EXPECT_EQ(td->GetType(), row.type);
    EXPECT_EQ(td->GetSize(), row.size);
    EXPECT_EQ(td->GetDisplayFormat(), row.format);
    EXPECT_EQ(td->GetEditFormat(), row.format);
    EXPECT_EQ(td->GetMinValue(0), row.min);
    EXPECT_EQ(td->GetMaxValue(0), row.max);
    // No variable in the table has pre-edit or post-read actions.
    EXPECT_FALSE(obj->GetPreEditActions());
    EXPECT_FALSE(obj->GetPostReadActions());
    EXPECT_EQ(Names(obj->GetPostEditActions()), row.post_edit);
  }
}

// Only the second tag carries a help: the tag help in its four languages.
TEST_F(Service, OnlyTheSecondTagHasAHelp) {
  for (const auto& row : Rows()) {
    auto help = Compute(row.name)->GetHelp();
    // has_value must be true for bustag2number alone.
    EXPECT_EQ(help.has_value(), std::string(row.name) == "bustag2number") << row.name;
  }
  const std::string help = *Compute("bustag2number")->GetHelp();
  // rfind from position 0 checks that the help starts with this sentence; the last check compares
  // its final characters.
  EXPECT_EQ(help.rfind("Tag- Text that is associated with the Field Device installation. This text", 0), 0u);
  EXPECT_NE(help.find("Control System. This variable is also used"), std::string::npos);
  EXPECT_NE(help.find("|fr|R\xC3\xA9" "f\xC3\xA9rence- Texte associ\xC3\xA9 \xC3\xA0 l'instrument."), std::string::npos);
  EXPECT_NE(help.find("im Proze\xC3\x9Fleitsystem Diese Variable wird"), std::string::npos);
  EXPECT_NE(help.find("|de|Instrumentenkennz.- "), std::string::npos);
  EXPECT_NE(help.find("|kt|tagu - fwi-rudodebaisuno"), std::string::npos);
  const std::string end = "adoresukannrinimo siyousiteimasu.";
  EXPECT_EQ(help.substr(help.size() - end.size()), end);
}

// Which code the user entered decides the private code's validity and who may
// write the system reset and the serial number; write protection does not.
TEST_F(Service, AccessCodesDecideValidityAndWrite) {
  struct Case {
    const char* what;
    const char* service_setting;   // nullptr: default 3957
    const char* customer_setting;  // nullptr: default 84
    std::int32_t entered;
    std::int32_t write_protect;
    bool private_valid;
    bool service_write;
  };
  // Configured codes replace the defaults rather than adding to them, and settings are compared as
  // numbers: 0042 accepts an entered 42, and 07 accepts 7. Any other value, including -1 and 3958,
  // grants nothing.
  const std::vector<Case> cases = {
      {"service code", nullptr, nullptr, 3957, 0, true, true},
      {"service code, write-protected", nullptr, nullptr, 3957, 1, true, true},
      {"customer code", nullptr, nullptr, 84, 0, true, false},
      {"no code", nullptr, nullptr, 0, 0, false, false},
      {"minus one", nullptr, nullptr, -1, 0, false, false},
      {"service code plus one", nullptr, nullptr, 3958, 0, false, false},
      {"own service code", "1234", "56", 1234, 0, true, true},
      {"default service code under an own one", "1234", "56", 3957, 0, false, false},
      {"own customer code", "1234", "56", 56, 0, true, false},
      {"default customer code under an own one", "1234", "56", 84, 0, false, false},
      {"leading zeros", "0042", "07", 42, 0, true, true},
      {"customer code with a leading zero", "0042", "07", 7, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedSetting service("QRV_SERVICE_CODE", c.service_setting);
    ScopedSetting customer("QRV_CUSTOMER_CODE", c.customer_setting);
    Set("hartaccesscode", c.entered);
    Set("write_protect", c.write_protect);

    // The private code compares both codes, customer first, each from its own read.
    host::CallRecorder rec;
    // Valid with either code. For example, the customer code 84 makes the private code valid but
    // leaves the reset and the serial number read-only.
    EXPECT_EQ(Validity("privatecode", rec), c.private_valid);
    EXPECT_EQ(Reads(rec, "hartaccesscode"), 2u);
    std::vector<std::string> validity;
    for (const auto& call : rec.Filter("IVariableAttrs", "SetValidity")) validity.push_back(call.args);
    // Validity is first set True and then to the outcome, so two SetValidity calls are expected
    // even when both say True.
    EXPECT_EQ(validity, (std::vector<std::string>{"True", c.private_valid ? "True" : "False"}));
    EXPECT_EQ(Compute("privatecode")->GetValidity(), c.private_valid);

    // Write here depends on the entered code alone: hartaccesscode is read once and write_protect
    // never, so the write-protected service case still writes.
    for (const char* name : {"systemrst", "serialnumber"}) {
      host::CallRecorder handling;
      ComPtr<host::IVariableAttrs> obj;
      {
        host::ScopedRecording on(handling);
        obj = Compute(name);
      }
      EXPECT_TRUE(obj->GetHandling(1)) << name;
      EXPECT_EQ(obj->GetHandling(0), c.service_write) << name;
      EXPECT_EQ(Reads(handling, "hartaccesscode"), 1u) << name;
      EXPECT_EQ(Reads(handling, "write_protect"), 0u) << name;
    }
  }
}

// A malformed code setting fails the request that needs it, and says which
// setting is wrong without repeating what it holds.
TEST_F(Service, MalformedCodeSettingFailsTheRequestThatNeedsIt) {
  struct Case {
    const char* setting;
    const char* value;
    std::vector<std::string> failing;
    std::vector<std::string> unaffected;
  };
  // Each case names some requests that must fail and some that must not. For example, a bad
  // customer code fails only the private code, leaving the reset and the serial number computable.
  const std::vector<Case> cases = {
      {"QRV_SERVICE_CODE", "12a4", {"systemrst", "serialnumber", "privatecode"}, {"hartaccesscode", "pzreturn"}},
      {"QRV_SERVICE_CODE", "123", {"systemrst", "privatecode"}, {"bustag2number"}},
      {"QRV_SERVICE_CODE", "12345", {"serialnumber"}, {"comhwtyp"}},
      {"QRV_SERVICE_CODE", "-123", {"systemrst"}, {}},
      {"QRV_CUSTOMER_CODE", "8x", {"privatecode"}, {"systemrst", "serialnumber"}},
      {"QRV_CUSTOMER_CODE", "840", {"privatecode"}, {"systemrst"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + "=" + c.value);
    ScopedSetting bad(c.setting, c.value);
    for (const auto& name : c.failing) {
      // If Compute succeeds, the case fails; exceptions of any other type are not caught here.
      try {
        Compute(name);
        ADD_FAILURE() << name << " computed with a malformed setting";
      } catch (const host::AutomationError& e) {
        const std::string what = e.what();
        // The message must name the setting but not contain its value.
        EXPECT_NE(what.find(c.setting), std::string::npos) << what;
        EXPECT_EQ(what.find(c.value), std::string::npos) << what;
      }
    }
    // The private code's validity needs both codes, whatever the user entered;
    // the customer code comes first, so a bad service code fails after one read.
    host::CallRecorder rec;
    EXPECT_THROW(Validity("privatecode", rec), host::AutomationError);
    EXPECT_EQ(Reads(rec, "hartaccesscode"), std::string(c.setting) == "QRV_SERVICE_CODE" ? 1u : 0u);
    // The unaffected requests must compute normally under the same bad setting.
    for (const auto& name : c.unaffected) EXPECT_NO_THROW(Compute(name)) << name;
  }
}

// The error-reset entries follow their flags, read once each in order; the
// bound stays 15.
TEST_F(Service, SystemResetOffersTheResetsOfTheErrorsFlagged) {
  struct Case {
    std::int32_t common, parameter, totalizer;
    std::vector<std::int32_t> values;
  };
  // A flag adds its entry only when it is exactly 1: common adds 4, parameter 5 and totalizer 6,
  // while 0 and 3 are always offered. For example, flags -1, 0, 1 give 0, 3, 6, and 0, 0, 2 give
  // just 0 and 3.
  const std::vector<Case> cases = {
      {0, 0, 0, {0, 3}},       {1, 1, 1, {0, 3, 4, 5, 6}}, {0, 1, 0, {0, 3, 5}},
      {0, 0, 2, {0, 3}},       {1, 0, 1, {0, 3, 4, 6}},    {-1, 0, 1, {0, 3, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.common) + "," + std::to_string(c.parameter) + "," + std::to_string(c.totalizer));
    Set("_common_err", c.common);
    Set("_parameter_err", c.parameter);
    Set("_totalizer_err", c.totalizer);
    auto calls = RecordedVarAttrs("systemrst");
    auto td = Host().Variable("systemrst")->GetTypeDescriptor();
    // The bound is 15 whatever the flags.
    EXPECT_EQ(td->GetMaxEnumValue(), 15);
    std::vector<std::int32_t> values;
    for (auto& e : td->GetEnumValues()) values.push_back(e->GetValue());
    EXPECT_EQ(values, c.values);
    std::vector<std::string> flags;
    for (const auto& call : calls)
      if (call.iface == "IKernel" && call.member == "GetVariable" && call.args.rfind("ref(_", 0) == 0)
        flags.push_back(call.args);
    // Reads are picked out by arguments beginning with ref(_, so only the three flag reads are
    // compared.
    EXPECT_EQ(flags, (std::vector<std::string>{"ref(_common_err,0)", "ref(_parameter_err,0)",
                                               "ref(_totalizer_err,0)"}));
  }
  // All three flags are set, so every entry exists for the text checks.
  Set("_common_err", 1);
  Set("_parameter_err", 1);
  Set("_totalizer_err", 1);
  auto td = Compute("systemrst")->GetTypeDescriptor();
  const std::vector<std::pair<std::int32_t, std::string>> texts = {
      {0, "Cancel|049Abbrechen"}, {3, "Default-Param."}, {4, "Rst HW data err"},
      {5, "Rst Para.data err"},   {6, "Rst Tot.data err."}};
  for (const auto& [value, text] : texts) EXPECT_EQ(td->GetEnumValue(value)->GetDescription(), text);
}

// Only with two measuring points is there a second tag and a zero return per channel.
TEST_F(Service, SecondTagAndZeroReturnFollowTheConfiguration) {
  // Configurations 4 and 8 alone count as two measuring points.
  for (std::int32_t transconf : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    SCOPED_TRACE(transconf);
    Set("transconf", transconf);
    const bool two_points = transconf == 4 || transconf == 8;
    host::CallRecorder rec;
    EXPECT_EQ(Validity("bustag2number", rec), two_points);
    // transconf is read twice for the second tag's validity whatever it holds, 4 and 8 included,
    // so both comparisons always run.
    EXPECT_EQ(Reads(rec, "transconf"), 2u);
    auto calls = RecordedVarAttrs("bustag2number");
    EXPECT_EQ(Host().Variable("bustag2number")->GetValidity(), two_points);

    calls = RecordedVarAttrs("pzreturn");
    std::size_t transconf_reads = 0;
    // Counts every call whose arguments name transconf; the zero return reads it twice.
    for (const auto& call : calls) transconf_reads += call.args == "ref(transconf,0)";
    EXPECT_EQ(transconf_reads, 2u);
    auto td = Host().Variable("pzreturn")->GetTypeDescriptor();
    // The bound stays 4 even when only entries 1 and 2 are offered.
    EXPECT_EQ(td->GetMaxEnumValue(), 4);
    std::vector<std::int32_t> values;
    for (auto& e : td->GetEnumValues()) values.push_back(e->GetValue());
    EXPECT_EQ(values, two_points ? (std::vector<std::int32_t>{1, 2, 3, 4}) : (std::vector<std::int32_t>{1, 2}));
  }
  // Configuration 8, so channel entries 3 and 4 exist for the text checks.
  Set("transconf", 8);
  auto td = Compute("pzreturn")->GetTypeDescriptor();
  EXPECT_EQ(td->GetEnumValue(1)->GetDescription(), "Off|049Aus");
  EXPECT_EQ(td->GetEnumValue(2)->GetDescription(), "On|049Ein");
  EXPECT_EQ(td->GetEnumValue(3)->GetDescription(), "Channel CH1|049Kanal K1");
  EXPECT_EQ(td->GetEnumValue(4)->GetDescription(), "Channel CH2|049Kanal K2");
}

TEST_F(Service, WriteProtectionWithholdsWriteFromTagAndZeroReturnOnly) {
  // The service code is entered, so any loss of write can come only from protection; neither
  // variable reads the code.
  Set("hartaccesscode", 3957);
  // 252 checks a nonzero value other than 1.
  for (std::int32_t write_protect : {0, 1, 252}) {
    SCOPED_TRACE(write_protect);
    Set("write_protect", write_protect);
    for (const char* name : {"bustag2number", "pzreturn"}) {
      host::CallRecorder rec;
      ComPtr<host::IVariableAttrs> obj;
      {
        host::ScopedRecording on(rec);
        obj = Compute(name);
      }
      EXPECT_EQ(Reads(rec, "write_protect"), 1u) << name;
      EXPECT_EQ(Reads(rec, "hartaccesscode"), 0u) << name;
      EXPECT_TRUE(obj->GetHandling(1)) << name;
      EXPECT_EQ(obj->GetHandling(0), write_protect == 0) << name;
    }
    // The version and type variables stay read-only even with the service code and no protection.
    for (const char* name : {"versionamp", "versioncom", "comhwtyp", "amplswgeneration"}) {
      auto obj = Compute(name);
      EXPECT_TRUE(obj->GetHandling(1) && !obj->GetHandling(0)) << name;
    }
  }
}

// The fixed lists stay fixed whatever the instrument holds.
TEST_F(Service, HardwareTypeAndAmplifierGenerationOfferFixedEntries) {
  // The two variables themselves and other values a procedure could consult are set to each of
  // these, 99 included; the entries and bounds must not change.
  for (std::int32_t value : {0, 1, 2, 8, 99}) {
    SCOPED_TRACE(value);
    for (const char* name : {"comhwtyp", "amplswgeneration", "hartaccesscode", "transconf", "hardware_revision"})
      Set(name, value);
    EXPECT_EQ(EntryValues("comhwtyp"), (std::vector<std::int32_t>{1, 3, 8}));
    EXPECT_EQ(Host().Variable("comhwtyp")->GetTypeDescriptor()->GetMaxEnumValue(), 8);
    EXPECT_EQ(EntryValues("amplswgeneration"), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(Host().Variable("amplswgeneration")->GetTypeDescriptor()->GetMaxEnumValue(), 2);
  }
  auto hw = Compute("comhwtyp")->GetTypeDescriptor();
  EXPECT_EQ(hw->GetEnumValue(1)->GetDescription(), "HART");
  EXPECT_EQ(hw->GetEnumValue(3)->GetDescription(), "2CUR.");
  EXPECT_EQ(hw->GetEnumValue(8)->GetDescription(), "HART EX I");
  auto gen = Compute("amplswgeneration")->GetTypeDescriptor();
  EXPECT_EQ(gen->GetEnumValue(1)->GetDescription(), "V1.00.00");
  EXPECT_EQ(gen->GetEnumValue(2)->GetDescription(), "V1.01.00");
}

TEST_F(Service, FunctionWordHasOneBitWithStatusClassZero) {
  // Protection is on and the service code entered, yet the function word sets no label or handling
  // and reads no variable.
  Set("write_protect", 1);
  Set("hartaccesscode", 3957);
  auto calls = RecordedVarAttrs("hart_functions");
  for (const auto& c : calls) {
    EXPECT_NE(c.member, "SetLabel");
    EXPECT_NE(c.member, "SetHandling");
    EXPECT_FALSE(c.iface == "IKernel" && c.member == "GetVariable") << c.args;
  }
  auto td = Host().Variable("hart_functions")->GetTypeDescriptor();
  EXPECT_EQ(td->GetMaxBitValue(), 1);
  auto bits = td->GetBitEnumValues();
  ASSERT_EQ(bits.size(), 1u);
  EXPECT_EQ(bits[0]->GetValue(), 1);
  EXPECT_EQ(bits[0]->GetDescription(), "Loud Mode");
  EXPECT_EQ(bits[0]->GetHelp(), "");
  EXPECT_FALSE(bits[0]->GetActions());
  EXPECT_FALSE(bits[0]->GetClass());
  auto status = bits[0]->GetStatusClasses();
  ASSERT_TRUE(status);
  // Of status class indexes 0 to 15, only 0 is set.
  for (std::int32_t index = 0; index < 16; ++index) EXPECT_EQ(status->GetStatusClass(index), index == 0) << index;
  ASSERT_TRUE(status->GetOutputClasses());
  // The output class list exists but is empty.
  EXPECT_EQ(status->GetOutputClasses()->GetCount(), 0);
}

// No handling call at all for the access code, the private code and the
// function word, whatever the values.
TEST_F(Service, SomeVariablesMakeNoHandlingCall) {
  // Every pairing of protection 0 or 1 with no code, the customer code 84 and the service code
  // 3957.
  for (std::int32_t write_protect : {0, 1})
    for (std::int32_t entered : {0, 84, 3957}) {
      Set("write_protect", write_protect);
      Set("hartaccesscode", entered);
      for (const char* name : {"hartaccesscode", "privatecode", "hart_functions"})
        for (const auto& c : RecordedVarAttrs(name)) EXPECT_NE(c.member, "SetHandling") << name;
    }
}

// The bounds are what the entry lists imply, counting every conditional block
// in full (which is why the system reset's bound exceeds its largest value).
TEST_F(Service, BoundsFollowFromTheEntryLists) {
  for (const auto& def : measuring_point::ServiceVariables())
    if (def.type.code == protocol::ENUMERATED) {
      EXPECT_EQ(protocol::BoundOf(def.type.entries), def.type.bound) << def.name;
    }
}

}  // namespace
