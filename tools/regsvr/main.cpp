// regsvr: registers an in-process server in the registry store (or removes
// its registration with -u) by calling the module's own DllRegisterServer or
// DllUnregisterServer, as a component platform's registration tool does.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "host/platform.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::string HexResult(host::HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"regsvr: registers a module file's classes in the registry store (QRV_REGISTRY_FILE), or removes them with -u."};
  std::string path;
  bool unregister = false;
  app.add_flag("-u,--unregister", unregister, "call DllUnregisterServer instead of DllRegisterServer");
  app.add_option("module", path, "the module file")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help
  } catch (const CLI::ParseError& e) {
    // CLI11 prints the option and what is wrong with it; its own exit codes
    // would reach 100 and more, where a caller looks for a signal.
    app.exit(e);
    return kExitUsage;
  }

  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  // Loaded until the outcome is reported: nothing reported may need the module gone.
  std::shared_ptr<host::LoadedModule> module;
  bool changed = false;
  try {
    module = host::LoadedModule::Load(path);
    host::TakeErrorInfo();  // nothing left over from before the call
    const host::HRESULT hr = unregister ? module->UnregisterServer(&changed) : module->RegisterServer(&changed);
    if (host::Failed(hr)) {
      // The function answers with a code; the reason, when it gave one, is
      // the thread's error information.
      std::cerr << "regsvr: " << entry << " in " << path << " failed with " << HexResult(hr);
      if (auto why = host::TakeErrorInfo(); why && !why->description.empty()) std::cerr << ": " << why->description;
      std::cerr << '\n';
      return kExitFailure;
    }
    // A success that changed nothing says so: "succeeded" alone would claim a change.
    const char* outcome = changed      ? "succeeded"
                          : unregister ? "succeeded: nothing was registered"
                                       : "succeeded: already registered";
    std::cout << "regsvr: " << entry << " in " << path << " " << outcome << " (registry store "
              << host::registry::StorePath() << ")\n";
  } catch (const std::exception& e) {
    std::cerr << "regsvr: " << e.what() << '\n';
    return kExitFailure;
  }
  return 0;
}
