// Damaged copies of the built module, each run by every command that loads a
// module file: `ddhost --module`, `ddhost --progid` (the registry naming the
// copy), `regsvr` and `regsvr -u`, or by ddhost's two alone. None may change
// the registry store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace qrvtest {

// One command run on a damaged copy.
struct DamagedRun {
  std::string module;  // the copy's file
  std::string tool;    // "ddhost" or "regsvr"
  bool by_registry = false;  // ddhost --progid
  CommandOutcomeWithErrors outcome;
};

// Text the module holds (in a resource) and what stands there instead, of the same length.
using Change = std::pair<std::string, std::string>;

// The changes made wherever the module holds the text: in its resource, and
// in a build with debug information in that too; false where it holds none.
inline bool Changed(std::string& module, const std::vector<Change>& changes) {
  for (const auto& [from, to] : changes) {
    EXPECT_EQ(from.size(), to.size()) << from;
    if (module.find(from) == std::string::npos) return false;
    for (std::size_t at; (at = module.find(from)) != std::string::npos;) module.replace(at, from.size(), to);
  }
  return true;
}

// A store as registering the built module writes it: a copy of the module in
// `folder` registered into a store of the folder's own. `text` is empty where
// the registration failed.
struct RegisteredStore {
  std::string module, text;
  // The store as it would name `other` in place of the copy.
  std::string Naming(const std::string& other) const {
    std::string named = text;
    for (std::size_t at; (at = named.find(module)) != std::string::npos;) named.replace(at, module.size(), other);
    return named;
  }
};
inline RegisteredStore RegisterCopy(const std::string& folder) {
  RegisteredStore store{folder + "/module.dll", ""};
  const std::string good = ReadBytes(ModuleFile());
  if (good.empty()) {
    ADD_FAILURE() << "cannot read " << ModuleFile();
    return store;
  }
  WriteBytes(store.module, good);
  const auto registered = RunCommand("QRV_REGISTRY_FILE=" + Quote(folder + "/store.json") + " '" QRV_REGSVR_FILE "' " +
                                         Quote(store.module),
                                     folder + "/stderr.txt");
  const std::string text = ReadBytes(folder + "/store.json");
  if (registered.exit_code != 0 || text.find(store.module) == std::string::npos)
    ADD_FAILURE() << "registering " << store.module << " failed: " << registered.err << text;
  else
    store.text = text;
  return store;
}

// The commands that run each copy: all four, or ddhost's two alone, for a
// damage only what ddhost reads from the module meets (an icon).
enum class DamagedRunCommands { kAll, kDdhost };

// For every row (which names its damage in `damage`): `apply(row, bytes)`
// damages the module's bytes and answers whether the file had what it changes;
// the copy is written in a folder of its own, in place of a copy registered
// while whole, as a file on disk is damaged, so that the store names it.
// `check(row, run)` judges each command's outcome, four commands side by
// side; a registration or unregistration that went ahead would change the store.
template <class Rows, class Apply, class Check>
void RunOnDamagedCopies(const Rows& rows, Apply apply, Check check,
                        DamagedRunCommands which = DamagedRunCommands::kAll) {
  // ctest runs the tests side by side: every file in the test's own folder.
  TempFolder scratch("damaged-module");
  const RegisteredStore registered = RegisterCopy(scratch.Path());
  ASSERT_FALSE(registered.text.empty());
  const std::string good = ReadBytes(registered.module);

  // Each row's copy in a folder of its own, and the store as it names the copy.
  std::vector<std::string> stores(std::size(rows));
  const auto folder = [&](std::size_t row) { return scratch.Path() + "/" + std::to_string(row); };
  EachRowSideBySide(rows, [&](const auto& row, std::size_t index) {
    SCOPED_TRACE(row.damage);
    std::filesystem::create_directory(folder(index));
    const std::string module = folder(index) + "/module.dll";
    stores[index] = registered.Naming(module);
    std::string damaged = good;
    ASSERT_TRUE(apply(row, damaged)) << "the built module has no such place";
    WriteBytes(module, damaged);
  });

  // Then every command on every copy, each with a store file of its own.
  const std::size_t perCopy = which == DamagedRunCommands::kAll ? 4 : 2;
  std::vector<std::size_t> runs(std::size(rows) * perCopy);
  for (std::size_t i = 0; i < runs.size(); ++i) runs[i] = i;
  EachRowSideBySide(runs, [&](std::size_t run, std::size_t) {
    const std::size_t index = run / perCopy;
    const auto& row = rows[index];
    SCOPED_TRACE(row.damage);
    const std::string module = folder(index) + "/module.dll";
    const std::string store = folder(index) + "/store" + std::to_string(run % perCopy) + ".json";
    const struct {
      const char* tool;
      bool by_registry;
      std::string command;
    } commands[] = {
        {"ddhost", false, "'" QRV_DDHOST_FILE "' --module " + Quote(module) + " info"},
        {"ddhost", true, "'" QRV_DDHOST_FILE "' --progid QRVTMB_HC9B30201 info"},
        {"regsvr", false, "'" QRV_REGSVR_FILE "' " + Quote(module)},
        {"regsvr", false, "'" QRV_REGSVR_FILE "' -u " + Quote(module)},
    };
    const auto& c = commands[run % perCopy];
    SCOPED_TRACE(c.command);
    WriteBytes(store, stores[index]);
    check(row, DamagedRun{module, c.tool, c.by_registry,
                          RunCommand("QRV_REGISTRY_FILE=" + Quote(store) + " " + c.command, store + ".stderr")});
    EXPECT_EQ(ReadBytes(store), stores[index]);
  });
}

}  // namespace qrvtest
