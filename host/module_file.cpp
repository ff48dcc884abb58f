#include "host/module_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/unique_fd.h"

namespace host {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);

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
  return "";
}

}  // namespace

void CheckModuleFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd < 0) {
    if (errno == ENOENT) throw std::runtime_error(path + ": no such file");
    throw std::runtime_error(path + ": cannot be loaded: " + std::strerror(errno));
  }
  struct stat st{};
  std::string defect;
  if (::fstat(fd, &st) != 0)
    defect = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    defect = "it is a folder";
  else if (!S_ISREG(st.st_mode))
    defect = "not a regular file";
  else
    defect = Defect(fd, static_cast<std::uint64_t>(st.st_size));
  if (!defect.empty()) throw std::runtime_error(path + ": cannot be loaded: " + defect);
}

}  // namespace host
