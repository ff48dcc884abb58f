#include "host/modules/module_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <string_view>
#include <vector>

#include "host/modules/interface_version.h"
#include "host/modules/module_loading.h"
#include "host/modules/platform.h"
#include "host/support/fault_signal.h"
#include "host/support/text.h"
#include "host/support/unique_fd.h"

namespace host {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);
using Dyn = ElfW(Dyn);
using Sym = ElfW(Sym);

// The ELF header of this library as it is mapped: the class, byte order and
// machine of a file this process can load are the ones it was loaded with.
const Ehdr& OwnHeader() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&CheckModuleFile), &info) || !info.dli_fbase)
    throw std::runtime_error("the host library cannot find its own ELF header");
  return *static_cast<const Ehdr*>(info.dli_fbase);
}

std::string Bytes(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

const char* TypeName(unsigned type) {
  switch (type) {
    case ET_REL: return "a relocatable object";
    case ET_EXEC: return "an executable";
    case ET_CORE: return "a core dump";
    default: return "of an unknown ELF type";
  }
}

const char* SegmentName(std::uint32_t type) {
  switch (type) {
    case PT_LOAD: return "loadable segment";
    case PT_DYNAMIC: return "dynamic section";
    case PT_INTERP: return "interpreter name";
    case PT_NOTE: return "note segment";
    case PT_TLS: return "thread-local segment";
    default: return "segment";
  }
}

// [offset, offset + size) lies within a file of `fileSize` bytes, without overflowing.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

std::string Hex(std::uint64_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(n));
  return buf;
}

// Damage the loader accepts without a word and the module's code meets later:
// the loader maps what the program headers say and reads the dynamic section
// as it stands, so a loadable segment whose type, address or access changed
// leaves sections unmapped, misplaced or unreadable, and a relocation table
// whose size or kind changed is silently skipped in part or whole, leaving
// pointers the code then follows unrelocated. The section headers, which the
// loader never reads, say where every section must be and how it is used.

// The first of some loadable segments, in address order, whose part (the
// bytes it maps from the file, or all its memory) holds a range whole. The
// furthest end of a segment's part and those before it rises with the
// segments, so the first segment to reach the range's end is found by halving;
// it holds the range when it begins at or before it, and when it does not,
// none does (every later one begins later still). A file of tens of
// thousands of segments is then searched in a logarithm of their number for
// each of its relocations and sections, where a scan cost their product.
// Segments may be looked up among those of one key (the same shift between
// their file offsets and addresses), each key's in address order.
class Reach {
 public:
  using Part = decltype(Phdr::p_filesz) Phdr::*;  // &Phdr::p_filesz or &Phdr::p_memsz
  using Key = std::uint64_t (*)(const Phdr&);
  Reach(std::vector<const Phdr*> segments, Part part, Key key = nullptr) : segments_(std::move(segments)) {
    const auto keyOf = [&](const Phdr* p) { return key ? key(*p) : 0; };
    std::stable_sort(segments_.begin(), segments_.end(), [&](const Phdr* a, const Phdr* b) { return keyOf(a) < keyOf(b); });
    Wide furthest = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      const Phdr* p = segments_[i];
      if (groups_.empty() || groups_.back().key != keyOf(p)) {
        groups_.push_back({keyOf(p), i});
        furthest = 0;
      }
      ends_.push_back(furthest = std::max(furthest, Wide{p->p_vaddr} + p->*part));
    }
  }
  // The segment (of the key) whose part holds the `size` bytes at `address`; nullptr when none does.
  const Phdr* Holding(std::uint64_t address, std::uint64_t size, std::uint64_t key = 0) const {
    const auto group = std::lower_bound(groups_.begin(), groups_.end(), key,
                                        [](const Group& g, std::uint64_t k) { return g.key < k; });
    if (group == groups_.end() || group->key != key) return nullptr;
    const auto begin = ends_.begin() + static_cast<std::ptrdiff_t>(group->first);
    const auto end = group + 1 == groups_.end() ? ends_.end() : ends_.begin() + static_cast<std::ptrdiff_t>(group[1].first);
    const auto reaching = std::lower_bound(begin, end, Wide{address} + size);
    if (reaching == end) return nullptr;
    const Phdr* p = segments_[static_cast<std::size_t>(reaching - ends_.begin())];
    return p->p_vaddr <= address ? p : nullptr;
  }

 private:
  // An end beyond the last address is still an end.
  __extension__ typedef unsigned __int128 Wide;
  struct Group {
    std::uint64_t key;
    std::size_t first;
  };
  std::vector<const Phdr*> segments_;
  std::vector<Wide> ends_;
  std::vector<Group> groups_;  // by key
};

// The loadable segments, in address order, as the check looks them up.
struct Segments {
  // A segment maps its bytes from the file offset its address less this shift.
  static std::uint64_t Shift(const Phdr& p) { return p.p_offset - p.p_vaddr; }
  // The segments whose access includes `flag` (PF_W, PF_X).
  static std::vector<const Phdr*> Having(const std::vector<const Phdr*>& loads, std::uint32_t flag) {
    std::vector<const Phdr*> having;
    std::copy_if(loads.begin(), loads.end(), std::back_inserter(having), [&](const Phdr* p) { return p->p_flags & flag; });
    return having;
  }
  explicit Segments(std::vector<const Phdr*> all)
      : loads(std::move(all)),
        fileParts(loads, &Phdr::p_filesz),
        memory(loads, &Phdr::p_memsz),
        writable(Having(loads, PF_W), &Phdr::p_memsz),
        code(Having(loads, PF_X), &Phdr::p_filesz),
        filePartsByShift(loads, &Phdr::p_filesz, Shift) {}
  // The segment whose file part holds the `size` bytes at `address`, mapped
  // from the file offset `offset`; nullptr when none does.
  const Phdr* Mapping(std::uint64_t address, std::uint64_t size, std::uint64_t offset) const {
    return filePartsByShift.Holding(address, size, offset - address);
  }

  std::vector<const Phdr*> loads;
  // The code is the part of an executable segment mapped from the file.
  Reach fileParts, memory, writable, code, filePartsByShift;
};

// What a section that no segment holds as it is used says: the file does
// not tell which of the two headers is the wrong one.
constexpr const char* kEitherHeader = "the section's header or a program header is damaged";

// Why a loadable segment cannot hold the section as it is used, or "", and
// whose header says so: a segment that is not readable holds no section, but
// one section the segment's access lacks may be the section's header's fault.
struct Lacking {
  const char* access;
  const char* damaged;
};
Lacking AccessLacking(const Phdr& p, const Shdr& s) {
  if (!(p.p_flags & PF_R)) return {"readable", "a program header is damaged"};
  if ((s.sh_flags & SHF_WRITE) && !(p.p_flags & PF_W)) return {"writable", kEitherHeader};
  if ((s.sh_flags & SHF_EXECINSTR) && !(p.p_flags & PF_X)) return {"executable", kEitherHeader};
  return {"", ""};
}

std::string SectionPlaced(std::size_t i, const Shdr& s, const Segments& segments) {
  // Thread-local zero-filled data has no place of its own in the image.
  if (!(s.sh_flags & SHF_ALLOC) || s.sh_size == 0 || ((s.sh_flags & SHF_TLS) && s.sh_type == SHT_NOBITS)) return "";
  // A section with bytes in the file lies in the part the segment maps from
  // the file (beyond it the segment is zero-filled), at the place it maps
  // them from. A section placed where no segment maps it (as objcopy
  // places a section it adds) cannot be told from a segment moved or cut
  // away from under it.
  const Phdr* holder = s.sh_type == SHT_NOBITS ? segments.memory.Holding(s.sh_addr, s.sh_size)
                                               : segments.Mapping(s.sh_addr, s.sh_size, s.sh_offset);
  const Lacking lacking = holder ? AccessLacking(*holder, s) : Lacking{"", ""};
  if (holder && !*lacking.access) return "";
  const std::string section =
      "its section " + std::to_string(i) + " (at address " + Hex(s.sh_addr) + ", " + Bytes(s.sh_size) + ")";
  if (!holder) return section + " lies in no loadable segment: " + kEitherHeader;
  return section + " lies in a loadable segment that is not " + lacking.access + ": " + lacking.damaged;
}

