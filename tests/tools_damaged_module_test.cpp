// A module file whose program headers or dynamic section the system loader
// trusts and cannot cope with (it faults, or stops the process with "Inconsistency
// detected by ld.so"), or takes without a word and leaves the module to fault
// later, is refused by the tools with exit 1 and a message naming the file and
// the damage, and the registry store stays as it was. The damaged files are made
// here from the built module, each with one field changed as a damaged copy
// would have it.
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/modules/module_file.h"
#include "tests/command_support.h"
#include "tests/damaged_copies.h"
#include "tests/grown_library.h"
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
// Every hash table's tag (a file may have both kinds), so that none is left.
bool HashTableTagsByteChanged(std::string& file) {
  // A tag no loader knows (DT_GNU_HASH's high bytes are all set already).
  const bool gnu = ChangeDynamicEntry(file, DT_GNU_HASH, [](Elf64_Dyn& d) { d.d_tag = 0x6ffffef4; });
  const bool sysv = ChangeDynamicEntry(file, DT_HASH, TagByteChanged);
  return gnu || sysv;
}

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

// The file offset of the named section's header; 0 when there is none.
std::uint64_t SectionHeader(const std::string& file, const std::string& name) {
  const auto eh = Get<Elf64_Ehdr>(file, 0);
  const auto names = Get<Elf64_Shdr>(file, eh.e_shoff + std::uint64_t{eh.e_shstrndx} * eh.e_shentsize);
  for (std::uint64_t i = 0, at = eh.e_shoff; i < eh.e_shnum; ++i, at += eh.e_shentsize)
    if (file.compare(names.sh_offset + Get<Elf64_Shdr>(file, at).sh_name, name.size() + 1, name.c_str(),
                     name.size() + 1) == 0)
      return at;
  return 0;
}

// The section header of the named section; nullopt when there is none.
std::optional<Elf64_Shdr> Section(const std::string& file, const std::string& name) {
  const std::uint64_t at = SectionHeader(file, name);
  if (at == 0) return std::nullopt;
  return Get<Elf64_Shdr>(file, at);
}

// A section the loader never maps made one it maps, as objcopy adds one:
// where the program headers map no section at its address from its bytes
// (at address 0, its bytes past the segments), the file does not tell
// whether the section's header or a program header is wrong.
bool CommentSectionMadeAllocated(std::string& file) {
  return Change<Elf64_Shdr>(file, SectionHeader(file, ".comment"), [](Elf64_Shdr& s) { s.sh_flags |= SHF_ALLOC; });
}

// The file offset of a hash-table word: the GNU table's header is four words,
// its bloom filter `bloom` 64-bit words, then the buckets, then the chains.
struct GnuHashLayout {
  std::uint64_t buckets, chains;
  std::uint32_t nbuckets, symbias;
};
std::optional<GnuHashLayout> GnuHash(const std::string& file) {
  const auto s = Section(file, ".gnu.hash");
  if (!s) return std::nullopt;
  const auto nbuckets = Get<std::uint32_t>(file, s->sh_offset), symbias = Get<std::uint32_t>(file, s->sh_offset + 4);
  const std::uint64_t buckets = s->sh_offset + 16 + 8 * std::uint64_t{Get<std::uint32_t>(file, s->sh_offset + 8)};
  return GnuHashLayout{buckets, buckets + 4 * std::uint64_t{nbuckets}, nbuckets, symbias};
}

// One byte of the bloom filter that has bits set, cleared: every bit was set
// by a symbol the file defines, which the filter then says it lacks.
bool BloomByteCleared(std::string& file) {
  const auto s = Section(file, ".gnu.hash");
  const auto layout = GnuHash(file);
  if (!s || !layout) return false;
  for (std::uint64_t at = s->sh_offset + 16; at < layout->buckets; ++at)
    if (file[at] != 0) {
      file[at] = 0;
      return true;
    }
  return false;
}

// The first symbol of a bucket's chain is then passed over.
bool BucketByteChanged(std::string& file) {
  const auto layout = GnuHash(file);
  if (!layout) return false;
  for (std::uint32_t b = 0; b < layout->nbuckets; ++b)
    if (Get<std::uint32_t>(file, layout->buckets + 4 * b) != 0) {
      ++file[layout->buckets + 4 * b];
      return true;
    }
  return false;
}

// A hashed symbol's hash value no longer its name's (the bit that ends a chain kept).
bool ChainValueByteChanged(std::string& file) {
  const auto layout = GnuHash(file);
  if (!layout) return false;
  file[layout->chains] = static_cast<char>(file[layout->chains] ^ 0x10);
  return true;
}

// A header that claims more buckets than any file holds: read as it claims,
// the table would run far beyond the file.
bool BucketCountHuge(std::string& file) {
  const auto s = Section(file, ".gnu.hash");
  if (!s) return false;
  Put(file, s->sh_offset, std::uint32_t{0xffffffff});
  return true;
}

// The dynamic symbol the file defines with weak binding (a template
// instantiation its own code calls through the PLT), else any it defines
// globally: its index and entry's file offset.
std::optional<std::pair<std::uint64_t, std::uint64_t>> DefinedSymbol(const std::string& file) {
  const auto dynsym = Section(file, ".dynsym");
  if (!dynsym) return std::nullopt;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> global;
  for (std::uint64_t i = 1; i < dynsym->sh_size / sizeof(Elf64_Sym); ++i) {
    const std::uint64_t at = dynsym->sh_offset + i * sizeof(Elf64_Sym);
    const auto sym = Get<Elf64_Sym>(file, at);
    if (sym.st_shndx == SHN_UNDEF || sym.st_value == 0 || ELF64_ST_TYPE(sym.st_info) != STT_FUNC) continue;
    if (ELF64_ST_BIND(sym.st_info) == STB_WEAK) return std::pair{i, at};
    if (ELF64_ST_BIND(sym.st_info) == STB_GLOBAL && !global) global = std::pair{i, at};
  }
  return global;
}

// The loader then looks for the changed name, which the hash table does not hold.
bool DefinedNameByteChanged(std::string& file) {
  const auto symbol = DefinedSymbol(file);
  const auto dynstr = Section(file, ".dynstr");
  if (!symbol || !dynstr) return false;
  const std::uint64_t name = dynstr->sh_offset + Get<Elf64_Sym>(file, symbol->second).st_name;
  file[name + 2] = static_cast<char>(file[name + 2] ^ 0x01);
  return true;
}

// The dynamic symbol entry's file offset of the named symbol the file
// defines, or of the one it takes from another file (undefined).
std::optional<std::uint64_t> NamedSymbol(const std::string& file, const std::string& wanted, bool defined) {
  const auto dynsym = Section(file, ".dynsym");
  const auto dynstr = Section(file, ".dynstr");
  if (!dynsym || !dynstr) return std::nullopt;
  for (std::uint64_t at = dynsym->sh_offset; at + sizeof(Elf64_Sym) <= dynsym->sh_offset + dynsym->sh_size;
       at += sizeof(Elf64_Sym)) {
    const auto sym = Get<Elf64_Sym>(file, at);
    if ((sym.st_shndx != SHN_UNDEF) == defined &&
        file.compare(dynstr->sh_offset + sym.st_name, wanted.size() + 1, wanted.c_str(), wanted.size() + 1) == 0)
      return at;
  }
  return std::nullopt;
}
std::optional<std::uint64_t> UndefinedSymbol(const std::string& file, const std::string& wanted) {
  return NamedSymbol(file, wanted, false);
}

