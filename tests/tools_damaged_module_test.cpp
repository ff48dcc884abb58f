// A module file whose program headers or dynamic section the system loader
// trusts and cannot cope with (it faults, or stops the process with "Inconsistency
// detected by ld.so"), or takes without a word and leaves the module to fault
// later, is refused by the tools with exit 1 and a message naming the file and
// the damage, and the registry store stays as it was. The damaged files are made
// here from the built module, each with one field changed as a damaged copy
// would have it.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tests/command_support.h"
#include "tests/host_temp_registry.h"
#include "tests/test_support.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The ELF structures of a module file held in memory, read and written by
// copy: a field's offset in the file says nothing of its alignment here.
template <typename T>
T Get(const std::string& file, std::uint64_t at) {
  T value{};
  if (at > file.size() || sizeof value > file.size() - at) throw std::out_of_range("beyond the module file");
  std::memcpy(&value, file.data() + at, sizeof value);
  return value;
}
template <typename T>
void Put(std::string& file, std::uint64_t at, const T& value) {
  if (at > file.size() || sizeof value > file.size() - at) throw std::out_of_range("beyond the module file");
  std::memcpy(file.data() + at, &value, sizeof value);
}

// The file offset of the first program header `pick` accepts; 0 when none does.
std::uint64_t ProgramHeader(const std::string& file, const std::function<bool(const Elf64_Phdr&)>& pick) {
  const auto eh = Get<Elf64_Ehdr>(file, 0);
  for (std::uint64_t i = 0; i < eh.e_phnum; ++i) {
    const std::uint64_t at = eh.e_phoff + i * eh.e_phentsize;
    if (pick(Get<Elf64_Phdr>(file, at))) return at;
  }
  return 0;
}

// The file offset of the dynamic-section entry with the tag; 0 when there is none.
std::uint64_t DynamicEntry(const std::string& file, Elf64_Sxword tag) {
  const std::uint64_t ph = ProgramHeader(file, [](const Elf64_Phdr& p) { return p.p_type == PT_DYNAMIC; });
  if (ph == 0) return 0;
  const auto dynamic = Get<Elf64_Phdr>(file, ph);
  for (std::uint64_t at = dynamic.p_offset; at + sizeof(Elf64_Dyn) <= dynamic.p_offset + dynamic.p_filesz;
       at += sizeof(Elf64_Dyn)) {
    const auto entry = Get<Elf64_Dyn>(file, at);
    if (entry.d_tag == tag) return at;
    if (entry.d_tag == DT_NULL) break;
  }
  return 0;
}

// Changes the structure at `at` in place; false when there is none (at 0).
template <typename T>
bool Change(std::string& file, std::uint64_t at, const std::function<void(T&)>& change) {
  if (at == 0) return false;
  auto value = Get<T>(file, at);
  change(value);
  Put(file, at, value);
  return true;
}

bool ChangeDynamicEntry(std::string& file, Elf64_Sxword tag, const std::function<void(Elf64_Dyn&)>& change) {
  return Change(file, DynamicEntry(file, tag), change);
}

// One byte of the tag: the loader takes the entry for one it does not know.
void TagByteChanged(Elf64_Dyn& entry) { entry.d_tag |= Elf64_Sxword{0x44} << 16; }

// Each damage changes one field and answers whether the file had it.
bool ExecutableSegmentMadeNull(std::string& file) {
  return Change<Elf64_Phdr>(
      file, ProgramHeader(file, [](const Elf64_Phdr& p) { return p.p_type == PT_LOAD && (p.p_flags & PF_X) != 0; }),
      [](Elf64_Phdr& p) { p.p_type = PT_NULL; });
}

bool RelocationEntrySize25(std::string& file) {
  return ChangeDynamicEntry(file, DT_RELAENT, [](Elf64_Dyn& d) { d.d_un.d_val = 25; });
}

bool StringTableFarOutside(std::string& file) {
  return ChangeDynamicEntry(file, DT_STRTAB, [](Elf64_Dyn& d) { d.d_un.d_ptr += std::uint64_t{1} << 40; });
}

// The file is mapped without a symbol table, which the loader then needs to
// look up the entry points (and dladdr() to answer for an address in the module).
bool SymbolTableTagByteChanged(std::string& file) { return ChangeDynamicEntry(file, DT_SYMTAB, TagByteChanged); }

// The loader takes the rest without a word: the read-only data is mapped
// where its code does not look for it, or not readable, and the PLT
// relocations are skipped, so the module would fault once its code runs (the
// tools read the resources in its read-only data before any of its code).
// The program header of the last read-only segment: the first also holds the headers.
std::uint64_t ReadOnlyData(const std::string& file) {
  const auto eh = Get<Elf64_Ehdr>(file, 0);
  std::uint64_t last = 0;
  for (std::uint64_t i = 0, at = eh.e_phoff; i < eh.e_phnum; ++i, at += eh.e_phentsize)
    if (const auto p = Get<Elf64_Phdr>(file, at); p.p_type == PT_LOAD && p.p_flags == PF_R) last = at;
  return last;
}

bool ReadOnlySegmentMoved(std::string& file) {
  return Change<Elf64_Phdr>(file, ReadOnlyData(file), [](Elf64_Phdr& p) {
    p.p_vaddr += 0x10;
    p.p_paddr += 0x10;
  });
}

