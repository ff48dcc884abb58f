// A module whose type library (resource TYPELIB 1, the JSON text the tools
// read themselves and registration writes into the store) is damaged is
// refused by every tool that loads it, with exit 1 and one line naming the
// file and the damage, and the registry store stays as it was. The damaged
// files are the built module with the type library's text changed in place.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/identity.h"
#include "host/modules/type_library.h"
#include "host/registry/registry.h"
#include "tests/command_support.h"
#include "tests/damaged_copies.h"
#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace {

// Text of the type library and what stands there instead (tests/damaged_copies.h).
using qrvtest::Change;
using qrvtest::Changed;

struct Damage {
  const char* damage;
  std::vector<Change> changes;
  std::string says;  // after "FILE: its type library (resource TYPELIB 1) is damaged: "
};

const Damage kDamages[] = {
    {"a key renamed", {{R"("classes")", R"("klasses")"}}, "'classes' is missing"},
    {"a key of an interface renamed",
     {{R"("default_interface": {"name": "_DDDataModel")", R"("default_interfacX": {"name": "_DDDataModel")"}},
     "'classes[1].default_interface' is missing"},
    {"a key renamed as another", {{R"("imports")", R"("classes")"}}, "the key 'classes' stands twice in one object"},
    {"a class identifier no GUID",
     {{"{6A3E1C21-", "{ZZZZZZZZ-"}},
     "'classes[0].clsid' is '{ZZZZZZZZ-9B7F-4C41-A2D5-0C9B30201001}', no GUID ({XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX})"},
    {"an interface identifier without braces",
     {{R"("{6A3E1C24-9B7F-4C41-A2D5-0C9B30201001}")", R"(" 6A3E1C24-9B7F-4C41-A2D5-0C9B30201001 ")"}},
     "'classes[1].default_interface.iid' is ' 6A3E1C24-9B7F-4C41-A2D5-0C9B30201001 ', no GUID"},
    {"the library identifier a number",
     {{R"("{6A3E1C20-9B7F-4C41-A2D5-0C9B30201001}")", std::string(40, '7')}},
     "'libid' is a JSON number, not text"},
    {"a version that is none", {{R"("version": "1.0")", R"("version": "1.x")"}}, "'version' is '1.x', no version (MAJOR.MINOR)"},
    {"a dot in the project's name",
     {{"QRVTMB_HC9B30201", "QRVTMB.HC9B30201"}},
     "'name' is 'QRVTMB.HC9B30201', no name (a letter or _, then letters, digits and _)"},
    {"a class's name empty", {{R"("DDDataModel",)", R"("",           )"}}, "'classes[1].name' is '', no name"},
    {"a class's name too long for a programmatic identifier",
     {{"\"KernelInformation\",\n      \"clsid\"", R"("KernelInformationXXXXXX", "clsid")"}},
     "the programmatic identifier 'QRVTMB_HC9B30201.KernelInformationXXXXXX' of 'classes[0].name' is longer than 39 "
     "characters"},
    {"two classes of one name",
     {{R"("KernelInformation",)", R"("DDDataModel",      )"}},
     "'classes[1].name' is 'DDDataModel', the name of another class too"},
    {"two classes of one identifier",
     {{"6A3E1C22-", "6A3E1C21-"}},
     "'classes[1].clsid' is '{6A3E1C21-9B7F-4C41-A2D5-0C9B30201001}', the class identifier of another class too"},
    {"two interfaces of one identifier",
     {{"6A3E1C24-", "6a3e1c23-"}},
     "'classes[1].default_interface.iid' is '{6a3e1c23-9B7F-4C41-A2D5-0C9B30201001}', the interface identifier of "
     "another class too"},
    {"text that is no JSON", {{R"("libid": "{)", R"("libid":  [)"}}, "it is no JSON text: parse error at line 3"},
    {"a number beyond the reader's range",
     {{R"("version": "1.0")", R"("version": 1e999)"}},
     "the JSON reader cannot take it: number overflow parsing '1e999'"},
    {"a number beyond the reader's range in a list",
     {{R"("stdole", )", R"(1e9999,   )"}},
     "the JSON reader cannot take it: number overflow parsing '1e9999'"},
    // Whole JSON up to a NUL byte, which the reader would take for the end.
    {"more after a NUL byte",
     {{"\"IDDDataModel\"]\n    }\n  ]\n}\n", [] {
         std::string to = R"("IDDDataModel"]}]})";
         to += '\0';
         to.resize(std::string_view("\"IDDDataModel\"]\n    }\n  ]\n}\n").size(), '{');
         return to;
       }()}},
     "it is no JSON text: it holds a NUL byte at offset "},
};

// Type libraries that are whole but name a class the module does not serve
// as they say: registered, a host would not find the class it asks for.
const Damage kUnserved[] = {
    {"a class identifier the module does not serve",
     {{R"("clsid": "{6A3E1C21-9B7F-4C41-A2D5-0C9B30201001}")", R"("clsid": "{00000000-0000-0000-0000-000000000000}")"}},
     "'classes[0]' names the class QRVTMB_HC9B30201.KernelInformation {00000000-0000-0000-0000-000000000000}, but the "
     "module serves no such class (its DllGetClassObject answers 0x80040111)"},
    {"the two classes' identifiers crossed",
     {{"6A3E1C21-", "6A3E1C2X-"}, {"6A3E1C22-", "6A3E1C21-"}, {"6A3E1C2X-", "6A3E1C22-"}},
     "'classes[0]' names the class QRVTMB_HC9B30201.KernelInformation {6A3E1C22-9B7F-4C41-A2D5-0C9B30201001}, but its "
     "object does not offer the default interface _KernelInformation {6A3E1C23-9B7F-4C41-A2D5-0C9B30201001}"},
    {"a default interface the class does not offer",
     {{"6A3E1C23-", "6A3E1C25-"}},
     "'classes[0]' names the class QRVTMB_HC9B30201.KernelInformation {6A3E1C21-9B7F-4C41-A2D5-0C9B30201001}, but its "
     "object does not offer the default interface _KernelInformation {6A3E1C25-9B7F-4C41-A2D5-0C9B30201001}"},
    // Each identifier with its own default interface, under the other's name.
    {"the two classes' names crossed",
     {{"\"name\": \"KernelInformation\",\n      \"clsid\"", "\"name\": \"DDDataModel\",\n            \"clsid\""},
      {"\"name\": \"DDDataModel\",\n      \"clsid\"", R"("name": "KernelInformation", "clsid")"}},
     "'classes[0]' names the class QRVTMB_HC9B30201.DDDataModel {6A3E1C21-9B7F-4C41-A2D5-0C9B30201001}, but its "
     "object does not offer IDDDataModel, which a host asks of a class of that name"},
};

const Damage& Row(std::string_view damage) {
  const auto named = [&](const Damage& d) { return d.damage == damage; };
  const auto at = std::find_if(std::begin(kDamages), std::end(kDamages), named);
  return at != std::end(kDamages) ? *at : *std::find_if(std::begin(kUnserved), std::end(kUnserved), named);
}

// A tool's refusal of a damaged copy: exit 1 and one line, the file and the
// damage (ddhost --progid says where it found the file), nothing on standard output.
void ExpectRefused(const qrvtest::DamagedRun& run, const std::string& says) {
  const auto& o = run.outcome;
  const std::string from = run.by_registry ? "the in-process server of class {6A3E1C21-9B7F-4C41-A2D5-0C9B30201001} "
                                             "(QRVTMB_HC9B30201.KernelInformation) in the registry store: "
                                           : "";
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_EQ(o.err.find(run.tool + ": " + from + run.module + ": its type library (resource TYPELIB 1) is damaged: " +
                       says),
            0u)
      << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_EQ(o.out, "");
}

// The module's own type library, whole: what the readers take from it.
TEST(ToolsTypeLibrary, TheModulesOwnIsWhole) {
  const host::TypeLibrary lib = host::ReadTypeLibrary(qrvtest::ModuleFile());
  EXPECT_EQ(lib.name, "QRVTMB_HC9B30201");
  EXPECT_EQ(lib.libid, frame::identity::kLibId.ToString());
  EXPECT_EQ(lib.version, "1.0");
  ASSERT_EQ(lib.classes.size(), 2u);
  EXPECT_EQ(lib.classes[0].name, "KernelInformation");
  EXPECT_EQ(lib.classes[0].clsid, frame::identity::kClsidKernelInformation.ToString());
  EXPECT_EQ(lib.classes[1].name, "DDDataModel");
  EXPECT_EQ(lib.classes[1].clsid, frame::identity::kClsidDDDataModel.ToString());
  EXPECT_EQ(lib.classes[1].interface_name, "_DDDataModel");
  EXPECT_EQ(lib.classes[1].iid, "{6A3E1C24-9B7F-4C41-A2D5-0C9B30201001}");
}

// Every damage of the table, as the tools and the module's registration judge it.
TEST(ToolsTypeLibrary, EachDamageIsNamed) {
  const auto bytes = host::ReadModuleResource(qrvtest::ModuleFile(), "TYPELIB", 1);
  const std::string whole(bytes.begin(), bytes.end());
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.damage);
    std::string text = whole;
    ASSERT_TRUE(Changed(text, d.changes)) << "the type library holds no such text";
    try {
      host::ParseTypeLibrary(text);
      ADD_FAILURE() << "taken as whole";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).find("its type library (resource TYPELIB 1) is damaged: " + d.says), 0u)
          << e.what();
    }
  }
}

