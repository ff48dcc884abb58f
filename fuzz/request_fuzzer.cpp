// libFuzzer target at the module's boundary. Each input is one request of the
// host: which member, for which name (a registered one or any bytes), under a
// profile of current values of any subtype, optionally with one host call made
// to fail. The module must never crash, hang or leak; a request may end with an
// automation error, and one made to fail must end with exactly that error and
// nothing after it. Everything the module created is gone once the host lets go.
//
// Input layout (short inputs are padded with zeros):
//   byte 0     request: below 128 the n-th request of the named item's kind,
//              else the n-th member of the data-model interface
//   bytes 1-2  host call to fail, big-endian; 0 fails none
//   byte 3     number of current values that follow (at most 15)
//   values     11 bytes each: variable (2 bytes, index into the registered
//              variables), subtype, 8 bytes of payload
//   then the method script (used by method bodies only):
//              abort check from which the user has aborted (0 never, up to 7),
//              number of abort methods (up to 2), 2 bytes per abort method (a
//              registered method, or one of no method), the command whose
//              answer is scripted (38, 151, 152, 164, 165), its response code,
//              and the exchange it applies to (0 every one, else the n-th)
//   the rest   the item name
//
// QRV_FUZZ_WRITE_SEEDS=DIR writes one seed per request of every registered item
// into DIR and exits; QRV_MODULE names another module file to load.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/identity.h"
#include "host/modules/platform.h"
#include "host/reference_host/call_gate.h"
#include "host/reference_host/instrument.h"
#include "host/reference_host/method_run.h"
#include "host/reference_host/requests.h"
#include "tools/ddhost/method_view.h"
#include "tools/ddhost/simulated_instrument.h"

