#include "host/modules/interface_version.h"

#include <dlfcn.h>

#include <algorithm>
#include <set>

#include "host/support/text.h"

#ifndef QRV_INTERFACE_VERSION
#error "the build gives the library's interface version as QRV_INTERFACE_VERSION"
#endif

namespace host {

namespace {

// Whether a name the loader is given for a library names the tools' library:
// its soname, or a file of that name in some folder.
bool NamesToolsLibrary(std::string_view name) {
  const auto slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return name == kToolsLibrary;
}

// "interface version 2" for QRVHARTCOMPS_2; any other version quoted as it stands.
std::string Described(std::string_view version) {
  if (version.starts_with(kInterfaceVersionPrefix)) {
    const std::string_view number = version.substr(kInterfaceVersionPrefix.size());
    if (!number.empty() && number.size() <= 9 && number[0] != '0' &&
        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return "interface version " + std::string(number);
  }
  return "the version '" + Excerpt(version) + "'";
}

// The version every symbol of this library carries: QRVHARTCOMPS_1.
const std::string& OurVersion() {
  static const std::string ours = std::string(kInterfaceVersionPrefix) + std::to_string(QRV_INTERFACE_VERSION);
  return ours;
}

// Whether this library defines `name` for modules: with its own version,
// which no other library carries.
bool DefinedHere(std::string_view name) {
  return dlvsym(RTLD_DEFAULT, std::string(name).c_str(), OurVersion().c_str()) != nullptr;
}

}  // namespace

int InterfaceVersion() { return QRV_INTERFACE_VERSION; }

std::string InterfaceDefect(const BuiltAgainst& module) {
  const std::string& ours = OurVersion();
  // Every version it takes from the library, and every version of the
  // library's name it takes from any file.
  std::set<std::string_view> others;
  for (const auto& v : module.versions)
    if ((NamesToolsLibrary(v.file) || v.name.starts_with(kInterfaceVersionPrefix)) && v.name != ours)
      others.insert(v.name);
  std::string built;
  for (const std::string_view v : others) built += (built.empty() ? "" : " and ") + Described(v);
  if (built.empty()) {
    // Its imports without a version: from a library of this name that
    // carried none, or from whatever library the tool has loaded.
    const bool needsLibrary = std::any_of(module.needed.begin(), module.needed.end(), NamesToolsLibrary);
    const bool takesUnversioned = std::any_of(module.unversioned.begin(), module.unversioned.end(), DefinedHere);
    const bool takesOurs = std::any_of(module.versions.begin(), module.versions.end(),
                                       [&](const BuiltAgainst::Version& v) { return v.name == ours; });
    if (!takesUnversioned && (takesOurs || !needsLibrary)) return "";
    built = "one that carried no interface version";
  }
  return "it was built against another version of the tools' library, " + std::string(kToolsLibrary) + " (" + built +
         "; these tools have interface version " + std::to_string(InterfaceVersion()) +
         "): rebuild it against the library of these tools";
}

}  // namespace host
