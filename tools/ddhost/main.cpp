// ddhost: a command-line device-management host for the module. It loads the
// module, registers every item with the reference host, sets the simulated
// instrument's current values and prints what the module computes, as JSON.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "host/com/memory.h"
#include "host/modules/module_loading.h"
#include "host/modules/platform.h"
#include "host/modules/type_library.h"
#include "host/reference_host/reference_host.h"
#include "host/registry/registry.h"
#include "host/support/file_names.h"
#include "host/support/text.h"
#include "host/support/unique_fd.h"
#include "tools/common/streams.h"
#include "tools/common/tool_main.h"
#include "tools/ddhost/json_view.h"
#include "tools/ddhost/method_view.h"
#include "tools/ddhost/set_value.h"
#include "tools/ddhost/simulated_instrument.h"

namespace {

using namespace host;
using ddhost::Json;

constexpr int kExitHostError = 1;
constexpr int kExitUsage = 2;

// The folder ddhost runs from, where its default module is. Only the system
// names it, through /proc/self/exe, and only while that name still leads to
// the file running: argv[0] is whatever the caller wrote, and no other
// stand-in (the current folder least of all) may choose the code ddhost runs.
// Throws std::runtime_error naming --module where the folder cannot be known.
std::string ExecutableFolder() {
  const auto unknown = [](const std::string& why) {
    return std::runtime_error("the folder of ddhost cannot be known (" + why +
                              "), so there is no default module: name the module file with --module");
  };
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw unknown("/proc/self/exe: " + error.message());
  // The file running, as opening the link gives it: a tool that runs ddhost
  // in a process of its own (valgrind) answers the link's text and its opening
  // for ddhost, while the link's own target, which stat() follows, is the
  // tool. Where no descriptor is free, the link's target: the step that
  // opens a file next names the limit.
  struct stat named{}, running{};
  const host::UniqueFd exe(::open("/proc/self/exe", O_PATH | O_CLOEXEC));
  const bool found = exe >= 0 ? ::fstat(exe, &running) == 0 : ::stat("/proc/self/exe", &running) == 0;
  if (!self.is_absolute() || ::stat(self.c_str(), &named) != 0 || !found || named.st_dev != running.st_dev ||
      named.st_ino != running.st_ino)
    throw unknown("/proc/self/exe names " + self.string() + ", which is not the file running");
  return self.parent_path().string();
}

// One JSON value on a line of its own. A text that is no UTF-8 (a file name
// from the file system) shows U+FFFD where its bad bytes were.
// How much output is gathered before it is written.
constexpr std::size_t kOutputPiece = 64 * 1024;

std::string Printed(const Json& j, int indent) {
  return host::Doing("printing the output", [&] { return j.dump(indent, ' ', false, Json::error_handler_t::replace) + '\n'; });
}

// Input ddhost refuses before anything runs: exit 2.
// Shown printable from the start: a name read from a profile may hold a NUL,
// which would end the message early.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(host::Printable(message)) {}
};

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
  std::string abort_at = "0";
  std::vector<std::string> abort_methods;
  std::vector<std::string> responses;
  std::string language = "en";
  std::string target;
  std::optional<std::string> value;
};

// The texts typed on the command line as values (--set, --device-set,
// --value): a message shows them whole, as it shows names typed there; a
// text from a file may be megabytes and is shown as an excerpt.
std::set<std::string>& TypedTexts() {
  static std::set<std::string> typed;
  return typed;
}

Variant Typed(const Variant& value) {
  if (value.Type() == VarType::String) TypedTexts().insert(value.AsString());
  return value;
}

// A current value typed on the command line, with its option for a message.
struct GivenValue {
  std::string origin;  // "--set" or "--device-set"
  std::string name;
  Variant value;
};

// The current values of a profile, as much of them as ddhost acts on: each
// name once, however often the file sets it, so that a profile costs memory
// by the names it holds, and the file's name once for every message. The
// settings still count in file order: the last of a name holds, and the first
// at fault is the one refused (a name no variable has is at fault where it is
// first set, a value the instrument refuses where it is given).
struct Profile {
  std::string origin;  // "--profile FILE"
  struct Setting {
    Variant value;          // the last given, the one that holds
    std::size_t first = 0;  // where in the file the name is set first
    std::size_t last = 0;   // and last
  };
  std::unordered_map<std::string, Setting> names;
  using Named = std::pair<const std::string, Setting>;
  std::vector<const Named*> order;  // the names by their first settings
  std::size_t settings = 0;
  // The first setting whose value the instrument refuses, and why.
  struct Refusal {
    std::size_t at = 0;
    std::string name, why;
  };
  std::optional<Refusal> refused;

