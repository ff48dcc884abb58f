// An in-process server whose own code asks the system loader where it lives,
// as a module does to open a file that lies beside it: QrvOwnFile() answers
// the file's name and the first line of "beside.txt" in its folder.
#include <dlfcn.h>

#include <fstream>
#include <string>

namespace {
constexpr long kFailed = static_cast<long>(0x80004005);  // E_FAIL
}  // namespace

extern "C" {
__attribute__((visibility("default"))) long DllGetClassObject(const void*, const void*, void** out) {
  if (out) *out = nullptr;
  return kFailed;
}
__attribute__((visibility("default"))) long DllCanUnloadNow() { return 0; }
__attribute__((visibility("default"))) long DllRegisterServer() { return 0; }
__attribute__((visibility("default"))) long DllUnregisterServer() { return 0; }

__attribute__((visibility("default"))) const char* QrvOwnFile() {
  static std::string said;
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&QrvOwnFile), &info) || !info.dli_fname) return "";
  const std::string file = info.dli_fname;
  std::string beside;
  std::getline(std::ifstream(file.substr(0, file.rfind('/')) + "/beside.txt"), beside);
  said = file + "|" + beside;
  return said.c_str();
}
}
