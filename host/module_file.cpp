#include "host/module_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "host/unique_fd.h"

namespace host {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);
using Dyn = ElfW(Dyn);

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

// Why a loadable segment cannot hold the section as it is used, or "".
std::string AccessLacking(const Phdr& p, const Shdr& s) {
  if (!(p.p_flags & PF_R)) return "readable";
  if ((s.sh_flags & SHF_WRITE) && !(p.p_flags & PF_W)) return "writable";
  if ((s.sh_flags & SHF_EXECINSTR) && !(p.p_flags & PF_X)) return "executable";
  return "";
}

std::string SectionPlaced(std::size_t i, const Shdr& s, const std::vector<const Phdr*>& loads) {
  // Thread-local zero-filled data has no place of its own in the image.
  if (!(s.sh_flags & SHF_ALLOC) || s.sh_size == 0 || ((s.sh_flags & SHF_TLS) && s.sh_type == SHT_NOBITS)) return "";
  const std::string section =
      "its section " + std::to_string(i) + " (at address " + Hex(s.sh_addr) + ", " + Bytes(s.sh_size) + ")";
  const auto holder = std::find_if(loads.begin(), loads.end(), [&](const Phdr* p) {
    // A section with bytes in the file lies in the part the segment maps
    // from the file (beyond it the segment is zero-filled), at the place it
    // maps them from.
    const bool nobits = s.sh_type == SHT_NOBITS;
    if (s.sh_addr < p->p_vaddr || !Within(s.sh_addr - p->p_vaddr, s.sh_size, nobits ? p->p_memsz : p->p_filesz))
      return false;
    return nobits || s.sh_offset - p->p_offset == s.sh_addr - p->p_vaddr;
  });
  if (holder == loads.end()) return section + " lies in no loadable segment: a program header is damaged";
  if (const std::string lacking = AccessLacking(**holder, s); !lacking.empty())
    return section + " lies in a loadable segment that is not " + lacking + ": a program header is damaged";
  return "";
}

// The range the loader makes read-only once it has relocated the module
// (GNU_RELRO) lies in a writable loadable segment and begins and ends where
// sections do: moved or resized, it would take away writing from data the
// module writes, or execution from its code.
std::string RelroDefect(const Phdr& relro, const std::vector<const Phdr*>& loads, const std::vector<Shdr>& sh) {
  const std::uint64_t start = relro.p_vaddr, size = relro.p_memsz;
  const bool inWritable = std::any_of(loads.begin(), loads.end(), [&](const Phdr* p) {
    return (p->p_flags & PF_W) && start >= p->p_vaddr && Within(start - p->p_vaddr, size, p->p_memsz);
  });
  const auto bound = [&](std::uint64_t at) {
    return std::any_of(sh.begin(), sh.end(), [&](const Shdr& s) {
      return (s.sh_flags & SHF_ALLOC) && (s.sh_addr == at || s.sh_addr + s.sh_size == at);
    });
  };
  // The linker may end it on a page boundary inside the section after it
  // (the loader protects whole pages only).
  constexpr std::uint64_t kPage = 4096;
  if (inWritable && bound(start) && (bound(start + size) || (start + size) % kPage == 0)) return "";
  return "its range made read-only after relocation (GNU_RELRO, at address " + Hex(start) + ", " + Bytes(size) + ") " +
         (inWritable ? "does not begin and end where sections do" : "lies in no writable loadable segment") +
         ": a program header is damaged";
}

// A relocation table the dynamic section names (address and size) is whole
// relocation sections of the file, one after the other: a size cut short,
// to nothing included, leaves relocations undone.
bool IsRelocationSections(std::uint64_t address, std::uint64_t size, const std::vector<Shdr>& sh) {
  if (size == 0) return false;
  while (size > 0) {
    const auto next = std::find_if(sh.begin(), sh.end(), [&](const Shdr& s) {
      return (s.sh_type == SHT_RELA || s.sh_type == SHT_REL) && s.sh_addr == address && s.sh_size > 0;
    });
    if (next == sh.end() || next->sh_size > size) return false;
    address += next->sh_size;
    size -= next->sh_size;
  }
  return true;
}

