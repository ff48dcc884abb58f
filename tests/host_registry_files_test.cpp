// The registry store as a file among others: what is no store is refused where
// it is read and named for what it is, a write leaves the store with the
// mode, owner and group it had, and a lookup of several values sees one state
// of a store that other processes change meanwhile.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <linux/fs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <poll.h>
#include <signal.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <stdexcept>
#include <sstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "host/registry/registry.h"
#include "host/registry/registry_store.h"
#include "tests/command_support.h"
#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace registry = host::registry;
using Json = nlohmann::json;

using qrvtest::Quote;

const std::string kClsidKey = "CLSID\\{6A3E1C21-9B7F-4C41-A2D5-0C9B30201001}";
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
const std::string kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// Every entry of a folder as lstat sees it, without reading a byte of it (a
// file may be a gigabyte of holes): any write, any new or lost entry shows.
struct Entry {
  mode_t mode;
  uid_t uid;
  gid_t gid;
  ino_t ino;
  off_t size;
  long long modified_ns;
  std::string link;
  bool operator==(const Entry&) const = default;
};
std::map<std::string, Entry> Entries(const fs::path& folder) {
  std::map<std::string, Entry> all;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st{};
    EXPECT_EQ(::lstat(e.path().c_str(), &st), 0) << e.path();
    all[e.path().lexically_relative(folder).string()] =
        Entry{st.st_mode, st.st_uid, st.st_gid, st.st_ino, S_ISDIR(st.st_mode) ? 0 : st.st_size,
              st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
              S_ISLNK(st.st_mode) ? fs::read_symlink(e.path()).string() : ""};
  }
  return all;
}

class HostRegistryFiles : public ::testing::Test {
 protected:
  qrvtest::CommandOutcomeWithErrors Run(const std::string& tool, const std::string& args, const std::string& store,
                                        const std::string& prefix = "", const std::string& err = "stderr.txt") {
    return qrvtest::RunCommand("QRV_REGISTRY_FILE=" + Quote(store) + " " + prefix + Quote(tool) + " " + args,
                               store_.Folder() + "/" + err);
  }
  qrvtest::CommandOutcomeWithErrors Regsvr(const std::string& flags, const std::string& store,
                                           const std::string& prefix = "", const std::string& err = "stderr.txt") {
    return Run(QRV_REGSVR_FILE, flags + Quote(qrvtest::ModuleFile()), store, prefix, err);
  }
  qrvtest::CommandOutcomeWithErrors ByProgId(const std::string& store, const std::string& err = "stderr.txt") {
    return Run(QRV_DDHOST_FILE, "--progid QRVTMB_HC9B30201 info", store, "", err);
  }

  qrvtest::TempRegistry store_;
};

// Stores of other users, written by the superuser and by nobody.
class HostRegistryFilesAsNobody : public HostRegistryFiles {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to other users";
    fs::permissions(store_.Folder(), fs::perms(0755));
    if (qrvtest::RunCommand(kAsNobody + "test -r " + Quote(qrvtest::ModuleFile())).exit_code != 0)
      GTEST_SKIP() << "setpriv cannot run the tools as nobody here";
  }
};

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Files that are no store, each refused by the tool that writes the store and
// by the one that only reads it: exit 1, a message that names the store and
// what it is, short whatever the file holds, and the folder as it was (no
// byte written, nothing made or left behind).
TEST_F(HostRegistryFiles, WhatIsNoStoreIsRefusedWhereItIsReadAndNamed) {
  const std::string longKey(4u << 20, 'k');
  const std::string cutKey = "\"" + std::string(64, 'k') + "…\"";
  // The store a symbolic link to `target`; a link between them for `via`.
  const auto linkTo = [](std::string target, std::string via = "") {
    return [target, via](const fs::path& d) {
      fs::create_directories(d);
      fs::create_symlink(target, via.empty() ? d / "s.json" : d / via);
      if (!via.empty()) fs::create_symlink(via, d / "s.json");
      return d / "s.json";
    };
  };
  // The store a file of these bytes.
  const auto holding = [](std::string bytes) {
    return [bytes](const fs::path& d) {
      Write(d / "s.json", bytes);
      return d / "s.json";
    };
  };
  const struct {
    std::string name;
    std::function<fs::path(const fs::path&)> make;  // builds the case in its folder, gives the store's name
    std::string says;
  } cases[] = {
      {"a gigabyte of NUL bytes, judged by its size",
       [](const fs::path& d) {
         Write(d / "s.json", "");
         fs::resize_file(d / "s.json", 1u << 30);
         return d / "s.json";
       },
       "it is 1073741824 bytes, more than the 16 MiB (16777216 bytes) a registry store may hold"},
      {"valid JSON one byte past the size a store may hold",
       [](const fs::path& d) {
         Write(d / "s.json", "{}" + std::string((16u << 20) - 1, ' '));
         return d / "s.json";
       },
       "it is 16777217 bytes, more than the 16 MiB"},
      {"a NUL byte first",
       [](const fs::path& d) {
         Write(d / "s.json", std::string(1u << 20, '\0'));
         return d / "s.json";
       },
       "it holds a NUL byte at byte 0, not JSON text"},
      {"a NUL byte past the first buffer the parser reads",
       [](const fs::path& d) {
         Write(d / "s.json", R"({"K": {"v": ")" + std::string(100000, 'x') + '\0' + "\"}}");
         return d / "s.json";
       },
       "it holds a NUL byte at byte 100013, not JSON text"},
      // Blanks alone are an empty store, but nothing else among them is.
      {"a byte-order mark and a letter", holding("\xEF\xBB\xBFx"),
       "parse error at line 1, column 4: syntax error while parsing value - invalid literal"},
      {"a byte-order mark cut short before a newline", holding("\xEF\xBB\n"),
       "parse error at line 2, column 0: syntax error while parsing value - invalid BOM"},
      {"two byte-order marks", holding("\xEF\xBB\xBF\xEF\xBB\xBF"),
       "parse error at line 1, column 4: syntax error while parsing value - invalid literal"},
      {"blanks and a NUL byte", holding(std::string("\n \0\n", 4)), "it holds a NUL byte at byte 2, not JSON text"},
      {"blanks past the first buffer read and a letter", holding(std::string(100000, ' ') + "x"),
       "parse error at line 1, column 100001: syntax error while parsing value - invalid literal"},
      {"a wrong byte before a NUL byte",
       [](const fs::path& d) {
         Write(d / "s.json", std::string("{]") + '\0');
         return d / "s.json";
       },
       "parse error at line 1, column 2"},
      {"a key of megabytes twice",
       [&](const fs::path& d) {
         Write(d / "s.json", "{\"" + longKey + "\": {}, \"" + longKey + "\": {}}");
         return d / "s.json";
       },
       "the key " + cutKey + " occurs twice"},
      {"a value name of megabytes twice",
       [&](const fs::path& d) {
         Write(d / "s.json", "{\"K\": {\"" + longKey + "\": \"1\", \"" + longKey + "\": \"2\"}}");
         return d / "s.json";
       },
       "the value " + cutKey + " of the key \"K\" occurs twice"},
      {"a key of megabytes holding a number",
       [&](const fs::path& d) {
         Write(d / "s.json", "{\"" + longKey + "\": 5}");
         return d / "s.json";
       },
       "the key " + cutKey + " holds a JSON number, not named values"},
      {"text of megabytes with a control character",
       [](const fs::path& d) {
         Write(d / "s.json", "{\"K\": {\"v\": \"" + std::string(4u << 20, 't') + "\x01\"}}");
         return d / "s.json";
       },
       "parse error at line 1, column " + std::to_string(13 + (4u << 20) + 1) +
           ": syntax error while parsing value - invalid string: control character U+0001"},
      // Whatever error of the JSON reader quotes the file, the quote is cut.
      {"a number of megabytes as a key's value",
       [](const fs::path& d) {
         Write(d / "s.json", "{\"Other\": " + std::string(4u << 20, '9') + "x}");
         return d / "s.json";
       },
       "number overflow parsing '…" + std::string(40, '9') + "'"},
      {"a number of megabytes as a value",
       [](const fs::path& d) {
         Write(d / "s.json", "{\"K\": {\"v\": " + std::string(4u << 20, '9') + "}}");
         return d / "s.json";
       },
       "number overflow parsing '…" + std::string(40, '9') + "'"},
      {"a key of megabytes never closed",
       [&](const fs::path& d) {
         Write(d / "s.json", "{\"" + longKey);
         return d / "s.json";
       },
       "parse error at line 1, column " + std::to_string(2 + (4u << 20) + 1) +
           ": syntax error while parsing object key - invalid string: missing closing quote; last read: '…" + std::string(40, 'k') + "'"},
      {"a key of megabytes with bytes that are no UTF-8",
       [&](const fs::path& d) {
         Write(d / "s.json", "{\"" + longKey + "\xff\": {}}");
         return d / "s.json";
       },
       "parse error at line 1, column " + std::to_string(2 + (4u << 20) + 1) +
           ": syntax error while parsing object key - invalid string: ill-formed UTF-8 byte; last read: '…" + std::string(39, 'k') + "\\xff'"},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directories(d / "s.json");
         return d / "s.json";
       },
       "it is a folder, not a file"},
      {"a named pipe",
       [](const fs::path& d) {
         fs::create_directories(d);
         EXPECT_EQ(::mkfifo((d / "s.json").c_str(), 0644), 0);
         return d / "s.json";
       },
       "it is a named pipe (FIFO), not a file"},
      {"a socket",
       [](const fs::path& d) {
         fs::create_directories(d);
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un at{};
         at.sun_family = AF_UNIX;
         std::snprintf(at.sun_path, sizeof at.sun_path, "%s", (d / "s.json").c_str());
         EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << std::strerror(errno);
         ::close(s);
         return d / "s.json";
       },
       "it is a socket, not a file"},
      {"a character device",
       [](const fs::path& d) {
         fs::create_directories(d);
         return fs::path("/dev/null");
       },
       "it is a character device, not a file"},
      {"a symbolic link to a name ending in a separator", linkTo("a/b/c/"),
       "a symbolic link leads to " + (fs::path(store_.Folder()) / "case" / "a/b/c/").string() +
           ", which names a folder, not a file"},
      {"a symbolic link to a name ending in .", linkTo("x/."),
       "a symbolic link leads to " + (fs::path(store_.Folder()) / "case" / "x/.").string() +
           ", which names a folder, not a file"},
      {"a link to a link to a name ending in ..", linkTo("y/..", "inner"),
       "a symbolic link leads to " + (fs::path(store_.Folder()) / "case" / "y/..").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = fs::path(store_.Folder()) / "case";
    const fs::path store = c.make(folder);
    const auto before = Entries(folder);
    const std::string says = "the registry store " + store.string() + " is unreadable: ";
    for (const auto& o : {Regsvr("", store), ByProgId(store)}) {
      EXPECT_EQ(o.exit_code, 1) << o.err.substr(0, 1000);
      EXPECT_NE(o.err.find(says + c.says), std::string::npos) << o.err.substr(0, 1000);
      EXPECT_LT(o.err.size(), 1000u) << "a message repeats the file's content";
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err.substr(0, 1000);
    }
    EXPECT_EQ(Entries(folder), before);
    fs::remove_all(folder);
  }
}

