// The six local display settings as the host receives them through the loaded
// module: type shapes (which keep the host's descriptor and which attach a
// fresh one), formats, limits, entries and write protection.
#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "variables/process/process.h"
#include "variables/protocol/definition.h"

namespace {

using host::ComPtr;
using host::Variant;

// One expected setting. class_flag is the single flag expected set among 0 to 12. fresh_descriptor
// says the module attaches its own descriptor instead of filling in the host's. values lists the
// entries in the order the descriptor holds them.
struct Row {
  const char* name;
  const char* label;
  std::int32_t class_flag;
  std::int32_t type;
  std::int16_t size;
  bool fresh_descriptor;
  std::optional<std::string> format;  // display and edit alike
  Variant min, max;                   // Empty: not set
  std::optional<std::int32_t> bound;
  std::vector<std::int32_t> values;
};

const std::vector<Row>& Rows() {
  // Built once on first use, in definition order. Only the contrast attaches a fresh descriptor,
  // and the enumerations carry no format and no limits.
  static const std::vector<Row> rows = {
      {"dispdamping", "Display damping|049Daempfung Anzeige", 8, protocol::UNSIGNED_INTEGER, 2, false, "3u",
       Variant::Integer(0), Variant::Integer(100), std::nullopt, {}},
      {"dispformatflow", "Format flow|049Format Durchfl.", 8, protocol::ENUMERATED, 1, false, std::nullopt, {}, {},
       5, {1, 2, 3, 4, 5}},
      {"dispformattot", "Format totalizer|049Format Summe", 8, protocol::ENUMERATED, 1, false, std::nullopt, {}, {},
       5, {1, 2, 3, 4, 5}},
      {"dispcontrast", "LCD contrast|049Kontrast LCD", 3, protocol::INTEGER, 1, true, "2d", Variant::Integer(0),
       Variant::Integer(32), std::nullopt, {}},
      {"displanguage", "Language|049Sprache", 3, protocol::ENUMERATED, 1, false, std::nullopt, {}, {}, 12,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"disptst", "Display test|049Test Anzeige", 3, protocol::ENUMERATED, 1, false, std::nullopt, {}, {}, 1,
       {0, 1}},
  };
  return rows;
}

class LocalDisplay : public qrvtest::RegisteredHost {};

TEST_F(LocalDisplay, DefinesTheSixSettings) {
  std::vector<std::string> defined, expected;
  for (const auto& def : process::LocalDisplayVariables()) defined.emplace_back(def.name);
  for (const auto& row : Rows()) expected.emplace_back(row.name);
  // Names and order must match the rows exactly.
  EXPECT_EQ(defined, expected);
}

TEST_F(LocalDisplay, EachSettingHasItsShape) {
  Set("write_protect", 0);
  // Limits are set on every request, whatever the value holds.
  Set("dispcontrast", 99);
  Set("dispdamping", 1000);
  for (const auto& row : Rows()) {
    SCOPED_TRACE(row.name);
    // Captured before the computation, so the pointer comparison below can tell a fresh descriptor
    // from the host's own.
    auto before = Host().Variable(row.name)->GetTypeDescriptor();
    auto calls = RecordedVarAttrs(row.name);
    auto obj = Host().Variable(row.name);
    EXPECT_EQ(qrvtest::BlockOrder(calls), "LCDT");
    EXPECT_EQ(obj->GetLabel(), row.label);
    EXPECT_FALSE(obj->GetHelp().has_value());
    EXPECT_FALSE(obj->GetConstantUnit().has_value());
    // Exactly one flag among 0 to 12 is set, and it must be the row's.
    for (std::int32_t flag = 0; flag <= 12; ++flag)
      EXPECT_EQ(obj->GetClass()->GetFlag(flag), flag == row.class_flag) << flag;
    for (const auto& c : calls) EXPECT_NE(c.member, "SetValidity");
    EXPECT_FALSE(obj->GetPreEditActions());
    EXPECT_FALSE(obj->GetPostEditActions());

    auto td = obj->GetTypeDescriptor();
    EXPECT_EQ(td.Get() != before.Get(), row.fresh_descriptor);
    EXPECT_EQ(td->GetType(), row.type);
    EXPECT_EQ(td->GetSize(), row.size);
    // Scaling factor and arithmetic option are checked only for rows with a format; the
    // enumerations may leave them as they were.
    if (row.format) {
      EXPECT_EQ(td->GetScalingFactor(), Variant::Integer(1));
      EXPECT_EQ(td->GetArithmeticOption(), 0);
    }
    EXPECT_EQ(td->GetDisplayFormat(), row.format);
    EXPECT_EQ(td->GetEditFormat(), row.format);
    // An empty Variant in the row means the limit must stay unset.
    EXPECT_EQ(td->GetMinValue(0), row.min);
    EXPECT_EQ(td->GetMaxValue(0), row.max);
    EXPECT_EQ(td->GetMaxEnumValue(), row.bound);
    std::vector<std::int32_t> values;
    for (auto& e : td->GetEnumValues()) {
      values.push_back(e->GetValue());
      EXPECT_EQ(e->GetHelp(), "");
    }
    EXPECT_EQ(values, row.values);
  }
}

TEST_F(LocalDisplay, EntryTexts) {
  struct Case {
    const char* name;
    std::int32_t value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"dispformatflow", 1, "xxxxx."},         {"dispformatflow", 5, "x.xxxx"},
      {"dispformattot", 2, "xxxx.x"},          {"dispformattot", 4, "xx.xxx"},
      {"displanguage", 3, "Francais"},         {"displanguage", 11, "Bahasa Indonesia"},
      {"displanguage", 12, "Japanese"},        {"disptst", 0, "Cancel|049Abbrechen"},
      {"disptst", 1, "Start"},
  };
  // Texts are compared as stored, including the two-language entries.
  for (const auto& c : cases)
    EXPECT_EQ(Compute(c.name)->GetTypeDescriptor()->GetEnumValue(c.value)->GetDescription(), c.text)
        << c.name << " " << c.value;
}

// Every setting reads the protection once and reads no other variable. Read handling is always
// granted; write handling only at 0, so 1 and 251 both withhold it.
TEST_F(LocalDisplay, WriteProtectionWithholdsWriteAfterOneRead) {
  for (const auto& row : Rows())
    for (std::int32_t write_protect : {0, 1, 251}) {
      SCOPED_TRACE(std::string(row.name) + " write_protect " + std::to_string(write_protect));
      Set("write_protect", write_protect);
      host::CallRecorder rec;
      ComPtr<host::IVariableAttrs> obj;
      {
        host::ScopedRecording on(rec);
        obj = Compute(row.name);
      }
      EXPECT_EQ(qrvtest::Reads(rec, "write_protect"), 1u);
      // One GetVariable call in total, so the protection setting is the only variable read.
      EXPECT_EQ(rec.Count("IKernel", "GetVariable"), 1u);
      EXPECT_TRUE(obj->GetHandling(1));
      EXPECT_EQ(obj->GetHandling(0), write_protect == 0);
    }
}

}  // namespace
