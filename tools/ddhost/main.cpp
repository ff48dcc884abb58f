// ddhost: a command-line device-management host for the module. It loads the
// module, registers every item with the reference host, sets the simulated
// instrument's current values and prints what the module computes, as JSON.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <limits.h>

#include "host/platform.h"
#include "host/reference_host.h"
#include "tools/ddhost/json_view.h"
#include "tools/ddhost/method_view.h"
#include "tools/ddhost/set_value.h"
#include "tools/ddhost/simulated_instrument.h"

namespace {

using namespace host;
using ddhost::Json;

constexpr int kExitHostError = 1;
constexpr int kExitUsage = 2;

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  return std::filesystem::path(buf).parent_path().string();
}

std::string HexResult(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

Variant JsonValue(const Json& j, const std::string& name) {
  if (j.is_number_integer()) {
    auto v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) throw std::runtime_error("value of " + name + " is out of the 32-bit range");
    return Variant::Long(static_cast<std::int32_t>(v));
  }
  if (j.is_number()) return Variant::Double(j.get<double>());
  if (j.is_string()) return Variant::String(j.get<std::string>());
  if (j.is_boolean()) return Variant::Boolean(j.get<bool>());
  throw std::runtime_error("value of " + name + " must be a number or a text");
}

struct Options {
  std::string module_path;
  std::string prog_id;
  std::vector<std::string> sets;
  std::string profile;
  bool log = false;
  std::string kind;
  std::vector<std::string> names;
  // run and edit
  std::vector<std::string> device_sets;
  std::int32_t abort_at = 0;
  std::vector<std::string> abort_methods;
  std::vector<std::string> responses;
  std::string language = "en";
  std::string target;
  std::optional<std::string> value;
};

// The loaded module and the two objects created through its class factories.
struct Session {
  std::shared_ptr<LoadedModule> module;
  ComPtr<IKernelInformation> info;
  ComPtr<IDDDataModel> model;
};

Session Open(const Options& o) {
  Session s;
  if (!o.prog_id.empty()) {
    auto info = CreateInstanceByProgId(o.prog_id + ".KernelInformation");
    auto model = CreateInstanceByProgId(o.prog_id + ".DDDataModel");
    s.module = info.module;
    s.info = info.object.As<IKernelInformation>();
    s.model = model.object.As<IDDDataModel>();
  } else {
    std::string path = o.module_path.empty() ? ExecutableFolder() + "/QRVTMB_HC9B30201.dll" : o.module_path;
    s.module = LoadedModule::Load(path);
    auto bytes = ReadModuleResource(path, "TYPELIB", 1);
    auto lib = Json::parse(bytes.begin(), bytes.end());
    for (const auto& cls : lib.at("classes")) {
      auto object = s.module->CreateInstance(GUID::Parse(cls.at("clsid").get<std::string>()));
      if (auto i = object.As<IKernelInformation>()) s.info = i;
      if (auto m = object.As<IDDDataModel>()) s.model = m;
    }
  }
  if (!s.info || !s.model) throw std::runtime_error("the module does not offer KernelInformation and DDDataModel");
  return s;
}

void ApplyValues(ReferenceHost& host, const Options& o) {
  for (const auto& [name, value] : ddhost::SimulatedInstrument())
    if (host.Find(name, kVariable)) host.SetValue(name, value);
  if (!o.profile.empty()) {
    std::ifstream in(o.profile);
    if (!in) throw std::runtime_error(o.profile + ": cannot be read");
    Json j = Json::parse(in);
    if (!j.is_object()) throw std::runtime_error(o.profile + ": must hold one JSON object of values");
    for (auto& [name, value] : j.items()) host.SetValue(name, JsonValue(value, name));
  }
  for (const auto& s : o.sets) {
    auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0) throw std::runtime_error("--set wants NAME=VALUE, not '" + s + "'");
    host.SetValue(s.substr(0, eq), ddhost::ParseSetValue(s.substr(eq + 1)));
  }
}