// The C library's __cxa_finalize, weakly bound, then becomes 0: the module's
// destructors are not run when it is unloaded, and what they would have
// removed runs at exit from code no longer mapped.
bool WeakImportNameByteChanged(std::string& file) {
  const auto at = UndefinedSymbol(file, "__cxa_finalize");
  const auto dynstr = Section(file, ".dynstr");
  if (!at || !dynstr) return false;
  file[dynstr->sh_offset + Get<Elf64_Sym>(file, *at).st_name + 6] = 'z';
  return true;
}

// A reference made hidden: the loader takes it from the file itself, at its address 0.
bool ImportMadeHidden(std::string& file) {
  const auto at = UndefinedSymbol(file, "memcpy");
  if (!at) return false;
  return Change<Elf64_Sym>(file, *at, [](Elf64_Sym& s) { s.st_other = STV_HIDDEN; });
}

// The loader would then give the module memcpy where it calls memset.
bool ImportNamedAsAnother(std::string& file) {
  const auto memset = UndefinedSymbol(file, "memset"), memcpy = UndefinedSymbol(file, "memcpy");
  if (!memset || !memcpy) return false;
  const auto name = Get<Elf64_Sym>(file, *memcpy).st_name;
  return Change<Elf64_Sym>(file, *memset, [&](Elf64_Sym& s) { s.st_name = name; });
}

// Version index 1 (global) made 0x4001, an index the file gives no version.
bool VersionIndexOfNoVersion(std::string& file) {
  const auto symbol = DefinedSymbol(file);
  const auto versym = Section(file, ".gnu.version");
  if (!symbol || !versym) return false;
  file[versym->sh_offset + 2 * symbol->first + 1] = 0x40;
  return true;
}

// A classic hash table of one bucket whose chain leads from symbol 1 back
// to symbol 1: the loader looks any other name up forever.
bool HashChainPointingToItself(std::string& file) {
  const auto s = Section(file, ".gnu.hash");
  const auto dynsym = Section(file, ".dynsym");
  if (!s || !dynsym || !ChangeDynamicEntry(file, DT_GNU_HASH, [](Elf64_Dyn& d) { d.d_tag = DT_HASH; })) return false;
  const std::uint32_t words[] = {1, static_cast<std::uint32_t>(dynsym->sh_size / sizeof(Elf64_Sym)), 1, 0, 1};
  for (std::size_t i = 0; i < std::size(words); ++i) Put(file, s->sh_offset + 4 * i, words[i]);
  return true;
}

// The file offset of the first entry of the named relocation section that
// `pick` accepts, and of the one after it that it accepts too; 0 for none.
std::pair<std::uint64_t, std::uint64_t> RelocationEntries(const std::string& file, const std::string& section,
                                                          const std::function<bool(const Elf64_Rela&)>& pick) {
  std::pair<std::uint64_t, std::uint64_t> found{0, 0};
  const auto s = Section(file, section);
  if (!s) return found;
  for (std::uint64_t at = s->sh_offset; at + sizeof(Elf64_Rela) <= s->sh_offset + s->sh_size; at += sizeof(Elf64_Rela))
    if (pick(Get<Elf64_Rela>(file, at))) {
      if (found.first != 0) return {found.first, at};
      found.first = at;
    }
  return found;
}
bool IsPltSlot(const Elf64_Rela& r) { return ELF64_R_TYPE(r.r_info) == R_X86_64_JUMP_SLOT; }
bool IsRelative(const Elf64_Rela& r) { return ELF64_R_TYPE(r.r_info) == R_X86_64_RELATIVE; }

void NameSymbol(Elf64_Rela& r, std::uint64_t symbol) { r.r_info = ELF64_R_INFO(symbol, ELF64_R_TYPE(r.r_info)); }

// PLT slots are bound when first called, long after the trial load: the
// loader then reads a symbol beyond the table, or takes symbol 0 (the
// module's own address 0), or gives the call another function.
bool PltSlotSymbolBeyondTheTable(std::string& file) {
  return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.plt", IsPltSlot).first,
                            [](Elf64_Rela& r) { NameSymbol(r, 0xff29); });
}
bool PltSlotNamingNoSymbol(std::string& file) {
  return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.plt", IsPltSlot).first,
                            [](Elf64_Rela& r) { NameSymbol(r, 0); });
}
bool PltSlotOfAnotherFunction(std::string& file) {
  const auto [first, second] = RelocationEntries(file, ".rela.plt", IsPltSlot);
  if (first == 0) return false;
  const auto symbol = ELF64_R_SYM(Get<Elf64_Rela>(file, first).r_info);
  return Change<Elf64_Rela>(file, second, [&](Elf64_Rela& r) { NameSymbol(r, symbol); });
}

// A PLT slot given to a symbol of data: the call jumps into it.
bool PltSlotOfAnObject(std::string& file) {
  const auto dynsym = Section(file, ".dynsym");
  if (!dynsym) return false;
  for (std::uint64_t i = 1; i < dynsym->sh_size / sizeof(Elf64_Sym); ++i)
    if (ELF64_ST_TYPE(Get<Elf64_Sym>(file, dynsym->sh_offset + i * sizeof(Elf64_Sym)).st_info) == STT_OBJECT)
      return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.plt", IsPltSlot).first,
                                [&](Elf64_Rela& r) { NameSymbol(r, i); });
  return false;
}

// The stub of the first PLT slot then jumps through a GOT word left
// unrelocated, and the loader's own word is overwritten.
bool PltSlotMovedIntoTheLoadersWords(std::string& file) {
  return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.plt", IsPltSlot).first,
                            [](Elf64_Rela& r) { r.r_offset -= 8; });
}

// A PLT slot of a kind the loader applies as it is, or not at all, when the
// module is bound at once: the slot keeps the file's value.
bool PltSlotMadeRelative(std::string& file) {
  return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.plt", IsPltSlot).first,
                            [](Elf64_Rela& r) { r.r_info = ELF64_R_INFO(ELF64_R_SYM(r.r_info), R_X86_64_RELATIVE); });
}

// The loader takes the last entry of a tag: a second DT_PLTRELSZ of 0 in
// place of the end of the dynamic section leaves every PLT slot unbound.
bool SecondPltRelocationSize0(std::string& file) {
  return ChangeDynamicEntry(file, DT_NULL, [](Elf64_Dyn& d) {
    d.d_tag = DT_PLTRELSZ;
    d.d_un.d_val = 0;
  });
}

// The loader writes wherever a relocation says: beyond the module's
// segments, or into its read-only headers.
bool RelocationFarOutsideTheSegments(std::string& file) {
  return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.dyn", IsRelative).second,
                            [](Elf64_Rela& r) { r.r_offset = 0xffffffff0000; });
}
bool RelativeRelocationIntoTheHeader(std::string& file) {
  return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.dyn", IsRelative).first,
                            [](Elf64_Rela& r) { r.r_offset = 0x10; });
}

// A local reference: the loader takes it from the file itself, at its address 0.
bool ImportMadeLocal(std::string& file) {
  const auto at = UndefinedSymbol(file, "memcpy");
  if (!at) return false;
  return Change<Elf64_Sym>(file, *at, [](Elf64_Sym& s) { s.st_info = ELF64_ST_INFO(STB_LOCAL, STT_FUNC); });
}

