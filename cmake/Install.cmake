# What `cmake --install` puts on a system, and so what the Debian package
# holds: the four programs, their menu entries, AppStream metadata and manual
# pages, their icon in the desktop's icon theme, and the licence and history
# a Debian package carries.
#   bin/<program>
#   share/applications/<program>.desktop
#   share/metainfo/org.example.operator_panels.<program>.metainfo.xml
#   share/man/man1/<program>.1.gz
#   share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/operator-panels.png
#   share/icons/hicolor/scalable/apps/operator-panels.svg
#   share/doc/operator-panels/{copyright,changelog.Debian.gz}
#   share/lintian/overrides/operator-panels
include(GNUInstallDirs)

set(PANELS_PROGRAMS lamp_panel visitor_panel appliance_panel fan_panel)
# One icon serves all four programs: it is the one they show themselves.
set(PANELS_ICON_NAME operator-panels)
# AppStream component ids are reverse domain names: the domain of the
# package's contact address, then the project, then the program.
set(PANELS_APPSTREAM_PREFIX org.example.operator_panels)

find_package(Qt6 REQUIRED COMPONENTS Svg)
find_program(PANELS_GZIP gzip REQUIRED)

# The icon theme's renderings of the program icon, made at build time: the
# 32 x 32 one from the pixel drawing compiled into the programs (so the two
# cannot drift apart), the larger ones from the scalable drawing, each at its
# own size.
add_executable(render_icon ${PROJECT_SOURCE_DIR}/desktop/render_icon.cpp)
target_include_directories(render_icon PRIVATE ${PROJECT_SOURCE_DIR}/panel_runtime)
target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(render_icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/desktop)

set(PANELS_ICON_SCALABLE ${PROJECT_SOURCE_DIR}/desktop/${PANELS_ICON_NAME}.svg)
set(PANELS_ICON_SIZES 32 48 64 128 256)
set(PANELS_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(PANELS_ICON_FILES)
foreach(size IN LISTS PANELS_ICON_SIZES)
  list(APPEND PANELS_ICON_FILES ${PANELS_ICON_DIR}/${size}x${size}/apps/${PANELS_ICON_NAME}.png)
endforeach()
add_custom_command(
  OUTPUT ${PANELS_ICON_FILES}
  COMMAND render_icon ${PANELS_ICON_SCALABLE} ${PANELS_ICON_DIR} ${PANELS_ICON_NAME}
  DEPENDS render_icon ${PANELS_ICON_SCALABLE}
  COMMENT "Rendering the program icon for the icon theme"
  VERBATIM)

# What each program's manual page says of it beyond its menu entry: what the
# project behind the panel does, and what the window shows.
set(PANELS_PAGE_ROLE_lamp_panel "switches lamps through a PC's parallel port")
set(PANELS_PAGE_CONTENTS_lamp_panel
    "three lamp groups, each with a bulb picture and buttons to switch its lamp on and off, and an exit button")
set(PANELS_PAGE_ROLE_visitor_panel "counts the visitors of a room through a PC's serial port")
set(PANELS_PAGE_CONTENTS_visitor_panel
    "the visitor count, the room's status, the date and time, buttons to connect and to set up the serial port, an exit button and a line for the state of the connection")
set(PANELS_PAGE_ROLE_appliance_panel "switches electrical appliances through a PC's serial port")
set(PANELS_PAGE_CONTENTS_appliance_panel
    "status rows for a lamp, a fan and a buzzer, each with buttons to switch it on and off, buttons to connect and to set up the serial port, an exit button and a line for the state of the connection")
set(PANELS_PAGE_ROLE_fan_panel "drives circulation fans through a PC's parallel port")
set(PANELS_PAGE_CONTENTS_fan_panel
    "two fan groups, each with its status and buttons to blow air in, blow it out and stop, and an exit button")

# Compresses FILE into FILE.gz at build time as Debian ships documentation
# (the best compression, no file name or time in the header); sets OUT_VAR.
function(panels_gzip file out_var)
  add_custom_command(
    OUTPUT ${file}.gz
    COMMAND ${CMAKE_COMMAND} -DGZIP=${PANELS_GZIP} -DIN=${file} -DOUT=${file}.gz
            -P ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
    VERBATIM)
  set(${out_var} ${file}.gz PARENT_SCOPE)
endfunction()

# The programs built in this tree, with their menu entries, metadata and
# manual pages. A program whose directory does not build it yet is left out,
# with all of them.
set(PANELS_INSTALLED)
set(PANELS_DOC_FILES)
foreach(program IN LISTS PANELS_PROGRAMS)
  if(NOT TARGET ${program})
    message(STATUS "${program} is not built in this tree: it is not installed")
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (`--strip`, and so the package) also drops the
  # compiler's notes, as Debian's own packages do.
  set(installed_program "${CMAKE_INSTALL_BINDIR}/${program}")
  string(CONFIGURE [[
    if(CMAKE_INSTALL_DO_STRIP)
      set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@installed_program@")
      execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note "${file}"
                      RESULT_VARIABLE result ERROR_VARIABLE error)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "Cannot strip ${file}: ${error}")
      endif()
    endif()
  ]] strip_code @ONLY)
  install(CODE "${strip_code}")
  set(desktop_entry ${PROJECT_SOURCE_DIR}/desktop/${program}.desktop)
  install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/${PANELS_APPSTREAM_PREFIX}.${program}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The manual page: its summary and the window's title are the menu
  # entry's English and Indonesian comments.
  file(STRINGS ${desktop_entry} comment REGEX "^Comment=")
  file(STRINGS ${desktop_entry} caption REGEX "^Comment\\[id\\]=")
  string(REGEX REPLACE "^Comment=" "" comment "${comment}")
  string(REGEX REPLACE "^Comment\\[id\\]=" "" PAGE_CAPTION "${caption}")
  string(SUBSTRING "${comment}" 0 1 first)
  string(SUBSTRING "${comment}" 1 -1 rest)
  string(TOLOWER "${first}" first)
  set(PAGE_SUMMARY "${first}${rest}")
  string(TOUPPER ${program} PAGE_TITLE)
  set(PROGRAM ${program})
  set(PAGE_ROLE "${PANELS_PAGE_ROLE_${program}}")
  set(PAGE_CONTENTS "${PANELS_PAGE_CONTENTS_${program}}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/panel.1.in ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
  panels_gzip(${CMAKE_BINARY_DIR}/man/${program}.1 page)
  list(APPEND PANELS_DOC_FILES ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  list(APPEND PANELS_INSTALLED ${program})
endforeach()

foreach(icon IN LISTS PANELS_ICON_FILES)
  file(RELATIVE_PATH place ${PANELS_ICON_DIR} ${icon})
  get_filename_component(place ${place} DIRECTORY)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${place})
endforeach()
install(FILES ${PANELS_ICON_SCALABLE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The licence in Debian's machine-readable form and the package's history,
# where every Debian package keeps them.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian ${CMAKE_BINARY_DIR}/doc/changelog.Debian COPYONLY)
panels_gzip(${CMAKE_BINARY_DIR}/doc/changelog.Debian changelog)
list(APPEND PANELS_DOC_FILES ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/operator-panels)
# The one lintian tag the package keeps, with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME operator-panels)

add_custom_target(panel_icons ALL DEPENDS ${PANELS_ICON_FILES})
add_custom_target(panel_docs ALL DEPENDS ${PANELS_DOC_FILES})

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
