// A module whose own code, as it is loaded, sets SIGPIPE and SIGXFSZ back to
// their default disposition, which ends the process (as a language runtime
// that wants to end by them may), and which is otherwise the real module:
// each of its entry points calls the same one of the module file that
// QRV_FORWARD_TO names, which it loads then. As code may, it changes the
// current folder to the one QRV_FORWARD_CHDIR names and sets the variable
// QRV_FORWARD_SETENV gives (NAME=VALUE) as it is loaded; with QRV_FORWARD_UMASK
// set, it sets the umask to 0 (as a daemon does), and with QRV_FORWARD_DAEMON
// set, it closes every descriptor and opens /dev/null on 0, 1 and 2. With
// QRV_FORWARD_REGISTER_NOTHING set, its DllRegisterServer and
// DllUnregisterServer answer success and do nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

void* g_real = nullptr;

[[gnu::constructor]] void SetDefaults() {
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
  if (const char* real = std::getenv("QRV_FORWARD_TO")) g_real = ::dlopen(real, RTLD_NOW | RTLD_LOCAL);
  if (const char* folder = std::getenv("QRV_FORWARD_CHDIR")) (void)!::chdir(folder);
  if (const char* set = std::getenv("QRV_FORWARD_SETENV")) ::putenv(const_cast<char*>(set));
  if (std::getenv("QRV_FORWARD_UMASK")) ::umask(0);
  if (std::getenv("QRV_FORWARD_DAEMON")) {
    for (int fd = 0; fd < 1024; ++fd) ::close(fd);
    for (int i = 0; i < 3; ++i) ::open("/dev/null", O_RDWR);
  }
}

// The real module's entry point `name`, called with `args`; E_FAIL without it.
template <class Result, class... Args>
Result Forward(const char* name, Result failed, Args... args) {
  void* entry = g_real ? ::dlsym(g_real, name) : nullptr;
  return entry ? reinterpret_cast<Result (*)(Args...)>(entry)(args...) : failed;
}

constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80004005);  // E_FAIL

}  // namespace

#define QRV_EXPORT extern "C" __attribute__((visibility("default")))

QRV_EXPORT std::int32_t DllGetClassObject(const void* clsid, const void* iid, void** out) {
  return Forward("DllGetClassObject", kFailed, clsid, iid, out);
}
QRV_EXPORT std::int32_t DllCanUnloadNow() { return Forward("DllCanUnloadNow", kFailed); }
QRV_EXPORT std::int32_t DllRegisterServer() {
  return std::getenv("QRV_FORWARD_REGISTER_NOTHING") ? 0 : Forward("DllRegisterServer", kFailed);
}
QRV_EXPORT std::int32_t DllUnregisterServer() {
  return std::getenv("QRV_FORWARD_REGISTER_NOTHING") ? 0 : Forward("DllUnregisterServer", kFailed);
}
QRV_EXPORT const void* QrvModuleResources() { return Forward<const void*>("QrvModuleResources", nullptr); }