  void Take(const std::string& name, Variant&& value) {
    const std::size_t at = settings++;
    if (!refused)
      if (auto why = SimulatedInstrument::Refuses(name, value)) refused = Refusal{at, name, *why};
    auto [it, added] = names.try_emplace(name);
    if (added) {
      it->second.first = at;
      order.push_back(&*it);
    }
    it->second.last = at;
    it->second.value = std::move(value);
  }
};

// Everything the user gave, read and checked before the module is loaded.
struct Inputs {
  Profile profile;
  std::vector<GivenValue> values;  // --set's, in order, after the profile's
  std::vector<GivenValue> device_values;
  std::optional<Variant> value;
  std::vector<ddhost::ScriptedResponse> responses;
  std::int32_t abort_at = 0;
};

void RequireUtf8(const std::string& what, const std::string& text) {
  if (!host::ValidUtf8(text)) throw UsageError(what + ": '" + text + "' is not valid UTF-8");
}

// A name given empty (`--module ''`, `--module=`) names nothing. Judged by
// what each option was given, which a command line the parser refused
// further on has not yet stored.
void RequireNames(const CLI::Option& module, const CLI::Option& progid, const CLI::Option& profile) {
  const auto givenEmpty = [](const CLI::Option& option) {
    const auto& given = option.results();
    return std::find(given.begin(), given.end(), std::string()) != given.end();
  };
  if (givenEmpty(progid)) throw UsageError("--progid: an empty name names no module");
  if (givenEmpty(module)) throw UsageError("--module: an empty name names no file");
  if (givenEmpty(profile)) throw UsageError("--profile: an empty name names no file");
}

// --progid takes the module's name, the project's part of the programmatic
// identifiers, and ddhost appends each class's name itself
// (".KernelInformation", ".DDDataModel"): a '.' is never part of it. A class's
// own identifier, given in its place, or the name with a '.' after it, is
// told so, with the name to give.
void RequireModuleName(const std::string& progId) {
  const auto dot = progId.find('.');
  if (dot == std::string::npos) return;
  const std::string said = "--progid: '" + progId + "' ";
  const std::string why = "holds a '.', which a module's name never does (ddhost appends '.KernelInformation' and "
                          "'.DDDataModel' to it)";
  if (dot == 0) throw UsageError(said + why);
  const std::string give = "; give the module's name without it: --progid " + progId.substr(0, dot);
  const std::string_view rest = std::string_view(progId).substr(dot + 1);
  if (rest.find_first_not_of('.') == std::string_view::npos) throw UsageError(said + "ends with a '.'" + give);
  if (rest.find('.') == std::string_view::npos) throw UsageError(said + "names a class" + give);
  throw UsageError(said + why + give);
}

// Reads one piece of input; what it refuses is a usage error naming where it
// came from. A file the limit on open files kept from being opened is no
// fault of the input: a host error.
template <class Read>
auto Given(const std::string& where, Read read) {
  try {
    return read();
  } catch (const ddhost::InputError& e) {
    if (host::OpenFilesLimitSaid(e.what())) throw std::runtime_error(where + e.what());
    throw UsageError(where + e.what());
  }
}

GivenValue NameValue(const std::string& option, const std::string& text) {
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) throw UsageError(option + " wants NAME=VALUE, not '" + text + "'");
  GivenValue given{option, text.substr(0, eq), {}};
  RequireUtf8(option, given.name);
  given.value = Typed(Given(option + " " + given.name + ": ", [&] { return ddhost::ParseSetValue(text.substr(eq + 1)); }));
  return given;
}

