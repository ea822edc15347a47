# Tests of the Qt layer on the offscreen platform: real widgets in shown
# windows, input through the window's own path, pixels as drawn.
find_package(Qt6 REQUIRED COMPONENTS Test)

# The one application object of each test program, then the tests.
add_library(panel_qt_test_main OBJECT qt_test_main.cpp)
target_link_libraries(panel_qt_test_main PRIVATE panel_runtime Qt6::Test GTest::gtest)
target_compile_options(panel_qt_test_main PRIVATE ${panels_test_optimisation})

#   panel_add_qt_test(<name> <sources>...)
function(panel_add_qt_test name)
  add_executable(${name} ${ARGN} $<TARGET_OBJECTS:panel_qt_test_main>)
  target_link_libraries(${name} PRIVATE panel_runtime Qt6::Test GTest::gtest)
  panel_test_program(${name} PCH qt)
endfunction()

panel_add_qt_test(classic_look_test classic_look_test.cpp)
panel_add_qt_test(button_behaviour_test button_behaviour_test.cpp)
panel_add_qt_test(edit_box_test edit_box_test.cpp)
panel_add_qt_test(stored_values_test stored_values_test.cpp)
panel_add_qt_test(fan_panel_test fan_panel_test.cpp)
panel_add_qt_test(main_window_test main_window_test.cpp)
panel_add_qt_test(desktop_scheme_test desktop_scheme_test.cpp)
panel_add_qt_test(text_look_test text_look_test.cpp)
panel_add_qt_test(qt_messages_test qt_messages_test.cpp)

# Accessibility through Qt's interfaces; it makes its application object
# itself, under a program's name.
add_executable(accessibility_test accessibility_test.cpp)
target_link_libraries(accessibility_test PRIVATE panel_runtime Qt6::Test GTest::gtest_main)
panel_test_program(accessibility_test PCH qt LABELS accessibility)