// The tools, on a damaged copy of the module (each tool run costs seconds in
// a sanitizer's build; the table above is judged by the same code): refused
// by every tool that loads a module, naming the file, the store as it was,
// where regsvr once wrote keys of a class identifier that is no GUID, and
// where a number the JSON reader cannot keep once ended the tools with the
// reader's own words, no file named.
TEST(ToolsTypeLibrary, ADamagedOneIsRefusedNamingTheFileAndTheStoreKept) {
  const Damage damages[] = {Row("a class identifier no GUID"), Row("a number beyond the reader's range"),
                            Row("a number beyond the reader's range in a list")};
  qrvtest::RunOnDamagedCopies(
      damages, [](const Damage& d, std::string& file) { return Changed(file, d.changes); },
      [](const Damage& d, const qrvtest::DamagedRun& run) { ExpectRefused(run, d.says); });
}

// A whole type library that names a class the module does not serve under
// that identifier, with that default interface and the interface a host asks
// of its name, once registered by regsvr, which made `ddhost --progid` fail
// ("no class ...", or "the module does not offer KernelInformation and
// DDDataModel"): each is refused, the class named, by regsvr before the
// module's registration runs (and by regsvr -u, which would remove what it
// names), the store byte for byte as it was; ddhost refuses the copy too,
// found directly or through the whole module's registration.
TEST(ToolsTypeLibrary, OneNamingAClassTheModuleDoesNotServeIsRefusedAndTheStoreKept) {
  qrvtest::RunOnDamagedCopies(
      kUnserved, [](const Damage& d, std::string& file) { return Changed(file, d.changes); },
      [](const Damage& d, const qrvtest::DamagedRun& run) { ExpectRefused(run, d.says); });
}

