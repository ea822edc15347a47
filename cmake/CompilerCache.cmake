# ccache, where it is installed (scripts/test installs it): a rebuild of
# what was built before, in this clone or another one on the machine, takes
# the objects from the cache. Paths are taken relative to the source tree, so
# that a fresh clone elsewhere finds the same entries; the precompiled
# headers' objects are cached too.
find_program(PANELS_CCACHE ccache)
option(PANELS_USE_CCACHE "Compile through ccache when it is installed" ON)
if(PANELS_USE_CCACHE AND PANELS_CCACHE)
  set(panels_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${PANELS_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${panels_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${panels_launcher})
endif()
