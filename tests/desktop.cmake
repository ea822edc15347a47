# Tests of what is installed: the menu entries and icons, and the Debian
# package.

# The menu entries (checked with desktop-file-validate), their AppStream
# metadata (appstreamcli) and the icon theme's renderings of the program icon.
add_executable(desktop_files_test desktop_files_test.cpp)
target_link_libraries(desktop_files_test PRIVATE panel_core Qt6::Gui Qt6::Svg GTest::gtest_main)
target_include_directories(desktop_files_test PRIVATE ${PROJECT_SOURCE_DIR}/panel_runtime)
target_compile_definitions(desktop_files_test PRIVATE PANELS_ICON_DIR="${PANELS_ICON_DIR}")
add_dependencies(desktop_files_test panel_icons)
panel_test_program(desktop_files_test LABELS packaging)

# The Debian package: made once by cpack from this build tree (the fixture
# `package_built`), then read with dpkg-deb and judged by lintian. Installing
# it system-wide is left to scripts/check-package.
set(PANELS_PACKAGE_TEST_DIR ${CMAKE_BINARY_DIR}/package-test)
add_test(NAME package_built
  COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DCONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
          -DOUT=${PANELS_PACKAGE_TEST_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/build_package.cmake)
# Making the package installs, strips and scans every program: minutes on a
# busy two-CPU machine, more than the suite's default limit for a test.
set_tests_properties(package_built PROPERTIES FIXTURES_SETUP deb_package LABELS packaging TIMEOUT 900)
add_executable(packaging_test packaging_test.cpp)
string(REPLACE ";" "," panels_installed "${PANELS_INSTALLED}")
target_link_libraries(packaging_test PRIVATE GTest::gtest_main)
target_compile_definitions(packaging_test PRIVATE PANELS_PACKAGE_DIR="${PANELS_PACKAGE_TEST_DIR}"
                                                  PANELS_INSTALLED="${panels_installed}")
panel_test_program(packaging_test LABELS packaging PROPERTIES FIXTURES_REQUIRED deb_package)