bool ReadOnlySegmentUnreadable(std::string& file) {
  return Change<Elf64_Phdr>(file, ReadOnlyData(file), [](Elf64_Phdr& p) { p.p_flags = 0; });
}

// The loader then zero-fills the tail of the segment, where the PLT relocations stand.
bool FirstSegmentCutInTheFile(std::string& file) {
  return Change<Elf64_Phdr>(file, ProgramHeader(file, [](const Elf64_Phdr& p) { return p.p_type == PT_LOAD; }),
                            [](Elf64_Phdr& p) { p.p_filesz -= 0x40; });
}

// The loader then makes read-only what the module writes.
bool RelroRangeMoved(std::string& file) {
  return Change<Elf64_Phdr>(file, ProgramHeader(file, [](const Elf64_Phdr& p) { return p.p_type == PT_GNU_RELRO; }),
                            [](Elf64_Phdr& p) { p.p_vaddr += 0x400000; });
}

bool PltRelocationKindTagByteChanged(std::string& file) { return ChangeDynamicEntry(file, DT_PLTREL, TagByteChanged); }

// The destructors are then not run when the module is unloaded: what they
// would have unregistered runs at exit, from code no longer mapped.
bool DestructorListTagByteChanged(std::string& file) { return ChangeDynamicEntry(file, DT_FINI_ARRAY, TagByteChanged); }

bool PltRelocationsSize0(std::string& file) {
  return ChangeDynamicEntry(file, DT_PLTRELSZ, [](Elf64_Dyn& d) { d.d_un.d_val = 0; });
}

TEST(ToolsDamagedModule, RefusedWithTheLoadersReasonAndTheStoreKept) {
  const std::string loader = "the system loader failed on it: ";
  const std::string unmapped = "lies in no loadable segment: a program header is damaged";
  const struct {
    const char* damage;
    bool (*apply)(std::string&);
    std::string says;  // after "FILE: cannot be loaded: "
  } cases[] = {
      {"the executable loadable segment's program header made PT_NULL", ExecutableSegmentMadeNull, unmapped},
      {"the read-only data segment's address moved", ReadOnlySegmentMoved, unmapped},
      {"the read-only data segment made unreadable", ReadOnlySegmentUnreadable,
       "lies in a loadable segment that is not readable: a program header is damaged"},
      {"the first loadable segment cut short in the file", FirstSegmentCutInTheFile, unmapped},
      {"the GNU_RELRO range moved", RelroRangeMoved, "its range made read-only after relocation (GNU_RELRO, at address "},
      {"one byte of DT_PLTREL's tag changed", PltRelocationKindTagByteChanged,
       "its dynamic section has PLT relocations (DT_JMPREL) of no known kind (DT_PLTREL)"},
      {"DT_PLTRELSZ 0", PltRelocationsSize0,
       "its dynamic section names PLT relocations (DT_JMPREL, DT_PLTRELSZ) at "},
      {"one byte of DT_FINI_ARRAY's tag changed", DestructorListTagByteChanged,
       "its dynamic section names its destructors (DT_FINI_ARRAY, DT_FINI_ARRAYSZ) other than its section"},
      {"DT_RELAENT 25", RelocationEntrySize25, loader + "Inconsistency detected by ld.so"},
      {"DT_STRTAB far outside the file's segments", StringTableFarOutside, loader},
      {"one byte of DT_SYMTAB's tag changed", SymbolTableTagByteChanged, loader},
  };
  // ctest runs the tests side by side: every file in the test's own folder.
  qrvtest::TempFolder scratch("damaged-module");
  const std::string module = scratch.Path() + "/module.dll", store = scratch.Path() + "/store.json";
  const std::string good = ReadFile(qrvtest::ModuleFile());
  ASSERT_FALSE(good.empty()) << qrvtest::ModuleFile();
  auto run = [&](const std::string& command) {
    return qrvtest::RunCommand("QRV_REGISTRY_FILE='" + store + "' " + command, scratch.Path() + "/stderr.txt");
  };

  // The store registers the copy while it is whole; then the copy is damaged
  // in place, as a file on disk is, and the store names a damaged file. A
  // registration or unregistration that went ahead would change the store.
  WriteFile(module, good);
  const auto registered = run("'" QRV_REGSVR_FILE "' '" + module + "'");
  ASSERT_EQ(registered.exit_code, 0) << registered.err;
  const std::string before = ReadFile(store);
  ASSERT_NE(before.find(module), std::string::npos) << before;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    std::string damaged = good;
    ASSERT_TRUE(c.apply(damaged)) << "the built module has no such field";
    WriteFile(module, damaged);
    const std::string commands[] = {
        "'" QRV_DDHOST_FILE "' --module '" + module + "' info",
        "'" QRV_DDHOST_FILE "' --progid QRVTMB_HC9B30201 info",
        "'" QRV_REGSVR_FILE "' '" + module + "'",
        "'" QRV_REGSVR_FILE "' -u '" + module + "'",
    };
    for (const auto& command : commands) {
      SCOPED_TRACE(command);
      const auto o = run(command);
      // 1, the tools' exit for a host error: never the loader's 127, nor a
      // signal's 128 and more (the shell's report of one).
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_NE(o.err.find(module + ": cannot be loaded: "), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
      // One line: the loader's (or a sanitizer's) report of many is not passed on whole.
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      EXPECT_EQ(ReadFile(store), before);
    }
  }
}

}  // namespace