// A registration whose class or server is megabytes of text is refused with a
// short message, by what is wrong with it.
TEST_F(HostRegistryFiles, ALongClassOrServerFromTheStoreIsShownCut) {
  ASSERT_EQ(Regsvr("", store_.Path()).exit_code, 0);
  const Json registered = Json::parse(std::ifstream(store_.Path()));
  const std::string progIdKey = "QRVTMB_HC9B30201.KernelInformation\\CLSID";
  ASSERT_TRUE(registered.contains(progIdKey));
  const std::string clsid = registered[progIdKey][""];
  const std::string serverKey = "CLSID\\" + clsid + "\\InprocServer32";
  const struct {
    std::string key, value, says;
  } cases[] = {
      {progIdKey, std::string(4u << 20, 'c'),
       "names the class '" + std::string(64, 'c') + "…', which is no class identifier"},
      {serverKey, "/" + std::string(4u << 20, 's'),
       "class " + clsid + " names an in-process server of " + std::to_string((4u << 20) + 1) + " bytes ('/" +
           std::string(63, 's') + "…'), longer than any file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Json store = registered;
    store[c.key][""] = c.value;
    std::ofstream(store_.Path()) << store.dump();
    const auto o = ByProgId(store_.Path());
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err.substr(0, 1000);
    EXPECT_LT(o.err.size(), 1000u);
  }
}

// The most a store may hold is still a store: the bound is no byte too tight.
TEST_F(HostRegistryFiles, AStoreOfTheMostBytesIsUsed) {
  const std::string others = R"({"Other\\Key": {"": "kept"}})";
  Write(store_.Path(), others + std::string((16u << 20) - others.size(), ' '));
  const auto o = Regsvr("", store_.Path());
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const Json written = Json::parse(std::ifstream(store_.Path()));
  EXPECT_TRUE(written.contains(kClsidKey));
  EXPECT_EQ(written.value("Other\\Key", Json()), Json({{"", "kept"}}));
}

// A store another process holds locked is waited on while its transaction
// lasts, and refused, unchanged, when it holds the lock longer.
TEST_F(HostRegistryFiles, ALockedStoreIsWaitedOnForAWhileOnly) {
  const std::string text = R"({"Other\\Key": {"": "kept"}})";
  Write(store_.Path(), text);
  const int held = ::open(store_.Path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  auto regsvr = std::async(std::launch::async, [&] { return Regsvr("", store_.Path(), "", "regsvr.txt"); });
  auto ddhost = std::async(std::launch::async, [&] { return ByProgId(store_.Path(), "ddhost.txt"); });
  for (auto* run : {&regsvr, &ddhost}) {
    const auto o = run->get();
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find("the registry store " + store_.Path() + " is locked by another process, which held it for 10 seconds"),
              std::string::npos)
        << o.err;
  }
  std::stringstream now;
  now << std::ifstream(store_.Path(), std::ios::binary).rdbuf();
  EXPECT_EQ(now.str(), text);
  // Released after a moment: the run goes on.
  std::thread release([held] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::flock(held, LOCK_UN);
  });
  const auto o = Regsvr("", store_.Path());
  release.join();
  ::close(held);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_TRUE(Json::parse(std::ifstream(store_.Path())).contains(kClsidKey));
}

