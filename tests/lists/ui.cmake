# Qt Test programs of the list windows.
veltrik_add_qttest(veltrik_lists_ui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListWindowUiTest.cpp
  LIBS veltrik_lists_ui)

# The road of a line from a list window into the main window's form and back.
if(TARGET veltrik_mainwindow_ui AND TARGET veltrik_resources)
  veltrik_add_qttest(veltrik_lists_road_ui_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListRoadUiTest.cpp
    LIBS veltrik_mainwindow_ui veltrik_resources)
endif()

# Not a test: renders the windows of the script page and the lists to PNG.
add_executable(veltrik_render_script_lists
  ${CMAKE_CURRENT_LIST_DIR}/RenderMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderScriptAndListWindows.cpp)
target_link_libraries(veltrik_render_script_lists PRIVATE veltrik_scripts_ui veltrik_lists_ui Qt6::Widgets)
target_compile_definitions(veltrik_render_script_lists PRIVATE
  VELTRIK_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
