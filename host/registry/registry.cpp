// The registry: keys of named text values, changed in transactions that reach
// the store file together or not at all. A transaction reads the store at its
// first use, keeps it locked until it ends, and logs what each change replaced,
// so that it can be taken back without a copy of the whole store.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/com/memory.h"
#include "host/registry/registry.h"
#include "host/registry/store_file.h"
#include "host/support/file_names.h"
#include "host/support/text.h"

namespace host::registry {

namespace {

// What a transaction or snapshot changed since it began, to take it back:
// each key it changed as it was before its first change (an empty node: the
// key was not there). Held as the store's own nodes, so that putting them
// back allocates nothing and cannot fail halfway.
using UndoLog = std::map<std::string, Store::node_type>;

struct Savepoint {
  bool read;  // the store was read when it began, so it can be put back as it was
  UndoLog undo;
};

// The calling thread's open transactions: the store as read and changed since,
// and per transaction (the innermost last) what undoes its changes. A call
// costs what it reads and changes, never a copy of the whole store.
struct Pending {
  std::string path;
  bool read = false;
  Store current;
  int lock = -1;  // the store as read, locked until the outermost transaction ends (-1: there was none)
  std::vector<Savepoint> savepoints;
  std::size_t asks = 0;  // the calls so far that asked to set or remove a value

