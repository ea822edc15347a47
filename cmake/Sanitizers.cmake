# The sanitizer build: AddressSanitizer (its leak checker included) and
# UndefinedBehaviorSanitizer on everything the tree compiles, every report
# fatal. Its own build type, Sanitize: -O1, which the sanitizers' authors
# advise (at -O0 the checked code runs several times slower, above -O1 little
# is found that -O1 misses), with line tables only, enough for a report to
# name file and line.
#
# With clang the same tree also holds the fuzz targets (PANELS_FUZZ_TARGETS):
# the core's own objects carry libFuzzer's coverage instrumentation, which
# the tests and programs linked with them leave unused (the sanitizers'
# runtime answers its hooks), so the core is compiled once for both.
option(PANELS_SANITIZERS "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(NOT PANELS_SANITIZERS)
  return()
endif()

set(panels_sanitizers -fsanitize=address,undefined)
add_compile_options(${panels_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(${panels_sanitizers})
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(panels_line_tables -gline-tables-only)
else()
  set(panels_line_tables -g1)
endif()
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_SANITIZE "-O1 ${panels_line_tables}" CACHE STRING "Flags of the Sanitize build type")
endforeach()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_SANITIZE "" CACHE STRING "Flags of the Sanitize build type")
endforeach()
