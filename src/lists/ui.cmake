# Window classes of the three list windows.
add_library(veltrik_lists_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ListWindow.cpp)
target_link_libraries(veltrik_lists_ui PUBLIC veltrik_common_qt veltrik_core Qt6::Widgets)
