# Qt Test programs of the script page and the amount dialog.
veltrik_add_qttest(veltrik_scripts_ui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptPageUiTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordingPrompt.h
  LIBS veltrik_scripts_ui)