Inputs ReadInputs(const Options& o) {
  Inputs in;
  // A closed standard stream holds the tool's stand-in, which is no input.
  if (const auto fd = o.profile.empty() ? std::nullopt : host::StandardStreamNamed(host::JudgedName(o.profile)))
    if (const auto closed = tools::ClosedStream(*fd))
      throw UsageError("--profile " + o.profile + ": cannot be read: " + *closed + " is closed");
  if (!o.profile.empty())
    host::Doing("reading the profile " + o.profile, [&] {
      in.profile.origin = "--profile " + o.profile;
      Given("--profile ", [&] {
        ddhost::ReadProfile(o.profile, [&](const std::string& name, Variant&& value) {
          in.profile.Take(name, std::move(value));
        });
      });
    });
  for (const auto& s : o.sets) in.values.push_back(NameValue("--set", s));
  for (const auto& s : o.device_sets) in.device_values.push_back(NameValue("--device-set", s));
  if (o.value) in.value = Typed(Given("--value: ", [&] { return ddhost::ParseSetValue(*o.value); }));
  for (const auto& r : o.responses) in.responses.push_back(Given("", [&] { return ddhost::ParseResponse(r); }));
  in.abort_at = static_cast<std::int32_t>(
      Given("--abort-at: ", [&] { return ddhost::ParseWholeNumber(o.abort_at, 0, INT32_MAX); }));
  for (const auto& name : o.names) RequireUtf8("item name", name);
  RequireUtf8("item name", o.target);
  for (const auto& m : o.abort_methods) RequireUtf8("--abort-methods", m);
  return in;
}

// The names the user gave, against what the module registered and what the
// instrument keeps; still before anything is computed or run.
void CheckNames(const std::string& command, const Options& o, const Inputs& in, ReferenceHost& host,
                IDDDataModel& model) {
  const auto unknown = [](const std::string& origin, const std::string& shown) {
    return UsageError(origin + ": no variable named '" + shown + "' is registered");
  };
  // A value the instrument keeps as well (--set sets both) must be one it can
  // keep. The profile's setting at fault first in the file is the one named:
  // a name no variable has where it is first set, or the first value refused,
  // whichever comes first (a setting of both is at fault by its name).
  const Profile& p = in.profile;
  std::optional<std::pair<std::size_t, UsageError>> fault;
  if (p.refused)
    fault.emplace(p.refused->at, UsageError(p.origin + ": value of '" + host::Excerpt(p.refused->name) + "': " + p.refused->why));
  for (const auto* named : p.order) {
    if (fault && named->second.first > fault->first) break;
    if (!host.Find(named->first, kVariable)) {
      fault.emplace(named->second.first, unknown(p.origin, host::Excerpt(named->first)));
      break;
    }
  }
  if (fault) throw fault->second;
  for (const auto& v : in.values) {
    if (!host.Find(v.name, kVariable)) throw unknown(v.origin, v.name);
    // Said as every other refused value of its origin says it.
    if (auto why = SimulatedInstrument::Refuses(v.name, v.value)) throw UsageError(v.origin + " " + v.name + ": " + *why);
  }
  if (command == "show")
    for (const auto& name : o.names)
      if (!host.Find(name)) throw UsageError("no item named '" + name + "' is registered");
  if (command != "run" && command != "edit") return;
  if (command == "run" && !host.Find(o.target, kMethod))
    throw UsageError("no method named '" + o.target + "' is registered");
  if (command == "edit") {
    const bool variable = host.Find(o.target, kVariable) != nullptr;
    if (!variable && !host.Find(o.target, kEditDisplay))
      throw UsageError("no variable or edit display named '" + o.target + "' is registered");
    if (in.value && !variable) throw UsageError("--value: an edit display takes no value");
  }
  const SimulatedInstrument instrument;
  for (const auto& v : in.device_values) {
    if (!instrument.Keeps(v.name))
      throw UsageError("--device-set: the instrument keeps no parameter named '" + v.name + "'");
    if (auto why = SimulatedInstrument::Refuses(v.name, v.value)) throw UsageError("--device-set " + v.name + ": " + *why);
  }
  for (const auto& r : in.responses)
    if (!host.DescribesCommand(model, r.command))
      throw UsageError("--response: the module describes no command " + std::to_string(r.command));
}

// The loaded module and the two objects created through its class factories.
struct Session {
  std::shared_ptr<LoadedModule> module;
  ComPtr<IKernelInformation> info;
  ComPtr<IDDDataModel> model;
};

// The module file --module names, or the one beside ddhost.
std::string ModulePath(const Options& o) {
  if (!o.module_path.empty()) return o.module_path;
  return (std::filesystem::path(ExecutableFolder()) / "QRVTMB_HC9B30201.dll").string();
}

