#include "host/modules/type_library.h"

#include <cctype>
#include <cstddef>
#include <set>
#include <stdexcept>

#include "host/modules/platform.h"
#include "host/modules/resource_reading.h"

namespace host {

namespace {

using Json = nlohmann::json;

[[noreturn]] void Damaged(const std::string& what) {
  throw std::invalid_argument(ResourceDamaged("type library", "TYPELIB", 1) + what);
}

// A place in the type library, as a message shows it. (Built by appending:
// GCC 12 warns of an overlap that is none in "'" + a string.)
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

// The JSON text, whatever the reader refuses and a key that stands twice in
// one object said as damage.
Json Parsed(std::string_view text) {
  try {
    return ParseResourceJson(text);
  } catch (const std::invalid_argument& e) {
    Damaged(e.what());
  }
}

// The members a reader takes, each named by its place ("classes[1].clsid").
class Reader {
 public:
  Reader(const Json& object, std::string place) : object_(object), place_(std::move(place)) {}

  const Json& Member(const char* key, Json::value_t type, const char* typeName) const {
    const auto at = object_.find(key);
    if (at == object_.end()) Damaged(Place(key) + " is missing");
    if (at->type() != type) Damaged(Place(key) + " is " + JsonTypeName(*at) + ", not " + typeName);
    return *at;
  }
  Reader Object(const char* key) const { return {Member(key, Json::value_t::object, "a JSON object"), Path(key)}; }
  const Json& Array(const char* key) const { return Member(key, Json::value_t::array, "a JSON array"); }

  // Text that `valid` accepts; `what` says what any other is ("no GUID ...").
  template <class Valid>
  std::string Text(const char* key, Valid valid, const char* what) const {
    std::string text = Member(key, Json::value_t::string, "text").get<std::string>();
    if (!valid(text)) Damaged(Place(key) + " is " + QuotedExcerpt(text) + ", " + what);
    return text;
  }

  std::string Place(std::string_view key) const { return Quoted(Path(key)); }

 private:
  std::string Path(std::string_view key) const {
    return place_.empty() ? std::string(key) : place_ + "." + std::string(key);
  }

  const Json& object_;
  std::string place_;
};

bool IsGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}
constexpr const char* kNoGuid = "no GUID ({XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX})";

// What a registry key may be made of: a name never holds the key separator,
// a dot (it separates the parts of a programmatic identifier), a blank or a
// control character.
bool IsName(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front()))) return false;
  for (const char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}
constexpr const char* kNoName = "no name (a letter or _, then letters, digits and _)";

bool IsVersion(std::string_view text) {
  const auto number = [](std::string_view digits) {
    if (digits.empty() || digits.size() > 5) return false;
    for (const char c : digits)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
  };
  const std::size_t dot = text.find('.');
  return dot != std::string_view::npos && number(text.substr(0, dot)) && number(text.substr(dot + 1));
}

// A programmatic identifier has at most this many characters.
constexpr std::size_t kMostProgIdCharacters = 39;

// A value that must differ from class to class, kept in `seen`: compared
// without regard to case, as a component platform's registry compares keys.
void RequireUnique(std::set<std::string>& seen, const std::string& value, const std::string& place,
                   const char* what) {
  std::string same = value;
  for (char& c : same) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!seen.insert(same).second) Damaged(place + " is " + QuotedExcerpt(value) + ", " + what + " of another class too");
}

// The classes a host creates by their names, and the interface it asks of
// each: ddhost --progid creates PROJECT.KernelInformation and
// PROJECT.DDDataModel. A class the library names so must answer it, or the
// host finds another class under that name.
struct ClassAskedByName {
  std::string_view name, interface_name;
  GUID iid;
};
constexpr ClassAskedByName kClassesAskedByName[] = {
    {"KernelInformation", "IKernelInformation", IKernelInformation::IID},
    {"DDDataModel", "IDDDataModel", IDDDataModel::IID},
};

