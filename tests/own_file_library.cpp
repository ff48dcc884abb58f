// An in-process server whose own code asks the system loader where it lives,
// as a module does to open a file that lies beside it: QrvOwnFile() answers
// the file's name and the first line of "beside.txt" in its folder.
#include <dlfcn.h>

#include <fstream>
#include <string>

#include "tests/failing_server.h"

extern "C" {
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