// A host that calls the module's registration itself, without the tools'
// check first: the module judges its type library the same way, whole and
// against the classes it serves, names its file, and fails before it changes
// the store, the objects it made to ask released.
TEST(ToolsTypeLibrary, TheModulesOwnRegistrationRefusesADamagedOne) {
  qrvtest::TempRegistry store;
  host::registry::SetValue("Software\\Other", "", "kept");
  const std::string before = qrvtest::ReadBytes(store.Path());
  const Damage* damages[] = {&Row("a key renamed"), &Row("a class identifier the module does not serve")};
  for (std::size_t i = 0; i < std::size(damages); ++i) {
    const Damage* damage = damages[i];
    SCOPED_TRACE(damage->damage);
    const std::string module = store.Folder() + "/" + std::to_string(i) + ".dll";
    std::string damaged = qrvtest::ReadBytes(qrvtest::ModuleFile());
    ASSERT_TRUE(Changed(damaged, damage->changes));
    qrvtest::WriteBytes(module, damaged);
    // Loaded as such a host loads it, the registration called inside no transaction of the host's.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << dlerror();
    for (const char* entry : {"DllRegisterServer", "DllUnregisterServer"}) {
      SCOPED_TRACE(entry);
      const auto call = reinterpret_cast<host::DllSimpleFn>(dlsym(handle, entry));
      ASSERT_TRUE(call);
      host::TakeErrorInfo();
      EXPECT_EQ(call(), host::SELFREG_E_CLASS);
      const auto why = host::TakeErrorInfo();
      ASSERT_TRUE(why);
      EXPECT_EQ(why->description.find(module + ": its type library (resource TYPELIB 1) is damaged: " + damage->says),
                0u)
          << why->description;
      EXPECT_EQ(qrvtest::ReadBytes(store.Path()), before);
    }
    const auto canUnload = reinterpret_cast<host::DllSimpleFn>(dlsym(handle, "DllCanUnloadNow"));
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), host::S_OK) << "an object made to judge the type library outlived the call";
    dlclose(handle);
  }
}

}  // namespace
