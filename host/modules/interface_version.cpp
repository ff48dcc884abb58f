#include "host/modules/interface_version.h"

#include <algorithm>
#include <set>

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

// "interface version 2" for QRVHARTCOMPS_2; a version of the prefix with no
// number after it is quoted as it stands.
std::string Described(const std::string& version) {
  const std::string_view number = std::string_view(version).substr(kInterfaceVersionPrefix.size());
  const bool digits = !number.empty() && number.size() <= 9 &&
                      std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? "interface version " + std::string(number) : "the version '" + version + "'";
}

}  // namespace

int InterfaceVersion() { return QRV_INTERFACE_VERSION; }

std::string InterfaceDefect(const std::vector<std::string>& needed, const std::vector<std::string>& versions) {
  const std::string ours = std::string(kInterfaceVersionPrefix) + std::to_string(InterfaceVersion());
  std::set<std::string> others;
  bool takesOurs = false;
  for (const std::string& v : versions) {
    if (v.compare(0, kInterfaceVersionPrefix.size(), kInterfaceVersionPrefix) != 0) continue;
    if (v == ours)
      takesOurs = true;
    else
      others.insert(v);
  }
  const bool needsLibrary = std::any_of(needed.begin(), needed.end(), NamesToolsLibrary);
  if (others.empty() && (takesOurs || !needsLibrary)) return "";
  std::string built;
  if (others.empty()) {
    built = "one that carried no interface version";
  } else {
    for (const std::string& v : others) built += (built.empty() ? "" : " and ") + Described(v);
  }
  return "it was built against another version of the tools' library, " + std::string(kToolsLibrary) + " (" + built +
         "; these tools have interface version " + std::to_string(InterfaceVersion()) +
         "): rebuild it against the library of these tools";
}

}  // namespace host