  void Forget() {
    if (lock >= 0) ::close(lock);
    lock = -1;
    read = false;
    current.clear();
  }
};
thread_local Pending t_pending;

// The store as this thread's transaction sees it, read at its first use;
// `onlyRead` for a snapshot that is no transaction's.
Store& Current(bool onlyRead = false) {
  Pending& p = t_pending;
  if (!p.read) {
    p.path = StorePath();
    p.current = Doing("reading the registry store " + p.path, [&] { return Load(p.path, p.lock, onlyRead); });
    p.read = true;
  }
  return p.current;
}

// The key as it is now, into the innermost transaction's log before its first
// change there; a key logged already keeps what it was before that.
void Record(Pending& p, const std::string& key) {
  UndoLog& undo = p.savepoints.back().undo;
  const auto logged = undo.lower_bound(key);
  if (logged != undo.end() && logged->first == key) return;
  Store::node_type former;
  if (const auto now = p.current.find(key); now != p.current.end()) {
    Store one;
    one.insert(*now);
    former = one.extract(one.begin());
  }
  undo.emplace_hint(logged, key, std::move(former));
}

// Removes a key from the store. Not logged yet, the key's own node goes into
// the log, its values moved rather than copied.
Store::iterator Erase(Pending& p, Store::iterator at) {
  UndoLog& undo = p.savepoints.back().undo;
  const auto logged = undo.lower_bound(at->first);
  if (logged != undo.end() && logged->first == at->first) return p.current.erase(at);
  const auto next = std::next(at);
  // The log's entry first: once it is made, nothing left can fail.
  undo.emplace_hint(logged, at->first, Store::node_type())->second = p.current.extract(at);
  return next;
}

// Whether the logged keys differ from what they were: a value set to the text
// it had, or a key removed and made again as it was, is no change.
bool Changed(const UndoLog& undo, const Store& store) {
  for (const auto& [key, former] : undo) {
    const auto now = store.find(key);
    if (former.empty() ? now != store.end() : now == store.end() || now->second != former.mapped()) return true;
  }
  return false;
}

void Undo(UndoLog& undo, Store& store) {
  for (auto& [key, former] : undo) {
    const auto now = store.find(key);
    if (former.empty()) {
      if (now != store.end()) store.erase(now);
    } else if (now != store.end()) {
      now->second = std::move(former.mapped());
    } else {
      store.insert(std::move(former));
    }
  }
  undo.clear();
}

// One call on its own is a transaction of its own; inside an open one it joins it.
template <class F>
auto Transact(F&& f) {
  Transaction one;
  Current();
  auto result = f(t_pending);
  one.Commit();
  return result;
}

// The keys below `root` all start with root + '\\', so in byte order they
// follow one another from the first of them on.
Store::iterator FirstBelow(Store& store, const std::string& root) {
  const std::string prefix = root + '\\';
  const auto at = store.lower_bound(prefix);
  return at != store.end() && at->first.compare(0, prefix.size(), prefix) == 0 ? at : store.end();
}

bool Below(const std::string& key, const std::string& root) {
  return key.size() > root.size() && key.compare(0, root.size(), root) == 0 && key[root.size()] == '\\';
}

// A store name is judged by its full name, as a module name is. One that leads
// through /proc (/dev/fd/N, /proc/self/...) names what this process has open,
// and another file, or none, for every other process, a host reading the
// registry among them: a store written there would be found by no other
// process (a deleted file's link even names a new file beside it), so every
// such name is refused, whether it is read or written. `origin` says where
// the name came from.
std::string Judged(const std::string& store, const std::string& origin) {
  std::error_code error;
  const std::string full = FullName(store, error);
  if (error)
    throw AutomationError(E_FAIL, "Registry",
                          origin + " is a relative name, and the current folder, from which it is taken, cannot be known: " +
                              error.message());
  if (LeadsThroughProc(full))
    throw AutomationError(E_FAIL, "Registry",
                          origin + " leads through /proc, which names what this process has open: another file, or none, "
                                   "for any other process (a host reading the registry); name the store file itself");
  return store;
}

}  // namespace

Transaction::Transaction() {
  Pending& p = t_pending;
  p.savepoints.push_back({p.read, {}});
  asksBefore_ = p.asks;
}

bool Transaction::Asked() const { return t_pending.asks != asksBefore_; }

Transaction::~Transaction() {
  Pending& p = t_pending;
  Savepoint mine = std::move(p.savepoints.back());
  p.savepoints.pop_back();
  if (p.savepoints.empty()) {
    p.Forget();
  } else if (committed_) {
    // Its changes become the enclosing transaction's, to keep or take back; a
    // key that one had changed already keeps the state it had before that.
    p.savepoints.back().undo.merge(mine.undo);
  } else if (mine.read) {
    Undo(mine.undo, p.current);
  } else {
    p.Forget();  // read inside this transaction: the next use reads it afresh
  }
}

bool Transaction::Commit() {
  Pending& p = t_pending;
  committed_ = true;
  if (!p.read) return false;
  const UndoLog& undo = p.savepoints.back().undo;
  const bool changed = Changed(undo, p.current);
  if (p.savepoints.size() == 1 && changed) {
    committed_ = false;  // a failed write changes nothing
    while (!Doing("writing the registry store " + p.path, [&] { return Save(p.path, p.current, p.lock >= 0); })) {
      // Another writer created the store since this one found none: its
      // values, with this transaction's on top (found none, it removed none,
      // and every key it holds is in the log).
      Store created = Doing("reading the registry store " + p.path, [&] { return Load(p.path, p.lock); });
      for (const auto& logged : undo) {
        const auto now = p.current.find(logged.first);
        if (now == p.current.end()) continue;
        Values& values = created[now->first];
        for (const auto& [name, value] : now->second) values[name] = value;
      }
      p.current = std::move(created);
    }
    committed_ = true;
  }
  return changed;
}

// Read first, then a savepoint with nothing logged, so that its end puts back
// exactly what was read, and an enclosing transaction keeps the store it read.
Snapshot::Snapshot() {
  Pending& p = t_pending;
  Current(p.savepoints.empty());
  try {
    p.savepoints.push_back({true, {}});
  } catch (...) {
    if (p.savepoints.empty()) p.Forget();
    throw;
  }
  // Outermost, it never writes, so the lock is not needed past the read:
  // other processes may change the store while it answers from this read.
  if (p.savepoints.size() == 1 && p.lock >= 0) {
    ::close(p.lock);
    p.lock = -1;
  }
}

Snapshot::~Snapshot() {
  Pending& p = t_pending;
  Savepoint mine = std::move(p.savepoints.back());
  p.savepoints.pop_back();
  if (p.savepoints.empty())
    p.Forget();  // what was read goes, and every change in it with it
  else
    Undo(mine.undo, p.current);
}

void RequireWritable() {
  Current();
  RefuseUnwritable(t_pending.path);
}

namespace {

// The store's name as a tool pinned it, and the current folder it was pinned in.
struct PinnedStore {
  bool pinned = false;
  std::string path;
  struct stat folder{};
  std::string folderName;
};
PinnedStore g_pinned;

std::string StorePathNow();

}  // namespace

void PinStorePath() {
  PinnedStore pinned;
  pinned.path = StorePathNow();
  if (!pinned.path.starts_with('/')) {
    std::error_code error;
    pinned.folderName = std::filesystem::current_path(error).string();
    if (error || ::stat(".", &pinned.folder) != 0)
      throw AutomationError(E_FAIL, "Registry",
                            "the registry store " + Printable(pinned.path) +
                                " is a relative name, and the current folder, from which it is taken, cannot be known");
  }
  pinned.pinned = true;
  g_pinned = std::move(pinned);
  PinCreationMask();
}

std::string StorePath() {
  if (!g_pinned.pinned) return StorePathNow();
  struct stat now{};
  if (g_pinned.path.starts_with('/') ||
      (::stat(".", &now) == 0 && now.st_dev == g_pinned.folder.st_dev && now.st_ino == g_pinned.folder.st_ino))
    return g_pinned.path;
  return (g_pinned.folderName == "/" ? "" : g_pinned.folderName) + "/" + g_pinned.path;
}

namespace {

std::string StorePathNow() {
  // In the home folder, named without a doubled slash (a HOME of "/" or "/home/u/").
  const auto inHome = [](std::string folder, const std::string& said) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::string store = folder + "/.qrv_registry.json";
    return Judged(store, "the registry store " + Printable(store) + " in " + said);
  };
  // Set but empty is a mistake (a variable that expanded to nothing), not a
  // wish for the user's own store, which it would silently change.
  if (const char* env = std::getenv("QRV_REGISTRY_FILE")) {
    if (!*env)
      throw AutomationError(E_FAIL, "Registry", "QRV_REGISTRY_FILE is set but empty: it names no store (unset it for the one in the home folder)");
    return Judged(env, "QRV_REGISTRY_FILE '" + Printable(env) + "'");
  }
  // The store is never in the current folder: a relative HOME would put it there.
  if (const char* home = std::getenv("HOME"); home && *home) {
    if (*home != '/')
      throw AutomationError(E_FAIL, "Registry", "HOME is '" + Printable(home) + "', not an absolute folder for the registry store");
    return inHome(home, "HOME");
  }
  // Without HOME (a service, `env -i`) the user's home folder is the one the
  // user database names, where a login would have set HOME.
  std::vector<char> buf(16384);
  struct passwd entry{};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return inHome(found->pw_dir, "the home folder the user database names");
  throw AutomationError(E_FAIL, "Registry",
                        "no registry store: neither QRV_REGISTRY_FILE nor HOME is set, and user " +
                            std::to_string(::getuid()) + " has no home folder");
}

}  // namespace