// A UTF-8 byte-order mark before the store's text is passed over, as JSON
// readers may, and not written again.
TEST_F(HostRegistryFiles, AByteOrderMarkIsPassedOver) {
  Write(store_.Path(), "\xEF\xBB\xBF{\"Other\\\\Key\": {\"\": \"kept\"}}");
  const auto o = Regsvr("", store_.Path());
  ASSERT_EQ(o.exit_code, 0) << o.err;
  std::stringstream text;
  text << std::ifstream(store_.Path(), std::ios::binary).rdbuf();
  EXPECT_EQ(text.str().front(), '{');
  const Json written = Json::parse(text.str());
  EXPECT_TRUE(written.contains(kClsidKey));
  EXPECT_EQ(written.at("Other\\Key").at(""), "kept");
}

// A file of blanks alone, after at most one byte-order mark (as `echo >` or an
// editor that emptied it leaves it), holds no registration: it is an empty
// registry, as an empty file is. ddhost finds nothing in it, and regsvr writes
// a store over it that keeps the file's mode.
TEST_F(HostRegistryFiles, AFileOfBlanksAloneIsAnEmptyRegistry) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"a newline", "\n"},
      {"tabs, CR and LF", "\t \r\n\t\r\n"},
      {"a byte-order mark", mark},
      {"a byte-order mark and a newline", mark + "\n"},
      {"blanks past the first buffer read", mark + std::string(100000, ' ') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(store_.Path(), c.bytes);
    ASSERT_EQ(::chmod(store_.Path().c_str(), 0640), 0);
    const auto read = ByProgId(store_.Path());
    EXPECT_EQ(read.exit_code, 1);
    EXPECT_NE(read.err.find("the programmatic identifier QRVTMB_HC9B30201.KernelInformation is not registered in "
                            "the registry store " + store_.Path()),
              std::string::npos)
        << read.err;
    const auto o = Regsvr("", store_.Path());
    ASSERT_EQ(o.exit_code, 0) << o.err;
    struct stat st{};
    ASSERT_EQ(::stat(store_.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(Json::parse(std::ifstream(store_.Path())).contains(kClsidKey));
  }
}

// Another reader's shared lock keeps a writer waiting, never a reader.
TEST_F(HostRegistryFiles, AReaderIsNotKeptWaitingByAnotherReader) {
  Write(store_.Path(), "{}");
  ASSERT_EQ(Regsvr("", store_.Path()).exit_code, 0);
  const int held = ::open(store_.Path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_SH), 0);
  // The lock is held until the writer below has tried: a reader that waited
  // for it would be refused after its 10 seconds as locked by another process.
  const auto read = ByProgId(store_.Path());
  EXPECT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(read.err.find("is locked by another process"), std::string::npos) << read.err;
  const auto written = Regsvr("-u ", store_.Path());
  ::close(held);
  EXPECT_EQ(written.exit_code, 1) << written.err;
  EXPECT_NE(written.err.find("is locked by another process"), std::string::npos) << written.err;
}

// A store written without blanks (by another tool) that indented would pass
// the bound is written without blanks again, not refused.
TEST_F(HostRegistryFiles, AStoreTooLargeIndentedIsWrittenWithoutBlanks) {
  Json big = Json::object();
  for (int i = 0; i < 195000; ++i) big["n" + std::to_string(i)] = std::string(70, 'v');
  const Json store = {{"Big", big}};
  const std::string text = store.dump();
  ASSERT_GT(store.dump(2).size(), std::size_t{16} << 20);
  Write(store_.Path(), text);
  registry::SetValue("New", "", "added");
  ASSERT_LE(fs::file_size(store_.Path()), std::uintmax_t{16} << 20);
  const Json written = Json::parse(std::ifstream(store_.Path()));
  EXPECT_EQ(written.at("Big"), big);
  EXPECT_EQ(written.at("New").at(""), "added");
}

// The store is written byte for byte as the JSON library wrote it before,
// indented and without blanks: keys and value names in byte order, and only
// '"', '\\' and control characters escaped, UTF-8 left as it is. A store
// read and written again keeps its bytes.
TEST_F(HostRegistryFiles, TheStoreIsWrittenAsTheJsonLibraryWritesIt) {
  const registry::Store store = {
      {"Empty", {}},
      {"", {{"", ""}}},
      {"Escapes \"\\/", {{"controls", "\b\f\n\r\t \x01\x1f\x7f end"}, {"quote\"", "back\\slash"}}},
      {"UTF-8 \xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbf", {{"\xc3\xa9", "\xe2\x80\xa8 \xf4\x8f\xbf\xbf"}}},
      {"a", {{"z", "1"}, {"Z", "2"}, {"\xc3\xa9", "3"}}},
      {"A\\B", {{"", "{6A3E1C21-9B7F-4C41-A2D5-0C9B30201001}"}}},
  };
  Json json = Json::object();
  for (const auto& [key, values] : store) {
    json[key] = Json::object();
    for (const auto& [name, value] : values) json[key][name] = value;
  }
  EXPECT_EQ(registry::StoreText(store, true), json.dump(2));
  EXPECT_EQ(registry::StoreText(store, false), json.dump());
  EXPECT_EQ(registry::StoreText({}, true), Json::object().dump(2));
  EXPECT_EQ(registry::StoreText({}, false), Json::object().dump());

  Write(store_.Path(), json.dump(2) + "\n");
  registry::SetValue("b", "", "added");
  json["b"][""] = "added";
  std::stringstream written;
  written << std::ifstream(store_.Path(), std::ios::binary).rdbuf();
  EXPECT_EQ(written.str(), json.dump(2) + "\n");

  // Text that is no UTF-8 has no JSON form: the write is refused and the store left as it was.
  const std::string bad[] = {"\xff", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"};
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(registry::StoreText({{"K", {{"", bad[i]}}}}, false), std::invalid_argument);
    EXPECT_THROW(registry::SetValue("K", "", bad[i]), host::AutomationError);
    std::stringstream now;
    now << std::ifstream(store_.Path(), std::ios::binary).rdbuf();
    EXPECT_EQ(now.str(), written.str());
  }
}

// A change that would make the store larger than any run may read is refused
// before it is written: written, it would lock every later run out.
TEST_F(HostRegistryFiles, AStoreTooLargeToBeReadAgainIsNotWritten) {
  const std::string text = Json{{"K", {{"v", std::string((16u << 20) - 100, 'x')}}}}.dump();
  Write(store_.Path(), text);
  try {
    registry::SetValue("New", "", std::string(200, 'y'));
    ADD_FAILURE() << "written";
  } catch (const host::AutomationError& e) {
    EXPECT_NE(e.Description().find("cannot write the registry store " + store_.Path() + ": the new store would be "),
              std::string::npos)
        << e.Description();
  }
  std::stringstream now;
  now << std::ifstream(store_.Path(), std::ios::binary).rdbuf();
  EXPECT_TRUE(now.str() == text) << "the store changed";
}

