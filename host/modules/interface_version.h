// The interface of the tools' library, libqrvhartcomps.so, has a version. A
// module places the library's classes in its own memory and calls its
// functions by name, so their layout and meaning are compiled into it: it runs
// only with a library of the interface it was built against. Every symbol the
// library exports carries the version QRVHARTCOMPS_<N> (its version script,
// made by the build from the one number it keeps), and the linker records each
// version a module takes among what the module needs (DT_VERNEED).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// The name modules need the library by (its soname).
inline constexpr std::string_view kToolsLibrary = "libqrvhartcomps.so";
// The version node every exported symbol carries, less its number.
inline constexpr std::string_view kInterfaceVersionPrefix = "QRVHARTCOMPS_";

// The interface version of this library.
int InterfaceVersion();

// Why a module file that needs the libraries `needed` (its DT_NEEDED names)
// and takes the symbol versions `versions` (its DT_VERNEED names) was built
// against another interface than this library's, or "" where it was built
// against this one or needs the library not at all. A module built against a
// library that carried no version needs the library but none of its versions.
std::string InterfaceDefect(const std::vector<std::string>& needed, const std::vector<std::string>& versions);

}  // namespace host