// The range the loader makes read-only once it has relocated the module
// (GNU_RELRO), judged as the loader applies it: it protects the whole pages
// from the one the range begins in up to the one it ends in (that page left
// writable). Those pages begin in the pages a writable loadable segment maps
// and reach no further than the pages before the next segment (the loader
// reserves the gap between segments, unwritable, with the module), and the
// range begins and ends where sections do: moved or resized, it would take
// away writing from data the module writes, or execution from its code, or,
// beyond the module's pages, fail the load. Some linkers end it on a page
// boundary inside the section after it, or past their segment's end, up to
// the page size they link for.
std::string RelroDefect(const Phdr& relro, const std::vector<const Phdr*>& loads, const std::vector<Shdr>& sh) {
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t start = relro.p_vaddr, size = relro.p_memsz;
  const auto down = [&](std::uint64_t at) { return at / page * page; };
  const auto up = [&](std::uint64_t at) { return at > UINT64_MAX - page ? UINT64_MAX : (at + page - 1) / page * page; };
  const bool fits = size <= UINT64_MAX - start;
  const std::uint64_t end = fits ? start + size : UINT64_MAX;
  const std::uint64_t from = down(start), to = down(end);
  bool inWritable = false;
  for (std::size_t i = 0; fits && i < loads.size(); ++i) {
    const Phdr& p = *loads[i];
    if (!(p.p_flags & PF_W) || p.p_memsz > UINT64_MAX - p.p_vaddr) continue;
    if (from < down(p.p_vaddr) || from >= up(p.p_vaddr + p.p_memsz)) continue;
    // Not into a page the next segment maps, which may hold data it writes.
    const std::uint64_t limit = i + 1 < loads.size() ? down(loads[i + 1]->p_vaddr) : up(p.p_vaddr + p.p_memsz);
    inWritable = to <= limit;
    break;
  }
  if (fits && from >= to) inWritable = true;  // no page made read-only
  const auto bound = [&](std::uint64_t at) {
    return std::any_of(sh.begin(), sh.end(), [&](const Shdr& s) {
      return (s.sh_flags & SHF_ALLOC) && (s.sh_addr == at || s.sh_addr + s.sh_size == at);
    });
  };
  // The linker may end it on a page boundary inside the section after it
  // (the loader protects whole pages only), or in the padding after its last
  // section, up to the smaller page size it links for: no section it does not
  // hold whole reaches into it.
  const bool padded = std::none_of(sh.begin(), sh.end(), [&](const Shdr& s) {
    return (s.sh_flags & SHF_ALLOC) && s.sh_size > 0 && s.sh_addr < end && s.sh_addr + s.sh_size > start &&
           (s.sh_addr < start || s.sh_addr + s.sh_size > end);
  });
  if (inWritable && bound(start) && (bound(end) || end % page == 0 || padded)) return "";
  return "its range made read-only after relocation (GNU_RELRO, at address " + Hex(start) + ", " + Bytes(size) + ") " +
         (inWritable ? "does not begin and end where sections do" : "lies in no writable loadable segment") +
         ": a program header is damaged";
}

