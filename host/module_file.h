// What a module file must be before the system loader sees it. The loader maps
// a file's segments as its program headers describe them and trusts the file:
// a library cut short faults inside dlopen (a bus error) instead of failing it.
#pragma once

#include <string>

namespace host {

// Throws std::runtime_error naming the file and what is wrong with it unless
// it is an ELF shared object of this process's class, byte order and
// architecture whose headers, program headers and segments all lie within it.
void CheckModuleFile(const std::string& path);

}  // namespace host
