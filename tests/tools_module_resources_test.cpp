// The module's icons (resources ICON 100 and 101, binary PPM images) and its
// version information (resource VERSION 1, JSON text) as the host reads them:
// a damaged one is refused in one line that names the module file and the
// resource, whatever is wrong in it. (The type library has tests of its own.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/modules/platform.h"
#include "tests/command_support.h"
#include "tests/damaged_copies.h"
#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace {

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// `n` DEL characters, as a message shows them.
std::string Deletes(std::size_t n) {
  std::string shown;
  while (n-- > 0) shown += "\\u007f";
  return shown;
}

struct Ppm {
  const char* damage;
  std::string bytes;
  std::string says;  // what PictureFromPpm says is wrong
};

const Ppm kPpms[] = {
    {"no bytes", "", "it is not a 24-bit image: its header is '', not 'P6 WIDTH HEIGHT 255'"},
    {"a grey image", "P5\n1 1\n255\n\x01",
     "it is not a 24-bit image: its header is 'P5 1 1 255', not 'P6 WIDTH HEIGHT 255'"},
    {"a size that is none", "P6\n-1 -1\n255\n",
     "it is not a 24-bit image: its header is 'P6 -1 -1 255', not 'P6 WIDTH HEIGHT 255'"},
    {"a width that is no number", "P6\n1x 1\n255\n\x01\x02\x03",
     "it is not a 24-bit image: its header is 'P6 1x 1 255', not 'P6 WIDTH HEIGHT 255'"},
    {"16 bits a colour", "P6\n1 1\n65535\n\x01\x02\x03\x04\x05\x06",
     "it is not a 24-bit image: its header is 'P6 1 1 65535', not 'P6 WIDTH HEIGHT 255'"},
    // One field that runs on, shown as it stands and cut after 40 characters.
    {"bytes that are no image", std::string(1000, '\x7f'),
     "it is not a 24-bit image: its header is '" + Deletes(40) + "…', not 'P6 WIDTH HEIGHT 255'"},
    // Each field whole: never cut into pieces that read as other fields.
    {"a width of 30 digits", "P6\n" + std::string(30, '1') + " 48\n255\n",
     "it is not a 24-bit image: its header is 'P6 " + std::string(30, '1') + " 48 255', not 'P6 WIDTH HEIGHT 255'"},
    // A header with a comment is quoted as it stands.
    {"a comment and 16 bits a colour", "P6\n# GIMP\n1 1\n65535\n\x01\x02\x03\x04\x05\x06",
     "it is not a 24-bit image: its header is 'P6\\u000a# GIMP\\u000a1 1\\u000a65535', not 'P6 WIDTH HEIGHT 255'"},
    {"a comment that never ends", "P6\n# no line end",
     "it is not a 24-bit image: its header is 'P6\\u000a# no line end', not 'P6 WIDTH HEIGHT 255'"},
    // "P6" stands first; a byte that is no ASCII is seen.
    {"a line end before P6", "\nP6\n1 1\n255\n\x01\x02\x03",
     "it is not a 24-bit image: its header is '\\u000aP6\\u000a1 1\\u000a255', not 'P6 WIDTH HEIGHT 255'"},
    {"a byte-order mark before P6", "\xEF\xBB\xBFP6 1 1\n255\n\x01\x02\x03",
     "it is not a 24-bit image: its header is '\\xef\\xbb\\xbfP6 1 1 255', not 'P6 WIDTH HEIGHT 255'"},
    // After the maximum value comes the byte of white space, never a comment.
    {"a comment straight after the maximum", "P6\n1 1\n255#\n\x01\x02\x03",
     "it is not a 24-bit image: its header is 'P6 1 1 255#', not 'P6 WIDTH HEIGHT 255'"},
    {"the header alone", "P6\n1 1\n255", "its image is truncated: 1 x 1 pixels take 3 bytes, it holds 0"},
    {"a pixel short", "P6\n2 1\n255\n\x01\x02\x03\x04\x05",
     "its image is truncated: 2 x 1 pixels take 6 bytes, it holds 5"},
    {"a size far beyond its bytes", "P6\n2147483647 2147483647\n255\n",
     "its image is truncated: 2147483647 x 2147483647 pixels take 13835058042397261827 bytes, it holds 0"},
};