// Every extended attribute of a file (an ACL is one), by name.
std::map<std::string, std::string> Attributes(const fs::path& file) {
  std::map<std::string, std::string> all;
  std::string names(65536, '\0');
  const ssize_t size = ::listxattr(file.c_str(), names.data(), names.size());
  EXPECT_GE(size, 0) << file;
  for (std::size_t at = 0; size > 0 && at < static_cast<std::size_t>(size);) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    std::string value(65536, '\0');
    const ssize_t length = ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
    EXPECT_GE(length, 0) << name;
    all[name] = value.substr(0, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
  }
  return all;
}

// Whoever writes the store, in whatever folder, it keeps the mode, owner,
// group and extended attributes (its ACL among them) it had: a new file that
// cannot take them over (this user may not give it the store's owner or
// group, or a folder it cannot write) gives way to a rewrite of the store in
// place. A folder with the set-group-ID bit gives a new file its own group,
// not the writer's, and a folder's default ACL gives it an ACL: what the new
// file got is what counts.
TEST_F(HostRegistryFilesAsNobody, AWriteKeepsTheStoresModeOwnerGroupAndAttributes) {
  struct Owned {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    std::string acl = "";  // setfacl's entries, if any
  };
  const struct {
    std::string name;
    Owned folder, store;
    bool as_nobody;
    bool in_place;  // the new file cannot take the store's owner, group or attributes
  } cases[] = {
      {"set-group-ID folder of group root, nobody's store",  //
       {kNobody, 0, 02775}, {kNobody, kNogroup, 0640}, true, false},
      {"set-group-ID folder of group nogroup, the superuser's store", {0, kNogroup, 02755}, {0, 0, 0600}, false, false},
      {"nobody's store of a group nobody is not in", {kNobody, kNogroup, 0755}, {kNobody, 0, 0640}, true, true},
      {"the superuser's store, writable for nobody", {kNobody, kNogroup, 0755}, {0, 0, 0666}, true, true},
      {"nobody's store written by the superuser, set-group-ID bit",  //
       {0, 0, 0755}, {kNobody, kNogroup, 02660}, false, false},
      {"the superuser's store with an ACL for nobody, written by the superuser",  //
       {0, 0, 0755}, {0, 0, 0640, "u:nobody:rw"}, false, false},
      {"nobody's store with an ACL, written by nobody",  //
       {kNobody, kNogroup, 0755}, {kNobody, kNogroup, 0600, "u:root:r,g:root:r"}, true, false},
      {"a folder whose default ACL the store has not",  //
       {kNobody, kNogroup, 0755, "d:u:root:rwx"}, {kNobody, kNogroup, 0644}, true, false},
      {"a store an ACL lets nobody write, in a folder nobody cannot write",  //
       {0, 0, 0755}, {0, 0, 0644, "u:nobody:rw"}, true, true},
      // A write by anyone but the superuser clears the set-ID bits.
      {"nobody's set-ID store, written by nobody", {kNobody, kNogroup, 0755}, {kNobody, kNogroup, 06755}, true, false},
      {"nobody's set-ID store, rewritten in place by nobody", {0, 0, 0755}, {kNobody, kNogroup, 06644}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = fs::path(store_.Folder()) / "case";
    const fs::path store = folder / "s.json";
    const auto acl = [](const fs::path& file, const std::string& entries) {
      if (entries.empty()) return;
      ASSERT_EQ(qrvtest::RunCommand("setfacl -m " + entries + " " + Quote(file)).exit_code, 0);
    };
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), c.folder.uid, c.folder.gid), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder.mode), 0);
    Write(store, R"({"Other\\Key": {"": "kept"}})");
    ASSERT_EQ(::chown(store.c_str(), c.store.uid, c.store.gid), 0);
    ASSERT_EQ(::chmod(store.c_str(), c.store.mode), 0);
    acl(store, c.store.acl);
    acl(folder, c.folder.acl);  // a default ACL, given to new files only
    const std::string note = "a note of the store's own";
    ASSERT_EQ(::setxattr(store.c_str(), "user.note", note.data(), note.size(), 0), 0);
    ASSERT_EQ(::setxattr(store.c_str(), "trusted.note", note.data(), note.size(), 0), 0);
    auto attributes = Attributes(store);
    ASSERT_EQ(attributes.count("system.posix_acl_access"), c.store.acl.empty() ? 0u : 1u);
    for (const std::string flag : {"", "-u "}) {
      struct stat was{};
      ASSERT_EQ(::stat(store.c_str(), &was), 0);
      const auto o = Regsvr(flag, store, c.as_nobody ? kAsNobody : "");
      ASSERT_EQ(o.exit_code, 0) << flag << o.err;
      struct stat now{};
      ASSERT_EQ(::stat(store.c_str(), &now), 0);
      EXPECT_EQ(now.st_uid, c.store.uid) << flag;
      EXPECT_EQ(now.st_gid, c.store.gid) << flag;
      EXPECT_EQ(now.st_mode & 07777, was.st_mode & 07777) << flag;
      // Only the superuser sees trusted attributes: another user's write that
      // replaces the file cannot give them to the new one.
      if (c.as_nobody && !c.in_place) attributes.erase("trusted.note");
      EXPECT_EQ(Attributes(store), attributes) << flag;
      EXPECT_EQ(now.st_ino == was.st_ino, c.in_place) << flag;
      const Json written = Json::parse(std::ifstream(store));
      EXPECT_EQ(written.contains(kClsidKey), flag.empty()) << flag;
      EXPECT_TRUE(written.contains("Other\\Key")) << flag;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a file left behind";
    fs::remove_all(folder);
  }
}

