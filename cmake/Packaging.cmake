# The Debian package, made with `cpack -G DEB` in the build tree from the
# install rules. Its run-time dependencies come from the libraries the
# programs link (dpkg-shlibdeps: Qt 6 Widgets, Gui and Core, libjpeg, the C
# and C++ run-times), plus what is looked up by name at run time: the
# Liberation fonts that the panels' font maps to. Qt's X11 platform plugin is
# in libqt6gui6, which the programs link; its Wayland one is suggested.
set(PANELS_PACKAGE_CONTACT "Operator panels maintainers <maintainers@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME operator-panels)
set(CPACK_PACKAGE_VENDOR "Operator panels")
set(CPACK_PACKAGE_CONTACT "${PANELS_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator panels for lamps, fans, appliances and a visitor counter")
# Lines of the long description are kept under 80 columns, as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION [=[
Four small desktop programs, each the operator panel of a small project,
with one main window and all texts in Indonesian:
lamp_panel (lamp control through the parallel port), visitor_panel (room
visitor counter through the serial port), appliance_panel (simple electrical
appliance control through the serial port) and fan_panel (circulation fan
control through the parallel port).

In this build every panel is a layout only: no port is opened and nothing
is read or written, so the programs run on any machine and leave nothing
behind.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# Natively on a Wayland compositor (without it, Qt takes the X server).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
# The icon theme that the icons are installed into; every desktop has it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# `make package_source`: the sources without build trees and Git's data.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/")

include(CPack)