// The dynamic symbol entries' file offsets of two functions the file takes
// from other files: one from the host library, its version taken away (as
// every module took the library's functions before the library had an
// interface version), and one with a version (from the C or C++ library).
struct ImportPair {
  std::uint64_t unversioned, versioned;
};
std::optional<ImportPair> UnversionedAndVersionedImports(std::string& file) {
  const auto dynsym = Section(file, ".dynsym");
  const auto dynstr = Section(file, ".dynstr");
  const auto versym = Section(file, ".gnu.version");
  if (!dynsym || !dynstr || !versym) return std::nullopt;
  std::uint64_t host = 0, hostVersion = 0, versioned = 0;
  for (std::uint64_t i = 1; i < dynsym->sh_size / sizeof(Elf64_Sym); ++i) {
    const std::uint64_t at = dynsym->sh_offset + i * sizeof(Elf64_Sym);
    const auto sym = Get<Elf64_Sym>(file, at);
    if (sym.st_shndx != SHN_UNDEF || ELF64_ST_TYPE(sym.st_info) != STT_FUNC) continue;
    const bool fromHost = file.compare(dynstr->sh_offset + sym.st_name, 6, "_ZN4ho") == 0;
    if (fromHost && host == 0) {
      host = at;
      hostVersion = versym->sh_offset + 2 * i;
    }
    if (!fromHost && versioned == 0 && (Get<std::uint16_t>(file, versym->sh_offset + 2 * i) & 0x7fff) >= 2)
      versioned = at;
  }
  if (host == 0 || versioned == 0) return std::nullopt;
  if (!Change<std::uint16_t>(file, hostVersion, [](std::uint16_t& v) { v = 1; })) return std::nullopt;
  return ImportPair{host, versioned};
}

// The loader binds both entries of the name to whichever definition it finds
// first: a call of the host library lands in the C++ library, or the other way round.
bool UnversionedImportNamedAsAVersionedOne(std::string& file) {
  const auto imports = UnversionedAndVersionedImports(file);
  if (!imports) return false;
  const auto name = Get<Elf64_Sym>(file, imports->versioned).st_name;
  return Change<Elf64_Sym>(file, imports->unversioned, [&](Elf64_Sym& s) { s.st_name = name; });
}
bool VersionedImportNamedAsAnUnversionedOne(std::string& file) {
  const auto imports = UnversionedAndVersionedImports(file);
  if (!imports) return false;
  const auto name = Get<Elf64_Sym>(file, imports->unversioned).st_name;
  return Change<Elf64_Sym>(file, imports->versioned, [&](Elf64_Sym& s) { s.st_name = name; });
}

// The range made read-only grown over pages of the data after it, which the
// module writes, or moved onto its code.
bool RelroRangeGrownOverTheData(std::string& file) {
  return Change<Elf64_Phdr>(file, ProgramHeader(file, [](const Elf64_Phdr& p) { return p.p_type == PT_GNU_RELRO; }),
                            [](Elf64_Phdr& p) { p.p_memsz += 0x3010; });
}
bool RelroRangeMovedOntoTheCode(std::string& file) {
  const std::uint64_t code =
      ProgramHeader(file, [](const Elf64_Phdr& p) { return p.p_type == PT_LOAD && (p.p_flags & PF_X) != 0; });
  if (code == 0) return false;
  const auto text = Get<Elf64_Phdr>(file, code);
  return Change<Elf64_Phdr>(file, ProgramHeader(file, [](const Elf64_Phdr& p) { return p.p_type == PT_GNU_RELRO; }),
                            [&](Elf64_Phdr& p) {
                              p.p_vaddr = p.p_paddr = text.p_vaddr;
                              p.p_memsz = p.p_filesz = 0x2000;
                            });
}

// An entry point the tools call changed so that the loader answers no
// address of the module's code for it: the trial load only looks it up, and
// the tool would then jump to a thread-local variable's place, to an
// absolute value that does not move with the module, or into its data.
bool EntryPointChanged(std::string& file, const std::string& name, const std::function<void(Elf64_Sym&)>& change) {
  const auto at = NamedSymbol(file, name, true);
  return at && Change(file, *at, change);
}
bool EntryPointMadeThreadLocal(std::string& file) {
  return EntryPointChanged(file, "DllGetClassObject",
                           [](Elf64_Sym& s) { s.st_info = ELF64_ST_INFO(ELF64_ST_BIND(s.st_info), STT_TLS); });
}
bool EntryPointMadeAbsolute(std::string& file) {
  return EntryPointChanged(file, "DllRegisterServer", [](Elf64_Sym& s) { s.st_shndx = SHN_ABS; });
}
bool ResourceEntryPointMadeData(std::string& file) {
  return EntryPointChanged(file, "QrvModuleResources",
                           [](Elf64_Sym& s) { s.st_info = ELF64_ST_INFO(ELF64_ST_BIND(s.st_info), STT_OBJECT); });
}
bool EntryPointMovedIntoTheReadOnlyData(std::string& file) {
  const auto rodata = Section(file, ".rodata");
  return rodata && EntryPointChanged(file, "DllCanUnloadNow", [&](Elf64_Sym& s) { s.st_value = rodata->sh_addr; });
}

bool IsAbsolute(const Elf64_Rela& r) { return ELF64_R_TYPE(r.r_info) == R_X86_64_64; }

// The first absolute relocation (of an address the module takes from
// another file) made another kind, naming the same symbol: a copy of data
// into an executable's own, or a 32-bit address the loader cuts (it warns
// and goes on), or a thread-local kind for a symbol that is no thread-local
// variable, whose place the code then reads far from any variable.
template <unsigned kKind>
bool AbsoluteRelocationMade(std::string& file) {
  return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.dyn", IsAbsolute).first,
                            [](Elf64_Rela& r) { r.r_info = ELF64_R_INFO(ELF64_R_SYM(r.r_info), kKind); });
}
// The module number of a thread-local block of its own (symbol 0), where the
// module has no thread-local segment: the loader gives none, and the code's
// look-up of a variable there faults.
bool AbsoluteRelocationMadeModuleNumberOfItsOwn(std::string& file) {
  return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.dyn", IsAbsolute).first,
                            [](Elf64_Rela& r) { r.r_info = ELF64_R_INFO(0, R_X86_64_DTPMOD64); });
}
bool PltSlotMadeThreadLocalDescriptor(std::string& file) {
  return Change<Elf64_Rela>(file, RelocationEntries(file, ".rela.plt", IsPltSlot).first,
                            [](Elf64_Rela& r) { r.r_info = ELF64_R_INFO(ELF64_R_SYM(r.r_info), R_X86_64_TLSDESC); });
}