// Whole images of 2 x 1 pixels: their pixels are the 6 bytes after the
// header's last byte of white space, whatever white space and comments
// stand before it, and whatever follows them.
const struct {
  const char* header;
  std::string bytes;
} kImages[] = {
    {"blanks, a tab and a pixel that is a line end", "P6 2\t1\n255\n"},
    {"a comment line after P6, as GIMP writes it", "P6\n# Created by GIMP version 2.10.34 PNM plug-in\n2 1\n255\n"},
    {"comments between every field, lines ended by CR LF",
     "P6\r\n# one\r\n2\r\n# two\r\n1\r\n# three\r\n255\n"},
    {"comments straight after the fields, ended by CR", "P6#x\r2#y\r1#z\r255\n"},
    {"a comment with a '#' in it and no blank before it", "P6\n2 1#1 1 # 255\n255\n"},
};

// Every damage of the table, as the picture reader judges it; and the whole images.
TEST(ToolsModuleResources, EachDamageOfAnIconIsNamed) {
  for (const Ppm& p : kPpms) {
    SCOPED_TRACE(p.damage);
    try {
      host::PictureFromPpm(Bytes(p.bytes));
      ADD_FAILURE() << "taken as an image";
    } catch (const host::AutomationError& e) {
      EXPECT_EQ(e.Number(), host::E_INVALIDARG);
      EXPECT_EQ(e.Source(), "Resources");
      EXPECT_EQ(e.Description(), p.says);
    }
  }
  const std::string pixels = "\n\x02\x03\x04\x05\x06";
  for (const auto& image : kImages) {
    SCOPED_TRACE(image.header);
    const auto picture = host::PictureFromPpm(Bytes(image.bytes + pixels + " and more"));
    EXPECT_EQ(picture->GetWidth(), 2);
    EXPECT_EQ(picture->GetHeight(), 1);
    EXPECT_EQ(picture->GetPixels(), Bytes(pixels));
  }
}

// The device icon's header (48 x 48 pixels), as the module holds it.
const std::string kDeviceIcon = "P6\n48 48\n255\n";

struct IconDamage {
  const char* damage;
  qrvtest::Change change;
  std::string says;  // after "FILE: its icon (resource ICON 101) is damaged: "
};

// ddhost reads the icons through the module (info shows their sizes), which
// once said only "the icon is not a 24-bit image": neither the file nor the icon.
TEST(ToolsModuleResources, ADamagedIconIsRefusedNamingTheFileAndTheIcon) {
  const IconDamage damages[] = {
      {"a size that is none",
       {kDeviceIcon, "P6\n-1 -1\n255\n"},
       "it is not a 24-bit image: its header is 'P6 -1 -1 255'"},
      {"a grey image", {kDeviceIcon, "P5\n48 48\n255\n"}, "it is not a 24-bit image: its header is 'P5 48 48 255'"},
      {"more rows than its pixels",
       {kDeviceIcon, "P6\n48 96\n255\n"},
       "its image is truncated: 48 x 96 pixels take 13824 bytes, it holds 6912"},
  };
  qrvtest::RunOnDamagedCopies(
      damages, [](const IconDamage& d, std::string& file) { return qrvtest::Changed(file, {d.change}); },
      [](const IconDamage& d, const qrvtest::DamagedRun& run) {
        const auto& o = run.outcome;
        EXPECT_EQ(o.exit_code, 1) << o.err;
        // The module's own full name, as it was loaded: the one the store names for --progid.
        EXPECT_EQ(o.err.find("ddhost: host error 0x80070057 from Resources: " + run.module +
                             ": its icon (resource ICON 101) is damaged: " + d.says),
                  0u)
            << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.out, "");
      },
      qrvtest::DamagedRunCommands::kDdhost);
}

struct VersionDamage {
  const char* damage;
  qrvtest::Change change;
  std::string says;  // after "FILE: its version information (resource VERSION 1) is damaged: "
};

