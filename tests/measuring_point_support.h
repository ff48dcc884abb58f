// A reference host with the module's items registered, seen from the side of
// the measuring-point variables: current values to set, requests to make, and
// the few views of a result and of its calls that their tests compare.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace qrvtest {

class MeasuringPointHost : public RegisteredHost {
 protected:
  static constexpr std::int64_t kServiceCode = 4711;
  static constexpr std::int64_t kCustomerCode = 42;

  void SetUp() override {
    // The module compares with its settings at every request.
    ::setenv("QRV_SERVICE_CODE", "4711", 1);
    ::setenv("QRV_CUSTOMER_CODE", "42", 1);
    RegisteredHost::SetUp();
  }
  void TearDown() override {
    RegisteredHost::TearDown();
    ::unsetenv("QRV_SERVICE_CODE");
    ::unsetenv("QRV_CUSTOMER_CODE");
  }

  void Set(const std::string& name, std::int64_t value) {
    Host().SetValue(name, host::Variant::Long(static_cast<std::int32_t>(value)));
  }
  bool Valid(const std::string& name) { return Host().ComputeVarValidity(*Model(), name); }
  host::ComPtr<host::IVariableAttrs> Attrs(const std::string& name) { return Host().ComputeVarAttrs(*Model(), name); }

  // The class flags set, ascending.
  static std::vector<std::int32_t> Flags(const host::ComPtr<host::IVariableAttrs>& v) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i <= 12; ++i)
      if (v->GetClass()->GetFlag(i)) out.push_back(i);
    return out;
  }
  static bool Writable(const host::ComPtr<host::IVariableAttrs>& v) { return v->GetHandling(0); }

  static std::vector<std::pair<std::int32_t, std::string>> EntriesOf(const host::ComPtr<host::IVariableAttrs>& v) {
    std::vector<std::pair<std::int32_t, std::string>> out;
    for (auto& e : v->GetTypeDescriptor()->GetEnumValues()) out.emplace_back(e->GetValue(), e->GetDescription());
    return out;
  }

  // The class flags a computation set True, in the order it set them.
  static std::vector<std::string> FlagsSet(const std::vector<host::CallRecord>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.iface == "IClassFlags" && c.member == "SetFlag" && c.args.ends_with("True"))
        out.push_back(c.args.substr(0, c.args.find(',')));
    return out;
  }
  // The variables a computation read, in the order it read them.
  static std::vector<std::string> ReadNames(const std::vector<host::CallRecord>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.iface == "IItemReference" && c.member == "SetNameAndKind" && c.args.ends_with(", 0"))
        out.push_back(c.args.substr(1, c.args.rfind('"') - 1));
    return out;
  }
  static std::size_t Count(const std::vector<host::CallRecord>& calls, const std::string& iface,
                           const std::string& member) {
    std::size_t n = 0;
    for (const auto& c : calls) n += c.iface == iface && c.member == member;
    return n;
  }
};

}  // namespace qrvtest
