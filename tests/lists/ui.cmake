# Qt Test programs of the list windows.
veltrik_add_qttest(veltrik_lists_ui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListWindowUiTest.cpp
  LIBS veltrik_lists_ui)