// A set-ID bit that a write in place would take from the store for good (the
// system clears it on a write by anyone but the superuser, and only the
// owner, for the set-group-ID bit as a member of the group, may set it
// again) is known before anything is written: the store is left as it was.
TEST_F(HostRegistryFilesAsNobody, AStoreThatWouldLoseItsSetIdBitsIsLeftAsItWas) {
  const struct {
    std::string name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    std::string acl, says;
  } cases[] = {
      {"nobody's set-group-ID store of a group nobody is not in", kNobody, 0, 02664, "",
       "would lose its set-group-ID bit"},
      {"the superuser's set-user-ID store an ACL lets nobody write", 0, 0, 04664, "u:nobody:rw",
       "would lose its set-user-ID bit"},
  };
  const auto bytes = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written in place: nobody cannot write the folder.
    const fs::path folder = fs::path(store_.Folder()) / "case";
    const fs::path store = folder / "s.json";
    fs::create_directory(folder);
    Write(store, R"({"Other\\Key": {"": "kept"}})");
    ASSERT_EQ(::chown(store.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(::chmod(store.c_str(), c.mode), 0);
    if (!c.acl.empty()) {
      ASSERT_EQ(qrvtest::RunCommand("setfacl -m " + c.acl + " " + Quote(store)).exit_code, 0);
    }
    for (const std::string flag : {"", "-u "}) {
      if (!flag.empty()) {  // registered by the superuser, whose write keeps the bits, for -u to remove
        ASSERT_EQ(Regsvr("", store).exit_code, 0);
        ASSERT_NE(bytes(store).find("InprocServer32"), std::string::npos);
      }
      const std::string text = bytes(store);
      const auto o = Regsvr(flag, store, kAsNobody);
      EXPECT_EQ(o.exit_code, 1) << flag << o.err;
      EXPECT_NE(o.err.find(c.says), std::string::npos) << flag << o.err;
      struct stat now{};
      ASSERT_EQ(::stat(store.c_str(), &now), 0);
      EXPECT_EQ(now.st_mode & 07777, c.mode) << flag;
      EXPECT_EQ(bytes(store), text) << flag;
    }
    fs::remove_all(folder);
  }
}

// A store whose name is near the longest the system accepts is written and
// unregistered like any other: the new file beside it is named from its
// folder, so its name is never longer than the store's.
TEST_F(HostRegistryFiles, AStoreOfTheLongestNameIsWritten) {
  fs::path folder = store_.Folder();
  while (folder.string().size() < PATH_MAX - 300) folder /= std::string(200, 'd');
  folder /= std::string(PATH_MAX - 10 - folder.string().size(), 'e');
  fs::create_directories(folder);
  const fs::path store = folder / "r.json";
  ASSERT_GE(store.string().size(), PATH_MAX - 4u);
  ASSERT_LT(store.string().size(), static_cast<std::size_t>(PATH_MAX));
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an existing store" : "a new store");
    if (existing) Write(store, R"({"Other\\Key": {"": "kept"}})");
    const auto added = Regsvr("", store.string());
    ASSERT_EQ(added.exit_code, 0) << added.err;
    EXPECT_TRUE(Json::parse(std::ifstream(store)).contains(kClsidKey));
    EXPECT_EQ(Run(QRV_DDHOST_FILE, "--progid QRVTMB_HC9B30201 info", store.string()).exit_code, 0);
    const auto removed = Regsvr("-u ", store.string());
    ASSERT_EQ(removed.exit_code, 0) << removed.err;
    const Json left = Json::parse(std::ifstream(store));
    EXPECT_FALSE(left.contains(kClsidKey));
    EXPECT_EQ(left.contains("Other\\Key"), existing);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a file left behind";
    fs::remove(store);
  }
}

// A signal that asks the tool to end, arriving while it writes the store (the
// moment its new file appears, or the moment it starts to rewrite a
// hard-linked store in place), ends it once the store is whole again: the old
// store or the new one, and nothing beside it.
TEST_F(HostRegistryFiles, ASignalDuringAWriteLeavesTheStoreWhole) {
  const fs::path folder = fs::path(store_.Folder()) / "signalled";
  const fs::path store = folder / "s.json";
  // Large enough that the write takes a while: about 1.2 MB.
  Json big = Json::object();
  for (int i = 0; i < 20'000; ++i) big["Other\\Key" + std::to_string(i)] = {{"", std::string(20, 'v')}};
  const std::string before = big.dump(2) + '\n';
  // Every signal that would end the tool and that a process can hold, sent
  // from outside (an abort and the faults sent with kill included); the
  // write in place, which holds them the same way, with a few. The faults go
  // to the tool built without sanitizers, whose runtime would take them for
  // faults of its own, and end it by the signal: the tool catches SIGSEGV,
  // and exit 0 would be a signal its handler let pass.
  const std::vector<int> inPlace = {SIGINT, SIGUSR1, SIGXCPU, SIGRTMIN + 2, SIGSEGV, SIGXFSZ};
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                        SIGPWR, SIGIO, SIGSTKFLT, SIGRTMIN + 2, SIGRTMAX, SIGABRT, SIGSEGV, SIGBUS, SIGXFSZ}) {
    const bool fault = sig == SIGSEGV || sig == SIGBUS;
    // The tools catch SIGXFSZ too, to report a write past a file-size limit.
    const bool caught = fault || sig == SIGXFSZ;
    if (fault && qrvtest::PlainTools().empty()) continue;
    const std::string regsvr = fault ? qrvtest::PlainTools() + "/regsvr" : QRV_REGSVR_FILE;
    const std::string module = fault ? qrvtest::PlainTools() + "/QRVTMB_HC9B30201.dll" : qrvtest::ModuleFile();
    for (const bool linked : {false, true}) {
      if (linked && std::find(inPlace.begin(), inPlace.end(), sig) == inPlace.end()) continue;
      SCOPED_TRACE(std::to_string(sig) + (linked ? ", a hard-linked store" : ""));
      fs::remove_all(folder);
      Write(store, before);
      if (linked) fs::create_hard_link(store, folder / "link.json");
      const int watch = ::inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), linked ? IN_MODIFY : IN_CREATE), 0);
      // Its standard output a full pipe: the tool's report, written once the
      // store is, waits there until the signal has been sent, so however
      // late a loaded machine lets this process send it, the tool is still
      // running to take it.
      int report[2];
      ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
      ::fcntl(report[1], F_SETFL, O_NONBLOCK);
      const std::string filler(4096, 'x');
      while (::write(report[1], filler.data(), filler.size()) > 0) {
      }
      ::fcntl(report[1], F_SETFL, 0);
      const pid_t tool = ::fork();
      ASSERT_GE(tool, 0);
      if (tool == 0) {
        const struct rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setenv("QRV_REGISTRY_FILE", store.c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(report[1], STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(regsvr.c_str(), "regsvr", module.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      // The signal right when the write begins (which a loaded machine may
      // hold back for many seconds).
      char events[4096];
      struct pollfd ready{watch, POLLIN, 0};
      const bool began = ::poll(&ready, 1, 120'000) == 1;
      if (began) (void)!::read(watch, events, sizeof events);
      ::kill(tool, sig);
      ::close(report[1]);
      while (::read(report[0], events, sizeof events) > 0) {
      }
      ::close(report[0]);
      int status = 0;
      ASSERT_EQ(::waitpid(tool, &status, 0), tool);
      ::close(watch);
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == sig) ||
                  (!caught && WIFEXITED(status) && WEXITSTATUS(status) == 0))
          << status << (began ? "" : ", sent without the write seen to begin");
      const std::string after = [&] {
        std::ifstream in(store, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
      }();
      const Json written = Json::parse(after, nullptr, false);
      ASSERT_FALSE(written.is_discarded()) << "the store is not whole";
      EXPECT_TRUE(after == before || written.contains(kClsidKey));
      for (const auto& [key, values] : big.items()) ASSERT_EQ(written.value(key, Json()), values) << key;
      EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), linked ? 2 : 1)
          << "a file left behind";
    }
  }
  if (qrvtest::PlainTools().empty()) GTEST_SKIP() << "QRV_PLAIN_TOOLS names no build without sanitizers: no fault sent";
}

// The inode flags of a file as chattr sets them; none where they cannot be read.
unsigned Flags(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
  if (fd >= 0) ::close(fd);
  return static_cast<unsigned>(flags);
}

bool Chattr(const std::string& flags, const fs::path& file) {
  return qrvtest::RunCommand("chattr " + flags + " " + Quote(file.string()) + " 2>/dev/null").exit_code == 0;
}