// The relocation sections' addresses and sizes, by address, the first of
// each address (none of them empty).
using Extents = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
Extents RelocationSections(const std::vector<Shdr>& sh) {
  Extents sections;
  for (const Shdr& s : sh)
    if ((s.sh_type == SHT_RELA || s.sh_type == SHT_REL) && s.sh_size > 0) sections.emplace_back(s.sh_addr, s.sh_size);
  const auto byAddress = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(sections.begin(), sections.end(), byAddress);
  sections.erase(std::unique(sections.begin(), sections.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 sections.end());
  return sections;
}

// A relocation table the dynamic section names (address and size) is whole
// relocation sections of the file, one after the other: a size cut short,
// to nothing included, leaves relocations undone.
bool IsRelocationSections(std::uint64_t address, std::uint64_t size, const Extents& sections) {
  if (size == 0) return false;
  while (size > 0) {
    const auto next = std::lower_bound(sections.begin(), sections.end(), address,
                                       [](const auto& section, std::uint64_t at) { return section.first < at; });
    if (next == sections.end() || next->first != address || next->second > size) return false;
    address += next->second;
    size -= next->second;
  }
  return true;
}

// ---- the symbols as the loader finds them
//
// The loader looks every symbol up by name through the file's hash table and
// takes the table on trust: a changed byte there, or in a name the file
// defines, makes it miss the module's own definition. A reference the module
// makes to a weak definition of its own (a template instantiation called
// through the PLT) then resolves to address 0 without a word, and the module
// jumps there the first time it calls it; a chain that leads back to itself
// makes the loader search forever. So every symbol the file exports is looked
// up here as the loader walks the tables, every walk bounded, and every read
// held to the file.

// The file's bytes at the addresses its loadable segments map them to: what
// the loader reads at an address the dynamic section gives. The bytes are the
// file's own, mapped once (every segment was found within the file), so
// memory stays within the file's size however many segments map it.
class Image {
 public:
  Image(const unsigned char* file, std::uint64_t size, const Segments& segments)
      : file_(file), size_(size), segments_(segments) {}

  std::uint64_t FileSize() const { return size_; }

  // The `size` bytes at `address`, when they all lie in the part of one
  // segment that is mapped from the file; nullptr otherwise.
  const unsigned char* At(std::uint64_t address, std::uint64_t size) const {
    const Phdr* p = segments_.fileParts.Holding(address, size);
    return p ? file_ + p->p_offset + (address - p->p_vaddr) : nullptr;
  }
  // How many bytes from `address` on lie in one segment's file part.
  std::uint64_t Extent(std::uint64_t address) const {
    const Phdr* p = segments_.fileParts.Holding(address, 1);
    return p ? p->p_filesz - (address - p->p_vaddr) : 0;
  }
  // The loadable segment whose memory holds `size` bytes from `address`, a
  // writable one unless `anySegment`; nullptr where none does.
  const Phdr* Holding(std::uint64_t address, std::uint64_t size, bool anySegment) const {
    return (anySegment ? segments_.memory : segments_.writable).Holding(address, size);
  }
  // Whether a loadable segment spans the address (its end included, where
  // the linker places symbols that mark it).
  bool Spans(std::uint64_t address) const { return segments_.memory.Holding(address, 0) != nullptr; }
  // Whether the address is one of the module's code: in the bytes an
  // executable loadable segment maps from the file.
  bool InCode(std::uint64_t address) const { return segments_.code.Holding(address, 1) != nullptr; }
  template <typename T>
  std::optional<T> Get(std::uint64_t address) const {
    const unsigned char* at = At(address, sizeof(T));
    if (!at) return std::nullopt;
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
  }

 private:
  const unsigned char* file_;
  std::uint64_t size_;
  const Segments& segments_;
};

// The hash functions of the two tables, as the loader computes them.
std::uint32_t GnuHash(std::string_view name) {
  std::uint32_t h = 5381;
  for (const unsigned char c : name) h = h * 33 + c;
  return h;
}
std::uint32_t SysvHash(std::string_view name) {
  std::uint32_t h = 0;
  for (const unsigned char c : name) {
    h = (h << 4) + c;
    const std::uint32_t g = h & 0xf0000000u;
    h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

// A relocation kind no shared library has, and why: a copy of data into an
// executable's own (the loader copies whatever the symbol's definition
// holds over the module's bytes, the size it finds there), and an absolute
// address in 32 bits, which cannot hold one of a module the loader places
// anywhere in a 64-bit space (it cuts the address, warns on standard error
// and goes on). Linkers refuse to make either in a shared library.
struct KindNoLibraryHas {
  const char* name;
  const char* why;
};
constexpr const char* kCopiesIntoAnExecutable = "which copies data into an executable's own and no shared library has";
constexpr const char* kAddressIn32Bits =
    "an address in 32 bits, which cannot hold one the loader places anywhere in a 64-bit space";

// The relocation kinds of this machine the check tells apart: none, a PLT
// slot, a GOT entry, a relative one, the thread-local ones, those no shared
// library has, and the ones that write 4 bytes rather than 8.
#if defined(__x86_64__)
constexpr unsigned kNoRelocation = R_X86_64_NONE, kPltSlot = R_X86_64_JUMP_SLOT, kGotEntry = R_X86_64_GLOB_DAT,
                   kIrelative = R_X86_64_IRELATIVE, kTlsDescriptor = R_X86_64_TLSDESC, kRelative = R_X86_64_RELATIVE;
// The words at the start of the PLT's GOT that the loader keeps for itself.
constexpr std::uint64_t kPltGotReserved = 3;
std::uint64_t RelocationWidth(unsigned type) {
  switch (type) {
    case R_X86_64_32: case R_X86_64_32S: case R_X86_64_PC32: case R_X86_64_DTPOFF32: case R_X86_64_TPOFF32:
      return 4;
    default: return 8;
  }
}
// The name of a thread-local kind the loader applies, or nullptr.
const char* ThreadLocalKind(unsigned type) {
  switch (type) {
    case R_X86_64_DTPMOD64: return "R_X86_64_DTPMOD64";
    case R_X86_64_DTPOFF64: return "R_X86_64_DTPOFF64";
    case R_X86_64_TPOFF64: return "R_X86_64_TPOFF64";
    case R_X86_64_TLSDESC: return "R_X86_64_TLSDESC";
    default: return nullptr;
  }
}
std::optional<KindNoLibraryHas> NoLibraryHas(unsigned type) {
  switch (type) {
    case R_X86_64_COPY: return KindNoLibraryHas{"R_X86_64_COPY", kCopiesIntoAnExecutable};
    case R_X86_64_32: return KindNoLibraryHas{"R_X86_64_32", kAddressIn32Bits};
    case R_X86_64_32S: return KindNoLibraryHas{"R_X86_64_32S", kAddressIn32Bits};
    default: return std::nullopt;
  }
}
#elif defined(__aarch64__)
constexpr unsigned kNoRelocation = R_AARCH64_NONE, kPltSlot = R_AARCH64_JUMP_SLOT, kGotEntry = R_AARCH64_GLOB_DAT,
                   kIrelative = R_AARCH64_IRELATIVE,
                   kTlsDescriptor = R_AARCH64_TLSDESC, kRelative = R_AARCH64_RELATIVE;
constexpr std::uint64_t kPltGotReserved = 3;
std::uint64_t RelocationWidth(unsigned) { return 8; }
const char* ThreadLocalKind(unsigned type) {
  switch (type) {
    case R_AARCH64_TLS_DTPMOD: return "R_AARCH64_TLS_DTPMOD";
    case R_AARCH64_TLS_DTPREL: return "R_AARCH64_TLS_DTPREL";
    case R_AARCH64_TLS_TPREL: return "R_AARCH64_TLS_TPREL";
    case R_AARCH64_TLSDESC: return "R_AARCH64_TLSDESC";
    default: return nullptr;
  }
}
// The loader of this machine applies no absolute relocation of 32 bits: it fails the load itself.
std::optional<KindNoLibraryHas> NoLibraryHas(unsigned type) {
  if (type == R_AARCH64_COPY) return KindNoLibraryHas{"R_AARCH64_COPY", kCopiesIntoAnExecutable};
  return std::nullopt;
}
#else
#error "the relocation kinds of this machine are not known here"
#endif

// Symbol types the loader matches by name (anything else it passes over).
bool TypeLookedUp(unsigned type) {
  return type == STT_NOTYPE || type == STT_OBJECT || type == STT_FUNC || type == STT_COMMON || type == STT_TLS ||
         type == STT_GNU_IFUNC;
}

// The type of a symbol, as a refusal names it.
std::string SymbolTypeName(unsigned type) {
  switch (type) {
    case STT_OBJECT: return "data (" + std::to_string(type) + ")";
    case STT_SECTION: return "a section (" + std::to_string(type) + ")";
    case STT_FILE: return "a file name (" + std::to_string(type) + ")";
    case STT_COMMON: return "common data (" + std::to_string(type) + ")";
    case STT_TLS: return "a thread-local variable (" + std::to_string(type) + ")";
    default: return std::to_string(type);
  }
}

// The names the tools look up in a module and call.
bool IsEntryPoint(std::string_view name) {
  return name == kModuleResourcesSymbol ||
         std::any_of(std::begin(kServerEntryPoints), std::end(kServerEntryPoints),
                     [&](const char* entry) { return name == entry; });
}

class SymbolCheck {
 public:
  // `threadLocalSegment`: whether the file has a thread-local segment (PT_TLS).
  SymbolCheck(const Image& image, const std::map<std::int64_t, std::uint64_t>& tag, const std::vector<Shdr>& sh,
              bool threadLocalSegment)
      : image_(image), tag_(tag), sh_(sh), threadLocalSegment_(threadLocalSegment) {}

  // The reason the loader would not find a symbol the file exports, or "".
  std::string Defect() {
    if (!Has(DT_SYMTAB)) return "";
    // Without a hash table the loader finds none of the symbols, its own entry points included.
    if (!Has(DT_GNU_HASH) && !Has(DT_HASH))
      return "its dynamic section names a symbol table (DT_SYMTAB) but no symbol hash table (DT_GNU_HASH, DT_HASH): "
             "the loader would find none of its symbols";
    symtab_ = tag_.at(DT_SYMTAB);
    if (std::string defect = Strings(); !defect.empty()) return defect;
    if (std::string defect = Has(DT_GNU_HASH) ? GnuTable() : SysvTable(); !defect.empty()) return defect;
    if (!image_.At(symtab_, symbols_ * sizeof(Sym)))
      return "its symbol table (DT_SYMTAB) of " + std::to_string(symbols_) +
             " symbols does not lie within its loadable segments' bytes in the file";
    if (std::string defect = Versions(); !defect.empty()) return defect;
    for (std::uint64_t i = 1; i < symbols_; ++i)
      if (std::string defect = Exported(i); !defect.empty()) return defect;
    return "";
  }

 private:
  bool Has(std::int64_t t) const { return tag_.count(t) != 0; }
  Sym Symbol(std::uint64_t i) {
    Sym s;
    std::memcpy(&s, image_.At(symtab_ + i * sizeof(Sym), sizeof(Sym)), sizeof s);
    return s;
  }
  // A name in the string table, ending within it; nullopt when it does not.
  std::optional<std::string_view> Name(std::uint64_t offset) {
    if (offset >= strsz_) return std::nullopt;
    const char* start = reinterpret_cast<const char*>(strings_) + offset;
    const void* end = std::memchr(start, '\0', strsz_ - offset);
    if (!end) return std::nullopt;
    return std::string_view(start, static_cast<const char*>(end) - start);
  }
  static std::string Quoted(std::string_view name) {
    std::string quoted = "'";
    quoted += Excerpt(name);
    quoted += '\'';
    return quoted;
  }

  std::string Strings() {
    if (!Has(DT_STRTAB)) return "its dynamic section names a symbol table but no string table (DT_STRTAB)";
    const std::uint64_t strtab = tag_.at(DT_STRTAB);
    // The loader never reads the size; the strings must lie in the file all the same.
    strsz_ = Has(DT_STRSZ) ? tag_.at(DT_STRSZ) : image_.Extent(strtab);
    strings_ = image_.At(strtab, strsz_);
    if (!strings_ || strsz_ == 0)
      return "its string table (DT_STRTAB at " + Hex(strtab) + ", " + Bytes(strsz_) +
             ") does not lie within its loadable segments' bytes in the file";
    return "";
  }

  // The number of symbols: the dynamic symbol section's, where the section
  // headers give the table the dynamic section names, else what the hash
  // table reaches.
  std::optional<std::uint64_t> SectionSymbols() const {
    for (const Shdr& s : sh_)
      if (s.sh_type == SHT_DYNSYM && s.sh_addr == symtab_ && s.sh_entsize == sizeof(Sym)) return s.sh_size / sizeof(Sym);
    return std::nullopt;
  }

  // DT_GNU_HASH: a header (buckets, index of the first hashed symbol, bloom
  // words, bloom shift), the bloom filter, the buckets and one hash value per
  // hashed symbol, its lowest bit set on the last of a chain.
  std::string GnuTable() {
    const std::string table = "its symbol hash table (DT_GNU_HASH)";
    const std::uint64_t at = tag_.at(DT_GNU_HASH);
    const unsigned char* header = image_.At(at, 16);
    if (!header) return table + " does not lie within its loadable segments' bytes in the file";
    std::uint32_t h[4];
    std::memcpy(h, header, sizeof h);
    nbuckets_ = h[0];
    symbias_ = h[1];
    bloomWords_ = h[2];
    bloomShift_ = h[3];
    // The loader divides by the bucket count, masks with the bloom word count
    // less one and shifts a native word by the bloom shift.
    if (nbuckets_ == 0 || bloomWords_ == 0 || (bloomWords_ & (bloomWords_ - 1)) != 0 || bloomShift_ >= kBits)
      return table + " is malformed: " + std::to_string(nbuckets_) + " buckets, " + std::to_string(bloomWords_) +
             " bloom words, bloom shift " + std::to_string(bloomShift_);
    bloom_ = at + 16;
    buckets_ = bloom_ + std::uint64_t{bloomWords_} * sizeof(ElfW(Addr));
    chains_ = buckets_ + std::uint64_t{nbuckets_} * 4;
    if (!image_.At(bloom_, chains_ - bloom_))
      return table + " claims " + std::to_string(nbuckets_) + " buckets and " + std::to_string(bloomWords_) +
             " bloom words, more than its file holds";
    std::uint64_t reached = symbias_;
    if (const auto counted = SectionSymbols()) {
      reached = *counted;
    } else {
      // Every chain runs on to the first hash value that ends one: the
      // chains' ends, walked once each, give the number of symbols.
      std::uint64_t end = 0;
      for (std::uint32_t b = 0; b < nbuckets_; ++b) {
        const std::uint32_t first = Bucket(b);
        if (first == 0) continue;
        if (first < symbias_) return table + " has a bucket before its first hashed symbol";
        std::uint64_t i = std::max<std::uint64_t>(first, end);
        for (;; ++i) {
          const auto value = image_.Get<std::uint32_t>(chains_ + (i - symbias_) * 4);
          if (!value) return table + " has a chain that runs beyond its file";
          if (*value & 1) break;
        }
        end = std::max(end, i + 1);
      }
      reached = std::max<std::uint64_t>(end, symbias_);
    }
    symbols_ = reached;
    if (symbias_ > symbols_)
      return table + " hashes from symbol " + std::to_string(symbias_) + " on, beyond its " +
             std::to_string(symbols_) + " symbols";
    if (!image_.At(chains_, (symbols_ - symbias_) * 4))
      return table + " does not lie within its loadable segments' bytes in the file";
    for (std::uint32_t b = 0; b < nbuckets_; ++b) {
      const std::uint32_t first = Bucket(b);
      if (first != 0 && (first < symbias_ || first >= symbols_))
        return table + " has a bucket that leads outside its " + std::to_string(symbols_) + " symbols";
    }
    return "";
  }
  // The bloom filter's words are native words.
  static constexpr unsigned kBits = sizeof(ElfW(Addr)) * 8;
  std::uint32_t Bucket(std::uint32_t b) { return *image_.Get<std::uint32_t>(buckets_ + std::uint64_t{b} * 4); }

  // As the loader: the bloom filter first, then the bucket's chain, a symbol
  // whose hash matches but for the lowest bit compared by name.
  std::string GnuFind(std::uint64_t wanted, std::string_view name) {
    // Said only where it misses: every symbol the file exports is looked up.
    const auto missed = [&] { return "its symbol hash table (DT_GNU_HASH) does not find its symbol " + Quoted(name); };
    // The loader computes in a native word: a shift of 32 or more leaves no bits.
    const std::uint64_t hash = GnuHash(name);
    const auto word = *image_.Get<ElfW(Addr)>(bloom_ + ((hash / kBits) & (bloomWords_ - 1)) * sizeof(ElfW(Addr)));
    const unsigned bit1 = hash % kBits;
    const unsigned bit2 = (hash >> bloomShift_) % kBits;
    if (((word >> bit1) & (word >> bit2) & 1) == 0) return missed();
    if (std::string defect = WalkGnuChains(); !defect.empty()) return defect;
    return Found(wanted, name) ? "" : missed();
  }

  // Which symbols a walk from their own bucket reaches, noted once for all
  // (a look-up of each exported symbol from its bucket's head would cost the
  // square of a long chain). A chain is a run of hash values up to one whose
  // lowest bit is set; the loader walks it from the bucket's first symbol and
  // compares the names of those whose value matches the hash.
  std::string WalkGnuChains() {
    if (walked_) return "";
    walked_ = true;
    const std::string table = "its symbol hash table (DT_GNU_HASH)";
    const unsigned char* values = image_.At(chains_, (symbols_ - symbias_) * 4);
    const auto value = [&](std::uint64_t i) {
      std::uint32_t v;
      std::memcpy(&v, values + (i - symbias_) * 4, sizeof v);
      return v;
    };
    // Every walk ends at the table's end: a chain whose last value lost its end bit is damaged.
    std::uint64_t runsEnd = symbias_;  // just past the last value that ends a chain
    for (std::uint64_t i = symbias_; i < symbols_; ++i)
      if (value(i) & 1) runsEnd = i + 1;
    for (std::uint32_t b = 0; b < nbuckets_; ++b)
      if (Bucket(b) != 0 && Bucket(b) >= runsEnd)
        return table + " has a chain that runs past its " + std::to_string(symbols_) + " symbols";
    reached_.assign(symbols_, false);
    for (std::uint64_t i = symbias_, runStart = symbias_; i < symbols_; ++i) {
      if (const auto name = Name(Symbol(i).st_name); name && Defined(i)) {
        const std::uint32_t hash = GnuHash(*name), first = Bucket(hash % nbuckets_);
        reached_[i] = first != 0 && runStart <= first && first <= i && ((value(i) ^ hash) >> 1) == 0;
      }
      if (value(i) & 1) runStart = i + 1;
    }
    return "";
  }

  // DT_HASH: bucket and chain counts, the buckets and one chain link per symbol.
  std::string SysvTable() {
    const std::string table = "its symbol hash table (DT_HASH)";
    const std::uint64_t at = tag_.at(DT_HASH);
    const auto nbuckets = image_.Get<std::uint32_t>(at), nchain = image_.Get<std::uint32_t>(at + 4);
    if (!nbuckets || !nchain) return table + " does not lie within its loadable segments' bytes in the file";
    nbuckets_ = *nbuckets;
    if (nbuckets_ == 0) return table + " is malformed: 0 buckets";
    buckets_ = at + 8;
    chains_ = buckets_ + std::uint64_t{nbuckets_} * 4;
    if (!image_.At(buckets_, (std::uint64_t{nbuckets_} + *nchain) * 4))
      return table + " claims " + std::to_string(nbuckets_) + " buckets and " + std::to_string(*nchain) +
             " chain links, more than its file holds";
    symbols_ = SectionSymbols().value_or(*nchain);
    chainLinks_ = *nchain;
    return "";
  }

  std::string SysvFind(std::uint64_t wanted, std::string_view name) {
    if (std::string defect = WalkSysvChains(); !defect.empty()) return defect;
    return Found(wanted, name) ? "" : "its symbol hash table (DT_HASH) does not find its symbol " + Quoted(name);
  }

  // Each bucket's chain walked once, as the loader walks it, noting the
  // symbols it reaches whose name hashes to that bucket. The linker puts each
  // symbol on one chain: one reached twice is on a chain that leads back
  // into itself (the loader would search it forever) or into another's.
  std::string WalkSysvChains() {
    if (walked_) return "";
    walked_ = true;
    const std::string table = "its symbol hash table (DT_HASH)";
    const std::uint64_t links = std::min(chainLinks_, symbols_);
    std::vector<std::uint32_t> walkedFrom(links, 0);  // bucket + 1
    reached_.assign(symbols_, false);
    for (std::uint32_t b = 0; b < nbuckets_; ++b)
      for (std::uint64_t i = Bucket(b); i != STN_UNDEF; i = *image_.Get<std::uint32_t>(chains_ + i * 4)) {
        if (i >= links) return table + " has a chain that leads past its " + std::to_string(links) + " symbols";
        if (walkedFrom[i] != 0)
          return table + " has a chain that leads " + (walkedFrom[i] == b + 1 ? "back into itself" : "into another");
        walkedFrom[i] = b + 1;
        if (const auto name = Name(Symbol(i).st_name); name && Defined(i))
          reached_[i] = SysvHash(*name) % nbuckets_ == b;
      }
    return "";
  }

  // Whether the loader, looking for symbol `wanted` by its name, finds it or
  // another it takes in its place (one of that name and version reached
  // first), each name and version noted once for all.
  bool Found(std::uint64_t wanted, std::string_view name) {
    if (reached_[wanted]) return true;
    if (!reachedVersions_) {
      reachedVersions_.emplace();
      for (std::uint64_t j = 0; j < symbols_; ++j)
        if (reached_[j]) reachedVersions_->insert({*Name(Symbol(j).st_name), VersionFound(j)});
    }
    return reachedVersions_->count({name, kAnyVersion}) != 0 ||
           (versym_ != 0 && reachedVersions_->count({name, Version(wanted) & 0x7fff}) != 0);
  }
  // The version the loader finds symbol `i` by: any, where the file gives
  // none or the symbol has none (index 0 or 1, not hidden).
  static constexpr std::uint32_t kAnyVersion = 0x10000;
  std::uint32_t VersionFound(std::uint64_t i) {
    if (versym_ == 0) return kAnyVersion;
    const std::uint16_t have = Version(i);
    return (have & 0x8000) == 0 && (have & 0x7fff) < 2 ? kAnyVersion : have & 0x7fff;
  }

  // Whether the loader takes symbol `i` for a name it matches: defined, of a
  // type it looks up, global, weak or unique.
  bool Defined(std::uint64_t i) {
    const Sym s = Symbol(i);
    const unsigned type = ELF64_ST_TYPE(s.st_info), bind = ELF64_ST_BIND(s.st_info);
    if ((s.st_value == 0 && type != STT_TLS) || s.st_shndx == SHN_UNDEF || !TypeLookedUp(type)) return false;
    return bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE;
  }
  std::uint16_t Version(std::uint64_t i) { return *image_.Get<std::uint16_t>(versym_ + i * 2); }

  // The version tables: each version a symbol names is one the file declares
  // (DT_VERDEF) or needs from another (DT_VERNEED), every entry and name in
  // the file. The loader follows the entries' links to the one whose link is 0.
  std::string Versions() {
    if (!Has(DT_VERSYM)) return "";
    versym_ = tag_.at(DT_VERSYM);
    if (!image_.At(versym_, symbols_ * 2))
      return "its symbol versions (DT_VERSYM) do not lie within its loadable segments' bytes in the file";
    std::set<std::uint16_t> known = {0, 1};
    versionRoom_ = image_.FileSize() / sizeof(ElfW(Verdaux));
    const auto name = [&](std::uint32_t offset) { return Name(offset).has_value(); };
    if (Has(DT_VERDEF)) {
      const std::string table = "its version definitions (DT_VERDEF)";
      ElfW(Verdef) d{};
      for (std::uint64_t at = tag_.at(DT_VERDEF), step = 0;; step = d.vd_next) {
        if (std::string defect = VersionEntry(d, at, step, table); !defect.empty()) return defect;
        known.insert(d.vd_ndx & 0x7fff);
        ElfW(Verdaux) a{};
        std::uint64_t aux = at, auxStep = d.vd_aux;
        for (unsigned n = 0; n < std::max<unsigned>(d.vd_cnt, 1); ++n, auxStep = a.vda_next) {
          if (std::string defect = VersionEntry(a, aux, auxStep, table); !defect.empty()) return defect;
          if (!name(a.vda_name)) return table + " name a version outside its string table";
          if (a.vda_next == 0) break;
        }
        if (d.vd_next == 0) break;
      }
    }
    if (Has(DT_VERNEED)) {
      const std::string table = "its version needs (DT_VERNEED)";
      ElfW(Verneed) v{};
      for (std::uint64_t at = tag_.at(DT_VERNEED), step = 0;; step = v.vn_next) {
        if (std::string defect = VersionEntry(v, at, step, table); !defect.empty()) return defect;
        if (!name(v.vn_file)) return table + " name a library outside its string table";
        ElfW(Vernaux) a{};
        for (std::uint64_t aux = at, auxStep = v.vn_aux;; auxStep = a.vna_next) {
          if (std::string defect = VersionEntry(a, aux, auxStep, table); !defect.empty()) return defect;
          if (!name(a.vna_name)) return table + " name a version outside its string table";
          known.insert(a.vna_other & 0x7fff);
          needed_[a.vna_other & 0x7fff] = std::string(*Name(a.vna_name));
          neededFile_[a.vna_other & 0x7fff] = std::string(*Name(v.vn_file));
          if (a.vna_next == 0) break;
        }
        if (v.vn_next == 0) break;
      }
    }
    for (std::uint64_t i = 1; i < symbols_; ++i)
      if (const std::uint16_t v = Version(i) & 0x7fff; known.count(v) == 0) {
        const auto n = Name(Symbol(i).st_name);
        return "its symbol versions (DT_VERSYM) give its symbol " + (n ? Quoted(*n) : std::to_string(i)) +
               " the version " + std::to_string(v) + ", which it neither declares (DT_VERDEF) nor needs (DT_VERNEED)";
      }
    return "";
  }

  // The entry of a version table `step` bytes on from `at`, read into
  // `entry` and `at` moved to it; the reason it cannot be read, or "". The
  // loader walks each table forward, from entry to entry by the offsets they
  // give, to one whose offset to the next is 0: such a walk ends within the
  // file, where the entries of a sound file stand apart, 8 bytes each at
  // least. A walk that reads more than the file has room for reads entries
  // that overlap.
  template <typename T>
  std::string VersionEntry(T& entry, std::uint64_t& at, std::uint64_t step, const std::string& table) {
    const std::uint64_t from = at;
    at += step;
    if (at < from) return table + " run beyond its file";  // past the last address
    if (versionRoom_ == 0) return table + " have more entries than its file has room for: entries overlap";
    --versionRoom_;
    const auto read = image_.Get<T>(at);
    if (!read) return table + " run beyond its file";
    entry = *read;
    return "";
  }

  // A symbol the file defines for others is found by its name.
  std::string Exported(std::uint64_t i) {
    const Sym s = Symbol(i);
    const unsigned bind = ELF64_ST_BIND(s.st_info), type = ELF64_ST_TYPE(s.st_info);
    const auto name = Name(s.st_name);
    if (!name) return "its symbol table (DT_SYMTAB) names symbol " + std::to_string(i) + " outside its string table";
    const auto gives = [&](const std::string& what) {
      return "its symbol table (DT_SYMTAB) gives its symbol " + Quoted(*name) + what;
    };
    if (s.st_shndx == SHN_UNDEF) {
      // A reference of any visibility but the default, or a local one, is
      // taken from the file itself, where an undefined symbol stands at address 0.
      const std::string taken = ", which it takes from another file, ";
      if (ELF64_ST_VISIBILITY(s.st_other) != STV_DEFAULT)
        return gives(taken + "a visibility that makes the loader take it from this one");
      if (bind == STB_LOCAL) return gives(taken + "a local binding that makes the loader take it from this one");
      if (bind != STB_GLOBAL && bind != STB_WEAK)
        return gives(taken + "a binding the loader does not know (" + std::to_string(bind) + ")");
      // The linker writes one entry for each name (and version) a file takes: a second is
      // a name offset changed to another import's name, which the loader
      // would then give the module in place of the one it calls. A name
      // taken in two versions is as real libraries have it. One taken both
      // with a version and without is real only where a library without
      // versions stands in for the versioned one's function (a sanitizer's
      // runtime does); the loader binds both to whichever definition it finds
      // first, so the trial load judges it, by where it finds each.
      if (!name->empty()) {
        // Indexes 0 and 1 name no version.
        const std::uint16_t version = versym_ == 0 || (Version(i) & 0x7fff) < 2 ? 0 : Version(i) & 0x7fff;
        if (version == 0) unversioned_.push_back(*name);
        const auto [at, inserted] = imports_.insert({*name, version});
        if (!inserted)
          return "its symbol table (DT_SYMTAB) names two of the symbols it takes from other files " + Quoted(*name);
        // The set is ordered by name, then version: the unversioned entry of a name comes first.
        const bool otherUnversioned = version != 0 && imports_.count({*name, 0}) != 0;
        const bool otherVersioned = version == 0 && std::next(at) != imports_.end() && std::next(at)->first == *name;
        if (otherUnversioned || otherVersioned) {
          const auto needed = needed_.find(otherUnversioned ? version : std::next(at)->second);
          if (needed == needed_.end())
            return "its symbol table (DT_SYMTAB) names two of the symbols it takes from other files " + Quoted(*name) +
                   ", one with a version and one without";
          mixed_.push_back({std::string(*name), needed->second, neededFile_.at(needed->first)});
        }
      }
      // The loader sets a weak reference it does not find to 0 without a
      // word: one the file takes with a version from a library it needs is
      // looked up there by the trial load.
      if (bind == STB_WEAK && versym_ != 0)
        if (const auto version = needed_.find(Version(i) & 0x7fff); version != needed_.end())
          weak_.push_back({std::string(*name), version->second});
      return "";
    }
    if (bind != STB_LOCAL && bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE)
      return gives(" a binding the loader does not know (" + std::to_string(bind) + ")");
    const unsigned visibility = ELF64_ST_VISIBILITY(s.st_other);
    if (bind == STB_LOCAL || (visibility != STV_DEFAULT && visibility != STV_PROTECTED)) return "";
    if (IsEntryPoint(*name))
      if (std::string defect = EntryPointDefect(s, *name); !defect.empty()) return defect;
    // The absolute zero symbols the linker adds for the versions a file declares are never looked up.
    if (s.st_value == 0 && type != STT_TLS) return "";
    if (!TypeLookedUp(type))
      return gives(" a type the loader never looks up (" + std::to_string(type) + ")");
    // An address the module never maps (an absolute value and a thread-local
    // offset are no addresses in it); an address changed within its segments
    // cannot be told from a right one.
    if (s.st_shndx != SHN_ABS && type != STT_TLS && !image_.Spans(s.st_value))
      return "its symbol table (DT_SYMTAB) places its symbol " + Quoted(*name) + " at " + Hex(s.st_value) +
             ", outside its loadable segments";
    return Has(DT_GNU_HASH) ? GnuFind(i, *name) : SysvFind(i, *name);
  }

  // An entry point the tools call is a function of the module's own code:
  // the tools look it up by name and jump to the address the loader
  // answers, which for a thread-local variable is its place in the calling
  // thread's block (a fault where the module has none), and for an absolute
  // symbol its value as it stands, which does not move with the module.
  // The trial load only looks entry points up, so only this tells.
  std::string EntryPointDefect(const Sym& s, std::string_view name) {
    const std::string entry = "its symbol table (DT_SYMTAB) gives its entry point " + Quoted(name);
    const unsigned type = ELF64_ST_TYPE(s.st_info);
    if (type != STT_FUNC && type != STT_GNU_IFUNC && type != STT_NOTYPE)
      return entry + " the type of " + SymbolTypeName(type) + ", which is no function the tools can call";
    // An index of the reserved range names no section (the extended index excepted).
    if (s.st_shndx >= SHN_LORESERVE && s.st_shndx != SHN_XINDEX)
      return entry + " the section index " + Hex(s.st_shndx) +
             (s.st_shndx == SHN_ABS      ? " (absolute)"
              : s.st_shndx == SHN_COMMON ? " (common)"
                                         : "") +
             ", which names no section of its code";
    if (!image_.InCode(s.st_value))
      return "its symbol table (DT_SYMTAB) places its entry point " + Quoted(name) + " at " + Hex(s.st_value) +
             ", outside its executable loadable segments";
    return "";
  }

 public:
  // The reason a relocation the loader applies would write or call where the
  // module does not mean it to, or "": each writes within the module's
  // writable segments (anywhere in its image, for a file that says it
  // relocates its code), names a symbol of the table, and a PLT slot or GOT
  // entry names one at all (symbol 0 is the module's own address 0), is of a
  // kind a shared library has and, a thread-local one, names a thread-local
  // variable the module's block or another file's holds; each PLT slot names
  // a function of its own and is the GOT word its stub jumps through. The
  // loader takes every entry on trust, a PLT slot only when first called.
  std::string Relocations() {
    if (symtab_ == 0) return "";
    const bool textRelocations = Has(DT_TEXTREL) || (Has(DT_FLAGS) && (tag_.at(DT_FLAGS) & DF_TEXTREL));
    const bool pltRela = !Has(DT_PLTREL) || tag_.at(DT_PLTREL) == DT_RELA;
    struct Table {
      std::int64_t address, size;
      bool rela;
      const char* name;
    };
    std::set<std::uint64_t> slotSymbols, slots;
    // The segment that held the entry before, asked first: a table's entries
    // write one after another, mostly into one segment.
    const Phdr* held = nullptr;
    const auto heldHolds = [&](std::uint64_t address, std::uint64_t size) {
      return held && address >= held->p_vaddr && address - held->p_vaddr <= held->p_memsz &&
             size <= held->p_memsz - (address - held->p_vaddr);
    };
    for (const Table& t : {Table{DT_RELA, DT_RELASZ, true, "relocations (DT_RELA)"},
                           Table{DT_REL, DT_RELSZ, false, "relocations (DT_REL)"},
                           Table{DT_JMPREL, DT_PLTRELSZ, pltRela, "PLT relocations (DT_JMPREL)"}}) {
      if (!Has(t.address) || !Has(t.size)) continue;
      const std::uint64_t width = t.rela ? sizeof(ElfW(Rela)) : sizeof(ElfW(Rel));
      const std::uint64_t count = tag_.at(t.size) / width;
      const unsigned char* entries = image_.At(tag_.at(t.address), count * width);
      const std::string table = std::string("its ") + t.name;
      if (!entries) return table + " do not lie within its loadable segments' bytes in the file";
      for (std::uint64_t i = 0; i < count; ++i) {
        ElfW(Rel) r;  // the part a Rela shares with it
        std::memcpy(&r, entries + i * width, sizeof r);
        const unsigned type = ELF64_R_TYPE(r.r_info);
        const std::uint64_t symbol = ELF64_R_SYM(r.r_info);
        if (t.address == DT_JMPREL)
          if (std::string defect = PltSlotDefect(r, type, count, slots); !defect.empty())
            return table + ": entry " + std::to_string(i) + defect;
        if (type == kNoRelocation) continue;
        // Named only for a defect: a table has thousands of entries.
        const auto entry = [&] { return table + ": entry " + std::to_string(i); };
        if (symbol >= symbols_)
          return entry() + " names symbol " + std::to_string(symbol) + ", beyond its " + std::to_string(symbols_) +
                 " symbols";
        const std::uint64_t width = RelocationWidth(type);
        if (!heldHolds(r.r_offset, width) && !(held = image_.Holding(r.r_offset, width, textRelocations)))
          return entry() + " writes at " + Hex(r.r_offset) + ", outside its " +
                 (textRelocations ? "loadable segments" : "writable loadable segments");
        // Most entries are relative ones, of a kind every library has, which name no symbol.
        if (type == kRelative) continue;
        if ((type == kPltSlot || type == kGotEntry) && symbol == STN_UNDEF) return entry() + " names no symbol";
        if (const auto refused = NoLibraryHas(type))
          return entry() + " is of kind " + std::to_string(type) + " (" + refused->name + "), " + refused->why;
        const char* threadLocal = ThreadLocalKind(type);
        // The symbol is read only for the kinds judged by it.
        if (!threadLocal && type != kPltSlot) continue;
        const Sym named = Symbol(symbol);
        const auto what = [&] {
          const auto n = Name(named.st_name);
          return "its symbol " + (n ? Quoted(*n) : std::to_string(symbol));
        };
        if (threadLocal) {
          // The loader takes the variable's place in its module's thread-local
          // block from the symbol it finds, and this module's block from its
          // thread-local segment (symbol 0 names a variable of its own): a
          // symbol of another type, or a module without the segment, gives
          // an offset or module number the code then reads far from any
          // variable. A variable the module takes from another file lies in
          // that file's block.
          const std::string kind = " is of the thread-local kind " + std::to_string(type) + " (" + threadLocal + ")";
          if (symbol != STN_UNDEF && ELF64_ST_TYPE(named.st_info) != STT_TLS)
            return entry() + kind + " but names " + what() + ", which is no thread-local variable";
          if (!threadLocalSegment_ && (symbol == STN_UNDEF || named.st_shndx != SHN_UNDEF))
            return entry() + kind + " for a thread-local variable of its own, but it has no thread-local segment (PT_TLS)";
        }
        if (type != kPltSlot) continue;
        if (!slotSymbols.insert(symbol).second) return entry() + " gives a second PLT slot to " + what();
        // A call through the slot jumps to what the symbol names.
        const unsigned symbolType = ELF64_ST_TYPE(named.st_info);
        if (symbolType != STT_FUNC && symbolType != STT_GNU_IFUNC && symbolType != STT_NOTYPE)
          return entry() + " gives a PLT slot to " + what() + ", which is no function";
      }
    }
    return "";
  }

  std::vector<WeakImport> weak_;
  std::vector<MixedImport> mixed_;
  std::vector<std::string_view> unversioned_;  // the names it takes without a version

  // What the file records of the libraries it was built against: those it
  // needs (DT_NEEDED) by the names the loader is given (a name outside the
  // string table names none), the versions it takes from them (DT_VERNEED)
  // and the symbols it takes without a version.
  BuiltAgainst Built(const std::vector<Dyn>& entries) {
    BuiltAgainst built;
    for (const Dyn& d : entries) {
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag == DT_NEEDED)
        if (const auto name = Name(d.d_un.d_val)) built.needed.emplace_back(*name);
    }
    for (const auto& [index, name] : needed_) built.versions.push_back({neededFile_.at(index), name});
    built.unversioned = std::move(unversioned_);
    return built;
  }

 private:
  // A PLT relocation is one of the kinds the loader binds there, and a PLT
  // slot (or the slot of a function the file resolves itself) is a word of
  // the PLT's GOT after the words the loader keeps, one of its own: the PLT's
  // stubs jump through those words, and one written elsewhere is left as the
  // file has it. The slots come in the order of the stubs, which need not be
  // the table's.
  std::string PltSlotDefect(const ElfW(Rel)& r, unsigned type, std::uint64_t count, std::set<std::uint64_t>& slots) {
    if (type != kPltSlot && type != kIrelative && type != kTlsDescriptor)
      return " is of kind " + std::to_string(type) + ", which the PLT does not bind";
    if (type == kTlsDescriptor || !Has(DT_PLTGOT)) return "";
    const std::uint64_t word = sizeof(ElfW(Addr)), first = tag_.at(DT_PLTGOT) + kPltGotReserved * word;
    if (r.r_offset < first || (r.r_offset - first) % word != 0 || (r.r_offset - first) / word >= count)
      return " writes at " + Hex(r.r_offset) + ", which is no slot of the PLT's GOT (DT_PLTGOT " +
             Hex(tag_.at(DT_PLTGOT)) + ")";
    if (!slots.insert(r.r_offset).second) return " writes at " + Hex(r.r_offset) + ", a PLT slot another entry writes";
    return "";
  }

  std::map<std::uint16_t, std::string> needed_, neededFile_;  // a version's name, its library
  std::set<std::pair<std::string_view, std::uint16_t>> imports_;  // a name may be taken in two versions
  const Image& image_;
  const std::map<std::int64_t, std::uint64_t>& tag_;
  const std::vector<Shdr>& sh_;
  const bool threadLocalSegment_;
  std::uint64_t symtab_ = 0, symbols_ = 0, strsz_ = 0, versym_ = 0, versionRoom_ = 0;
  const unsigned char* strings_ = nullptr;
  std::uint32_t nbuckets_ = 0, symbias_ = 0, bloomWords_ = 0, bloomShift_ = 0;
  bool walked_ = false;
  std::vector<bool> reached_;  // by a walk from the bucket its name hashes to
  std::optional<std::set<std::pair<std::string_view, std::uint32_t>>> reachedVersions_;  // by name, then version
  std::uint64_t bloom_ = 0, buckets_ = 0, chains_ = 0, chainLinks_ = 0;
};

std::string SectionTablesDefect(std::map<std::int64_t, std::uint64_t>& tag, const std::vector<Shdr>& sh);

// The file as mapped: its bytes and their number.
struct FileBytes {
  const unsigned char* data;
  std::uint64_t size;
  // Copies `bytes` bytes at `offset` to `to`; false when they do not all lie in the file.
  bool Read(void* to, std::uint64_t bytes, std::uint64_t offset) const {
    if (!Within(offset, bytes, size)) return false;
    if (bytes != 0) std::memcpy(to, data + offset, bytes);
    return true;
  }
};

std::string LayoutDefect(const FileBytes& file, const Ehdr& eh, const std::vector<Phdr>& ph,
                         ModuleImports& imports) {
  std::vector<const Phdr*> loads;
  const Phdr* dynamic = nullptr;
  const Phdr* relro = nullptr;
  bool threadLocalSegment = false;
  for (const Phdr& p : ph) {
    if (p.p_type == PT_LOAD) {
      if (!loads.empty() && p.p_vaddr < loads.back()->p_vaddr) return "its loadable segments are not in address order";
      loads.push_back(&p);
    }
    if (p.p_type == PT_DYNAMIC) dynamic = &p;
    if (p.p_type == PT_GNU_RELRO) relro = &p;
    threadLocalSegment = threadLocalSegment || p.p_type == PT_TLS;
  }
  const Segments segments(std::move(loads));
  std::vector<Shdr> sh;
  if (eh.e_shnum != 0 && eh.e_shentsize == sizeof(Shdr)) {
    sh.resize(eh.e_shnum);
    const std::size_t bytes = sh.size() * sizeof(Shdr);
    if (!file.Read(sh.data(), bytes, eh.e_shoff)) return "its section headers cannot be read";
    for (std::size_t i = 0; i < sh.size(); ++i)
      if (std::string defect = SectionPlaced(i, sh[i], segments); !defect.empty()) return defect;
    if (relro)
      if (std::string defect = RelroDefect(*relro, segments.loads, sh); !defect.empty()) return defect;
  }
  if (!dynamic) return "";
  std::vector<Dyn> entries(dynamic->p_filesz / sizeof(Dyn));
  const std::size_t bytes = entries.size() * sizeof(Dyn);
  if (!file.Read(entries.data(), bytes, dynamic->p_offset)) return "its dynamic section cannot be read";
  std::map<std::int64_t, std::uint64_t> tag;
  for (const Dyn& d : entries) {
    if (d.d_tag == DT_NULL) break;
    tag[d.d_tag] = d.d_un.d_val;  // as the loader reads them: the last of a tag counts
  }
  const auto has = [&](std::int64_t t) { return tag.count(t) != 0; };
  if (has(DT_JMPREL) && tag[DT_PLTREL] != DT_RELA && tag[DT_PLTREL] != DT_REL)
    return "its dynamic section has PLT relocations (DT_JMPREL) of no known kind (DT_PLTREL)";
  const Image image(file.data, file.size, segments);
  SymbolCheck symbols(image, tag, sh, threadLocalSegment);
  if (std::string defect = symbols.Defect(); !defect.empty()) return defect;
  imports.weak = std::move(symbols.weak_);
  imports.mixed = std::move(symbols.mixed_);
  // Without section headers there is nothing to hold the tables against.
  if (!sh.empty())
    if (std::string defect = SectionTablesDefect(tag, sh); !defect.empty()) return defect;
  if (std::string defect = symbols.Relocations(); !defect.empty()) return defect;
  // A sound file built against another interface of the tools' library would
  // run against a layout it was not built for.
  return InterfaceDefect(symbols.Built(entries));
}

// The tables the dynamic section names, held against the section headers.
std::string SectionTablesDefect(std::map<std::int64_t, std::uint64_t>& tag, const std::vector<Shdr>& sh) {
  const auto has = [&](std::int64_t t) { return tag.count(t) != 0; };
  struct Table {
    std::int64_t address, size;
    const char* name;
  };
  const auto relocationSections = RelocationSections(sh);
  for (const Table& t : {Table{DT_JMPREL, DT_PLTRELSZ, "PLT relocations (DT_JMPREL, DT_PLTRELSZ)"},
                         Table{DT_RELA, DT_RELASZ, "relocations (DT_RELA, DT_RELASZ)"},
                         Table{DT_REL, DT_RELSZ, "relocations (DT_REL, DT_RELSZ)"}})
    if ((has(t.address) || has(t.size)) && !IsRelocationSections(tag[t.address], tag[t.size], relocationSections))
      return "its dynamic section names " + std::string(t.name) + " at " + Hex(tag[t.address]) + ", " +
             Bytes(tag[t.size]) + ", which are not its relocation sections";
  // The module's constructors and destructors: a destructor list the loader
  // does not find is never run when the module is unloaded, and what it
  // would have removed (a destructor the module registered with the C
  // library) is then run at exit, from code no longer mapped.
  struct List {
    std::uint32_t type;
    std::int64_t address, size;
    const char* name;
  };
  for (const List& l : {List{SHT_PREINIT_ARRAY, DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, "DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ"},
                        List{SHT_INIT_ARRAY, DT_INIT_ARRAY, DT_INIT_ARRAYSZ, "DT_INIT_ARRAY, DT_INIT_ARRAYSZ"},
                        List{SHT_FINI_ARRAY, DT_FINI_ARRAY, DT_FINI_ARRAYSZ, "DT_FINI_ARRAY, DT_FINI_ARRAYSZ"}}) {
    const auto section = std::find_if(sh.begin(), sh.end(), [&](const Shdr& s) { return s.sh_type == l.type && s.sh_size > 0; });
    const bool named = has(l.address) && tag[l.size] > 0;
    const bool same = section == sh.end() ? !named
                                          : named && tag[l.address] == section->sh_addr && tag[l.size] == section->sh_size;
    if (!same)
      return "its dynamic section names its " + std::string(l.type == SHT_FINI_ARRAY ? "destructors" : "constructors") +
             " (" + l.name + ") other than its section " +
             (section == sh.end() ? std::string("headers do") : std::to_string(section - sh.begin()) + " does");
  }
  // The loader applies the first RELACOUNT (RELCOUNT) relocations as
  // relative ones without looking at their kind.
  if (has(DT_RELACOUNT) && tag[DT_RELACOUNT] > tag[DT_RELASZ] / sizeof(ElfW(Rela)))
    return "its dynamic section counts more relative relocations (DT_RELACOUNT) than it has";
  if (has(DT_RELCOUNT) && tag[DT_RELCOUNT] > tag[DT_RELSZ] / sizeof(ElfW(Rel)))
    return "its dynamic section counts more relative relocations (DT_RELCOUNT) than it has";
  return "";
}

// The reason the file cannot be loaded, or "" when it can.
std::string Defect(const FileBytes& file, ModuleImports& imports) {
  const std::uint64_t size = file.size;
  if (size == 0) return "the file is empty";
  Ehdr eh{};
  const std::uint64_t got = std::min<std::uint64_t>(size, sizeof eh);
  file.Read(&eh, got, 0);
  const std::size_t magic = std::min<std::size_t>(got, SELFMAG);
  if (std::memcmp(eh.e_ident, ELFMAG, magic) != 0) return "not an ELF file";
  if (got < sizeof eh)
    return "cut short: " + Bytes(size) + ", less than its ELF header alone";

  const Ehdr& own = OwnHeader();
  if (eh.e_ident[EI_CLASS] != own.e_ident[EI_CLASS])
    return eh.e_ident[EI_CLASS] == ELFCLASS32 ? "a 32-bit ELF file; this process loads 64-bit ones"
           : eh.e_ident[EI_CLASS] == ELFCLASS64 ? "a 64-bit ELF file; this process loads 32-bit ones"
                                                 : "an ELF file of an unknown class";
  if (eh.e_ident[EI_DATA] != own.e_ident[EI_DATA]) return "an ELF file of the other byte order";
  if (eh.e_ident[EI_VERSION] != EV_CURRENT || eh.e_version != EV_CURRENT) return "an ELF file of an unknown version";
  if (eh.e_type != ET_DYN) return std::string("not a shared library but ") + TypeName(eh.e_type);
  if (eh.e_machine != own.e_machine)
    return "built for another architecture (ELF machine " + std::to_string(eh.e_machine) + ", this one is " +
           std::to_string(own.e_machine) + ")";
  if (eh.e_ehsize < sizeof eh || eh.e_phentsize != sizeof(Phdr)) return "its ELF header is malformed";
  if (eh.e_phnum == 0) return "it has no program headers";

  const std::uint64_t phSize = std::uint64_t{eh.e_phnum} * sizeof(Phdr);
  if (!Within(eh.e_phoff, phSize, size))
    return "cut short: its program headers end beyond its " + Bytes(size);
  std::vector<Phdr> ph(eh.e_phnum);
  if (!file.Read(ph.data(), phSize, eh.e_phoff)) return "its program headers cannot be read";
  bool loadable = false, dynamic = false;
  for (std::size_t i = 0; i < ph.size(); ++i) {
    const Phdr& p = ph[i];
    if (p.p_type == PT_LOAD) {
      loadable = true;
      if (p.p_filesz > p.p_memsz) return "its loadable segment " + std::to_string(i) + " is malformed";
    }
    dynamic = dynamic || p.p_type == PT_DYNAMIC;
    if (p.p_type != PT_NULL && !Within(p.p_offset, p.p_filesz, size))
      return "cut short: its " + std::string(SegmentName(p.p_type)) + " (program header " + std::to_string(i) +
             ", " + std::to_string(p.p_filesz) + " bytes from byte " + std::to_string(p.p_offset) +
             ") does not lie within its " + Bytes(size);
  }
  if (!loadable) return "it has no loadable segment";
  if (!dynamic) return "it has no dynamic section";
  // The loader never reads the section headers, but they close the file: a
  // file without them has lost its end.
  if (eh.e_shnum != 0 && !Within(eh.e_shoff, std::uint64_t{eh.e_shnum} * eh.e_shentsize, size))
    return "cut short: its section headers end beyond its " + Bytes(size);
  if (std::string layout = LayoutDefect(file, eh, ph, imports); !layout.empty()) return layout;
  return "";
}

// The file mapped read-only for the check, which reads only the parts it
// checks. A file cut short while it is mapped faults where its bytes were
// (SIGBUS): such a fault within the mapping puts a page of zeros in place of
// the lost one and is noted, so the check ends and the file is refused as
// changed; any other, and a SIGBUS sent with kill, is left to the handler
// that was there before.
struct MappedRange {
  std::atomic<std::uintptr_t> start{0}, end{0};
  std::atomic<bool> lost{false};
  std::uintptr_t page = 4096;
  struct sigaction previous{};
};
MappedRange g_mapped;

void OnBusError(int, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (!SentByProcess(*info) && at >= g_mapped.start && at < g_mapped.end) {
    void* page = reinterpret_cast<void*>(at & ~(g_mapped.page - 1));
    if (::mmap(page, g_mapped.page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      g_mapped.lost = true;
      return;
    }
  }
  // Not the check's: the signal comes again, to the handler that was there.
  LeaveToPrevious(SIGBUS, *info, g_mapped.previous);
}

class FileMapping {
 public:
  FileMapping(int fd, std::uint64_t size) : size_(size) {
    if (size == 0) return;
    void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) {
      if (errno == ENOMEM) throw std::bad_alloc();
      throw std::system_error(errno, std::generic_category());
    }
    data_ = static_cast<const unsigned char*>(at);
    g_mapped.page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    g_mapped.lost = false;
    struct sigaction guard{};
    guard.sa_sigaction = OnBusError;
    guard.sa_flags = SA_SIGINFO;
    sigemptyset(&guard.sa_mask);
    guarded_ = ::sigaction(SIGBUS, &guard, &g_mapped.previous) == 0;
    g_mapped.start = reinterpret_cast<std::uintptr_t>(data_);
    g_mapped.end = g_mapped.start + static_cast<std::uintptr_t>(size);
  }
  ~FileMapping() {
    if (!data_) return;
    g_mapped.start = 0;
    g_mapped.end = 0;
    if (guarded_) ::sigaction(SIGBUS, &g_mapped.previous, nullptr);
    ::munmap(const_cast<unsigned char*>(data_), static_cast<std::size_t>(size_));
  }
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  FileBytes Bytes() const { return {data_, data_ ? size_ : 0}; }
  // Whether part of the file was lost while it was read.
  bool Lost() const { return g_mapped.lost; }

 private:
  const unsigned char* data_ = nullptr;
  std::uint64_t size_;
  bool guarded_ = false;
};

// ---- files found sound, once in a process
//
// The tools check a file when they load it and again when they read its
// resources, and a file the registry names may be loaded for each class: a
// file found sound is remembered by its identity (device and inode) and its
// state (size, and the times of its last change of content and of any
// change), so it is checked once in a process. Any write, rename over it,
// change of its times or attributes changes that state: the system sets the
// time of any change itself, to the present cut to the file system's
// granularity, and no one can set it back. A file changed within the
// granule it was checked in could still keep its state, so a state is
// remembered only where the file's change time shows that every change after
// the check falls in a later granule (ChangeTimeShowsChangesAfter): never on a
// file system that keeps times to the second, where a rewrite within the same
// second, its modification time set back, would leave all of them equal.
struct FileState {
  std::uint64_t size;
  std::int64_t modified, modifiedNs, changed, changedNs;
  bool operator==(const FileState&) const = default;
};
FileState StateOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
          st.st_ctim.tv_nsec};
}
struct SoundFile {
  FileState state;
  ModuleImports imports;
};
std::mutex g_soundLock;
std::map<std::pair<dev_t, ino_t>, SoundFile> g_sound;  // by device and inode