Json Show(ReferenceHost& host, IDDDataModel& model, const ComPtr<IDDItem>& item) {
  const std::string name = item->GetReference()->GetName();
  const std::int32_t kind = item->GetReference()->GetKind();
  switch (kind) {
    case kVariable: {
      auto v = host.ComputeVarAttrs(model, name);
      bool valid = host.ComputeVarValidity(model, name);
      return ddhost::VariableJson(name, *v, valid);
    }
    case kCommand: return ddhost::CommandJson(name, *host.ComputeCmdAttrs(model, name));
    case kItemArray: return ddhost::ArrayJson(name, *host.ComputeArrayAttrs(model, name));
    case kCollection: return ddhost::CollectionJson(name, *host.ComputeCollectionAttrs(model, name));
    case kMethod: {
      auto m = host.ComputeMethodAttrs(model, name);
      bool valid = host.ComputeMethodValidity(model, name);
      return ddhost::MethodJson(name, *m, valid);
    }
    case kMenu: return ddhost::MenuJson(name, *host.ComputeMenuAttrs(model, name));
    case kEditDisplay: return ddhost::EditDisplayJson(name, *host.ComputeEditDisplayAttrs(model, name));
    case kUnitRelation: return ddhost::UnitRelationJson(name, *host.ComputeUnitSpecifier(model, name));
    case kRefreshRelation: return ddhost::RefreshRelationJson(name, *host.ComputeRefreshSpecifier(model, name));
    default: return {{"name", name}, {"kind", ItemKindName(kind)}};
  }
}

// The host's actions around an edit, or a method on its own, against the simulated instrument.
int RunMethods(const std::string& command, const Options& o, ReferenceHost& host, IDDDataModel& model) {
  SimulatedInstrument instrument;
  ddhost::LoadInstrument(instrument, host);
  for (const auto& s : o.device_sets) {
    auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0) throw std::runtime_error("--device-set wants NAME=VALUE, not '" + s + "'");
    instrument.Set(s.substr(0, eq), ddhost::ParseSetValue(s.substr(eq + 1)));
  }
  for (const auto& r : o.responses) ddhost::ScriptResponse(instrument, r);
  host.SetLanguage(o.language);
  ddhost::RunOptions run;
  run.settings.abort_at = o.abort_at;
  // An empty entry of the list names nothing: `--abort-methods ""` is the empty list.
  for (const auto& m : o.abort_methods)
    if (!m.empty()) run.settings.abort_methods.push_back(m);
  run.log = o.log;
  auto item = host.Find(o.target);
  if (command == "run") {
    if (!host.Find(o.target, kMethod)) {
      std::cerr << "ddhost: no method named '" << o.target << "' is registered\n";
      return kExitUsage;
    }
    std::cout << ddhost::RunMethodJson(host, model, instrument, o.target, run).dump(2) << '\n';
    return 0;
  }
  if (!item || (item->GetReference()->GetKind() != kVariable && item->GetReference()->GetKind() != kEditDisplay)) {
    std::cerr << "ddhost: no variable or edit display named '" << o.target << "' is registered\n";
    return kExitUsage;
  }
  const bool variable = item->GetReference()->GetKind() == kVariable;
  auto runList = [&](ComPtr<IItemReferenceList> list) {
    Json out = Json::array();
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i)
      out.push_back(ddhost::RunMethodJson(host, model, instrument, list->GetAt(i)->GetName(), run));
    return out;
  };
  Json j;
  j["name"] = o.target;
  j["pre_edit"] = runList(variable ? host.ComputeVarAttrs(model, o.target)->GetPreEditActions()
                                   : host.ComputeEditDisplayAttrs(model, o.target)->GetPreEditActions());
  j["item"] = Show(host, model, item);
  j["value"] = nullptr;
  j["post_edit"] = Json::array();
  if (o.value) {
    if (!variable) throw std::runtime_error("an edit display takes no --value");
    host.SetValue(o.target, ddhost::ParseSetValue(*o.value));
    j["value"] = ddhost::VariantJson(host.GetValue(o.target));
    j["post_edit"] = runList(host.ComputeVarAttrs(model, o.target)->GetPostEditActions());
  }
  std::cout << j.dump(2) << '\n';
  return 0;
}

