// The registry store as a file: found through any symbolic links to it, read
// and judged as it is parsed, locked while a transaction uses it, and written
// back whole, by a new file renamed over it or, where none can stand in for
// it, in place. What is not a store is refused and left as it is, never taken
// for an empty one.
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/registry/registry.h"
#include "host/registry/store_file.h"
#include "host/support/text.h"
#include "host/support/unique_fd.h"
#include "host/support/write_signals.h"

namespace host::registry {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// No store written by a registry comes near this size; a larger file (a disk
// image, a log named by mistake) is refused before it is read, not read into
// memory first.
constexpr std::uint64_t kMostBytes = 16u << 20;
const std::string kMostText = "16 MiB (" + std::to_string(kMostBytes) + " bytes)";

// Another tool's transaction holds the lock for a moment; one that holds it
// longer (a process stopped while it held it) is not waited on forever.
constexpr auto kLockWait = std::chrono::seconds(10);

// A file system without locks leaves the store unguarded against another
// writer, but still read and written.
// A reader that will not write takes a shared lock: it waits for a writer
// but not for other readers, whoever they are.
void Lock(int fd, const std::string& path, bool shared) {
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  while (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;
    if (std::chrono::steady_clock::now() >= until)
      throw AutomationError(E_FAIL, "Registry",
                            "the registry store " + Printable(path) + " is locked by another process, which held it for " +
                                std::to_string(kLockWait.count()) + " seconds: try again once it is done");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

AutomationError Unreadable(const std::string& path, const std::string& why) {
  // A full table of open files is no fault of the store's.
  const char* verdict = OpenFilesLimitSaid(why) != 0 ? " cannot be opened: " : " is unreadable: ";
  return AutomationError(E_FAIL, "Registry", "the registry store " + Printable(path) + verdict + why);
}

AutomationError Unwritable(const std::string& path, const std::string& why) {
  return AutomationError(E_FAIL, "Registry", "cannot write the registry store " + Printable(path) + ": " + why);
}

using Failure = AutomationError (*)(const std::string&, const std::string&);

// Why a write failed, in the words the store's own checks use.
std::string Why(int error) { return error == EROFS ? "it is on a read-only file system" : std::strerror(error); }

// The store's text for a write; text that is no UTF-8 cannot be written as JSON.
std::string Text(const std::string& path, const Store& store, bool indented) {
  try {
    return StoreText(store, indented);
  } catch (const std::invalid_argument& e) {
    throw Unwritable(path, e.what());
  }
}

bool WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A store is a regular file of at most kMostBytes, judged by its status alone,
// before a byte of it is read.
void Judge(const std::string& path, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) throw Unreadable(path, "it is " + KindOf(st.st_mode) + ", not a file");
  if (static_cast<std::uint64_t>(st.st_size) > kMostBytes)
    throw Unreadable(path, "it is " + std::to_string(st.st_size) + " bytes, more than the " + kMostText +
                               " a registry store may hold");
}

// A file's folder by name: a bare file name's is the current one.
std::string FolderOf(const std::string& file) {
  const fs::path folder = fs::path(file).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// A name that ends in a separator, "." or ".." names a folder, never a file.
bool FolderName(const fs::path& name) {
  const auto last = name.filename();
  return last.empty() || last == "." || last == "..";
}

// A ".." after a folder that does not exist would be resolved only once a
// writer has made that folder: the same path would then name one store for
// regsvr, which makes folders, and none for a reader. Such a path is refused
// by every tool before anything is made; ".." after a folder that exists is
// resolved as the system resolves it.
void DotDotAfterMissing(const std::string& path, const fs::path& name, Failure fail) {
  fs::path before;
  for (const fs::path& part : name) {
    if (part == ".." && !before.empty() && before != before.root_path()) {
      struct stat st{};
      if (::stat(before.c_str(), &st) != 0 && errno == ENOENT)
        throw fail(path, "'..' follows the folder " + Printable(before.string()) +
                             ", which does not exist, so the path names no folder yet");
    }
    before /= part;
  }
}

// Where a symbolic link leads: a relative target from the link's own folder.
fs::path LinkTarget(const std::string& path, const fs::path& link, Failure fail) {
  std::error_code ec;
  const fs::path to = fs::read_symlink(link, ec);
  if (ec) throw fail(path, ec.message());
  return to.is_absolute() ? to : link.parent_path() / to;
}

// A file not there yet behind a symbolic link among its folders that leads to
// a folder not there either (the link `lk` to "missing/deeper" for the file
// "lk/s.json"): the file's name with that link replaced by where it leads, so
// that a writer makes the missing folders there, as it does for a link to the
// store file itself; mkdir would stop at the link. Nothing where the folders
// exist or are missing without such a link.
std::optional<fs::path> ThroughLinkToMissingFolder(const std::string& path, const fs::path& file, Failure fail) {
  const fs::path folders = file.parent_path();
  fs::path before;
  for (auto part = folders.begin(); part != folders.end(); ++part) {
    before /= *part;
    struct stat st{};
    // Below a folder that is missing and no link, nothing can be there.
    if (::lstat(before.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISLNK(st.st_mode) || ::stat(before.c_str(), &st) == 0 || errno != ENOENT) continue;
    fs::path through = LinkTarget(path, before, fail);
    for (++part; part != folders.end(); ++part) through /= *part;
    return through / file.filename();
  }
  return std::nullopt;
}

// The file a store path names, through any symbolic links to it (and, for a
// file not there yet, through links among its folders to folders not there
// either): the store is written where it is, and a link to it stays a link.
// Every name on the way is judged, so that a link to "a/b/" or to
// "missing/../b" is refused before a folder is made for it.
std::string Target(const std::string& path, Failure fail) {
  fs::path at(path);
  for (int hops = 0; hops < 40; ++hops) {
    if (FolderName(at))
      throw fail(path, hops == 0 ? "the name is a folder's, not a file's"
                                 : "a symbolic link leads to " + Printable(at.string()) +
                                       ", which names a folder, not a file");
    DotDotAfterMissing(path, at, fail);
    struct stat st{};
    if (::lstat(at.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) return at.string();
      at = LinkTarget(path, at, fail);
    } else if (errno != ENOENT) {
      return at.string();
    } else if (const auto through = ThroughLinkToMissingFolder(path, at, fail)) {
      at = *through;
    } else {
      return at.string();
    }
  }
  throw fail(path, std::strerror(ELOOP));
}

// The store's bytes as the parser reads them, a buffer at a time, so memory
// stays bounded by what the store holds and a file that is no store is
// refused where its first wrong byte is read.
class StoreFile : public std::streambuf {
 public:
  StoreFile(int fd, const std::string& path) : fd_(fd), path_(path) {}

  // Back to the file's first byte, as if nothing had been read: the parser
  // then counts lines, columns and bytes from the start of the file.
  void Rewind() {
    read_ = 0;
    nul_ = false;
    setg(nullptr, nullptr, nullptr);
  }

 protected:
  int_type underflow() override {
    if (nul_) throw Unreadable(path_, "it holds a NUL byte at byte " + std::to_string(read_) + ", not JSON text");
    ssize_t n;
    do n = ::pread(fd_, buffer_, sizeof buffer_, static_cast<off_t>(read_));
    while (n < 0 && errno == EINTR);
    if (n < 0) throw Unreadable(path_, std::strerror(errno));
    if (n == 0) return traits_type::eof();
    // Judged by its size before the read, but it may grow while it is read.
    if (read_ + static_cast<std::uint64_t>(n) > kMostBytes)
      throw Unreadable(path_, "it grew beyond the " + kMostText + " a registry store may hold while it was read");
    // The parser takes a NUL for the end of its input: it gets the bytes
    // before one, so that an error in them is still found first, and the next
    // read refuses the store at the NUL.
    auto take = static_cast<std::size_t>(n);
    if (const void* nul = std::memchr(buffer_, '\0', take)) {
      take = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_);
      nul_ = true;
    }
    read_ += take;
    if (take == 0) return underflow();
    setg(buffer_, buffer_, buffer_ + take);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  int fd_;
  const std::string& path_;
  std::uint64_t read_ = 0;  // bytes handed to the parser
  bool nul_ = false;        // the byte after them is a NUL
  char buffer_[65536];
};

// Builds the store from the parser's events and refuses it at the first one
// that no registry writes: anything but an object of keys each holding an
// object of text values, and a key or a value name that occurs twice (the
// parser would keep the last, and a write would lose the other).
class StoreReader : public nlohmann::json_sax<Json> {
 public:
  explicit StoreReader(const std::string& path) : path_(path) {}
  Store Take() { return std::move(store_); }

  bool null() override { return Misplaced("null"); }
  bool boolean(bool) override { return Misplaced("boolean"); }
  bool number_integer(number_integer_t) override { return Misplaced("number"); }
  bool number_unsigned(number_unsigned_t) override { return Misplaced("number"); }
  bool number_float(number_float_t, const string_t&) override { return Misplaced("number"); }
  bool binary(binary_t&) override { return Misplaced("binary"); }
  bool start_array(std::size_t) override { return Misplaced("array"); }
  bool end_array() override { return true; }
  bool string(string_t& text) override {
    if (depth_ != 2) return Misplaced("string");
    value_->second = std::move(text);
    return true;
  }
  bool start_object(std::size_t) override {
    if (depth_ == 2) return Misplaced("object");
    ++depth_;
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool key(string_t& name) override {
    if (depth_ == 1) {
      // A store as written comes in order, and each key goes in at the end.
      if (store_.empty() || store_.rbegin()->first < name) {
        key_ = store_.emplace_hint(store_.end(), std::move(name), Values());
      } else {
        auto [at, added] = store_.try_emplace(std::move(name));
        if (!added) throw Unreadable(path_, "the key " + Quoted(at->first) + " occurs twice");
        key_ = at;
      }
    } else {
      Values& values = key_->second;
      auto [at, added] = values.try_emplace(std::move(name));
      if (!added)
        throw Unreadable(path_,
                         "the value " + Quoted(at->first) + " of the key " + Quoted(key_->first) + " occurs twice");
      value_ = at;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    throw Unreadable(path_, Reason(e.what()));
  }

 private:
  // A value of this JSON type where the store has none of it.
  [[noreturn]] bool Misplaced(const char* type) const {
    const std::string json = std::string("a JSON ") + type;
    if (depth_ == 0) throw Unreadable(path_, "it holds " + json + ", not registry keys");
    if (depth_ == 1)
      throw Unreadable(path_, "the key " + Quoted(key_->first) + " holds " + json + ", not named values");
    throw Unreadable(path_, "the value " + Quoted(value_->first) + " of the key " + Quoted(key_->first) + " is " +
                                json + ", not text");
  }

  const std::string& path_;
  Store store_;
  Store::iterator key_;     // the key being read
  Values::iterator value_;  // the value being read
  int depth_ = 0;
};

// Whether `file` holds JSON's blanks (space, tab, CR, LF) alone, after at
// most one UTF-8 byte-order mark at its start. A mark cut short is no blank.
bool OnlyBlanks(std::streambuf& file) {
  using Traits = std::char_traits<char>;
  static constexpr std::string_view kMark = "\xEF\xBB\xBF";
  Traits::int_type c = file.sgetc();
  std::size_t marked = 0;
  while (marked < kMark.size() && c == Traits::to_int_type(kMark[marked])) {
    ++marked;
    c = file.snextc();
  }
  if (marked != 0 && marked != kMark.size()) return false;
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = file.snextc();
  return c == Traits::eof();
}

// The open store file, read and judged as it is parsed. A file that holds
// nothing (as mktemp leaves it), or blanks alone (as `echo >` or an editor
// that emptied it leaves it, a byte-order mark before them or not), is an
// empty store, not a broken one: it holds no registration a write could lose.
Store Read(int fd, const std::string& path) {
  const auto file = std::make_unique<StoreFile>(fd, path);  // its buffer is too large for the stack
  if (OnlyBlanks(*file)) return Store();
  file->Rewind();
  std::istream in(file.get());
  StoreReader reader(path);
  Json::sax_parse(in, &reader);
  return reader.Take();
}


// Every extended attribute of a file (an ACL is one), by name, as `list` and
// `get` (listxattr/getxattr of a path or of a descriptor) read them; none on
// a file system without them. Nothing when they cannot be read.
using Attributes = std::map<std::string, std::string>;
template <class List, class Get>
std::optional<Attributes> ReadAttributes(List list, Get get) {
  for (int attempt = 0; attempt < 8; ++attempt) {  // they may grow between the calls
    ssize_t size = list(nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return Attributes();
      return std::nullopt;
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    size = list(names.data(), names.size());
    if (size < 0) {
      if (errno == ERANGE) continue;
      return std::nullopt;
    }
    names.resize(static_cast<std::size_t>(size));
    Attributes all;
    for (std::size_t at = 0; at < names.size();) {
      const std::string name = names.c_str() + at;
      at += name.size() + 1;
      if (name.empty()) continue;
      ssize_t length = get(name.c_str(), nullptr, 0);
      std::string value(length < 0 ? 0 : static_cast<std::size_t>(length), '\0');
      if (length >= 0) length = get(name.c_str(), value.data(), value.size());
      if (length < 0) {
        if (errno == ENODATA) continue;  // removed meanwhile
        if (errno == ERANGE) break;
        return std::nullopt;
      }
      value.resize(static_cast<std::size_t>(length));
      all.emplace(name, std::move(value));
    }
    if (all.size() == static_cast<std::size_t>(std::count(names.begin(), names.end(), '\0'))) return all;
  }
  return std::nullopt;
}

std::optional<Attributes> AttributesOf(const std::string& file) {
  return ReadAttributes([&](char* list, std::size_t size) { return ::listxattr(file.c_str(), list, size); },
                        [&](const char* name, void* value, std::size_t size) {
                          return ::getxattr(file.c_str(), name, value, size);
                        });
}

std::optional<Attributes> AttributesOf(int fd) {
  return ReadAttributes([&](char* list, std::size_t size) { return ::flistxattr(fd, list, size); },
                        [&](const char* name, void* value, std::size_t size) {
                          return ::fgetxattr(fd, name, value, size);
                        });
}

// The permission bits, the set-ID bits included.
mode_t Permissions(const struct stat& st) { return st.st_mode & 07777; }

// Makes the new file stand in for the store `old` in all but its text: its
// owner, group, mode and extended attributes (its ACL among them). Judged by
// what the new file actually got, not by who runs: a folder with the
// set-group-ID bit gives a new file the folder's group, whoever makes it, and
// a folder's default ACL gives it an ACL of its own. False when the file
// system or this user's rights keep the new file from taking them all.
bool TakeOver(int fd, const struct stat& old, const std::optional<Attributes>& oldAttributes) {
  struct stat got{};
  if (::fstat(fd, &got) != 0) return false;
  if ((got.st_uid != old.st_uid || got.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  // After the owner: a change of owner clears the set-ID bits.
  // Only where it differs: a user who may write the file need not own it.
  if (::fstat(fd, &got) != 0 || (Permissions(got) != Permissions(old) && ::fchmod(fd, Permissions(old)) != 0))
    return false;
  // Attributes that could not be read are left as the file has them.
  if (!oldAttributes) return ::fstat(fd, &got) == 0 && Permissions(got) == Permissions(old);
  const auto given = AttributesOf(fd);
  if (!given) return false;
  for (const auto& [name, value] : *given)
    if (!oldAttributes->count(name) && ::fremovexattr(fd, name.c_str()) != 0) return false;
  for (const auto& [name, value] : *oldAttributes) {
    const auto there = given->find(name);
    if ((there == given->end() || there->second != value) &&
        ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
      return false;
  }
  if (::fstat(fd, &got) != 0 || AttributesOf(fd) != oldAttributes) return false;
  return got.st_uid == old.st_uid && got.st_gid == old.st_gid && Permissions(got) == Permissions(old);
}

// Whether this process holds the capability in its effective set.
bool Capable(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

bool InGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
  const int got = ::getgroups(static_cast<int>(groups.size()), groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// What a write into the file itself would take from it for good, or "": a
// write by a process without CAP_FSETID clears the set-ID bits, and any
// write a file capability; only the file's owner (or CAP_FOWNER) can set the
// bits again, the set-group-ID bit only as a member of the file's group (or
// with CAP_FSETID), and a file capability only with CAP_SETFCAP. Known before
// anything is written, so the store is then left as it is.
std::string LostInPlace(const struct stat& was, const std::optional<Attributes>& attributes) {
  const bool bitsKept = Capable(CAP_FSETID);
  const bool owner = ::geteuid() == was.st_uid || Capable(CAP_FOWNER);
  if ((was.st_mode & S_ISUID) && !bitsKept && !owner)
    return "written in place, it would lose its set-user-ID bit, which only its owner or the superuser can set again";
  if ((was.st_mode & S_ISGID) && !bitsKept && !(owner && InGroup(was.st_gid)))
    return "written in place, it would lose its set-group-ID bit, which only its owner as a member of its group or "
           "the superuser can set again";
  if (attributes && attributes->count("security.capability") && !Capable(CAP_SETFCAP))
    return "written in place, it would lose its file capability (security.capability), which only the superuser can "
           "set again";
  return "";
}

// The new text into the existing file itself. Only where a new file cannot
// take its place: a crash midway leaves a mixed file, which the next read
// refuses rather than takes for empty.
void RewriteInPlace(const std::string& path, const std::string& target, const std::string& text,
                    const struct stat& was, const std::optional<Attributes>& attributes) {
  if (const std::string lost = LostInPlace(was, attributes); !lost.empty()) throw Unwritable(path, lost);
  UniqueFd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st{};
  if (fd < 0 || ::fstat(fd, &st) != 0) throw Unwritable(path, Why(errno));
  if (!S_ISREG(st.st_mode)) throw Unwritable(path, "it is " + KindOf(st.st_mode) + ", not a file");
  // The old text, to put back if the write fails; bounded as every read of
  // the store is, the file may have grown since it was read.
  std::string old;
  std::vector<char> buf(65536);
  for (;;) {
    const ssize_t n = ::pread(fd, buf.data(), buf.size(), static_cast<off_t>(old.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Unwritable(path, Why(errno));
    if (n == 0) break;
    if (old.size() + static_cast<std::size_t>(n) > kMostBytes)
      throw Unwritable(path, "it grew beyond the " + kMostText + " a registry store may hold since it was read");
    old.append(buf.data(), static_cast<std::size_t>(n));
  }
  // Room first, so that a full disk stops the write before it starts; the
  // file keeps its length until the text is written.
  if (text.size() > old.size() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
    throw Unwritable(path, Why(errno));
  // Padded to the old length: until the file is cut to its new length, it
  // still reads as the new store (trailing blanks are valid JSON).
  std::string padded = text;
  if (old.size() > text.size()) padded.append(old.size() - text.size(), ' ');
  if (!WriteAll(fd, padded) || ::ftruncate(fd, static_cast<off_t>(text.size())) != 0 || ::fsync(fd) != 0) {
    const int why = errno;
    // The old text back, as far as the file lets it be written, and its old
    // length in any case: a write that failed at its start changed nothing else.
    (void)WriteAll(fd, old);
    (void)::ftruncate(fd, static_cast<off_t>(old.size()));
    (void)::fsync(fd);
    (void)TakeOver(fd, was, attributes);
    throw Unwritable(path, Why(why));
  }
  // A write by anyone but the superuser clears the set-user-ID and
  // set-group-ID bits (and a file capability): they are given back.
  if (!TakeOver(fd, was, attributes))
    throw Unwritable(path, "the new store is written, but its mode or extended attributes could not be kept as they were");
}

// The inode flags of a file or folder (chattr's), or nothing where its file
// system keeps none or they cannot be read.
std::optional<unsigned> InodeFlags(int fd) {
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return std::nullopt;
  return static_cast<unsigned>(flags);
}

std::optional<unsigned> InodeFlags(const std::string& name) {
  UniqueFd fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd < 0) return std::nullopt;
  struct stat st{};
  // Only a file or folder is asked: an ioctl on anything else may act.
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return std::nullopt;
  return InodeFlags(fd);
}

// The inode flags a file's owner sets (no dump, no access time, synchronous
// writes, no copy on write, ...), as against those the file system keeps for
// itself (extents, inline data, encryption), which follow the file's content.
// Immutable and append-only are not among them: a store with either is not
// written at all.
constexpr unsigned kOwnersFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                                  FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_DAX_FL |
                                  FS_PROJINHERIT_FL;

// Gives the new, still empty file the owner's flags the store has, and takes
// away those its folder gave it (a file is born with some of its folder's);
// some take effect only on a file still empty. False when the file system or
// this user's rights keep the file from having exactly the store's.
bool TakeOverFlags(int fd, std::optional<unsigned> old) {
  const auto got = InodeFlags(fd);
  if (!got) return !old || (*old & kOwnersFlags) == 0;
  const unsigned want = (*got & ~kOwnersFlags) | ((old ? *old : 0) & kOwnersFlags);
  if (want == *got) return true;
  int flags = static_cast<int>(want);
  if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) return false;
  const auto now = InodeFlags(fd);
  return now && (*now & kOwnersFlags) == (want & kOwnersFlags);
}

// A folder in which a file can be made but never renamed or removed again.
bool AppendOnly(const std::string& folder) {
  const auto flags = InodeFlags(folder);
  return flags && (*flags & FS_APPEND_FL);
}

// A store that is itself a mount point (a single file bind-mounted, as a
// container's volume is) cannot be replaced by a rename, only written.
bool MountPoint(const std::string& target, const struct stat& st) {
  struct statx sx{};
  if (::statx(AT_FDCWD, target.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &sx) == 0 &&
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  // An older kernel: a file on another device than its folder is mounted there.
  struct stat folder{};
  return ::stat(FolderOf(target).c_str(), &folder) == 0 && folder.st_dev != st.st_dev;
}

// Whether this user may change the store file, by its permissions as the
// kernel judges them for the effective user; a store not there yet may be
// created. A store its owner made read-only (no write bit at all) stays so for
// the superuser too, whom the kernel would let write it, as a file without an
// execute bit is run by nobody.
void CheckWritable(const std::string& path, const std::string& target, bool exists) {
  if (!exists) return;
  if (const auto flags = InodeFlags(target)) {
    if (*flags & FS_IMMUTABLE_FL) throw Unwritable(path, "the file is immutable (its inode flag 'i')");
    if (*flags & FS_APPEND_FL)
      throw Unwritable(path, "the file is append-only (its inode flag 'a'): it can grow, never be rewritten");
  }
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    if (errno == EROFS) throw Unwritable(path, Why(errno));
    throw Unwritable(path, std::string(std::strerror(errno)) + " (the file is not writable for this user)");
  }
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    throw Unwritable(path, "the file is read-only (no write permission for anyone)");
}

// The umask the tool started with, pinned with the store's name: a module's
// code may set another as it is loaded (0, as a daemon does), which would make
// a new store anyone's to write.
std::optional<mode_t> g_creationMask;

// What `make` answers, made with the pinned umask in force; the process's
// own is put back after.
template <class Make>
auto MadeWithPinnedMask(Make make) {
  if (!g_creationMask) return make();
  const mode_t now = ::umask(*g_creationMask);
  const auto made = make();
  ::umask(now);
  return made;
}

// The folders a new store needs, made one by one from the first that is
// missing; unless kept, the ones this run made go again (deepest first) when
// the store could not be written, so a failed write leaves nothing behind.
class NewFolders {
 public:
  NewFolders(const std::string& path, const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path at = folder; !at.empty() && ::access(at.c_str(), F_OK) != 0 && errno == ENOENT;
         at = at.parent_path()) {
      missing.push_back(at);
      if (at == at.root_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (MadeWithPinnedMask([&] { return ::mkdir(it->c_str(), 0777); }) == 0) {
        made_.push_back(*it);
      } else if (errno != EEXIST) {  // one another writer made is theirs to keep
        const int why = errno;
        RemoveMade();
        throw Unwritable(path, Why(why));
      }
    }
  }
  ~NewFolders() {
    if (!keep_) RemoveMade();
  }
  NewFolders(const NewFolders&) = delete;
  NewFolders& operator=(const NewFolders&) = delete;
  void Keep() { keep_ = true; }

 private:
  void RemoveMade() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) (void)::rmdir(it->c_str());
  }
  std::vector<fs::path> made_;
  bool keep_ = false;
};

// The signals held while the store is written: every signal that would end
// the tool and that a process can hold (all but SIGKILL; a fault of the
// tool's own code is delivered all the same) waits, and ends the tool as it
// asks once the store is whole again, the old one or the new, with nothing of
// the write left beside it. The SIGXFSZ the system sends for a write of the
// store past a file-size limit is no such signal: it is taken before they are
// let through (WriteSignalsHeld). The signals that only stop and continue a
// process are left alone: a stop ends nothing.
sigset_t EndingSignals() {
  sigset_t held;
  sigfillset(&held);
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) sigdelset(&held, sig);
  return held;
}

// A new store in an append-only folder could not be removed again should its
// write fail, nor could the folders made for it, and in an immutable folder
// nothing can be made at all: refused before anything is made, naming the
// folder the first new name would go in. An empty file put in an append-only
// folder first is an empty store, written in place.
void RefuseFlaggedFolder(const std::string& path, const std::string& target) {
  std::string folder = FolderOf(target);
  while (::access(folder.c_str(), F_OK) != 0 && errno == ENOENT && folder != FolderOf(folder)) folder = FolderOf(folder);
  const auto flags = InodeFlags(folder);
  if (!flags) return;
  if (*flags & FS_IMMUTABLE_FL)
    throw Unwritable(path, "its folder " + Printable(folder) +
                               " is immutable (its inode flag 'i'): nothing can be made in it");
  if (*flags & FS_APPEND_FL)
    throw Unwritable(path, "its folder " + Printable(folder) +
                               " is append-only (its inode flag 'a'): nothing made there could be removed again "
                               "should the write fail (an empty store file made there first is written in place)");
}

}  // namespace

// Reads the store and locks it against other processes until `lock` is
// closed, so that no two read the same store, change it and write it over each
// other's change. A writer replaces the file, so a lock taken on a file that
// is no longer the store is taken again on the new one.
Store Load(const std::string& path, int& lock, bool shared) {
  for (;;) {
    // Judged by name and status before it is opened: opening a device may act,
    // a pipe may wait, and a name that leads to a folder must be refused before
    // a write makes folders for it.
    (void)Target(path, Unreadable);
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
      // No store yet (nor its folder, nor the target of a link to it) is an
      // empty registry; any other failure is no such thing.
      if (errno == ENOENT) return Store();
      throw Unreadable(path, std::strerror(errno));
    }
    Judge(path, st);
    // Not blocking, and judged again once open: what was opened may not be
    // what was judged by name.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd < 0) {
      if (errno == ENOENT) return Store();
      throw Unreadable(path, std::strerror(errno));
    }
    if (::fstat(fd, &st) != 0) throw Unreadable(path, std::strerror(errno));
    Judge(path, st);
    Lock(fd, path, shared);
    struct stat now{};
    if (::stat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) continue;
    // Its size once locked, when no other writer changes it any more.
    if (::fstat(fd, &st) != 0) throw Unreadable(path, std::strerror(errno));
    Judge(path, st);
    Store store = Read(fd, path);
    lock = fd.Release();
    return store;
  }
}


// A new file beside the store, renamed over it once it is complete, so that a
// crash leaves either store whole. The new file must be the store in all but
// its text (its folder writable, its mode, owner, group and extended
// attributes taken over, no other name for the old file to keep); where it
// cannot be, the store is rewritten in place. The new file is named relative
// to the store's folder, so any store name the system accepts can be
// written. `replace` is false when the store was found missing, and so not
// locked: a store another writer has created since is not replaced, and the
// answer is false.
bool Save(const std::string& path, const Store& store, bool replace) {
  const std::string target = Target(path, Unwritable);
  // Indented for a reader; a store that indented would pass the bound (one
  // another tool wrote without blanks) is written without them.
  std::string text = Text(path, store, true) + '\n';
  if (text.size() > kMostBytes) text = Text(path, store, false) + '\n';
  // What is written must be read again: a store this run could not read back
  // would lock every later run out.
  if (text.size() > kMostBytes)
    throw Unwritable(path, "the new store would be " + std::to_string(text.size()) + " bytes, more than the " +
                               kMostText + " a registry store may hold");
  struct stat st{};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !replace) return false;
  // A store its owner made read-only stays as it is: a rename would replace it all the same.
  CheckWritable(path, target, exists);
  std::optional<Attributes> attributes;
  std::optional<unsigned> flags;
  if (exists) {
    attributes = AttributesOf(target);
    flags = InodeFlags(target);
  }
  const fs::path folder = fs::path(target).parent_path();
  const std::string name = fs::path(target).filename().string();
  const sigset_t ending = EndingSignals();
  const WriteSignalsHeld held(&ending);
  // A new file cannot replace a store that is a mount point, nor be renamed
  // or removed again in an append-only folder.
  if (exists && (st.st_nlink > 1 || !attributes || MountPoint(target, st) || AppendOnly(FolderOf(target)))) {
    RewriteInPlace(path, target, text, st, attributes);
    return true;
  }
  if (!exists) RefuseFlaggedFolder(path, target);
  NewFolders folders(path, exists ? fs::path() : folder);
  // Searched, not read: a folder the user may enter and write but not list still takes the new file.
  UniqueFd dir(::open(FolderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir < 0) throw Unwritable(path, Why(errno));
  // A name of this process's own, so two writers never share one. A new
  // store gets the mode the user's umask gives; a replacement is made private
  // until it has the store's own.
  static std::atomic<unsigned> serial{0};
  std::string tmp;
  int created = -1;
  for (int attempt = 0; created < 0 && attempt < 100; ++attempt) {
    tmp = ".qrv-registry." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".tmp";
    created = MadeWithPinnedMask(
        [&] { return ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666); });
    if (created < 0 && errno != EEXIST) break;
  }
  if (created < 0) {
    if (!exists || (errno != EACCES && errno != EPERM && errno != EROFS)) throw Unwritable(path, Why(errno));
    RewriteInPlace(path, target, text, st, attributes);
    return true;
  }
  UniqueFd fd(created);
  // The new file goes again whatever ends the write; one that stays is said.
  auto discard = [&] {
    const int why = errno;
    if (::unlinkat(dir, tmp.c_str(), 0) != 0 && errno != ENOENT)
      throw Unwritable(path, std::string(std::strerror(why)) + ", and its new file " +
                                 Printable((folder / tmp).string()) + " could not be removed: " + std::strerror(errno));
    errno = why;
  };
  // The store's inode flags while the new file is still empty: some take
  // effect only on a file without content.
  if (exists && !TakeOverFlags(fd, flags)) {
    discard();
    RewriteInPlace(path, target, text, st, attributes);
    return true;
  }
  if (!WriteAll(fd, text)) {
    discard();
    throw Unwritable(path, Why(errno));
  }
  // After the text: a write by anyone but the superuser clears the set-ID bits.
  if (exists && !TakeOver(fd, st, attributes)) {
    discard();
    RewriteInPlace(path, target, text, st, attributes);
    return true;
  }
  if (::fsync(fd) != 0) {
    discard();
    throw Unwritable(path, Why(errno));
  }
  // A new store takes its name only if no other writer has taken it (a link
  // fails where a rename would replace); a file system without links gets the rename.
  bool placed = false;
  if (!exists) {
    if (::linkat(dir, tmp.c_str(), dir, name.c_str(), 0) == 0) {
      ::unlinkat(dir, tmp.c_str(), 0);
      placed = true;
    } else if (errno == EEXIST) {
      discard();
      // Another writer's store, which this run adds to, keeps the folders it
      // is in; anything else standing there is no store, and they go.
      struct stat now{};
      if (::stat(target.c_str(), &now) != 0) throw Unwritable(path, Why(errno));
      if (!S_ISREG(now.st_mode)) throw Unwritable(path, "it is " + KindOf(now.st_mode) + ", not a file");
      folders.Keep();
      return false;
    }
  }
  if (!placed && ::renameat(dir, tmp.c_str(), dir, name.c_str()) != 0) {
    const int why = errno;
    discard();
    // A store the rename cannot replace (a mount point, a folder that keeps
    // its files, another file system) is written in place after all.
    if (exists && (why == EBUSY || why == EXDEV || why == EPERM)) {
      RewriteInPlace(path, target, text, st, attributes);
      return true;
    }
    throw Unwritable(path, Why(why));
  }
  folders.Keep();
  // The rename itself made durable; a folder that cannot be synced loses nothing.
  UniqueFd sync(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (sync >= 0) (void)::fsync(sync);
  return true;
}

void PinCreationMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  g_creationMask = mask;
}

void RefuseUnwritable(const std::string& path) {
  const std::string target = Target(path, Unwritable);
  struct stat st{};
  CheckWritable(path, target, ::stat(target.c_str(), &st) == 0);
}

}  // namespace host::registry
