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

// What a module file records of the libraries it was built against, its
// names where the file holds them (valid while it is mapped).
struct BuiltAgainst {
  std::vector<std::string_view> needed;  // the libraries it needs (DT_NEEDED), by the names the loader is given
  struct Version {
    std::string_view file, name;  // a version it takes, and the library it takes it from (DT_VERNEED)
  };
  std::vector<Version> versions;
  std::vector<std::string_view> unversioned;  // the symbols it takes from other files without a version
};

// Why a module file was built against another interface than this library's,
// or "" where it was built against this one or takes nothing of the library.
// A module built against a library that carried no version (or linked to none
// and taking its symbols all the same) takes the library's symbols without a
// version: its own records say so, and the library's symbols tell which.
std::string InterfaceDefect(const BuiltAgainst& module);

}  // namespace host
