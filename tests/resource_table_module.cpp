// An in-process server of the plainest kind whose resource function answers
// what QRV_RESOURCE_TABLE asks: no table ("none"), a table that counts entries
// but points to none ("no_entries"), one that counts more entries than any
// table holds ("count"), one whose entries lie where nothing is mapped
// ("unmapped"), an entry without a type ("no_type"), an entry whose data
// lies where nothing is mapped ("data"), two entries of one type and number
// ("twice"); a whole table of two resources otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/platform.h"
#include "tests/failing_server.h"

namespace {

using host::ResourceEntry;
using host::ResourceTable;

constexpr unsigned char kBytes[] = {'{', '}'};
// An address no process maps: the first page.
const auto* const kNowhere = reinterpret_cast<const unsigned char*>(std::uintptr_t{16});

ResourceEntry g_entries[] = {{"VERSION", 1, kBytes, sizeof kBytes}, {"VERSION", 2, kBytes, sizeof kBytes}};
ResourceEntry& g_entry = g_entries[0];
ResourceTable g_table{g_entries, 2};

}  // namespace

extern "C" {
__attribute__((visibility("default"))) const ResourceTable* QrvModuleResources() {
  const char* asked = std::getenv("QRV_RESOURCE_TABLE");
  const auto is = [asked](const char* what) { return asked && std::strcmp(asked, what) == 0; };
  if (is("none")) return nullptr;
  if (is("no_entries")) g_table = {nullptr, 3};
  if (is("count")) g_table.count = std::size_t{1} << 40;
  if (is("unmapped")) g_table = {reinterpret_cast<const ResourceEntry*>(kNowhere), 2};
  if (is("no_type")) g_entry.type = nullptr;
  if (is("data")) g_entry.data = kNowhere;
  if (is("twice")) g_entries[1].id = 1;
  return &g_table;
}
}
