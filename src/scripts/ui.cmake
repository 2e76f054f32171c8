# Window classes of the script page and the amount dialog.
add_library(veltrik_scripts_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ScriptPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AmountDialog.cpp)
target_link_libraries(veltrik_scripts_ui PUBLIC veltrik_common_qt veltrik_core Qt6::Widgets)