// The module through the registry (--progid), or from the file `path`.
Session Open(const Options& o, const std::string& path) {
  Session s;
  if (!o.prog_id.empty()) {
    auto info = CreateInstanceByProgId(o.prog_id + ".KernelInformation");
    auto model = CreateInstanceByProgId(o.prog_id + ".DDDataModel");
    s.module = info.module;
    s.info = info.object.As<IKernelInformation>();
    s.model = model.object.As<IDDDataModel>();
  } else {
    s.module = LoadedModule::Load(path);
    for (const auto& cls : ReadTypeLibrary(*s.module).classes) {
      auto object = s.module->CreateInstance(GUID::Parse(cls.clsid));
      if (auto i = object.As<IKernelInformation>()) s.info = i;
      if (auto m = object.As<IDDDataModel>()) s.model = m;
    }
  }
  // Its type library names the classes the module is asked for: one that
  // names neither class a host creates says which it lacks.
  if (!s.info || !s.model)
    throw std::runtime_error(o.prog_id.empty() ? path + ": its type library (resource TYPELIB 1) names no class that offers " +
                                                     (s.info ? "IDDDataModel" : "IKernelInformation") +
                                                     ", which ddhost creates"
                                               : "the module does not offer KernelInformation and DDDataModel");
  return s;
}

void ApplyValues(ReferenceHost& host, const Inputs& in) {
  for (const auto& [name, value] : ddhost::SimulatedInstrument())
    if (host.Find(name, kVariable)) host.SetValue(name, value);
  // The profile's in the order of their last settings, the ones that hold:
  // a value set over again is no more than a value stored, so the host ends
  // as it would have with every setting applied.
  auto last = in.profile.order;
  std::sort(last.begin(), last.end(), [](auto a, auto b) { return a->second.last < b->second.last; });
  for (const auto* named : last) host.SetValue(named->first, named->second.value);
  for (const auto& v : in.values) host.SetValue(v.name, v.value);
}

// Where a computation failed on a current value of the wrong subtype: the
// variable it read last and the value found there, which the user gave.
std::string ValueReadNote(const AutomationError& e) {
  if (e.Number() != DISP_E_TYPEMISMATCH) return "";
  const auto read = LastValueRead();
  if (!read || read->variable.empty()) return "";
  const Variant& v = read->value;
  const auto text = [&](const std::string& t) {
    return TypedTexts().count(t) ? host::Printable(t) : host::Excerpt(t);
  };
  const std::string shown = v.Type() == VarType::String ? "'" + text(v.AsString()) + "'"
                                                        : ddhost::VariantJson(v).dump(-1, ' ', false, Json::error_handler_t::replace);
  return ", reading '" + read->variable + "' (" + shown + ")";
}

// One request of the host about one item: an automation error it raises
// names the item and the request, so the user knows where to look.
template <class Compute>
auto Request(const std::string& name, std::int32_t kind, const char* request, Compute compute) {
  try {
    return host::Doing("computing the " + std::string(request) + " of " + ItemKindName(kind) + " '" + name + "'", compute);
  } catch (const AutomationError& e) {
    throw AutomationError(e.Number(), e.Source(),
                          "computing the " + std::string(request) + " of " + ItemKindName(kind) + " '" + name +
                              "': " + e.Description() + ValueReadNote(e));
  }
}

Json Show(ReferenceHost& host, IDDDataModel& model, const ComPtr<IDDItem>& item) {
  const std::string name = item->GetReference()->GetName();
  const std::int32_t kind = item->GetReference()->GetKind();
  auto request = [&](const char* what, auto compute) { return Request(name, kind, what, compute); };
  switch (kind) {
    case kVariable: {
      auto v = request("attributes", [&] { return host.ComputeVarAttrs(model, name); });
      bool valid = request("validity", [&] { return host.ComputeVarValidity(model, name); });
      return ddhost::VariableJson(name, *v, valid);
    }
    case kCommand:
      return ddhost::CommandJson(name, *request("attributes", [&] { return host.ComputeCmdAttrs(model, name); }));
    case kItemArray:
      return ddhost::ArrayJson(name, *request("attributes", [&] { return host.ComputeArrayAttrs(model, name); }));
    case kCollection:
      return ddhost::CollectionJson(name,
                                    *request("attributes", [&] { return host.ComputeCollectionAttrs(model, name); }));
    case kMethod: {
      auto m = request("attributes", [&] { return host.ComputeMethodAttrs(model, name); });
      bool valid = request("validity", [&] { return host.ComputeMethodValidity(model, name); });
      return ddhost::MethodJson(name, *m, valid);
    }
    case kMenu: return ddhost::MenuJson(name, *request("attributes", [&] { return host.ComputeMenuAttrs(model, name); }));
    case kEditDisplay:
      return ddhost::EditDisplayJson(name,
                                     *request("attributes", [&] { return host.ComputeEditDisplayAttrs(model, name); }));
    case kUnitRelation:
      return ddhost::UnitRelationJson(name,
                                      *request("specifier", [&] { return host.ComputeUnitSpecifier(model, name); }));
    case kRefreshRelation:
      return ddhost::RefreshRelationJson(
          name, *request("specifier", [&] { return host.ComputeRefreshSpecifier(model, name); }));
    default: return {{"name", name}, {"kind", ItemKindName(kind)}};
  }
}