TEST(ToolsDamagedModule, RefusedWithTheLoadersReasonAndTheStoreKept) {
  const std::string loader = "the system loader failed on it: ";
  const std::string unmapped = "lies in no loadable segment: the section's header or a program header is damaged";
  const std::string missed = "its symbol hash table (DT_GNU_HASH) does not find its symbol '";
  const std::string entryPoint = "its symbol table (DT_SYMTAB) gives its entry point '";
  const std::string in32Bits = "an address in 32 bits, which cannot hold one the loader places anywhere in a 64-bit space";
  const std::string noThreadLocal = ", which is no thread-local variable";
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
      {"a section outside the segments made allocated", CommentSectionMadeAllocated, unmapped},
      {"the GNU_RELRO range moved", RelroRangeMoved, "its range made read-only after relocation (GNU_RELRO, at address "},
      {"one byte of DT_PLTREL's tag changed", PltRelocationKindTagByteChanged,
       "its dynamic section has PLT relocations (DT_JMPREL) of no known kind (DT_PLTREL)"},
      {"DT_PLTRELSZ 0", PltRelocationsSize0,
       "its dynamic section names PLT relocations (DT_JMPREL, DT_PLTRELSZ) at "},
      {"one byte of DT_FINI_ARRAY's tag changed", DestructorListTagByteChanged,
       "its dynamic section names its destructors (DT_FINI_ARRAY, DT_FINI_ARRAYSZ) other than its section"},
      {"DT_RELAENT 25", RelocationEntrySize25, loader + "Inconsistency detected by ld.so"},
      {"DT_STRTAB far outside the file's segments", StringTableFarOutside,
       "its string table (DT_STRTAB at 0x"},
      {"one byte of DT_SYMTAB's tag changed", SymbolTableTagByteChanged, loader},
      {"one byte of every hash table's tag changed", HashTableTagsByteChanged,
       "its dynamic section names a symbol table (DT_SYMTAB) but no symbol hash table (DT_GNU_HASH, DT_HASH)"},
      {"a byte of the bloom filter cleared", BloomByteCleared, missed},
      {"a bucket's first symbol changed", BucketByteChanged, missed},
      {"a hash value of a chain changed", ChainValueByteChanged, missed},
      {"a hash table header claiming 2^32-1 buckets", BucketCountHuge,
       "its symbol hash table (DT_GNU_HASH) claims 4294967295 buckets"},
      {"a byte of a defined symbol's name changed", DefinedNameByteChanged, missed},
      {"a defined symbol's version index naming no version", VersionIndexOfNoVersion,
       "its symbol versions (DT_VERSYM) give its symbol '"},
      {"a byte of a weakly bound import's name changed", WeakImportNameByteChanged,
       loader + "its weakly bound symbol '__cxa_zinalize' (GLIBC_2.2.5) is not found in the libraries it needs"},
      {"an import made hidden", ImportMadeHidden,
       "its symbol table (DT_SYMTAB) gives its symbol 'memcpy', which it takes from another file, a visibility"},
      {"an import's name made another import's", ImportNamedAsAnother,
       "its symbol table (DT_SYMTAB) names two of the symbols it takes from other files 'memcpy'"},
      {"an unversioned import's name made a versioned import's", UnversionedImportNamedAsAVersionedOne,
       "', one with a version and one without"},
      // The host library's function taken without a version, as from a
      // library that carried none.
      {"a versioned import's name made an unversioned import's", VersionedImportNamedAsAnUnversionedOne,
       "it was built against another version of the tools' library"},
      {"the GNU_RELRO range grown over the written data", RelroRangeGrownOverTheData,
       ") does not begin and end where sections do: a program header is damaged"},
      {"the GNU_RELRO range moved onto the code", RelroRangeMovedOntoTheCode,
       "lies in no writable loadable segment: a program header is damaged"},
      {"DT_HASH over a chain that points to itself", HashChainPointingToItself,
       "its symbol hash table (DT_HASH) has a chain that "},
      {"an import made local", ImportMadeLocal,
       "its symbol table (DT_SYMTAB) gives its symbol 'memcpy', which it takes from another file, a local binding"},
      {"a PLT slot's symbol beyond the table", PltSlotSymbolBeyondTheTable,
       "its PLT relocations (DT_JMPREL): entry 0 names symbol 65321, beyond its "},
      {"a PLT slot naming symbol 0", PltSlotNamingNoSymbol, "its PLT relocations (DT_JMPREL): entry 0 names no symbol"},
      {"a PLT slot naming the function of another", PltSlotOfAnotherFunction,
       "its PLT relocations (DT_JMPREL): entry 1 gives a second PLT slot to its symbol '"},
      {"a PLT slot given to a symbol of data", PltSlotOfAnObject,
       "its PLT relocations (DT_JMPREL): entry 0 gives a PLT slot to its symbol '"},
      {"a PLT slot moved into the loader's words of the GOT", PltSlotMovedIntoTheLoadersWords,
       ", which is no slot of the PLT's GOT (DT_PLTGOT 0x"},
      {"a PLT slot made a relative relocation", PltSlotMadeRelative,
       "its PLT relocations (DT_JMPREL): entry 0 is of kind 8, which the PLT does not bind"},
      {"a second DT_PLTRELSZ of 0 after the first", SecondPltRelocationSize0,
       "its dynamic section names PLT relocations (DT_JMPREL, DT_PLTRELSZ) at "},
      {"a relocation far outside the segments", RelocationFarOutsideTheSegments,
       "its relocations (DT_RELA): entry 1 writes at 0xffffffff0000, outside its writable loadable segments"},
      {"a relative relocation into the ELF header", RelativeRelocationIntoTheHeader,
       "its relocations (DT_RELA): entry 0 writes at 0x10, outside its writable loadable segments"},
      {"DllGetClassObject made a thread-local variable", EntryPointMadeThreadLocal,
       entryPoint + "DllGetClassObject' the type of a thread-local variable (6), which is no function the tools can call"},
      {"DllRegisterServer made absolute", EntryPointMadeAbsolute,
       entryPoint + "DllRegisterServer' the section index 0xfff1 (absolute), which names no section of its code"},
      {"QrvModuleResources made data", ResourceEntryPointMadeData,
       entryPoint + "QrvModuleResources' the type of data (1), which is no function the tools can call"},
      {"DllCanUnloadNow moved into the read-only data", EntryPointMovedIntoTheReadOnlyData,
       "its symbol table (DT_SYMTAB) places its entry point 'DllCanUnloadNow' at 0x"},
      {"a PLT slot made a thread-local descriptor", PltSlotMadeThreadLocalDescriptor,
       "its PLT relocations (DT_JMPREL): entry 0 is of the thread-local kind 36 (R_X86_64_TLSDESC) but names its symbol '"},
      {"an absolute relocation made a thread-local offset", AbsoluteRelocationMade<R_X86_64_DTPOFF64>,
       " is of the thread-local kind 17 (R_X86_64_DTPOFF64) but names its symbol '"},
      {"an absolute relocation made a thread-local variable's place from the thread", AbsoluteRelocationMade<R_X86_64_TPOFF64>,
       noThreadLocal},
      {"an absolute relocation made the module number of a thread-local block of its own",
       AbsoluteRelocationMadeModuleNumberOfItsOwn,
       " is of the thread-local kind 16 (R_X86_64_DTPMOD64) for a thread-local variable of its own, but it has no "
       "thread-local segment (PT_TLS)"},
      {"an absolute relocation made a copy", AbsoluteRelocationMade<R_X86_64_COPY>,
       " is of kind 5 (R_X86_64_COPY), which copies data into an executable's own and no shared library has"},
      {"an absolute relocation made one of 32 bits", AbsoluteRelocationMade<R_X86_64_32>,
       " is of kind 10 (R_X86_64_32), " + in32Bits},
      {"an absolute relocation made one of 32 bits, sign-extended", AbsoluteRelocationMade<R_X86_64_32S>,
       " is of kind 11 (R_X86_64_32S), " + in32Bits},
  };
  qrvtest::RunOnDamagedCopies(
      cases, [](const auto& c, std::string& file) { return c.apply(file); },
      [](const auto& c, const qrvtest::DamagedRun& run) {
        const auto& o = run.outcome;
        // 1, the tools' exit for a host error: never the loader's 127, nor a
        // signal's 128 and more (the shell's report of one).
        EXPECT_EQ(o.exit_code, 1) << o.err;
        EXPECT_NE(o.err.find(run.module + ": cannot be loaded: "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        // One line: the loader's (or a sanitizer's) report of many is not passed on whole.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      });
}

TEST(ToolsDamagedModule, ANameTakenInTwoVersionsIsNoDamage) {
  const std::string versions =
      qrvtest::RunCommand("readelf -W --dyn-syms '" QRV_TWO_VERSIONS_FILE "' | grep -c ' UND memcpy'").out;
  ASSERT_EQ(versions, "2\n") << "the library does not take memcpy in two versions";
  qrvtest::TempFolder scratch("two-versions");
  const auto o = qrvtest::RunCommand("'" QRV_DDHOST_FILE "' --module '" QRV_TWO_VERSIONS_FILE "' info",
                                     scratch.Path() + "/err.txt");
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_NE(o.err.find("not an in-process server"), std::string::npos) << o.err;
}

// Nor is a library any common linker made, with any of its common options
// (lld, for one, ends the range made read-only after relocation on a page
// boundary past its writable segment's end): each is checked through, loaded
// and refused only as no server.
TEST(ToolsDamagedModule, WhatTheLinkersMakeIsNoDamage) {
  qrvtest::TempFolder scratch("linked");
  for (const char* library : {QRV_LINKED_FILES}) {
    SCOPED_TRACE(library);
    const auto o = qrvtest::RunCommand("'" QRV_DDHOST_FILE "' --module '" + std::string(library) + "' info",
                                       scratch.Path() + "/err.txt");
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find("not an in-process server"), std::string::npos) << o.err;
  }
}

// The hash functions of the two tables.
std::uint32_t GnuHashOf(std::string_view name) {
  std::uint32_t h = 5381;
  for (const unsigned char c : name) h = h * 33 + c;
  return h;
}

// The names of the dynamic symbols, in table order.
std::vector<std::string> DynamicSymbolNames(const std::string& file) {
  const auto dynsym = Section(file, ".dynsym");
  const auto dynstr = Section(file, ".dynstr");
  std::vector<std::string> names;
  for (std::uint64_t i = 0; dynsym && dynstr && i < dynsym->sh_size / sizeof(Elf64_Sym); ++i)
    names.emplace_back(file.c_str() + dynstr->sh_offset +
                       Get<Elf64_Sym>(file, dynsym->sh_offset + i * sizeof(Elf64_Sym)).st_name);
  return names;
}

// Every hashed symbol put in one bucket, as a table of one bucket (which the
// loader walks as it is) holds them: the GNU table's chain in table order
// with a bloom filter of every bit set, the classic one's from the last
// symbol down to the first (the classic one then used: the GNU table's tag
// made one the loader does not know).
bool OneGnuChain(std::string& file) {
  const auto s = Section(file, ".gnu.hash");
  if (!s) return false;
  const auto names = DynamicSymbolNames(file);
  const auto symbias = Get<std::uint32_t>(file, s->sh_offset + 4), bloom = Get<std::uint32_t>(file, s->sh_offset + 8);
  Put(file, s->sh_offset, std::uint32_t{1});
  std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(s->sh_offset + 16), 8 * bloom, '\xff');
  const std::uint64_t bucket = s->sh_offset + 16 + 8 * std::uint64_t{bloom};
  Put(file, bucket, symbias);
  for (std::size_t i = symbias; i < names.size(); ++i)
    Put(file, bucket + 4 + 4 * (i - symbias), (GnuHashOf(names[i]) & ~1u) | (i + 1 == names.size() ? 1u : 0u));
  return true;
}
bool OneSysvChain(std::string& file) {
  const auto s = Section(file, ".hash");
  if (!s || !ChangeDynamicEntry(file, DT_GNU_HASH, TagByteChanged)) return false;
  const auto symbols = Get<std::uint32_t>(file, s->sh_offset + 4);
  Put(file, s->sh_offset, std::uint32_t{1});
  Put(file, s->sh_offset + 8, symbols - 1);
  for (std::uint32_t i = 0; i < symbols; ++i) Put(file, s->sh_offset + 12 + 4 * std::uint64_t{i}, i == 0 ? 0 : i - 1);
  return true;
}

// A sound library whose 64,000 exported symbols stand in one chain is checked
// in time proportional to its tables (looking each symbol up from the chain's
// head took half a minute), then loaded and refused only as no server.
TEST(ToolsDamagedModule, OneLongHashChainIsCheckedInLinearTime) {
  const struct {
    const char* table;
    bool (*apply)(std::string&);
  } cases[] = {{"DT_GNU_HASH", OneGnuChain}, {"DT_HASH", OneSysvChain}};
  qrvtest::TempFolder scratch("one-chain");
  const std::string library = scratch.Path() + "/many.so";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    std::string file = ReadFile(QRV_MANY_SYMBOLS_FILE);
    ASSERT_GE(DynamicSymbolNames(file).size(), 64'000u);
    ASSERT_TRUE(c.apply(file)) << "the library has no such table";
    WriteFile(library, file);
    const auto start = qrvtest::ProcessorTime(RUSAGE_CHILDREN);
    const auto o = qrvtest::RunCommand("'" QRV_DDHOST_FILE "' --module '" + library + "' info",
                                       scratch.Path() + "/err.txt");
    const auto took = qrvtest::ProcessorTime(RUSAGE_CHILDREN) - start;
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find("not an in-process server"), std::string::npos) << o.err;
    EXPECT_LT(took, std::chrono::seconds(10));
  }
}