const VersionDamage kVersionDamages[] = {
    {"text that is no JSON", {R"("Translation": )", R"("Translation"  )"}, "it is no JSON text: parse error at line 2"},
    {"a number beyond the reader's range",
     {R"("FileVersion": "1.04.0188")", R"("FileVersion": 1e999      )"},
     "the JSON reader cannot take it: number overflow parsing '1e999'"},
    {"a value that is no text", {R"("FileFlags": "")", R"("FileFlags": 0 )"}, "'FileFlags' is a JSON number, not text"},
    {"a key twice", {R"("InternalName")", R"("CompanyName" )"}, "the key 'CompanyName' stands twice in one object"},
};

// No tool reads the version information (ddhost shows such a copy as any
// other): the host's reader, on damaged copies of the module, where it once
// let the JSON reader's own exception out, no file named.
TEST(ToolsModuleResources, DamagedVersionInformationIsRefusedNamingTheFile) {
  qrvtest::TempFolder scratch("damaged-version");
  const std::string good = qrvtest::ReadBytes(qrvtest::ModuleFile());
  for (std::size_t i = 0; i < std::size(kVersionDamages); ++i) {
    const VersionDamage& d = kVersionDamages[i];
    SCOPED_TRACE(d.damage);
    std::string damaged = good;
    ASSERT_TRUE(qrvtest::Changed(damaged, {d.change})) << "the version information holds no such text";
    const std::string module = scratch.Path() + "/" + std::to_string(i) + ".dll";
    qrvtest::WriteBytes(module, damaged);
    try {
      host::ReadVersionInfo(module);
      ADD_FAILURE() << "taken as whole";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.find(module + ": its version information (resource VERSION 1) is damaged: " + d.says), 0u) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
    const auto shown = qrvtest::RunCommand("'" QRV_DDHOST_FILE "' --module " + qrvtest::Quote(module) + " info",
                                           scratch.Path() + "/stderr.txt");
    EXPECT_EQ(shown.exit_code, 0) << shown.err;
  }
}

// What a module's resource function answers is judged before it is used,
// by the trial and by the tool alike: no table, or one cut or pointing where
// nothing is mapped, is refused by every tool in one line naming the file,
// exit 1, never by a signal, and the store stays as it was.
TEST(ToolsModuleResources, AResourceTableMissingOrPointingNowhereIsRefusedNamingTheFile) {
  qrvtest::TempRegistry store;
  ASSERT_EQ(qrvtest::RunCommand("'" QRV_REGSVR_FILE "' " + qrvtest::Quote(qrvtest::ModuleFile()) + " >/dev/null").exit_code, 0);
  const std::string kept = qrvtest::ReadBytes(store.Path());
  const std::string module = QRV_RESOURCE_TABLE_FILE;
  const std::string damaged = module + ": cannot be loaded: its resource table (QrvModuleResources) is damaged: ";
  const struct {
    const char* table;
    std::string says;
  } kTables[] = {
      {"none", module + " carries no resources: its QrvModuleResources answers no table"},
      {"no_entries", damaged + "it counts 3 entries, but points to none"},
      {"count", damaged + "it counts 1099511627776 entries, more than any table holds"},
      {"unmapped", damaged + "it counts 2 entries, past those it holds"},
      {"no_type", damaged + "its entry 0 has no type"},
      {"type_cut", damaged + "its entry 0 has a type that runs out of the memory of the process"},
      {"type_long", damaged + "its entry 0 has a type of more than 64 bytes"},
      // Whole: read up to the end of its mapping and no further.
      {"type_at_end", module + " has no TYPELIB resource 1"},
      {"data", damaged + "its entry 0 (VERSION 1) has data past the memory of the process"},
      {"twice", damaged + "its entries 0 and 1 are both VERSION 1"},
  };
  for (const auto& t : kTables) {
    for (const std::string command : {"'" QRV_DDHOST_FILE "' --module", "'" QRV_REGSVR_FILE "'", "'" QRV_REGSVR_FILE "' -u"}) {
      SCOPED_TRACE(std::string(t.table) + ": " + command);
      const auto o = qrvtest::RunCommand("QRV_RESOURCE_TABLE=" + std::string(t.table) + " " + command + " " +
                                             qrvtest::Quote(module) + (command.ends_with("--module") ? " info" : ""),
                                         store.Folder() + "/stderr.txt");
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_NE(o.err.find(t.says), std::string::npos) << o.err;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      EXPECT_EQ(qrvtest::ReadBytes(store.Path()), kept);
    }
  }
}

}  // namespace
