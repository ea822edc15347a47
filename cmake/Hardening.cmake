# The distribution's hardening, as a Debian package is built with it: the
# flags dpkg-buildflags gives with every hardening feature on (stack
# protector, _FORTIFY_SOURCE, format checks, read-only relocations and
# immediate binding), for everything this tree compiles and links. The build
# type keeps choosing the optimisation and the debugging information.
#
# A sanitizer build (PANELS_SANITIZERS, or flags holding -fsanitize=) keeps its own
# instrumentation alone: the checked functions of _FORTIFY_SOURCE would take
# the place of the calls the sanitizers intercept.
option(PANELS_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)

if(NOT PANELS_HARDENING)
  return()
endif()
if(PANELS_SANITIZERS OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=" OR CMAKE_C_FLAGS MATCHES "-fsanitize=")
  message(STATUS "Hardening flags: left out of this sanitizer build")
  return()
endif()

find_program(PANELS_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT PANELS_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags (Debian package dpkg-dev) gives the hardening flags and is not "
                      "installed; install it, or configure with -DPANELS_HARDENING=OFF.")
endif()

# panels_buildflags(<VAR> <NAME>): the flags dpkg-buildflags gives for NAME
# (CPPFLAGS, CFLAGS, CXXFLAGS, LDFLAGS), as a list, without the optimisation
# level and -g. Run from the source folder, whose path the flags map away.
function(panels_buildflags var name)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${PANELS_DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE flags
    ERROR_VARIABLE error
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed (${result}): ${error}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
  set(${var} ${flags} PARENT_SCOPE)
endfunction()

panels_buildflags(cppflags CPPFLAGS)
panels_buildflags(cflags CFLAGS)
panels_buildflags(cxxflags CXXFLAGS)
panels_buildflags(ldflags LDFLAGS)

foreach(required IN ITEMS -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wl,-z,relro -Wl,-z,now)
  if(NOT required IN_LIST cppflags AND NOT required IN_LIST cxxflags AND NOT required IN_LIST ldflags)
    message(FATAL_ERROR "dpkg-buildflags gives no ${required}; the hardening this build expects is not there.")
  endif()
endforeach()

message(STATUS "Hardening flags (dpkg-buildflags): ${cppflags} ${cxxflags} ${ldflags}")
add_compile_options(${cppflags}
                    "$<$<COMPILE_LANGUAGE:C>:${cflags}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${cxxflags}>")
add_link_options(${ldflags})