// A file of 2,000 loadable segments, each mapping the whole file, whose
// version needs (DT_VERNEED) lead from one segment to the next, beyond the
// last: the check reads the file once, however many segments map it, and
// names the damage under a memory limit far below 2,000 copies of it. Run
// with the tools built without sanitizers (QRV_PLAIN_TOOLS), as users run them.
TEST(ToolsDamagedModule, ManySegmentsOfOneFileAreCheckedWithinItsSize) {
  const char* plain = std::getenv("QRV_PLAIN_TOOLS");
  if (!plain || !*plain) GTEST_SKIP() << "QRV_PLAIN_TOOLS names no build without sanitizers";
  std::string file = ReadFile(qrvtest::ModuleFile());
  const auto verneed = DynamicEntry(file, DT_VERNEED);
  ASSERT_NE(verneed, 0u);
  const std::uint64_t first = Get<Elf64_Dyn>(file, verneed).d_un.d_ptr;
  // The segment that holds it maps the address `first` from the file offset `at`.
  const std::uint64_t holder = ProgramHeader(file, [&](const Elf64_Phdr& p) {
    return p.p_type == PT_LOAD && first >= p.p_vaddr && first < p.p_vaddr + p.p_filesz;
  });
  ASSERT_NE(holder, 0u);
  const auto held = Get<Elf64_Phdr>(file, holder);
  const std::uint64_t at = first - held.p_vaddr + held.p_offset;
  constexpr std::uint32_t kSegments = 2000;
  auto eh = Get<Elf64_Ehdr>(file, 0);
  const std::uint64_t phoff = (file.size() + 7) / 8 * 8;
  const std::uint64_t size = phoff + (std::uint64_t{eh.e_phnum} + kSegments) * sizeof(Elf64_Phdr);
  // Past the module's own image and the file: each segment k maps the file at
  // first - at + k * step, so the entry's next one lies in the next segment.
  const std::uint64_t step = (std::max<std::uint64_t>(size, first) + 0x20000) / 0x10000 * 0x10000;
  ASSERT_LT(step, std::uint64_t{1} << 32);
  Put(file, at + offsetof(Elf64_Verneed, vn_next), static_cast<std::uint32_t>(step));
  std::string headers = file.substr(eh.e_phoff, std::uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr));
  for (std::uint32_t k = 1; k <= kSegments; ++k) {
    Elf64_Phdr p{};
    p.p_type = PT_LOAD;
    p.p_flags = PF_R;
    p.p_vaddr = p.p_paddr = first - at + k * step;
    p.p_filesz = p.p_memsz = size;
    p.p_align = 0x1000;
    headers.append(reinterpret_cast<const char*>(&p), sizeof p);
  }
  file.resize(phoff);
  file += headers;
  ASSERT_EQ(file.size(), size);
  eh.e_phoff = phoff;
  eh.e_phnum = static_cast<Elf64_Half>(eh.e_phnum + kSegments);
  Put(file, 0, eh);

  qrvtest::TempFolder scratch("many-segments");
  const std::string module = scratch.Path() + "/segs2000.so";
  WriteFile(module, file);
  const auto o = qrvtest::RunCommand("QRV_REGISTRY_FILE='" + scratch.Path() + "/store.json' prlimit --as=" +
                                         std::to_string(1024L * 1024 * 1024) + " '" + plain + "/ddhost' --module '" +
                                         module + "' info",
                                     scratch.Path() + "/err.txt");
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_NE(o.err.find(module + ": cannot be loaded: its version needs (DT_VERNEED) run beyond its file"),
            std::string::npos)
      << o.err;
}

