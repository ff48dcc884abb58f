// regsvr: registers an in-process server in the registry store (or removes
// its registration with -u) by calling the module's own DllRegisterServer or
// DllUnregisterServer, as a component platform's registration tool does.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "host/com/memory.h"
#include "host/modules/module_loading.h"
#include "host/modules/platform.h"
#include "host/modules/type_library.h"
#include "host/registry/registry.h"
#include "host/support/file_names.h"
#include "host/support/text.h"
#include "tools/common/streams.h"
#include "tools/common/tool_main.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The first argument before a lone `--` that reads as an option regsvr does
// not have: the parser takes `-1` for a module name, and `-x` for nothing.
std::optional<std::string> UnknownOption(const CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg.size() > 1 && arg.front() == '-' && !app.get_option_no_throw(arg.substr(0, arg.find('=')))) return arg;
  }
  return std::nullopt;
}

int RefuseUnknownOption(const std::string& arg) {
  const std::string dashed =
      arg.starts_with("--") ? "" : "; a module file whose name starts with '-' goes after -- (regsvr -- " + arg + ")";
  tools::Report("regsvr", "'" + arg + "' is no option" + dashed, tools::kHelpHint);
  return kExitUsage;
}

// What became of the store, as it is now: a success that changed nothing
// says why, never claiming a change or a registration it did not see.
std::string StoreOutcome(bool unregister, const host::LoadedModule::Outcome& done, const std::string& store) {
  if (done.changed) return "succeeded (registry store " + store + ")";
  struct stat st{};
  const bool missing = ::stat(store.c_str(), &st) != 0 && errno == ENOENT;
  if (!done.asked || (missing && !unregister)) {
    const std::string nothing = unregister ? "succeeded, but removed nothing" : "succeeded, but registered nothing";
    return nothing + (!missing    ? " (registry store " + store + ", left as it was)"
                      : unregister ? ": the registry store " + store + " does not exist"
                                   : ": the registry store " + store + " does not exist, and was not made");
  }
  return (unregister ? "succeeded: nothing was registered" : "succeeded: already registered") +
         std::string(" (registry store ") + store + ")";
}

int Main(int argc, char** argv) {
  CLI::App app{"regsvr: registers a module file's classes in the registry store (QRV_REGISTRY_FILE), or removes them with -u."};
  std::string path;
  bool unregister = false;
  app.add_flag("-u,--unregister", unregister, "call DllUnregisterServer instead of DllRegisterServer");
  app.add_option("MODULE", path, "the module file")->type_name("")->required();
  app.footer(std::string(tools::kSettingsHelp) +
             " -- ends the options, for a module whose name begins with '-'. The full rules: README.md and docs/.");
  try {
    host::Doing("reading the command line",
                [&] { tools::Parse(app, argc, argv, {"--unregister", "-u", "--help", "-h"}); });
  } catch (const std::invalid_argument& e) {
    tools::Report("regsvr", e.what(), tools::kHelpHint);
    return kExitUsage;
  } catch (const CLI::ParseError& e) {
    if (auto unknown = UnknownOption(app, argc, argv)) return RefuseUnknownOption(*unknown);
    return tools::ParseFailure("regsvr", app, e);
  }
  if (auto unknown = UnknownOption(app, argc, argv)) return RefuseUnknownOption(*unknown);
  // The name is written into the store as text: it must be one. What is
  // written is the module's full name, so a relative name is judged by it, as
  // the same file named from the root is.
  if (path.empty()) {
    tools::Report("regsvr", "module: an empty name names no file", tools::kHelpHint);
    return kExitUsage;
  }
  if (const std::string full = host::JudgedName(path); !host::ValidUtf8(full)) {
    tools::Report("regsvr", "module: '" + host::Printable(full) + "' is not valid UTF-8", tools::kHelpHint);
    return kExitUsage;
  }

  // The store and the bound on the module's load are judged before the
  // module is loaded and any of its code runs: a setting refused is the
  // user's input, refused first. They are kept so: the module's code may
  // change folder or environment as it likes.
  try {
    host::registry::PinStorePath();
    host::LoadBound();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    tools::Report("regsvr", e.what());
    return kExitFailure;
  }

  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  // Loaded until the outcome is reported: nothing reported may need the module gone.
  std::shared_ptr<host::LoadedModule> module;
  host::LoadedModule::Outcome done;
  std::string outcome;
  try {
    module = host::Doing("loading the module " + path, [&] {
      auto loaded = host::LoadedModule::Load(path);
      // Registration writes what the type library says: a damaged one is
      // refused before the module's entry point runs, the store as it was.
      host::ReadTypeLibrary(*loaded);
      return loaded;
    });
    host::TakeErrorInfo();  // nothing left over from before the call
    const host::HRESULT hr = host::Doing((unregister ? "unregistering " : "registering ") + path, [&] {
      return unregister ? module->UnregisterServer(&done) : module->RegisterServer(&done);
    });
    // The module answers with a code alone; its reason says what it was doing.
    if (hr == host::E_OUTOFMEMORY) {
      const auto why = host::TakeErrorInfo();
      tools::Report("regsvr", why && !why->description.empty()
                                  ? why->description
                                  : host::OutOfMemory((unregister ? "unregistering " : "registering ") + path).what());
      return kExitFailure;
    }
    if (host::Failed(hr)) {
      // The function answers with a code; the reason, when it gave one, is
      // the thread's error information.
      std::string failure = std::string(entry) + " in " + path + " failed with " + host::HexResult(hr);
      if (auto why = host::TakeErrorInfo(); why && !why->description.empty()) failure += ": " + why->description;
      tools::Report("regsvr", failure);
      return kExitFailure;
    }
    outcome = std::string(entry) + " in " + path + " " + StoreOutcome(unregister, done, host::registry::StorePath());
  } catch (const std::bad_alloc&) {
    throw;  // said where the tool ends, with what it was doing
  } catch (const std::exception& e) {
    tools::Report("regsvr", e.what());
    return kExitFailure;
  }
  try {
    tools::WriteOut("regsvr: " + host::Printable(outcome) + "\n");
  } catch (const tools::OutputError& e) {
    // The store is as asked; only its report is missing, which the exit
    // status does not make a failure of the registration. It is said where it
    // can still be read, even when the reader went away.
    tools::Report("regsvr", outcome + ", but " + e.what());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::RunTool("regsvr", Main, argc, argv); }