// An item as `show` prints it, with the diagnostic lines of its computation when asked.
Json ShowItem(ReferenceHost& host, IDDDataModel& model, const ComPtr<IDDItem>& item, bool log) {
  const std::size_t before = host.LogLines().size();
  const auto ref = item->GetReference();
  Json j = host::Doing(std::string("showing ") + ItemKindName(ref->GetKind()) + " '" + ref->GetName() + "'",
                       [&] { return Show(host, model, item); });
  if (log) {
    auto lines = host.LogLines();
    j["log"] = std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end());
  }
  return j;
}

// The host's actions around an edit, or a method on its own, against the simulated instrument.
void RunMethods(const std::string& command, const Options& o, const Inputs& in, ReferenceHost& host,
                IDDDataModel& model) {
  SimulatedInstrument instrument;
  ddhost::LoadInstrument(instrument, host);
  for (const auto& v : in.device_values) instrument.Set(v.name, v.value);
  for (const auto& r : in.responses) instrument.ScriptResponse(r.command, r.code, r.occurrence);
  host.SetLanguage(o.language);
  ddhost::RunOptions run;
  run.settings.abort_at = in.abort_at;
  // An empty entry of the list names nothing: `--abort-methods ""` is the empty list.
  for (const auto& list : o.abort_methods) {
    std::istringstream entries(list);
    for (std::string m; std::getline(entries, m, ',');)
      if (!m.empty()) run.settings.abort_methods.push_back(m);
  }
  run.log = o.log;
  auto runMethod = [&](const std::string& method) {
    return Request(method, kMethod, "run", [&] { return ddhost::RunMethodJson(host, model, instrument, method, run); });
  };
  if (command == "run") {
    tools::WriteOut(Printed(runMethod(o.target), 2));
    return;
  }
  auto item = host.Find(o.target);
  const std::int32_t kind = item->GetReference()->GetKind();
  const bool variable = kind == kVariable;
  // The actions in order; with `stopOnAbort`, none after one that aborted.
  auto runList = [&](ComPtr<IItemReferenceList> list, bool stopOnAbort) {
    Json out = Json::array();
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
      out.push_back(runMethod(list->GetAt(i)->GetName()));
      if (stopOnAbort && out.back().value("aborted", false)) break;
    }
    return out;
  };
  auto attributes = [&] {
    return Request(o.target, kind, "attributes", [&] {
      return variable ? host.ComputeVarAttrs(model, o.target)->GetPreEditActions()
                      : host.ComputeEditDisplayAttrs(model, o.target)->GetPreEditActions();
    });
  };
  Json j;
  j["name"] = o.target;
  j["pre_edit"] = runList(attributes(), true);
  // A pre-edit action that aborted cancels the edit, as a host treats it: the
  // rest of the list does not run, the item is not shown for editing, no value
  // is stored and no post-edit action runs.
  const bool cancelled = !j["pre_edit"].empty() && j["pre_edit"].back().value("aborted", false);
  j["cancelled"] = cancelled;
  j["item"] = cancelled ? Json() : ShowItem(host, model, item, o.log);
  j["value"] = nullptr;
  j["post_edit"] = Json::array();
  if (in.value && !cancelled) {
    host.SetValue(o.target, *in.value);
    j["value"] = ddhost::VariantJson(host.GetValue(o.target));
    j["post_edit"] = runList(Request(o.target, kind, "attributes", [&] {
      return host.ComputeVarAttrs(model, o.target)->GetPostEditActions();
    }), false);
  }
  tools::WriteOut(Printed(j, 2));
}