// A module whose constructor ends the process is refused with the status it
// gave, by each tool: 0 (the trial has not got through, whatever its status
// says), or one a trial could once take for its own word (99 was once its
// status for memory that ran out, 208 to 214 how it ended). The tool itself
// never loads the file.
TEST(ToolsDamagedModule, ALoadThatEndsTheProcessIsRefusedWithItsStatus) {
  const std::string libraries[] = {QRV_EXITING_FILES};
  const std::string statuses[] = {"0", "99", "208", "214"};
  ASSERT_EQ(std::size(libraries), std::size(statuses));
  qrvtest::TempFolder scratch("exiting-module");
  const std::string module = scratch.Path() + "/module.dll", store = scratch.Path() + "/store.json";
  for (std::size_t i = 0; i < std::size(libraries); ++i) {
    SCOPED_TRACE(libraries[i]);
    WriteFile(module, ReadFile(libraries[i]));
    WriteFile(store, "{}");
    const std::string commands[] = {"'" QRV_DDHOST_FILE "' --module '" + module + "' info",
                                    "'" QRV_REGSVR_FILE "' '" + module + "'", "'" QRV_REGSVR_FILE "' -u '" + module + "'"};
    for (const auto& command : commands) {
      SCOPED_TRACE(command);
      const auto o = qrvtest::RunCommand("QRV_REGISTRY_FILE='" + store + "' " + command, scratch.Path() + "/err.txt");
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_NE(o.err.find(module + ": cannot be loaded: its code ended the process while it was loaded (exit status " +
                           statuses[i] + ")\n"),
                std::string::npos)
          << o.err;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      EXPECT_EQ(ReadFile(store), "{}");
    }
  }
}

// A library that is no in-process server is refused from its trial load: its
// code never runs in the tool, whose message is the only line it writes, and
// a signal its code sends to its whole process group does not reach the tool.
TEST(ToolsDamagedModule, ALibraryThatIsNoServerRunsNoCodeInTheTool) {
  qrvtest::TempFolder scratch("no-server");
  const std::string store = scratch.Path() + "/store.json";
  WriteFile(store, "{}");
  const std::string noServer = "not an in-process server (no DllGetClassObject)";
  const std::string signalled = "it ended by signal SIGINT";  // the trial, not the tool
  const std::pair<std::string, std::string> cases[] = {
      {"'" QRV_DDHOST_FILE "' --module '" QRV_PRINTING_FILE "' info", noServer},
      {"'" QRV_REGSVR_FILE "' '" QRV_PRINTING_FILE "'", noServer},
      {"'" QRV_REGSVR_FILE "' -u '" QRV_PRINTING_FILE "'", noServer},
      {"'" QRV_DDHOST_FILE "' --module '" QRV_GROUP_SIGNALLING_FILE "' info", signalled},
      {"'" QRV_REGSVR_FILE "' '" QRV_GROUP_SIGNALLING_FILE "'", signalled},
  };
  for (const auto& [command, says] : cases) {
    SCOPED_TRACE(command);
    // A session of its own, so that a signal to the tool's group reaches no test.
    const auto o =
        qrvtest::RunCommand("QRV_REGISTRY_FILE='" + store + "' setsid -w " + command, scratch.Path() + "/err.txt");
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("library code ran"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(ReadFile(store), "{}");
  }
}

// A module named relatively in a current folder nested so deep that its full
// name passes what the loader takes is refused by that length, before
// anything is loaded or written.
TEST(ToolsDamagedModule, AModuleWhoseFullNameIsTooLongIsRefusedByItsLength) {
  qrvtest::TempFolder scratch("deep-module");
  // Made and entered one step at a time (bash's cd takes a step, not the
  // whole name): no name of the deepest folder is whole.
  const std::string step(200, 'd');
  const std::string steps = std::to_string((PATH_MAX + 100) / (step.size() + 1) + 1);
  WriteFile(scratch.Path() + "/deep.sh", "cd \"$1\" && for i in $(seq " + steps + "); do mkdir -p " + step + " && cd " +
                                             step + " || exit 1; done && shift && eval \"$@\"\n");
  const auto inDeep = [&](const std::string& command, const std::string& err) {
    return qrvtest::RunCommand("bash '" + scratch.Path() + "/deep.sh' '" + scratch.Path() + "' \"" + command + "\"", err);
  };
  ASSERT_EQ(inDeep("cp '" + qrvtest::ModuleFile() + "' m.dll", scratch.Path() + "/err.txt").exit_code, 0);
  const std::string store = scratch.Path() + "/store.json";
  WriteFile(store, "{}");
  for (const std::string tool : {"'" QRV_DDHOST_FILE "' --module m.dll info", "'" QRV_REGSVR_FILE "' m.dll"}) {
    SCOPED_TRACE(tool);
    const auto o = inDeep("QRV_REGISTRY_FILE='" + store + "' " + tool, scratch.Path() + "/err.txt");
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find("m.dll: cannot be loaded: its full name is"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(ReadFile(store), "{}");
  }
  // rm walks a tree deeper than any whole name; the scratch folder's own removal would not.
  EXPECT_EQ(qrvtest::RunCommand("rm -rf '" + scratch.Path() + "/" + step + "'").exit_code, 0);
}

// A module whose loading never ends (here a constructor that never returns;
// the loader itself can hang in a damaged file) is refused once the trial load
// has run for 10 seconds: the tools end, the store unchanged. The three tools
// run side by side, each for its 10 seconds.
TEST(ToolsDamagedModule, ALoadThatNeverEndsIsRefusedAfterTenSeconds) {
  qrvtest::TempFolder scratch("endless-module");
  const std::string module = scratch.Path() + "/module.dll", store = scratch.Path() + "/store.json";
  const auto run = [&](const std::string& command, const std::string& name) {
    return qrvtest::RunCommand("QRV_REGISTRY_FILE='" + store + "' " + command, scratch.Path() + "/" + name);
  };
  WriteFile(module, ReadFile(qrvtest::ModuleFile()));
  ASSERT_EQ(run("'" QRV_REGSVR_FILE "' '" + module + "'", "registered.txt").exit_code, 0);
  const std::string before = ReadFile(store);
  WriteFile(module, ReadFile(QRV_ENDLESS_FILE));

  const std::string commands[] = {
      "'" QRV_DDHOST_FILE "' --module '" + module + "' info",
      "'" QRV_DDHOST_FILE "' --progid QRVTMB_HC9B30201 info",
      "'" QRV_REGSVR_FILE "' '" + module + "'",
  };
  std::vector<std::future<std::pair<qrvtest::CommandOutcomeWithErrors, std::chrono::steady_clock::duration>>> runs;
  for (std::size_t i = 0; i < std::size(commands); ++i)
    runs.push_back(std::async(std::launch::async, [&, i] {
      const auto start = std::chrono::steady_clock::now();
      auto o = run(commands[i], "stderr" + std::to_string(i) + ".txt");
      return std::pair{o, std::chrono::steady_clock::now() - start};
    }));
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    SCOPED_TRACE(commands[i]);
    const auto [o, took] = runs[i].get();
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find(module + ": cannot be loaded: loading it did not end within 10 seconds"), std::string::npos)
        << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    // The bound counts the trial's own running time; what the tool takes
    // besides (a sanitized start-up, three at once on a loaded machine) adds
    // seconds on the clock, never another bound's worth.
    EXPECT_GE(took, std::chrono::seconds(10));
    EXPECT_LT(took, std::chrono::seconds(40));
  }
  EXPECT_EQ(ReadFile(store), before);
}

