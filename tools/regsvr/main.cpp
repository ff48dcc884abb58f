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
  CLI11_PARSE(app, argc, argv);

  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  // Loaded until the outcome is reported: nothing reported may need the module gone.
  std::shared_ptr<host::LoadedModule> module;
  try {
    module = host::LoadedModule::Load(path);
    host::TakeErrorInfo();  // nothing left over from before the call
    const host::HRESULT hr = unregister ? module->UnregisterServer() : module->RegisterServer();
    if (host::Failed(hr)) {
      // The function answers with a code; the reason, when it gave one, is
      // the thread's error information.
      std::cerr << "regsvr: " << entry << " in " << path << " failed with " << HexResult(hr);
      if (auto why = host::TakeErrorInfo(); why && !why->description.empty()) std::cerr << ": " << why->description;
      std::cerr << '\n';
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "regsvr: " << e.what() << '\n';
    return 1;
  }
  std::cout << "regsvr: " << entry << " in " << path << " succeeded (registry store " << host::registry::StorePath()
            << ")\n";
  return 0;
}
