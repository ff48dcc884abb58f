// A sound shared library grown to tens of thousands of loadable segments and
// section headers, as the tests and scripts/bench-module.sh check it: the
// system loader loads it as it stands.
#pragma once

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace qrvtest {

template <typename T>
std::vector<T> ElfTable(const std::string& file, std::uint64_t at, std::uint64_t count) {
  if (at > file.size() || count > (file.size() - at) / sizeof(T)) throw std::out_of_range("beyond the library file");
  std::vector<T> table(count);
  std::memcpy(table.data(), file.data() + at, count * sizeof(T));
  return table;
}

// `file` (a 64-bit shared library whose last loadable segment lies far above
// the one before, as tests/fixtures/many_relocations.S is linked) with `segments`
// loadable segments more in between, each one read-only page of the file's
// first bytes holding a section of its own, and its relocation section's
// header cut into `pieces` headers, each a run of its entries. The program
// and section headers move to the end of the file.
inline std::string GrownLibrary(std::string file, std::uint32_t segments, std::uint32_t pieces) {
  Elf64_Ehdr eh;
  std::memcpy(&eh, ElfTable<char>(file, 0, sizeof eh).data(), sizeof eh);
  auto ph = ElfTable<Elf64_Phdr>(file, eh.e_phoff, eh.e_phnum);
  auto sh = ElfTable<Elf64_Shdr>(file, eh.e_shoff, eh.e_shnum);
  constexpr std::uint64_t kPage = 0x1000;
  const auto last = std::find_if(ph.rbegin(), ph.rend(), [](const Elf64_Phdr& p) { return p.p_type == PT_LOAD; });
  if (last == ph.rend()) throw std::invalid_argument("the library has no loadable segment");
  std::uint64_t below = 0;  // the end of the loadable segments before the last
  for (auto p = last + 1; p != ph.rend(); ++p)
    if (p->p_type == PT_LOAD) below = std::max<std::uint64_t>(below, p->p_vaddr + p->p_memsz);
  const std::uint64_t first = (below + kPage - 1) / kPage * kPage;
  if (first + std::uint64_t{segments} * kPage > last->p_vaddr)
    throw std::invalid_argument("no room below the library's last loadable segment");
  std::vector<Elf64_Phdr> added;
  for (std::uint32_t k = 0; k < segments; ++k) {
    Elf64_Phdr p{};
    p.p_type = PT_LOAD;
    p.p_flags = PF_R;
    p.p_vaddr = p.p_paddr = first + k * kPage;
    p.p_filesz = p.p_memsz = p.p_align = kPage;
    added.push_back(p);
    Elf64_Shdr s{};
    s.sh_type = SHT_PROGBITS;
    s.sh_flags = SHF_ALLOC;
    s.sh_addr = p.p_vaddr;
    s.sh_size = 0x100;
    s.sh_addralign = 1;
    sh.push_back(s);
  }
  ph.insert(last.base() - 1, added.begin(), added.end());
  // The program headers no longer lie where a PT_PHDR would place them.
  for (Elf64_Phdr& p : ph)
    if (p.p_type == PT_PHDR) p.p_type = PT_NULL;
  const auto rela = std::find_if(sh.begin(), sh.end(), [](const Elf64_Shdr& s) {
    return s.sh_type == SHT_RELA && (s.sh_flags & SHF_ALLOC) != 0;
  });
  if (rela == sh.end() || rela->sh_size / sizeof(Elf64_Rela) < pieces)
    throw std::invalid_argument("the library has fewer relocations than pieces");
  const Elf64_Shdr whole = *rela;
  const std::uint64_t entries = whole.sh_size / sizeof(Elf64_Rela);
  for (std::uint32_t k = 0; k < pieces; ++k) {
    const std::uint64_t from = entries * k / pieces, to = entries * (k + 1) / pieces;
    Elf64_Shdr piece = whole;
    piece.sh_addr += from * sizeof(Elf64_Rela);
    piece.sh_offset += from * sizeof(Elf64_Rela);
    piece.sh_size = (to - from) * sizeof(Elf64_Rela);
    if (k == 0)
      sh[static_cast<std::size_t>(rela - sh.begin())] = piece;
    else
      sh.push_back(piece);
  }
  if (ph.size() >= PN_XNUM || sh.size() >= SHN_LORESERVE) throw std::invalid_argument("too many headers");
  file.resize((file.size() + 7) / 8 * 8);
  eh.e_phoff = file.size();
  eh.e_phnum = static_cast<Elf64_Half>(ph.size());
  file.append(reinterpret_cast<const char*>(ph.data()), ph.size() * sizeof(Elf64_Phdr));
  eh.e_shoff = file.size();
  eh.e_shnum = static_cast<Elf64_Half>(sh.size());
  file.append(reinterpret_cast<const char*>(sh.data()), sh.size() * sizeof(Elf64_Shdr));
  std::memcpy(file.data(), &eh, sizeof eh);
  return file;
}

}  // namespace qrvtest