// A store that a new file cannot replace (a file bind-mounted over it, as a
// container mounts a volume, or a folder in which a file can be made but not
// renamed or removed) is rewritten in place, and nothing is made beside it;
// what cannot be written at all is refused, named for what it is, and left
// as it was with nothing made.
TEST_F(HostRegistryFiles, AStoreTheRenameCannotReplaceIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounts and inode flags need the superuser";
  if (qrvtest::RunCommand("unshare -m true 2>/dev/null").exit_code != 0) GTEST_SKIP() << "no mount namespace here";
  const fs::path folder = fs::path(store_.Folder()) / "case";
  fs::create_directory(folder);
  if (!Chattr("+a", folder)) GTEST_SKIP() << "this file system keeps no inode flags";
  ASSERT_TRUE(Chattr("-a", folder));
  // Runs a tool on the store, inside a mount namespace of its own where `mount` is set up first.
  const auto tool = [&](const std::string& flag, const fs::path& store, const std::string& mount) {
    const std::string run = "QRV_REGISTRY_FILE=" + Quote(store.string()) + " " + Quote(QRV_REGSVR_FILE) + " " + flag +
                            Quote(qrvtest::ModuleFile());
    return qrvtest::RunCommand(mount.empty() ? run : "unshare -m sh -c " + Quote(mount + " && " + run),
                               store_.Folder() + "/stderr.txt");
  };
  const std::string other = R"({"Other\\Key": {"": "kept"}})";
  const struct {
    std::string name;
    std::string flags, mount;  // the folder's inode flags; a mount made for the run (in the folder)
    fs::path written;          // the file that holds the store (where a mount puts it)
  } written[] = {
      {"a file bind-mounted over the store", "", "mount --bind src.json s.json", "src.json"},
      {"a store in an append-only folder", "+a", "", "s.json"},
  };
  for (const auto& c : written) {
    SCOPED_TRACE(c.name);
    Write(folder / "s.json", other);
    if (!c.mount.empty()) Write(folder / "src.json", other);
    struct stat was{};
    ASSERT_EQ(::stat((folder / c.written).c_str(), &was), 0);
    ASSERT_TRUE(c.flags.empty() || Chattr(c.flags, folder));
    const auto before = Entries(folder);
    for (const std::string flag : {"", "-u "}) {
      const auto o = tool(flag, folder / "s.json", c.mount.empty() ? "" : "cd " + Quote(folder.string()) + " && " + c.mount);
      ASSERT_EQ(o.exit_code, 0) << flag << o.err;
      const Json now = Json::parse(std::ifstream(folder / c.written));
      EXPECT_EQ(now.contains(kClsidKey), flag.empty()) << flag;
      EXPECT_TRUE(now.contains("Other\\Key")) << flag;
      struct stat st{};
      ASSERT_EQ(::stat((folder / c.written).c_str(), &st), 0);
      EXPECT_EQ(st.st_ino, was.st_ino) << flag << ": not written in place";
      const auto after = Entries(folder);
      EXPECT_EQ(after.size(), before.size()) << flag << ": a file made beside the store";
    }
    ASSERT_TRUE(c.flags.empty() || Chattr("-a", folder));
    fs::remove_all(folder);
    fs::create_directory(folder);
  }
  const struct {
    std::string name;
    std::string store, fileFlags, folderFlags, mount;
    std::string says;
  } refused[] = {
      {"a new store in an append-only folder", "new.json", "", "+a", "", "is append-only (its inode flag 'a')"},
      {"a new store in folders to be made in an append-only folder", "x/y/new.json", "", "+a", "",
       "is append-only (its inode flag 'a')"},
      {"a new store in an immutable folder", "new.json", "", "+i", "",
       "its folder " + folder.string() + " is immutable (its inode flag 'i')"},
      {"a new store in folders to be made in an immutable folder", "x/y/new.json", "", "+i", "",
       "its folder " + folder.string() + " is immutable (its inode flag 'i')"},
      {"an immutable store", "s.json", "+i", "", "", "the file is immutable"},
      {"an append-only store", "s.json", "+a", "", "", "the file is append-only"},
      {"a store on a read-only file system", "s.json", "", "", "mount --bind -o ro . .",
       "it is on a read-only file system"},
      {"a new store on a read-only file system", "new.json", "", "", "mount --bind -o ro . .",
       "it is on a read-only file system"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    Write(folder / "s.json", other);
    ASSERT_TRUE(c.fileFlags.empty() || Chattr(c.fileFlags, folder / "s.json"));
    ASSERT_TRUE(c.folderFlags.empty() || Chattr(c.folderFlags, folder));
    const auto before = Entries(folder);
    for (const std::string flag : {"", "-u "}) {
      const auto o = tool(flag, folder / c.store, c.mount.empty() ? "" : "cd " + Quote(folder.string()) + " && " + c.mount);
      // Unregistering from a store not there yet changes nothing, and is no write.
      const bool nothing = !flag.empty() && !fs::exists(folder / c.store);
      EXPECT_EQ(o.exit_code, nothing ? 0 : 1) << flag << o.err;
      EXPECT_EQ(o.err.find(c.says) != std::string::npos, !nothing) << flag << o.err;
      EXPECT_EQ(o.err.find("not writable for this user"), std::string::npos) << flag << o.err;
      EXPECT_EQ(Entries(folder), before) << flag;
    }
    ASSERT_TRUE(Chattr("-i -a", folder / "s.json") && Chattr("-i -a", folder));
    fs::remove_all(folder);
    fs::create_directory(folder);
  }
}

// A write keeps the inode flags the store's owner gave it (no dump, no access
// time, synchronous writes), and does not keep those a folder gives every new
// file, whoever writes it.
TEST_F(HostRegistryFilesAsNobody, AWriteKeepsTheStoresInodeFlags) {
  const fs::path folder = fs::path(store_.Folder()) / "case";
  const fs::path store = folder / "s.json";
  fs::create_directory(folder);
  Write(store, "{}");
  if (!Chattr("+d", store)) GTEST_SKIP() << "this file system keeps no inode flags";
  constexpr unsigned kSet = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL;
  const struct {
    std::string name;
    std::string storeFlags, folderFlags;
    bool as_nobody;
  } cases[] = {
      {"the store's flags, written by the superuser", "=dAS", "", false},
      {"the store's flags, written by its owner", "=dAS", "", true},
      {"no flags in a folder that gives new files some", "=", "+dA", false},
      {"one flag in a folder that gives new files others, written by its owner", "=S", "+dA", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNogroup), 0);
    Write(store, R"({"Other\\Key": {"": "kept"}})");
    ASSERT_EQ(::chown(store.c_str(), kNobody, kNogroup), 0);
    ASSERT_TRUE(Chattr(c.storeFlags, store));
    ASSERT_TRUE(c.folderFlags.empty() || Chattr(c.folderFlags, folder));
    const unsigned flags = Flags(store) & kSet;
    for (const std::string flag : {"", "-u "}) {
      struct stat was{};
      ASSERT_EQ(::stat(store.c_str(), &was), 0);
      const auto o = Regsvr(flag, store.string(), c.as_nobody ? kAsNobody : "");
      ASSERT_EQ(o.exit_code, 0) << flag << o.err;
      EXPECT_EQ(Flags(store) & kSet, flags) << flag;
      struct stat now{};
      ASSERT_EQ(::stat(store.c_str(), &now), 0);
      EXPECT_NE(now.st_ino, was.st_ino) << flag << ": a new file was to replace it";
      EXPECT_EQ(Json::parse(std::ifstream(store)).contains(kClsidKey), flag.empty()) << flag;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a file left behind";
  }
}

// A ".." after a folder that does not exist names a store only once a writer
// has made that folder: every tool refuses such a path before anything is
// made. After a folder that exists, ".." is resolved as the system resolves it.
TEST_F(HostRegistryFiles, DotDotAfterAMissingFolderIsRefused) {
  const fs::path folder = fs::path(store_.Folder()) / "case";
  fs::create_directories(folder / "there");
  ASSERT_EQ(Regsvr("", (folder / "s.json").string()).exit_code, 0);
  const auto before = Entries(folder);
  for (const std::string store : {"nothere/../s.json", "nothere/deeper/../../s.json", "there/nothere/../../s.json"}) {
    SCOPED_TRACE(store);
    const std::string path = (folder / store).string();
    for (const auto& o : {Regsvr("", path), Regsvr("-u ", path), ByProgId(path)}) {
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_NE(o.err.find("'..' follows the folder"), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(path), std::string::npos) << o.err;
    }
    // Through a symbolic link to the store, or to its folder, too.
    fs::create_symlink(store, folder / "link.json");
    fs::create_symlink(fs::path(store).parent_path(), folder / "linked");
    for (const std::string linked : {"link.json", "linked/s.json"}) {
      const auto o = Regsvr("-u ", (folder / linked).string());
      EXPECT_EQ(o.exit_code, 1) << linked << o.err;
      EXPECT_NE(o.err.find("'..' follows the folder"), std::string::npos) << linked << o.err;
    }
    fs::remove(folder / "link.json");
    fs::remove(folder / "linked");
    EXPECT_EQ(Entries(folder), before);
  }
  const auto through = ByProgId((folder / "there/../s.json").string());
  EXPECT_EQ(through.exit_code, 0) << through.err;
  const auto removed = Regsvr("-u ", (folder / "there/../s.json").string());
  EXPECT_EQ(removed.exit_code, 0) << removed.err;
  EXPECT_FALSE(Json::parse(std::ifstream(folder / "s.json")).contains(kClsidKey));
}

// A store name that leads through /proc names what this process has open, and
// another file or none for any other process (a host reading the registry): a
// deleted file's link names a new file beside the old name, a live file's is
// refused all the same. Every tool refuses every such name, itself, through a
// symbolic link or as HOME, reading or writing, in one line naming where the
// name came from, and the folder is left as it was: nothing made beside the
// deleted file, the store the name leads to unchanged. So is a relative name
// where the current folder is gone.
TEST_F(HostRegistryFiles, StoreNamesOfThisProcessAloneAreRefused) {
  const fs::path folder = fs::path(store_.Folder()) / "case";
  fs::create_directories(folder);
  ASSERT_EQ(Regsvr("", (folder / "s.json").string()).exit_code, 0);
  fs::create_symlink("/dev/fd/7", folder / "link.json");
  const auto before = Entries(folder);
  const std::string gone = Quote(store_.Folder() + "/gone");
  const struct {
    std::string name, before, says;  // `before`: the shell's steps before the run, its descriptor 7 and environment
  } cases[] = {
      {"the link of a deleted store", "cp s.json gone.json && exec 7< gone.json && rm gone.json && export QRV_REGISTRY_FILE=/proc/self/fd/7",
       "QRV_REGISTRY_FILE '/proc/self/fd/7' leads through /proc"},
      {"the link of a live store", "exec 7< s.json && export QRV_REGISTRY_FILE=/dev/fd/7",
       "QRV_REGISTRY_FILE '/dev/fd/7' leads through /proc"},
      {"a live store through a symbolic link", "exec 7< s.json && export QRV_REGISTRY_FILE=link.json",
       "QRV_REGISTRY_FILE 'link.json' leads through /proc"},
      {"a new store below the current folder's link", "export QRV_REGISTRY_FILE=/proc/self/cwd/new.json",
       "QRV_REGISTRY_FILE '/proc/self/cwd/new.json' leads through /proc"},
      {"a home folder through the current folder's link", "unset QRV_REGISTRY_FILE && export HOME=/proc/self/cwd",
       "the registry store /proc/self/cwd/.qrv_registry.json in HOME leads through /proc"},
      {"a relative name where the current folder is gone",
       "mkdir " + gone + " && cd " + gone + " && rmdir " + gone + " && export QRV_REGISTRY_FILE=s.json",
       "QRV_REGISTRY_FILE 's.json' is a relative name, and the current folder, from which it is taken, cannot be known"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& run : {Quote(QRV_REGSVR_FILE) + " " + Quote(qrvtest::ModuleFile()),
                                   Quote(QRV_DDHOST_FILE) + " --progid QRVTMB_HC9B30201 info"}) {
      const auto o = qrvtest::RunCommand("cd " + Quote(folder.string()) + " && " + c.before + " && " + run,
                                         store_.Folder() + "/stderr.txt");
      EXPECT_EQ(o.exit_code, 1) << run << o.err;
      EXPECT_NE(o.err.find(c.says), std::string::npos) << run << o.err;
      // regsvr refuses the store before it loads the module: no entry point ran.
      if (run.find(QRV_REGSVR_FILE) != std::string::npos) {
        EXPECT_EQ(o.err.find("regsvr: " + c.says), 0u) << o.err;
      }
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << run << o.err;
      EXPECT_TRUE(o.out.empty()) << run << o.out;
      EXPECT_EQ(Entries(folder), before) << run;
    }
  }
  // The same store named as itself is read.
  EXPECT_EQ(ByProgId((folder / "s.json").string()).exit_code, 0);
}

// Where no proc file system is mounted (a sandbox, a chroot that mounts
// none), a name through /proc or /dev/fd would make a file of that name:
// every such name is refused as where one is mounted, by its text and where
// a link leads there, with nothing made. Run in a mount namespace of its
// own, with an empty file system on /proc, by the tools built without
// sanitizers (a sanitizer's runtime needs /proc), which the system loader
// then finds their library for only on the library path.
TEST_F(HostRegistryFiles, StoreNamesThroughProcAreRefusedWithoutProc) {
  const std::string tools = qrvtest::PlainTools();
  if (tools.empty()) GTEST_SKIP() << "QRV_PLAIN_TOOLS names no tools built without sanitizers";
  if (qrvtest::RunCommand("unshare -m sh -c 'mount -t tmpfs none /proc' 2>/dev/null").exit_code != 0)
    GTEST_SKIP() << "no mount namespace of the test's own here";
  const fs::path folder = fs::path(store_.Folder()) / "case";
  fs::create_directories(folder);
  fs::create_symlink("/dev/fd/7", folder / "link.json");
  fs::create_symlink("/proc/self", folder / "self");
  const std::string names[] = {"/proc/self/fd/7", "/dev/fd/7", "/dev/fd/1", "/dev/stdout", "/dev/stdin",
                               "/proc/new.json", "link.json", "self/fd/7", "/dev/fd/../x.json"};
  const auto before = Entries(folder);
  for (const std::string& name : names) {
    for (const std::string& run : {Quote(tools + "/regsvr") + " " + Quote(qrvtest::ModuleFile()),
                                   Quote(tools + "/regsvr") + " -u " + Quote(qrvtest::ModuleFile()),
                                   Quote(tools + "/ddhost") + " --progid QRVTMB_HC9B30201 info"}) {
      SCOPED_TRACE(name + ": " + run);
      // What the namespace's /proc holds after the run, on a line of its own.
      const std::string inside = "mount -t tmpfs none /proc && cd " + Quote(folder.string()) + " && LD_LIBRARY_PATH=" +
                                 Quote(tools) + " QRV_REGISTRY_FILE=" + Quote(name) + " " + run +
                                 " 7>/dev/null; status=$?; echo; ls -A /proc; exit $status";
      const auto o = qrvtest::RunCommand("unshare -m sh -c " + Quote(inside), store_.Folder() + "/stderr.txt");
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_NE(o.err.find("QRV_REGISTRY_FILE '" + name + "' leads through /proc"), std::string::npos) << o.err;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      EXPECT_EQ(o.out, "\n") << "made in /proc or said on standard output";
      EXPECT_EQ(Entries(folder), before);
    }
  }
}

// A new store behind a symbolic link to a place not there yet, to the store
// file or to a folder on its way, is made where the link leads, with the
// folders it needs (a relative link taken from the link's own folder), and
// the links stay links; every tool then finds it through them.
TEST_F(HostRegistryFiles, ANewStoreBehindALinkIsMadeWhereTheLinkLeads) {
  const fs::path folder = fs::path(store_.Folder()) / "case";
  const fs::path made = folder / "nofolder/deeper/s.json";
  const struct {
    std::string name;
    std::vector<std::pair<std::string, std::string>> links;  // each link and where it leads
    std::string store;
  } cases[] = {
      {"a link to the store file", {{"s.json", "nofolder/deeper/s.json"}}, "s.json"},
      {"a link to a folder", {{"lk", (folder / "nofolder/deeper").string()}}, "lk/s.json"},
      {"a relative link in a folder", {{"sub/lk", "../nofolder/deeper"}}, "sub/lk/s.json"},
      {"a link to a link to a folder", {{"lk", "via/deeper"}, {"via", "nofolder"}}, "lk/s.json"},
      {"a link to the store file behind a link to a folder",
       {{"s.json", "lk/s.json"}, {"lk", "nofolder/deeper"}}, "s.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(folder / "sub");
    for (const auto& [link, to] : c.links) fs::create_symlink(to, folder / link);
    const std::string store = (folder / c.store).string();
    ::setenv("QRV_REGISTRY_FILE", store.c_str(), 1);  // put back as it was by store_
    registry::SetValue("K", "", "made");
    EXPECT_EQ(Json::parse(std::ifstream(made)).at("K").at(""), "made");
    for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    EXPECT_EQ(registry::GetValue("K"), "made");
    fs::remove_all(folder);
  }
  // The tools alike: regsvr makes it, ddhost --progid reads it, regsvr -u writes it.
  fs::create_directories(folder);
  fs::create_symlink(folder / "nofolder/deeper", folder / "lk");
  const std::string store = (folder / "lk/s.json").string();
  for (const std::string flag : {"", "-u "}) {
    const auto o = Regsvr(flag, store);
    ASSERT_EQ(o.exit_code, 0) << flag << o.err;
    EXPECT_EQ(Json::parse(std::ifstream(made)).contains(kClsidKey), flag.empty()) << flag;
    if (flag.empty()) {
      EXPECT_EQ(ByProgId(store).exit_code, 0);
    }
  }
}

// A snapshot answers from one read while other writers change the store (a
// writer on another thread is another transaction, and it is not kept
// waiting), and what is changed inside it is never written.
TEST_F(HostRegistryFiles, ASnapshotAnswersFromOneReadAndWritesNothing) {
  registry::SetValue("A", "", "1");
  {
    registry::Snapshot view;
    std::thread([] {
      registry::SetValue("A", "", "2");
      registry::SetValue("B", "", "new");
    }).join();
    EXPECT_EQ(registry::GetValue("A"), "1");
    EXPECT_FALSE(registry::KeyExists("B"));
    registry::SetValue("Mine", "", "seen here");
    {
      registry::Transaction inner;
      registry::SetValue("Inner", "", "committed");
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(registry::GetValue("Mine"), "seen here");
    EXPECT_EQ(registry::GetValue("Inner"), "committed");
  }
  EXPECT_EQ(registry::GetValue("A"), "2");
  EXPECT_EQ(registry::GetValue("B"), "new");
  EXPECT_FALSE(registry::KeyExists("Mine")) << "a change inside a snapshot was written";
  EXPECT_FALSE(registry::KeyExists("Inner")) << "a transaction inside a snapshot wrote";

  // Inside a transaction it joins it: the transaction's changes stay and are
  // written at its Commit, the snapshot's own are gone.
  {
    registry::Transaction outer;
    registry::SetValue("Outer", "", "1");
    {
      registry::Snapshot view;
      EXPECT_EQ(registry::GetValue("Outer"), "1");
      registry::SetValue("Dropped", "", "x");
    }
    EXPECT_FALSE(registry::KeyExists("Dropped"));
    EXPECT_TRUE(outer.Commit());
  }
  const Json written = Json::parse(std::ifstream(store_.Path()));
  EXPECT_TRUE(written.contains("Outer"));
  EXPECT_FALSE(written.contains("Dropped"));

  // One that could not read the store leaves nothing open: the next call is a
  // transaction of its own again, and writes.
  std::ofstream(store_.Path()) << "[1]";
  EXPECT_THROW(registry::Snapshot(), host::AutomationError);
  fs::remove(store_.Path());
  registry::SetValue("After", "", "written");
  EXPECT_TRUE(Json::parse(std::ifstream(store_.Path())).contains("After"));
}

// ddhost --progid while another process registers and unregisters the module
// over and over: each run finds the registration whole, or finds no
// registration at all, never the half of one and the half of the other.
TEST_F(HostRegistryFiles, ARunByProgIdSeesOneStateOfAChangingStore) {
  const std::string store = store_.Path();
  ASSERT_EQ(Regsvr("", store).exit_code, 0);
  std::atomic<bool> stop{false};
  std::vector<std::string> writerFailures;
  int flips = 0;
  std::thread writer([&] {
    for (bool on = false; !stop; on = !on, ++flips) {
      const auto o = Regsvr(on ? "" : "-u ", store, "", "writer-stderr.txt");
      if (o.exit_code != 0) writerFailures.push_back(o.err);
    }
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int runs = 0, found = 0;
  for (; runs < 3 || std::chrono::steady_clock::now() < end; ++runs) {
    const auto o = ByProgId(store);
    if (o.exit_code == 0) {
      ++found;
      EXPECT_EQ(qrvtest::JsonValues(o.out).size(), 1u) << o.out;
    } else {
      EXPECT_EQ(o.exit_code, 1);
      EXPECT_NE(o.err.find("the programmatic identifier QRVTMB_HC9B30201.KernelInformation is not registered in the "
                           "registry store " + store + "\n"),
                std::string::npos)
          << o.err;
    }
  }
  stop = true;
  writer.join();
  EXPECT_TRUE(writerFailures.empty()) << writerFailures.front();
  RecordProperty("runs", runs);
  RecordProperty("found", found);
  RecordProperty("flips", flips);
}

}  // namespace