namespace {

using namespace host;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "qrv_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

struct Item {
  std::string name;
  std::int32_t kind;
};

// The module, loaded once, and a host holding its registered items. Never
// destroyed: libFuzzer may end the process from anywhere.
struct Session {
  std::shared_ptr<LoadedModule> module;
  std::unique_ptr<ReferenceHost> host;
  std::vector<Item> items;
  std::vector<std::string> variables;
  std::map<std::string, Variant> defaults;  // the simulated instrument's values
  std::vector<std::string> methods;
};

Session& TheSession() {
  static Session* session = [] {
    auto* s = new Session;
    const char* file = std::getenv("QRV_MODULE");
    s->module = LoadedModule::Load(file ? file : QRV_MODULE_FILE);
    s->host = std::make_unique<ReferenceHost>();
    {
      auto model = s->module->CreateInstance(frame::identity::kClsidDDDataModel).As<IDDDataModel>();
      if (!model) Die("the module offers no data model");
      s->host->RegisterAll(*model);
    }
    auto registry = s->host->Registry();
    for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
      auto ref = registry->GetAt(i)->GetReference();
      s->items.push_back({ref->GetName(), ref->GetKind()});
      if (ref->GetKind() == kVariable) s->variables.push_back(ref->GetName());
      if (ref->GetKind() == kMethod) s->methods.push_back(ref->GetName());
    }
    for (const auto& [name, value] : ddhost::SimulatedInstrument())
      if (s->host->Find(name, kVariable)) {
        s->defaults[name] = value;
        s->host->SetValue(name, value);
      }
    return s;
  }();
  return *session;
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint64_t Bytes(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | Byte();
    return v;
  }
  std::string Rest() {
    std::string s = at_ < size_ ? std::string(reinterpret_cast<const char*>(data_ + at_), size_ - at_) : "";
    at_ = size_;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A current value of the subtype the input chooses; the payload's bits become
// the value, with the values where conversions break most often close at hand.
Variant ValueOf(std::uint8_t subtype, std::uint64_t payload) {
  static const double kDoubles[] = {std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::max(),
                                    -std::numeric_limits<double>::max(),
                                    std::numeric_limits<double>::denorm_min(),
                                    -0.0,
                                    0.5,
                                    2147483648.0,
                                    -2147483649.0,
                                    9.3e18,
                                    65536.0,
                                    1e300};
  static const char* const kTexts[] = {"", "4", " 4", "4 ", "0x10", "1e999", "-1", "nan", "inf", "3.5", "True",
                                       "\xC3\xA4", "65536", "-2147483649"};
  const auto small = static_cast<std::uint8_t>(payload);
  double d;
  float f;
  std::memcpy(&d, &payload, sizeof d);
  const auto low = static_cast<std::uint32_t>(payload);
  std::memcpy(&f, &low, sizeof f);
  switch (subtype % 16) {
    case 0: return Variant();
    case 1: return Variant::Null();
    case 2: return Variant::Integer(static_cast<std::int16_t>(payload));
    case 3: return Variant::Long(static_cast<std::int32_t>(payload));
    case 4: return Variant::Long(static_cast<std::int8_t>(small));  // near the values the items compare with
    case 5: return Variant::Single(f);
    case 6: return Variant::Double(d);
    case 7: return Variant::Double(kDoubles[small % std::size(kDoubles)]);
    case 8: {
      std::string text;
      for (int i = 0; i < 8; ++i) text.push_back(static_cast<char>(payload >> (8 * i)));
      return Variant::String(text.substr(0, text.find('\0')));
    }
    case 9: return Variant::String(kTexts[small % std::size(kTexts)]);
    case 10: return Variant::Boolean(small & 1);
    case 11: return Variant::Byte(small);
    case 12: return Variant::Currency(static_cast<std::int64_t>(payload));
    case 13: return Variant::Date(d);
    case 14: return Variant::Object(NewReference("tag", kVariable).As<IUnknown>());
    default: return Variant::Object(nullptr);
  }
}

void WriteSeeds(const std::string& dir) {
  const Session& s = TheSession();
  std::filesystem::create_directories(dir);
  int n = 0;
  for (const auto& item : s.items) {
    const auto requests = RequestsFor(item.kind);
    for (std::size_t r = 0; r < requests.size(); ++r) {
      std::ofstream out(dir + "/seed_" + std::to_string(n++), std::ios::binary);
      // Request, no failure, no values, a method script of zeros.
      const char header[9] = {static_cast<char>(r), 0, 0, 0, 0, 0, 0, 0, 0};
      out.write(header, sizeof header);
      out << item.name;
    }
  }
  std::printf("qrv_fuzz: wrote %d seeds to %s\n", n, dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheSession();
  if (const char* dir = std::getenv("QRV_FUZZ_WRITE_SEEDS")) {
    WriteSeeds(dir);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session& s = TheSession();
  ReferenceHost& host = *s.host;
  Input in(data, size);
  const std::uint8_t selector = in.Byte();
  const std::uint64_t failAt = in.Bytes(2);
  const int values = in.Byte() % 16;
  std::vector<std::pair<std::string, Variant>> profile;
  for (int i = 0; i < values; ++i) {
    const auto& name = s.variables[in.Bytes(2) % s.variables.size()];
    const std::uint8_t subtype = in.Byte();
    profile.emplace_back(name, ValueOf(subtype, in.Bytes(8)));
  }
  // The method script: when the user aborts, which abort methods run (a
  // method's name, or one that names none), and the answer of one command.
  MethodRunSettings script;
  script.abort_at = in.Byte() % 8;
  for (int i = in.Byte() % 3; i > 0; --i) {
    const std::uint64_t pick = in.Bytes(2);
    script.abort_methods.push_back(pick % 8 == 7 ? std::string("no_such_method") : s.methods[pick % s.methods.size()]);
  }
  constexpr std::int32_t kCommands[] = {38, 151, 152, 164, 165};
  const std::int32_t scriptedCommand = kCommands[in.Byte() % 5];
  const std::int32_t scriptedCode = in.Byte();
  const std::int32_t scriptedOccurrence = in.Byte() % 4;
  const std::string name = in.Rest();

  RequestInfo request = AllRequests()[selector % AllRequests().size()];
  if (selector < 128)
    for (const auto& item : s.items)
      if (item.name == name) {
        const auto own = RequestsFor(item.kind);
        request = own[selector % own.size()];
        break;
      }

  auto model = s.module->CreateInstance(frame::identity::kClsidDDDataModel).As<IDDDataModel>();
  host.AttachDataModel(model);  // everything computed afresh for this input
  for (const auto& [variable, value] : profile) host.SetValue(variable, value);
  // A fresh instrument for every input, starting from the host's values.
  SimulatedInstrument instrument;
  ddhost::LoadInstrument(instrument, host);
  instrument.ScriptResponse(scriptedCommand, scriptedCode, scriptedOccurrence);
  host.AttachInstrument(&instrument);
  host.FailHostCall(failAt);
  bool raised = false;
  try {
    MakeRequest(host, *model, request.request, name, script);
  } catch (const AutomationError& e) {
    raised = true;
    if (e.Source() == kInjectedFailureSource) {
      const auto injected = call_gate::Injected();
      if (!injected || e.Number() != injected->error.Number() || e.Description() != injected->error.Description())
        Die("the request ended with another error than the one injected: " + e.Description());
    }
  } catch (const std::exception& e) {
    Die(std::string("a request raised something that is no automation error: ") + e.what());
  }
  host.FailHostCall(0);
  if (const auto injected = call_gate::Injected()) {
    if (!raised) Die("the request carried on after " + injected->call + " failed");
    const auto after = call_gate::CallsAfterFailure();
    if (!after.empty()) Die("host call " + after.front() + " followed the failure of " + injected->call);
  }

  for (const auto& [variable, value] : profile) {
    auto d = s.defaults.find(variable);
    host.SetValue(variable, d == s.defaults.end() ? Variant() : d->second);
  }
  host.AttachInstrument(nullptr);
  host.AttachDataModel({});
  model = nullptr;
  if (!s.module->CanUnloadNow()) Die("module objects outlive the request");
  return 0;
}
