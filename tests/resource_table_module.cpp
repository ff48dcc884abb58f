// An in-process server of the plainest kind whose resource function answers
// what QRV_RESOURCE_TABLE asks: no table ("none"), a table that counts entries
// but points to none ("no_entries"), one that counts more entries than any
// table holds ("count"), one whose entries lie where nothing is mapped
// ("unmapped"), an entry without a type ("no_type"), one whose type ends
// where its mapping ends ("type_at_end", which is whole), one whose type runs
// on into a page nothing is mapped at ("type_cut"), one whose type is longer
// than any ("type_long"), an entry whose data lies where nothing is mapped
// ("data"), two entries of one type and number ("twice"); a whole table of
// two resources otherwise.
#include <sys/mman.h>
#include <unistd.h>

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

// `text` (its end included) placed to end where its page does, the next page
// mapped but never readable.
const char* AtPageEnd(const char* text, std::size_t size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* at = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) std::abort();
  char* end = static_cast<char*>(at) + page;
  ::mprotect(end, page, PROT_NONE);
  std::memcpy(end - size, text, size);
  return end - size;
}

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
  if (is("type_at_end")) g_entry.type = AtPageEnd("VERSION", sizeof "VERSION");
  if (is("type_cut")) g_entry.type = AtPageEnd("VERSION", sizeof "VERSION" - 1);
  if (is("type_long")) g_entry.type = "VERSION_OF_A_TYPE_LONGER_THAN_ANY_RESOURCE_TABLE_HOLDS_IN_ITS_TYPES";
  if (is("data")) g_entry.data = kNowhere;
  if (is("twice")) g_entries[1].id = 1;
  return &g_table;
}
}