void RunCommand(const std::string& command, const Options& o, const Inputs& in, Session& s) {
  // One read of the store for the whole run: a registration changed meanwhile is found whole or not at all.
  std::optional<registry::Snapshot> store;
  if (!o.prog_id.empty()) {
    host::registry::PinStorePath();
    store.emplace();
  }
  const std::string path = o.prog_id.empty() ? ModulePath(o) : "";
  s = host::Doing("loading the module " + (o.prog_id.empty() ? path : "registered as " + o.prog_id),
                  [&] { return Open(o, path); });
  {
    ReferenceHost host;
    host::Doing("registering the module's items", [&] { host.RegisterAll(*s.model); });
    host.AttachDataModel(s.model);
    CheckNames(command, o, in, host, *s.model);
    auto registry = host.Registry();
    if (command == "info") {
      tools::WriteOut(Printed(ddhost::KernelInformationJson(*s.info), 2));
    } else if (command == "items") {
      Json out = Json::array();
      for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
        auto ref = registry->GetAt(i)->GetReference();
        std::string kind = ItemKindName(ref->GetKind());
        if (o.kind.empty() || o.kind == kind) out.push_back({{"name", ref->GetName()}, {"kind", kind}});
      }
      tools::WriteOut(Printed(out, 2));
    } else if (command == "run" || command == "edit") {
      ApplyValues(host, in);
      host::Doing((command == "run" ? "running the method '" : "editing '") + o.target + "'",
                  [&] { RunMethods(command, o, in, host, *s.model); });
    } else {
      ApplyValues(host, in);
      std::vector<ComPtr<IDDItem>> items;
      if (command == "show") {
        for (const auto& name : o.names) items.push_back(host.Find(name));
      } else {
        for (std::int32_t i = 0; i < registry->GetCount(); ++i) items.push_back(registry->GetAt(i));
      }
      // Written a piece of about kOutputPiece at a time, not a line at a
      // time: each write costs system calls of its own. What was computed
      // before an item that fails is written before its error is said.
      std::string pending;
      for (const auto& item : items) {
        Json j;
        try {
          j = ShowItem(host, *s.model, item, o.log);
        } catch (...) {
          tools::WriteOut(pending);
          throw;
        }
        pending += Printed(j, command == "show" ? 2 : -1);
        if (pending.size() >= kOutputPiece) tools::WriteOut(std::exchange(pending, {}));
      }
      tools::WriteOut(pending);
    }
    host.AttachDataModel({});
  }
  s.info = nullptr;
  s.model = nullptr;
}

// What the command does inside the handlers: memory that runs out where no
// closer activity is named is said to have run out running the command.
void Run(const std::string& command, const Options& o, const Inputs& in, Session& s) {
  host::Doing("running " + command, [&] { RunCommand(command, o, in, s); });
}