// The processes whose parent is `pid`.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t each = std::stoi(name);
    const std::string stat = qrvtest::StatLine(each);
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
      children.push_back(each);
  }
  return children;
}

// However the tool ends while its trial load runs, killed included, the
// child that loads the file ends with it.
TEST(ToolsDamagedModule, NoTrialLoadOutlivesTheTool) {
  for (const int sig : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string ddhost = QRV_DDHOST_FILE, module = QRV_ENDLESS_FILE;
    const char* argv[] = {ddhost.c_str(), "--module", module.c_str(), "info", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t tool = 0;
    ASSERT_EQ(posix_spawn(&tool, ddhost.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::vector<pid_t> children;
    for (int tries = 0; tries < 500 && children.empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      children = ChildrenOf(tool);
    }
    ASSERT_FALSE(children.empty()) << "the tool started no trial load";
    // Killed while the child waits in the module's constructor.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(tool, sig);
    int status = 0;
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    for (const pid_t child : children) {
      bool running = true;
      for (int tries = 0; tries < 500 && (running = qrvtest::Running(child)); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_FALSE(running) << "process " << child << " outlived the tool";
      if (running) kill(child, SIGKILL);
    }
  }
}

// The loadable segments' program headers, in their order.
std::vector<Elf64_Phdr> LoadableSegments(const std::string& file) {
  const auto eh = Get<Elf64_Ehdr>(file, 0);
  std::vector<Elf64_Phdr> loads;
  for (std::uint64_t i = 0, at = eh.e_phoff; i < eh.e_phnum; ++i, at += eh.e_phentsize)
    if (const auto p = Get<Elf64_Phdr>(file, at); p.p_type == PT_LOAD) loads.push_back(p);
  return loads;
}

// The reason the check refuses the file, or "" when it passes.
std::string CheckRefusal(const std::string& path) {
  try {
    host::CheckModuleFile(path);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

// A sound library of 40,000 loadable segments more, each holding a section
// of its own, below the segment its 100,000 relocations write into, and its
// relocation section described by 20,000 section headers, is checked in time
// that does not grow with their products (a scan of every segment for each
// relocation and section, and of every section header for each piece of the
// relocation table, took nearly two minutes in the sanitizers' build). Its
// last relocation moved into the last segment added, which is read-only, or
// into the gap above it, is refused.
TEST(ModuleFileCheck, ManySegmentsSectionsAndRelocationsAreCheckedInLinearTime) {
  const std::string library = ReadFile(QRV_MANY_RELOCATIONS_FILE);
  const auto relocations = Section(library, ".rela.dyn");
  ASSERT_TRUE(relocations && relocations->sh_size / sizeof(Elf64_Rela) >= 100'000) << QRV_MANY_RELOCATIONS_FILE;
  const std::uint64_t last = relocations->sh_size / sizeof(Elf64_Rela) - 1;
  const auto grown = [](const std::string& file) { return qrvtest::GrownLibrary(file, 40'000, 20'000); };
  const auto loads = LoadableSegments(grown(library));
  ASSERT_GE(loads.size(), 40'002u);
  const Elf64_Phdr& added = loads[loads.size() - 2];
  const std::string outside = "its relocations (DT_RELA): entry " + std::to_string(last) + " writes at ";
  const struct {
    const char* place;
    std::uint64_t writes;  // the last relocation's place; 0 for its own
    std::string says;
  } cases[] = {
      {"its own", 0, ""},
      {"the last segment added", added.p_vaddr + 8, outside},
      {"the gap above it", added.p_vaddr + added.p_memsz, outside},
  };
  qrvtest::TempFolder scratch("grown-library");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    std::string file = library;
    if (c.writes != 0)
      Change<Elf64_Rela>(file, relocations->sh_offset + last * sizeof(Elf64_Rela),
                         [&](Elf64_Rela& r) { r.r_offset = c.writes; });
    const std::string path = scratch.Path() + "/" + c.place + ".so";
    WriteFile(path, grown(file));
    const auto start = qrvtest::ProcessorTime(RUSAGE_SELF);
    const std::string refusal = CheckRefusal(path);
    EXPECT_LT(qrvtest::ProcessorTime(RUSAGE_SELF) - start, std::chrono::seconds(10));
    if (c.says.empty())
      EXPECT_EQ(refusal, "") << refusal;
    else
      EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
  }
}

// A thread-local relocation of a variable the module takes from another file
// reaches that file's thread-local block, and needs no thread-local segment
// of the module's own (real libraries take the variables of their libraries
// so); one of a variable the module defines reaches its own block, which a
// module without the segment lacks. The first absolute relocation, of an
// address the module takes from another file, is made the place of a
// thread-local variable from the thread (R_X86_64_TPOFF64), its symbol made
// thread-local, or one the module defines named and made so instead.
TEST(ModuleFileCheck, OnlyAThreadLocalVariableOfItsOwnNeedsAThreadLocalSegment) {
  const std::string module = ReadFile(qrvtest::ModuleFile());
  const std::uint64_t relocation = RelocationEntries(module, ".rela.dyn", IsAbsolute).first;
  const auto dynsym = Section(module, ".dynsym");
  ASSERT_TRUE(relocation != 0 && dynsym) << "the built module has no such place";
  const auto symbolAt = [&](std::uint64_t i) { return dynsym->sh_offset + i * sizeof(Elf64_Sym); };
  const std::uint64_t taken = ELF64_R_SYM(Get<Elf64_Rela>(module, relocation).r_info);
  ASSERT_EQ(Get<Elf64_Sym>(module, symbolAt(taken)).st_shndx, SHN_UNDEF);
  std::uint64_t own = 0;
  for (std::uint64_t i = 1; own == 0 && i < dynsym->sh_size / sizeof(Elf64_Sym); ++i)
    if (const auto s = Get<Elf64_Sym>(module, symbolAt(i)); s.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(s.st_info) == STT_OBJECT)
      own = i;
  ASSERT_NE(own, 0u) << "the built module defines no variable";
  const struct {
    const char* variable;
    std::uint64_t symbol;
    std::string says;  // "" for none
  } cases[] = {
      {"taken from another file", taken, ""},
      {"of its own", own,
       "its relocations (DT_RELA): entry " +
           std::to_string((relocation - Section(module, ".rela.dyn")->sh_offset) / sizeof(Elf64_Rela)) +
           " is of the thread-local kind 18 (R_X86_64_TPOFF64) for a thread-local variable of its own, but it has no "
           "thread-local segment (PT_TLS)"},
  };
  qrvtest::TempFolder scratch("thread-local");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    std::string file = module;
    Change<Elf64_Sym>(file, symbolAt(c.symbol),
                      [](Elf64_Sym& s) { s.st_info = ELF64_ST_INFO(ELF64_ST_BIND(s.st_info), STT_TLS); });
    Change<Elf64_Rela>(file, relocation, [&](Elf64_Rela& r) { r.r_info = ELF64_R_INFO(c.symbol, R_X86_64_TPOFF64); });
    const std::string path = scratch.Path() + "/" + std::to_string(c.symbol) + ".dll";
    WriteFile(path, file);
    const std::string refusal = CheckRefusal(path);
    if (c.says.empty())
      EXPECT_EQ(refusal, "") << refusal;
    else
      EXPECT_NE(refusal.find(path + ": cannot be loaded: " + c.says), std::string::npos) << refusal;
  }
}

// Waits until the clock the system dates a file's changes with is far enough
// past the file's last change that a change now would be dated later, as it
// is for any file not written just now.
void WaitUntilSettled(const std::string& path) {
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
  for (timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && !host::ChangeTimeShowsChangesAfter(st.st_ctim, now);)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// How many times the watched file was opened since the last call (the
// system counts two openings in a row that no one has read as one).
int Opened(int watch) {
  int opened = 0;
  alignas(inotify_event) char buf[4096];
  for (ssize_t got; (got = ::read(watch, buf, sizeof buf)) > 0;)
    for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(sizeof(inotify_event)) + reinterpret_cast<inotify_event*>(buf + at)->len)
      opened += (reinterpret_cast<inotify_event*>(buf + at)->mask & IN_OPEN) != 0;
  return opened;
}

// A file found sound is checked once in a process (the tools check it when
// they load it and again when they read its resources): the second check
// does not even open it. Changed since, even in place to the same size and
// modification time, or replaced, it is checked again.
TEST(ModuleFileCheck, ASoundFileIsCheckedOnceUntilItChanges) {
  qrvtest::TempFolder scratch("checked-once");
  const std::string module = scratch.Path() + "/library.so", good = ReadFile(QRV_PRINTING_FILE);
  std::string damaged = good;
  damaged[1] = 'e';
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"rewritten in place, to the same size and modification time",
       [&] {
         struct stat st{};
         ASSERT_EQ(::stat(module.c_str(), &st), 0);
         WriteFile(module, damaged);
         const timespec times[] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, module.c_str(), times, 0), 0);
       }},
      {"replaced", [&] {
         WriteFile(module + ".new", damaged);
         ASSERT_EQ(std::rename((module + ".new").c_str(), module.c_str()), 0);
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    WriteFile(module, good);
    WaitUntilSettled(module);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, module.c_str(), IN_OPEN), 0);
    EXPECT_EQ(CheckRefusal(module), "");
    EXPECT_EQ(Opened(watch), 1);
    EXPECT_EQ(CheckRefusal(module), "");
    EXPECT_EQ(Opened(watch), 0);
    ::close(watch);
    c.apply();
    EXPECT_EQ(CheckRefusal(module), module + ": cannot be loaded: not an ELF file");
  }
}

// Whether a change time shows every change after a check: only where it has
// a finer granule than the second, and the check began at least one granule
// (the largest power of ten dividing its nanoseconds) after it.
TEST(ModuleFileCheck, ARememberedCheckIsTrustedOnlyWhereChangeTimesShowLaterChanges) {
  const struct {
    timespec changed, checkBegan;
    bool shows;
  } cases[] = {
      {{100, 0}, {105, 0}, false},                    // whole seconds: a later change may be dated the same
      {{100, 123'456'789}, {100, 123'456'790}, true},  // to the nanosecond, one later
      {{100, 123'456'789}, {100, 123'456'789}, false}, // checked at the very time of the change
      {{100, 120'000'000}, {100, 125'000'000}, false}, // granules of up to 10 ms: within one
      {{100, 120'000'000}, {100, 130'000'000}, true},  // in the next one
      {{100, 999'999'999}, {101, 0}, true},
      {{100, 5}, {99, 0}, false},                      // a change time in the future
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.changed.tv_sec) + "." + std::to_string(c.changed.tv_nsec) + " checked at " +
                 std::to_string(c.checkBegan.tv_sec) + "." + std::to_string(c.checkBegan.tv_nsec));
    EXPECT_EQ(host::ChangeTimeShowsChangesAfter(c.changed, c.checkBegan), c.shows);
  }
}

