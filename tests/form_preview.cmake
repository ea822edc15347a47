# form_preview_test: runs the built form_preview tool on the panels' own
# descriptions (against reviewed golden JSON), on broken descriptions (exact
# error lines) and checks its PNG at a few pixels.
#   build/bin/form_preview_test --update   rewrites the goldens; review them
add_executable(form_preview_test form_preview/form_preview_test.cpp)
target_link_libraries(form_preview_test PRIVATE panel_core GTest::gtest Qt6::Gui)
target_compile_definitions(form_preview_test PRIVATE
  FORM_PREVIEW_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/form_preview/golden"
  FORM_PREVIEW_PATH="$<TARGET_FILE:form_preview>")
add_dependencies(form_preview_test form_preview)
panel_test_program(form_preview_test)