int Main(int argc, char** argv) {
  CLI::App app{"ddhost: loads the flow meter's device-description module into a reference host and prints what it describes, as JSON."};
  app.require_subcommand(1);
  app.fallthrough();  // global options may also follow the subcommand
  // Commands, as the README and every message call them.
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.footer("Each COMMAND --help lists that command's options. " + std::string(tools::kSettingsHelp) +
             " The full rules: README.md and docs/.");
  Options o;
  // Each value is shown by what it is, as the README writes it, not by the
  // parser's type (TEXT), which every option here would share.
  auto* module = app.add_option("--module", o.module_path, "module file to load (default: the one built beside ddhost)")
                     ->type_name("FILE");
  auto* progid =
      app.add_option("--progid", o.prog_id, "load through the registry by the module's name, e.g. QRVTMB_HC9B30201")
          ->type_name("NAME");
  module->excludes(progid);
  // One value an occurrence, as for every option: a vector option of the
  // parser would take every argument up to the next option, and its usage
  // would say so. The options that may be given again say it.
  app.add_option("--set", o.sets, "a current value before computing; may be repeated")
      ->allow_extra_args(false)
      ->option_text("NAME=VALUE");
  auto* profile = app.add_option("--profile", o.profile, "JSON file with an object of current values")->type_name("FILE");
  app.add_flag("--log", o.log, "add the message-log lines written during each computation");

  auto* info = app.add_subcommand("info", "the kernel information members as one JSON object");
  auto* items = app.add_subcommand("items", "every registered item as {name, kind}, in registration order");
  items->add_option("--kind", o.kind, "only items of this kind")
      ->type_name("K")
      ->check(tools::OneOf({"variable", "command", "menu", "edit_display", "method", "refresh_relation",
                            "unit_relation", "array", "collection"}));
  auto* show = app.add_subcommand("show", "compute the named items and print one JSON object per item");
  show->add_option("NAMES", o.names, "item names")->type_name("")->required();
  auto* dump = app.add_subcommand("dump", "compute every item, one JSON object per line");
  auto* run = app.add_subcommand("run", "run a method against the simulated instrument and print its transcript");
  run->add_option("METHOD", o.target, "method name")->type_name("")->required();
  auto* edit = app.add_subcommand("edit", "run a variable's or edit display's pre-edit methods, show it, and with --value store it and run its post-edit methods");
  edit->add_option("NAME", o.target, "variable or edit display name")->type_name("")->required();
  edit->add_option("--value", o.value, "the value the user enters")->type_name("V");
  for (auto* command : {info, items, show, dump, run, edit}) command->group("Commands");
  for (auto* sub : {run, edit}) {
    // Read by the value rule below, not by the parser's own conversion.
    sub->add_option("--abort-at", o.abort_at, "the execution counts as aborted from its K-th abort check on (0: never)")
        ->type_name("K");
    // Split here, not by the parser, which takes an empty entry for a missing value.
    sub->add_option("--abort-methods", o.abort_methods,
                    "the abort-method list, names separated by commas (an empty entry names nothing); may be repeated")
        ->allow_extra_args(false)
        ->option_text("M1,M2");
    sub->add_option("--response", o.responses,
                    "the instrument answers command CMD with CODE (only its N-th exchange); may be repeated")
        ->allow_extra_args(false)
        ->option_text("CMD=CODE[@N]");
    sub->add_option("--language", o.language, "language of the prompts (default en)")
        ->type_name("L")
        ->check(tools::OneOf({"en", "de", "fr", "kt", "it"}));
    sub->add_option("--device-set", o.device_sets, "a parameter the instrument keeps, in the instrument alone; may be repeated")
        ->allow_extra_args(false)
        ->option_text("NAME=VALUE");
  }

  try {
    host::Doing("reading the command line", [&] { tools::Parse(app, argc, argv, {"--log", "--help", "-h"}); });
  } catch (const std::invalid_argument& e) {
    tools::Report("ddhost", e.what(), tools::kHelpHint);
    return kExitUsage;
  } catch (const CLI::ParseError& e) {
    constexpr std::string_view kCommands = " (commands: info, items, show, dump, run, edit)";
    // An option that takes a value takes the next argument, as the parser
    // does. Where that leaves no command, an option that took the command is
    // named; after a command, one that took a command's name or, for a
    // NAME=VALUE option, a word without '=' is named before what is then
    // left over or missing.
    const bool commandGiven = !app.get_subcommands().empty();
    auto taken = commandGiven ? tools::ValueTakenAmiss(app, {"--set", "--device-set", "--response"})
                              : tools::ValueTakenAmiss(app);
    // And an option that took the last word, which a missing operand may have been.
    if (commandGiven && !taken) taken = tools::LastWordTaken(app, argc, argv);
    const std::string took = taken ? taken->Said() : "";
    // A word where the command belongs is named, not only found missing.
    // After `--` it is an operand, whatever it reads as.
    // The commands that take the option `name`, as "run and edit"; "" where none does.
    const auto commandsTaking = [&](const std::string& name) {
      std::string commands;
      for (auto* sub : {items, run, edit})
        if (sub->get_option_no_throw(name)) commands += (commands.empty() ? "" : " and ") + sub->get_name();
      return commands;
    };
    if (!commandGiven && !app.remaining().empty()) {
      const std::string word = app.remaining().front();
      const auto operand = tools::Operand(word);
      const bool option = !operand && word.starts_with("-");
      const std::string commands = option ? commandsTaking(word.substr(0, word.find('='))) : "";
      tools::Report("ddhost",
                    (took.empty() ? "" : took + ", and ") + "'" + operand.value_or(word) +
                        (!commands.empty() ? "' is an option of " + commands + ": give it after the command"
                         : option          ? "' is no option" + std::string(kCommands)
                                           : "' is no command" + std::string(kCommands)),
                    tools::kHelpHint);
      return kExitUsage;
    }
    // An argument that reads as an option the command does not have is named,
    // not only what is then missing; an option of a command given before the
    // command is named as one. An operand after `--` is none of them.
    for (const std::string& arg : app.remaining(true))
      if (arg.size() > 1 && arg.front() == '-' && !tools::Operand(arg)) {
        const std::string name = arg.substr(0, arg.find('='));
        const std::string commands = commandsTaking(name);
        // Given with a command that does not take it, it is that command's
        // to refuse: moving it elsewhere would not help.
        const auto given = app.get_subcommands();
        const bool elsewhere = !given.empty() && !given.front()->get_option_no_throw(name);
        tools::Report("ddhost",
                      "'" + arg +
                          (commands.empty() ? "' is no option"
                           : elsewhere      ? "' is no option of " + given.front()->get_name() + " (only of " + commands + ")"
                                            : "' is an option of " + commands + ": give it after the command"),
                      tools::kHelpHint);
        return kExitUsage;
      }
    // A command right after --set is taken as its value: the value is named,
    // not only the command found missing.
    if (!commandGiven) try {
        for (const auto& s : o.sets) NameValue("--set", s);
      } catch (const UsageError& u) {
        tools::Report("ddhost", u.what(), tools::kHelpHint);
        return kExitUsage;
      }
    // A name given empty is named first, before a missing command or a
    // command's missing operand: either given would not make the run one.
    if (!commandGiven || dynamic_cast<const CLI::RequiredError*>(&e)) try {
        RequireNames(*module, *progid, *profile);
      } catch (const UsageError& u) {
        tools::Report("ddhost", u.what(), tools::kHelpHint);
        return kExitUsage;
      }
    if (!commandGiven && taken) {
      tools::Report("ddhost", took + ", so no command is given" + std::string(kCommands), tools::kHelpHint);
      return kExitUsage;
    }
    // The command missing is named as the operand it is.
    if (!commandGiven && dynamic_cast<const CLI::RequiredError*>(&e)) {
      tools::Report("ddhost", "the command is missing" + std::string(kCommands), tools::kHelpHint);
      return kExitUsage;
    }
    return tools::ParseFailure("ddhost", app, e, taken);
  }
  std::string command = app.got_subcommand(info)    ? "info"
                        : app.got_subcommand(items) ? "items"
                        : app.got_subcommand(show)  ? "show"
                        : app.got_subcommand(run)   ? "run"
                        : app.got_subcommand(edit)  ? "edit"
                                                    : "dump";
  (void)dump;
  Inputs in;
  try {
    RequireNames(*module, *progid, *profile);
    RequireUtf8("--progid", o.prog_id);
    RequireModuleName(o.prog_id);
    // The module's full name is what the host shows (server_path) and the
    // registry would hold: a relative name is judged by it, as the same
    // file named from the root is.
    if (!o.module_path.empty()) RequireUtf8("--module", host::JudgedName(o.module_path));
    // So is the default module's, though no one typed it; found once, it
    // is the one loaded.
    if (o.module_path.empty() && o.prog_id.empty()) {
      o.module_path = ModulePath(o);
      if (!host::ValidUtf8(o.module_path))
        throw UsageError("--module: the default module beside ddhost, '" + o.module_path +
                         "', is not valid UTF-8 (the host shows its folder as text); move ddhost and the module to a "
                         "folder whose name is, or name another module");
    }
    in = ReadInputs(o);
    // The bound on the module's load is judged before the module is loaded.
    host::LoadBound();
  } catch (const UsageError& e) {
    tools::Report("ddhost", e.what(), tools::kHelpHint);
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    throw;  // said where the tool ends, with what it was doing
  } catch (const std::exception& e) {
    tools::Report("ddhost", e.what());
    return kExitHostError;
  }
  // The session outlives the handlers below: an error raised inside the module
  // is reported while the module is still loaded, and only then released.
  Session session;
  try {
    Run(command, o, in, session);
    return 0;
  } catch (const UsageError& e) {
    tools::Report("ddhost", e.what(), tools::kHelpHint);
    return kExitUsage;
  } catch (const tools::OutputError& e) {
    return tools::ReportOutputError("ddhost", e);
  } catch (const AutomationError& e) {
    tools::Report("ddhost", "host error " + HexResult(e.Number()) + " from " + e.Source() + ": " + e.Description());
    return kExitHostError;
  } catch (const std::bad_alloc&) {
    throw;  // said where the tool ends, with what it was doing
  } catch (const std::exception& e) {
    tools::Report("ddhost", e.what());
    return kExitHostError;
  }
}

}  // namespace

int main(int argc, char** argv) { return tools::RunTool("ddhost", Main, argc, argv); }