// On a file system that keeps times to the second (ext4 with 128-byte
// inodes), a file rewritten within the second of its check, its modification
// time set back, keeps its size and times: it is checked again every time.
TEST(ModuleFileCheck, OnAFileSystemOfWholeSecondsAFileIsCheckedEveryTime) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs the superuser";
  qrvtest::TempFolder scratch("whole-seconds");
  const std::string image = scratch.Path() + "/image", mounted = scratch.Path() + "/mounted";
  std::filesystem::create_directory(mounted);
  if (qrvtest::RunCommand("truncate -s 16M " + qrvtest::Quote(image) + " && mkfs.ext4 -q -F -I 128 " +
                          qrvtest::Quote(image) + " >/dev/null 2>&1")
          .exit_code != 0)
    GTEST_SKIP() << "no mkfs.ext4 here";
  // A mount namespace of this test process's own, which ends with it.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace here";
  if (qrvtest::RunCommand("mount -o loop " + qrvtest::Quote(image) + " " + qrvtest::Quote(mounted) + " 2>/dev/null")
          .exit_code != 0)
    GTEST_SKIP() << "no loop device here";
  const struct Unmount {
    const std::string& at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mounted};
  const std::string module = mounted + "/library.so", good = ReadFile(QRV_PRINTING_FILE);
  std::string damaged = good;
  damaged[1] = 'e';
  // At the start of a second, so that all of it happens within one.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::this_thread::sleep_for(std::chrono::nanoseconds(1'000'000'000 - now.tv_nsec + 10'000'000));
  WriteFile(module, good);
  struct stat st{};
  ASSERT_EQ(::stat(module.c_str(), &st), 0);
  EXPECT_EQ(st.st_ctim.tv_nsec, 0) << "the file system keeps finer times";
  EXPECT_EQ(CheckRefusal(module), "");
  WriteFile(module, damaged);
  const timespec times[] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, module.c_str(), times, 0), 0);
  EXPECT_EQ(CheckRefusal(module), module + ": cannot be loaded: not an ELF file");
}

// A SIGBUS another process sends while a file is checked ends the process by
// that signal, as it does when no file is checked: the check takes a bus
// error only where the file's bytes were lost under it. The process checks
// the file over and over (each time changed, so never taken as checked
// already) and spends nearly all its time within a check, so the signal
// comes during one; a few rounds make that all but certain.
TEST(ModuleFileCheck, ASigbusSentDuringACheckEndsTheProcess) {
  qrvtest::TempFolder scratch("check-signalled");
  const std::string module = scratch.Path() + "/library.so";
  std::filesystem::copy_file(qrvtest::ModuleFile(), module);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t checking = ::fork();
    ASSERT_GE(checking, 0);
    if (checking == 0) {
      // No handler before the check's (the sanitizer's runtime has one), and no core dump.
      ::signal(SIGBUS, SIG_DFL);
      const struct rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      (void)!::write(ready[1], "r", 1);
      for (;;) {
        ::utimensat(AT_FDCWD, module.c_str(), nullptr, 0);
        if (!CheckRefusal(module).empty()) ::_exit(2);
      }
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(checking, SIGBUS);
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; (ended = ::waitpid(checking, &status, WNOHANG)) == 0 && tries < 500; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
      ::kill(checking, SIGKILL);
      ::waitpid(checking, &status, 0);
    }
    EXPECT_EQ(ended, checking) << "the process went on checking";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << status;
  }
}

}  // namespace