std::string LayoutDefect(int fd, const Ehdr& eh, const std::vector<Phdr>& ph) {
  std::vector<const Phdr*> loads;
  const Phdr* dynamic = nullptr;
  const Phdr* relro = nullptr;
  for (const Phdr& p : ph) {
    if (p.p_type == PT_LOAD) {
      if (!loads.empty() && p.p_vaddr < loads.back()->p_vaddr) return "its loadable segments are not in address order";
      loads.push_back(&p);
    }
    if (p.p_type == PT_DYNAMIC) dynamic = &p;
    if (p.p_type == PT_GNU_RELRO) relro = &p;
  }
  std::vector<Shdr> sh;
  if (eh.e_shnum != 0 && eh.e_shentsize == sizeof(Shdr)) {
    sh.resize(eh.e_shnum);
    const std::size_t bytes = sh.size() * sizeof(Shdr);
    if (::pread(fd, sh.data(), bytes, static_cast<off_t>(eh.e_shoff)) != static_cast<ssize_t>(bytes))
      return "its section headers cannot be read";
    for (std::size_t i = 0; i < sh.size(); ++i)
      if (std::string defect = SectionPlaced(i, sh[i], loads); !defect.empty()) return defect;
    if (relro)
      if (std::string defect = RelroDefect(*relro, loads, sh); !defect.empty()) return defect;
  }
  if (!dynamic) return "";
  std::vector<Dyn> entries(dynamic->p_filesz / sizeof(Dyn));
  const std::size_t bytes = entries.size() * sizeof(Dyn);
  if (::pread(fd, entries.data(), bytes, static_cast<off_t>(dynamic->p_offset)) != static_cast<ssize_t>(bytes))
    return "its dynamic section cannot be read";
  std::map<std::int64_t, std::uint64_t> tag;
  for (const Dyn& d : entries) {
    if (d.d_tag == DT_NULL) break;
    tag.emplace(d.d_tag, d.d_un.d_val);
  }
  const auto has = [&](std::int64_t t) { return tag.count(t) != 0; };
  if (has(DT_JMPREL) && tag[DT_PLTREL] != DT_RELA && tag[DT_PLTREL] != DT_REL)
    return "its dynamic section has PLT relocations (DT_JMPREL) of no known kind (DT_PLTREL)";
  // Without section headers there is nothing to hold the tables against.
  if (sh.empty()) return "";
  struct Table {
    std::int64_t address, size;
    const char* name;
  };
  for (const Table& t : {Table{DT_JMPREL, DT_PLTRELSZ, "PLT relocations (DT_JMPREL, DT_PLTRELSZ)"},
                         Table{DT_RELA, DT_RELASZ, "relocations (DT_RELA, DT_RELASZ)"},
                         Table{DT_REL, DT_RELSZ, "relocations (DT_REL, DT_RELSZ)"}})
    if ((has(t.address) || has(t.size)) && !IsRelocationSections(tag[t.address], tag[t.size], sh))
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
std::string Defect(int fd, std::uint64_t size) {
  Ehdr eh{};
  const ssize_t got = ::pread(fd, &eh, sizeof eh, 0);
  if (got < 0) return std::strerror(errno);
  if (size == 0) return "the file is empty";
  const std::size_t magic = std::min<std::size_t>(static_cast<std::size_t>(got), SELFMAG);
  if (std::memcmp(eh.e_ident, ELFMAG, magic) != 0) return "not an ELF file";
  if (static_cast<std::size_t>(got) < sizeof eh)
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
  if (::pread(fd, ph.data(), phSize, static_cast<off_t>(eh.e_phoff)) != static_cast<ssize_t>(phSize))
    return "its program headers cannot be read";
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
  if (std::string layout = LayoutDefect(fd, eh, ph); !layout.empty()) return layout;
  return "";
}

}  // namespace

void CheckModuleFile(const std::string& path) {
  const auto refuse = [&](const std::string& defect) { throw std::runtime_error(path + ": cannot be loaded: " + defect); };
  // Judged by name first: a socket cannot be opened at all, and opening a
  // device may act on it.
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) throw std::runtime_error(path + ": no such file");
    refuse(std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) refuse("it is " + KindOf(st.st_mode) + ", not a file");
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd < 0) refuse(std::strerror(errno));
  if (::fstat(fd, &st) != 0) refuse(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) refuse("it is " + KindOf(st.st_mode) + ", not a file");
  if (const std::string defect = Defect(fd, static_cast<std::uint64_t>(st.st_size)); !defect.empty()) refuse(defect);
}

}  // namespace host
