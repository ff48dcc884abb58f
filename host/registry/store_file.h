// The registry store as a file: how it is found behind its name, read and
// judged as it is parsed, locked against other processes, and written back
// whole and durably, so that it is changed completely or not at all.
#pragma once

#include <string>

#include "host/registry/registry_store.h"

namespace host::registry {

// Reads the store at `path` and locks it against other processes until `lock`
// (the open store file, or -1 when there is none yet) is closed. A missing
// file, folder or link target and a file of blanks alone or nothing at all
// are an empty store; anything that is no store raises AutomationError
// naming it. `shared` for a reader that will not write: it waits for a
// writer, never for another reader.
Store Load(const std::string& path, int& lock, bool shared = false);

// Writes the store at `path` whole: a new file renamed over it, or where none
// can stand in for it, the file rewritten in place; a new store gets its
// folders. `replace` is false when the store was found missing, and so not
// locked: a store another writer created since is left as it is, and the
// answer is false. Raises AutomationError, the store as it was, when it
// cannot be written.
bool Save(const std::string& path, const Store& store, bool replace);

// Takes the umask as it is now for every new store and its folders from
// then on (PinStorePath does so), whatever umask the process has later.
void PinCreationMask();

// Raises AutomationError, as Save would, when `path` names no file a store
// could be written to, or a store file this user may not write.
void RefuseUnwritable(const std::string& path);

}  // namespace host::registry
