// A module's type library (its resource TYPELIB 1): JSON text that names the
// project, the library and its version, and the creatable classes with their
// default interfaces. It is the one part of a module that the tools read
// themselves, and registration writes what it says into the registry store as
// keys, so it is judged whole, and against the module, before anything uses it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/modules/platform.h"

namespace host {

struct TypeLibraryClass {
  std::string name;            // the last part of the class's programmatic identifier
  std::string clsid;           // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, as the registry keys it
  std::string interface_name;  // of its default interface
  std::string iid;
};

struct TypeLibrary {
  std::string name;  // the project: the first part of every programmatic identifier
  std::string libid;
  std::string version;  // MAJOR.MINOR
  std::vector<TypeLibraryClass> classes;
};

// The type library in `text`, judged whole: one JSON object in which every key
// a reader uses stands once, with a value of its type; every identifier a GUID
// in braces; every name a name (a letter or _, then letters, digits and _) and a
// programmatic identifier (project.class) of at most 39 characters; the version
// MAJOR.MINOR; at least one class, and no class name, class identifier or
// interface identifier twice. Throws std::invalid_argument, "its type library
// (resource TYPELIB 1) is damaged: " and what is wrong, whatever the JSON
// reader refuses (a number it cannot keep included); std::bad_alloc when
// memory runs out.
TypeLibrary ParseTypeLibrary(std::string_view text);

// The type library `text` of the module file `file`, judged as above: throws
// std::runtime_error, the file's name before the words above, when it is damaged.
TypeLibrary ParseTypeLibraryOf(const std::string& file, std::string_view text);

// The type library of a module file (loaded for the read, as ReadModuleResource
// loads it), judged as above. Throws std::runtime_error naming the file when it
// is damaged, and as ReadModuleResource when there is none.
TypeLibrary ReadTypeLibrary(const std::string& path);

// Every class `lib` names is one the module file `file` serves, asked as a
// host asks once registration has written the library: the module's
// DllGetClassObject (`getClassObject`) for the class's factory under the
// class's identifier, the factory for an object (CreateInstanceThrough), the
// object for its default interface, and for the interface a host asks of a
// class it creates by name (IKernelInformation of PROJECT.KernelInformation,
// IDDDataModel of PROJECT.DDDataModel, as ddhost --progid does). Every object
// is released before it returns. Throws std::runtime_error, the file's name,
// "its type library (resource TYPELIB 1) is damaged: " and the first class the
// module does not serve so, named by its place, its programmatic identifier
// and its identifier; std::bad_alloc when memory runs out.
void RequireServed(const TypeLibrary& lib, const std::string& file, DllGetClassObjectFn getClassObject);

// The type library of a module loaded, from the file loaded, judged as above
// and against the module (RequireServed): what every tool reads before it
// creates a class or registers the module.
TypeLibrary ReadTypeLibrary(const LoadedModule& module);

}  // namespace host
