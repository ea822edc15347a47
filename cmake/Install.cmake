# What `cmake --install` puts on a system, and so what the Debian package
# holds: the four programs, their icon in the desktop's icon theme and one
# menu entry per program.
#   bin/<program>
#   share/applications/<program>.desktop
#   share/icons/hicolor/{32x32,256x256}/apps/operator-panels.png
#   share/icons/hicolor/scalable/apps/operator-panels.svg
include(GNUInstallDirs)

set(PANELS_PROGRAMS lamp_panel visitor_panel appliance_panel fan_panel)
# One icon serves all four programs: it is the one they show themselves.
set(PANELS_ICON_NAME operator-panels)

# The icon theme's renderings of the program icon, made at build time from
# the drawing compiled into the programs, so the two cannot drift apart.
add_executable(render_icon ${PROJECT_SOURCE_DIR}/desktop/render_icon.cpp)
target_include_directories(render_icon PRIVATE ${PROJECT_SOURCE_DIR}/panel_runtime/qt)
target_link_libraries(render_icon PRIVATE Qt6::Gui)
set_target_properties(render_icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/desktop)

set(PANELS_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(PANELS_ICON_FILES
  ${PANELS_ICON_DIR}/32x32/apps/${PANELS_ICON_NAME}.png
  ${PANELS_ICON_DIR}/256x256/apps/${PANELS_ICON_NAME}.png
  ${PANELS_ICON_DIR}/scalable/apps/${PANELS_ICON_NAME}.svg)
add_custom_command(
  OUTPUT ${PANELS_ICON_FILES}
  COMMAND render_icon ${PANELS_ICON_DIR} ${PANELS_ICON_NAME}
  DEPENDS render_icon
  COMMENT "Rendering the program icon for the icon theme"
  VERBATIM)
add_custom_target(panel_icons ALL DEPENDS ${PANELS_ICON_FILES})

# The programs built in this tree and their menu entries. A program whose
# directory does not build it yet is left out, with its entry.
set(PANELS_INSTALLED)
foreach(program IN LISTS PANELS_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/desktop/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    list(APPEND PANELS_INSTALLED ${program})
  else()
    message(STATUS "${program} is not built in this tree: it is not installed")
  endif()
endforeach()

foreach(icon IN LISTS PANELS_ICON_FILES)
  file(RELATIVE_PATH place ${PANELS_ICON_DIR} ${icon})
  get_filename_component(place ${place} DIRECTORY)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${place})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
