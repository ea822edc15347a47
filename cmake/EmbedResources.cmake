# Writes a C++ source holding a panel's description (as the resource
# "TForm1") and the asset files it names, for the runtime to find by name.
# Run as: cmake -DOUT=<file.cpp> -DFORM=<description> "-DASSETS=<a;b>" -P EmbedResources.cmake
cmake_minimum_required(VERSION 3.25)

# Every asset the description names (file "NAME" in a byte block, comment
# lines aside) must be among the program's: a program built without one would
# only fail at start-up, with a message that names no file.
file(READ "${FORM}" form_text)
string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" form_text "${form_text}")
string(REGEX MATCHALL "file[ \t\r\n]*\"[^\"\n]*\"" named "${form_text}")
set(given "")
foreach(asset IN LISTS ASSETS)
  get_filename_component(n "${asset}" NAME)
  list(APPEND given "${n}")
endforeach()
foreach(item IN LISTS named)
  string(REGEX REPLACE "^file[ \t\r\n]*\"([^\"]*)\"$" "\\1" asset_name "${item}")
  if(NOT asset_name IN_LIST given)
    message(FATAL_ERROR "${FORM} reads the asset \"${asset_name}\" (file \"${asset_name}\"), which is not among "
                        "the ASSETS of its panel_add_program: add it there, beside the description.")
  endif()
endforeach()

set(entries "")
set(arrays "")
set(index 0)
set(files "${FORM}")
set(names "TForm1")
foreach(asset IN LISTS ASSETS)
  list(APPEND files "${asset}")
  get_filename_component(n "${asset}" NAME)
  list(APPEND names "${n}")
endforeach()
foreach(file IN LISTS files)
  list(GET names ${index} name)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "static const unsigned char resource${index}[] = {\n${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", resource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from the panel's description and assets; do not edit.\n#include \"core/resource.h\"\n\nnamespace {\n${arrays}\nconst panel::Resource entries[] = {\n${entries}};\n}  // namespace\n\npanel::ResourceTable panelResources()\n{\n    return {entries, sizeof entries / sizeof entries[0]};\n}\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
