// A library of a module's own, which lies beside it: large enough that a copy
// cut short ends before the segment that holds its dynamic section, which the
// system loader then faults on as it reads it.
extern "C" {
// extern: a constant of namespace scope would otherwise be this file's alone.
__attribute__((visibility("default"))) extern const unsigned char QrvExtraPadding[2 << 20] = {42};
__attribute__((visibility("default"))) int QrvExtraAnswer() { return QrvExtraPadding[0]; }
}
