# Window classes of the settings: the settings dialog, the two folder pickers
# and the "Info" dialog that is created and never shown.
add_library(veltrik_settings_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FolderPicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InfoDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsDialog.cpp)
target_link_libraries(veltrik_settings_ui PUBLIC veltrik_common_qt veltrik_core Qt6::Widgets)
