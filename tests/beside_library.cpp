// A library of a module's own, which the module is linked with and which lies
// beside it: the system loader finds it through the module's run path,
// relative to the folder the module was loaded from.
extern "C" __attribute__((visibility("default"))) int QrvBesideAnswer() { return 42; }