std::optional<ModuleImports> RememberedSound(const struct stat& st) {
  const std::lock_guard<std::mutex> lock(g_soundLock);
  const auto found = g_sound.find({st.st_dev, st.st_ino});
  if (found == g_sound.end() || !(found->second.state == StateOf(st))) return std::nullopt;
  return found->second.imports;
}

// The present by the clock the system dates changes with: its coarse tick.
timespec ChangeClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

void RememberSound(const struct stat& st, const timespec& checkBegan, const ModuleImports& imports) {
  if (!ChangeTimeShowsChangesAfter(st.st_ctim, checkBegan)) return;
  const std::lock_guard<std::mutex> lock(g_soundLock);
  g_sound[{st.st_dev, st.st_ino}] = {StateOf(st), imports};
}

}  // namespace

bool SameFileAndState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && StateOf(a) == StateOf(b);
}

bool ChangeTimeShowsChangesAfter(const timespec& changed, const timespec& checkBegan) {
  if (changed.tv_nsec <= 0 || changed.tv_nsec >= 1'000'000'000) return false;
  std::int64_t granularity = 1;
  while (changed.tv_nsec % (granularity * 10) == 0) granularity *= 10;
  // A change at the check's start or later is dated at least the check's
  // start cut to the granularity, which must lie beyond `changed`.
  const std::int64_t after = (static_cast<std::int64_t>(checkBegan.tv_sec) - changed.tv_sec) * 1'000'000'000 +
                             (checkBegan.tv_nsec - changed.tv_nsec);
  return after >= granularity;
}

CheckedModuleFile OpenCheckedModuleFile(const std::string& path) {
  const auto refuse = [&](const std::string& defect) { throw std::runtime_error(path + ": cannot be loaded: " + defect); };
  // Judged by name first: a socket cannot be opened at all, and opening a
  // device may act on it.
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) throw std::runtime_error(path + ": no such file");
    refuse(std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) refuse("it is " + KindOf(st.st_mode) + ", not a file");
  const timespec checkBegan = ChangeClock();
  CheckedModuleFile checked{UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)), {}, {}};
  const int fd = checked.fd;
  if (fd < 0) refuse(std::strerror(errno));
  if (::fstat(fd, &st) != 0) refuse(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) refuse("it is " + KindOf(st.st_mode) + ", not a file");
  checked.state = st;
  if (auto remembered = RememberedSound(st)) {
    checked.imports = std::move(*remembered);
    return checked;
  }
  std::string defect;
  struct stat now{};
  {
    std::optional<FileMapping> file;
    try {
      file.emplace(fd, static_cast<std::uint64_t>(st.st_size));
    } catch (const std::system_error& e) {
      refuse(std::strerror(e.code().value()));
    }
    defect = Defect(file->Bytes(), checked.imports);
    if (file->Lost() || ::fstat(fd, &now) != 0 || now.st_size != st.st_size)
      defect = "it was cut short or changed while it was checked";
  }
  if (!defect.empty()) refuse(defect);
  // What was checked is what the file held throughout.
  if (StateOf(now) == StateOf(st)) RememberSound(st, checkBegan, checked.imports);
  return checked;
}

ModuleImports CheckModuleFile(const std::string& path) {
  // A verdict remembered is given without opening the file.
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    if (auto remembered = RememberedSound(st)) return std::move(*remembered);
  return OpenCheckedModuleFile(path).imports;
}

}  // namespace host
