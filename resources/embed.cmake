# Turns the module's resource files into a C++ source with a resource table.
# Called as: cmake -DOUT=<file.cpp> -DSRC=<resources dir> -P embed.cmake
set(entries
  "ICON:100:icon_manufacturer_32.ppm"
  "ICON:101:icon_device_48.ppm"
  "STRING:1000:string_1000.txt"
  "VERSION:1:version.json"
  "TYPELIB:1:typelib.json")
set(body "// Generated from resources/ at build time; do not edit.\n#include \"host/modules/platform.h\"\n\nnamespace {\n")
set(table "")
set(n 0)
foreach(entry IN LISTS entries)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 type)
  list(GET entry 1 id)
  list(GET entry 2 file)
  file(READ "${SRC}/${file}" hex HEX)
  string(LENGTH "${hex}" len)
  math(EXPR size "${len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char data${n}[] = {${bytes}};\n")
  string(APPEND table "    {\"${type}\", ${id}, data${n}, ${size}},\n")
  math(EXPR n "${n} + 1")
endforeach()
string(APPEND body "const host::ResourceEntry entries[] = {\n${table}};\nconst host::ResourceTable table{entries, ${n}};\n}  // namespace\n\n")
string(APPEND body "extern \"C\" __attribute__((visibility(\"default\"))) const host::ResourceTable* QrvModuleResources() { return &table; }\n")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
