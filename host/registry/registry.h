// The registry store as the platform's registry: keys with named values in
// one file, read and written whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/com/com.h"

namespace host {

// ---------------------------------------------------------------- registry

// A file-backed registry: keys with named string values ("" is the default
// value). The file is named by the environment variable QRV_REGISTRY_FILE,
// else it is .qrv_registry.json in $HOME, else in the home folder the user
// database names for the user. Every call outside a transaction reads the
// file and, when it changed something, writes it. A file that is no store (not
// one JSON object of keys holding objects of text values, larger than 16 MiB,
// a folder or another kind of file, a name that leads to a folder, a path
// that cannot lead to a file) raises AutomationError naming the file, and no
// call changes it.
namespace registry {
// Registry keys run to about 60 characters; a name or value from the store
// that is longer is cut in a message, which would otherwise repeat megabytes.
constexpr std::size_t kShownCharacters = 64;

// Throws AutomationError when there is no home folder to keep the store in,
// and for a name that leads through /proc or a relative one whose current
// folder cannot be known: every tool refuses such a store, reading or writing.
std::string StorePath();

// Judges the store's name as StorePath() does and keeps it for the rest of
// the process: taken from the environment and the current folder as they are
// now, before a module's code runs, which may set either as it likes. A
// relative name is taken from the current folder of now even where the
// module's code has changed folder since (then named in full from it). The
// umask of now is kept too: a new store is made with it.
void PinStorePath();

// The calling thread's registry calls from here to Commit reach the store
// together, in one write, or not at all: the store is read at the first call,
// every call sees the changes before it, and a transaction that ends without
// Commit leaves the store as it was. Inside an open transaction a new one
// joins it: its Commit writes nothing, and ending without Commit takes back
// only its own changes. A call costs what it reads or changes, not what the
// store holds: a transaction keeps the keys its calls changed as they were
// before, to take them back or to tell whether anything changed, never a copy
// of the whole store.
class QRV_HOST_EXPORT Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // True when the transaction's calls changed the store; the outermost one
  // writes it then. Throws AutomationError when the write fails, and the
  // store stays as it was.
  bool Commit();
  // True when a call in the transaction asked to set or remove a value,
  // whatever that changed: a value set to the text it had is asked, and no change.
  bool Asked() const;

 private:
  bool committed_ = false;
  std::size_t asksBefore_ = 0;
};

// One state of the store for a caller that looks several things up: the store
// is read now, once, under its lock, which is released right after the read,
// and every registry call of the calling thread until the snapshot ends
// answers from that read, whatever other processes write meanwhile. It is a
// transaction that is never committed: a change made inside it (by a call or
// by a transaction inside it, whose Commit then writes nothing) is seen until
// its end and then discarded, never written. Inside an open transaction it
// answers from that transaction's store, keeps its lock and leaves its changes
// as they were. Throws AutomationError as any read does.
class QRV_HOST_EXPORT Snapshot {
 public:
  Snapshot();
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
};

// For a caller about to change the store, inside a transaction: reads it now
// and raises AutomationError, as a write would, when it is no store or this
// user may not write it, so that even a call that would change nothing is refused.
void RequireWritable();

void SetValue(const std::string& key, const std::string& name, const std::string& value);
std::optional<std::string> GetValue(const std::string& key, const std::string& name = "");
bool KeyExists(const std::string& key);
// Removes the key and every key below it; true when something was removed.
bool DeleteTree(const std::string& key);
// Removes one value; a key left with no value and no subkey goes with it.
// True when the value was there.
bool DeleteValue(const std::string& key, const std::string& name);
std::vector<std::string> SubKeys(const std::string& key);
}  // namespace registry

}  // namespace host