// Whether the object answers for the interface; the reference it hands out is released.
bool Offers(const ComPtr<IUnknown>& object, const GUID& iid) {
  void* out = nullptr;
  const HRESULT hr = object->QueryInterface(iid, &out);
  if (out) static_cast<IUnknown*>(out)->Release();
  return Succeeded(hr) && out;
}

// What `judge` says is damaged, said of the module file `file`.
template <class Judge>
auto OfFile(const std::string& file, Judge judge) {
  try {
    return judge();
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(file + ": " + e.what());
  }
}

}  // namespace

TypeLibrary ParseTypeLibrary(std::string_view text) {
  const Json json = Parsed(text);
  if (!json.is_object()) Damaged("it is " + JsonTypeName(json) + ", not a JSON object");
  const Reader top(json, "");
  TypeLibrary lib;
  lib.name = top.Text("name", IsName, kNoName);
  lib.libid = top.Text("libid", IsGuid, kNoGuid);
  lib.version = top.Text("version", IsVersion, "no version (MAJOR.MINOR)");
  const Json& classes = top.Array("classes");
  if (classes.empty()) Damaged(top.Place("classes") + " is empty: the library has no class");
  std::set<std::string> names, clsids, iids;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const std::string place = "classes[" + std::to_string(i) + "]";
    if (!classes[i].is_object()) Damaged(Quoted(place) + " is " + JsonTypeName(classes[i]) + ", not a JSON object");
    const Reader cls(classes[i], place);
    const Reader iface = cls.Object("default_interface");
    TypeLibraryClass& c = lib.classes.emplace_back();
    c.name = cls.Text("name", IsName, kNoName);
    c.clsid = cls.Text("clsid", IsGuid, kNoGuid);
    c.interface_name = iface.Text("name", IsName, kNoName);
    c.iid = iface.Text("iid", IsGuid, kNoGuid);
    const std::string progId = lib.name + "." + c.name;
    if (progId.size() > kMostProgIdCharacters)
      Damaged("the programmatic identifier " + QuotedExcerpt(progId) + " of " + cls.Place("name") + " is longer than " +
              std::to_string(kMostProgIdCharacters) + " characters");
    RequireUnique(names, c.name, cls.Place("name"), "the name");
    RequireUnique(clsids, c.clsid, cls.Place("clsid"), "the class identifier");
    RequireUnique(iids, c.iid, iface.Place("iid"), "the interface identifier");
  }
  return lib;
}

TypeLibrary ParseTypeLibraryOf(const std::string& file, std::string_view text) {
  return OfFile(file, [&] { return ParseTypeLibrary(text); });
}

void RequireServed(const TypeLibrary& lib, const std::string& file, DllGetClassObjectFn getClassObject) {
  OfFile(file, [&] {
    for (std::size_t i = 0; i < lib.classes.size(); ++i) {
      const TypeLibraryClass& c = lib.classes[i];
      const std::string named = Quoted("classes[" + std::to_string(i) + "]") + " names the class " + lib.name + "." +
                                c.name + " " + c.clsid + ", but ";
      ComPtr<IUnknown> object;
      try {
        object = CreateInstanceThrough(getClassObject, GUID::Parse(c.clsid));
      } catch (const AutomationError& e) {
        Damaged(named + e.Description());
      }
      if (!Offers(object, GUID::Parse(c.iid)))
        Damaged(named + "its object does not offer the default interface " + c.interface_name + " " + c.iid);
      for (const ClassAskedByName& asked : kClassesAskedByName)
        if (c.name == asked.name && !Offers(object, asked.iid))
          Damaged(named + "its object does not offer " + std::string(asked.interface_name) +
                  ", which a host asks of a class of that name");
    }
  });
}

TypeLibrary ReadTypeLibrary(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadModuleResource(path, "TYPELIB", 1);
  return ParseTypeLibraryOf(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

TypeLibrary ReadTypeLibrary(const LoadedModule& module) {
  const std::vector<unsigned char> bytes = module.Resource("TYPELIB", 1);
  TypeLibrary lib = ParseTypeLibraryOf(module.Path(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  RequireServed(lib, module.Path(), module.ClassObjectEntry());
  return lib;
}

}  // namespace host
