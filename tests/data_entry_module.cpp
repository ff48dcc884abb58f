// A server whose DllGetClassObject is chosen as it is loaded (an indirect
// function, as code picks an implementation for the machine it runs on),
// and whose chooser answers the place of data, not of code: what the loader
// then gives for the name is no function the tools could call.
#include <cstdint>

namespace {
long g_data[4];
}  // namespace

extern "C" {
static void* ChooseClassObject() { return g_data; }
__attribute__((visibility("default"), ifunc("ChooseClassObject"))) long DllGetClassObject(const void*, const void*,
                                                                                          void**);
__attribute__((visibility("default"))) long DllCanUnloadNow() { return 0; }
__attribute__((visibility("default"))) long DllRegisterServer() { return 0; }
__attribute__((visibility("default"))) long DllUnregisterServer() { return 0; }
}