void SetValue(const std::string& key, const std::string& name, const std::string& value) {
  ++t_pending.asks;
  Transact([&](Pending& p) {
    if (const auto k = p.current.find(key); k != p.current.end()) {
      const auto v = k->second.find(name);
      if (v != k->second.end() && v->second == value) return true;
    }
    Record(p, key);
    p.current[key][name] = value;
    return true;
  });
}

std::optional<std::string> GetValue(const std::string& key, const std::string& name) {
  return Transact([&](Pending& p) -> std::optional<std::string> {
    const auto k = p.current.find(key);
    if (k == p.current.end()) return std::nullopt;
    const auto v = k->second.find(name);
    if (v == k->second.end()) return std::nullopt;
    return v->second;
  });
}

bool KeyExists(const std::string& key) {
  return Transact([&](Pending& p) {
    return p.current.count(key) != 0 || FirstBelow(p.current, key) != p.current.end();
  });
}

bool DeleteTree(const std::string& key) {
  ++t_pending.asks;
  return Transact([&](Pending& p) {
    bool removed = false;
    if (const auto k = p.current.find(key); k != p.current.end()) {
      Erase(p, k);
      removed = true;
    }
    for (auto k = FirstBelow(p.current, key); k != p.current.end() && Below(k->first, key); removed = true)
      k = Erase(p, k);
    return removed;
  });
}

bool DeleteValue(const std::string& key, const std::string& name) {
  ++t_pending.asks;
  return Transact([&](Pending& p) {
    auto k = p.current.find(key);
    if (k == p.current.end() || k->second.count(name) == 0) return false;
    Record(p, key);
    k->second.erase(name);
    // Keys exist through their values and subkeys, so an emptied key is gone
    // once its entry is, and its parents with it when nothing else holds them.
    if (k->second.empty()) Erase(p, k);
    return true;
  });
}

std::vector<std::string> SubKeys(const std::string& key) {
  return Transact([&](Pending& p) {
    // A set, not a check against the last child: "A\\1.0.1" sorts between
    // "A\\1.0" and "A\\1.0\\x", so one child's keys need not be adjacent.
    std::set<std::string> children;
    for (auto k = FirstBelow(p.current, key); k != p.current.end() && Below(k->first, key); ++k) {
      const std::string_view rest = std::string_view(k->first).substr(key.size() + 1);
      children.emplace(rest.substr(0, rest.find('\\')));
    }
    return std::vector<std::string>(children.begin(), children.end());
  });
}

}  // namespace host::registry