int Run(const std::string& command, const Options& o, Session& s) {
  s = Open(o);
  int rc = 0;
  {
    ReferenceHost host;
    host.RegisterAll(*s.model);
    host.AttachDataModel(s.model);
    auto registry = host.Registry();
    if (command == "info") {
      std::cout << ddhost::KernelInformationJson(*s.info).dump(2) << '\n';
    } else if (command == "items") {
      Json out = Json::array();
      for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
        auto ref = registry->GetAt(i)->GetReference();
        std::string kind = ItemKindName(ref->GetKind());
        if (o.kind.empty() || o.kind == kind) out.push_back({{"name", ref->GetName()}, {"kind", kind}});
      }
      std::cout << out.dump(2) << '\n';
    } else if (command == "run" || command == "edit") {
      ApplyValues(host, o);
      rc = RunMethods(command, o, host, *s.model);
    } else {
      ApplyValues(host, o);
      std::vector<ComPtr<IDDItem>> items;
      if (command == "show") {
        for (const auto& name : o.names) {
          auto item = host.Find(name);
          if (!item) {
            std::cerr << "ddhost: no item named '" << name << "' is registered\n";
            return kExitUsage;
          }
          items.push_back(item);
        }
      } else {
        for (std::int32_t i = 0; i < registry->GetCount(); ++i) items.push_back(registry->GetAt(i));
      }
      for (const auto& item : items) {
        std::size_t before = host.LogLines().size();
        Json j = Show(host, *s.model, item);
        if (o.log) {
          auto lines = host.LogLines();
          j["log"] = std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end());
        }
        std::cout << (command == "show" ? j.dump(2) : j.dump()) << '\n';
      }
    }
    host.AttachDataModel({});
  }
  s.info = nullptr;
  s.model = nullptr;
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ddhost: loads the flow meter's device-description module into a reference host and prints what it describes, as JSON."};
  app.require_subcommand(1);
  app.fallthrough();  // global options may also follow the subcommand
  Options o;
  app.add_option("--module", o.module_path, "module file to load (default: the one built beside ddhost)");
  app.add_option("--progid", o.prog_id, "load through the registry by project name, e.g. QRVTMB_HC9B30201");
  app.add_option("--set", o.sets, "NAME=VALUE: a current value before computing (repeatable)");
  app.add_option("--profile", o.profile, "JSON file with an object of current values");
  app.add_flag("--log", o.log, "add the message-log lines written during each computation");

  auto* info = app.add_subcommand("info", "the kernel information members as one JSON object");
  auto* items = app.add_subcommand("items", "every registered item as {name, kind}, in registration order");
  items->add_option("--kind", o.kind, "only items of this kind (variable, command, menu, edit_display, method, refresh_relation, unit_relation, array, collection)");
  auto* show = app.add_subcommand("show", "compute the named items and print one JSON object per item");
  show->add_option("names", o.names, "item names")->required();
  auto* dump = app.add_subcommand("dump", "compute every item, one JSON object per line");
  auto* run = app.add_subcommand("run", "run a method against the simulated instrument and print its transcript");
  run->add_option("method", o.target, "method name")->required();
  auto* edit = app.add_subcommand("edit", "run a variable's or edit display's pre-edit methods, show it, and with --value store it and run its post-edit methods");
  edit->add_option("name", o.target, "variable or edit display name")->required();
  edit->add_option("--value", o.value, "the value the user enters");
  for (auto* sub : {run, edit}) {
    sub->add_option("--abort-at", o.abort_at, "the execution counts as aborted from its K-th abort check on (0: never)")
        ->check(CLI::Range(0, std::numeric_limits<std::int32_t>::max()));
    sub->add_option("--abort-methods", o.abort_methods, "the abort-method list, M1,M2,...")->delimiter(',');
    sub->add_option("--response", o.responses, "CMD=CODE[@N]: the instrument answers command CMD with CODE (only its N-th exchange)");
    sub->add_option("--language", o.language, "language of the prompts: en, de, fr, kt, it (default en)");
    sub->add_option("--device-set", o.device_sets, "NAME=VALUE in the instrument alone");
  }

  CLI11_PARSE(app, argc, argv);
  std::string command = app.got_subcommand(info)    ? "info"
                        : app.got_subcommand(items) ? "items"
                        : app.got_subcommand(show)  ? "show"
                        : app.got_subcommand(run)   ? "run"
                        : app.got_subcommand(edit)  ? "edit"
                                                    : "dump";
  (void)dump;
  // The session outlives the handlers below: an error raised inside the module
  // is reported while the module is still loaded, and only then released.
  Session session;
  try {
    return Run(command, o, session);
  } catch (const AutomationError& e) {
    std::cerr << "ddhost: host error " << HexResult(e.Number()) << " from " << e.Source() << ": " << e.Description() << '\n';
    return kExitHostError;
  } catch (const std::exception& e) {
    std::cerr << "ddhost: " << e.what() << '\n';
    return kExitHostError;
  }
}
