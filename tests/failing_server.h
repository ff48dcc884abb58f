// The four entry points of an in-process server that serves no class: the
// plainest module the tools load, for fixtures that differ in what else they
// do. Defined here, not inline: each fixture includes it in its one source.
#pragma once

extern "C" {
__attribute__((visibility("default"))) long DllGetClassObject(const void*, const void*, void** out) {
  if (out) *out = nullptr;
  return static_cast<long>(0x80004005);  // E_FAIL
}
__attribute__((visibility("default"))) long DllCanUnloadNow() { return 0; }
__attribute__((visibility("default"))) long DllRegisterServer() { return 0; }
__attribute__((visibility("default"))) long DllUnregisterServer() { return 0; }
}
