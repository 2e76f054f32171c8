# The updater's window and HTTP client, the program "update" and the
# window-less fetch driver "update-fetch" used by the benchmark.
add_library(veltrik_updater_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/HttpClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Download.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdaterWindow.cpp)
target_link_libraries(veltrik_updater_ui PUBLIC
  veltrik_common_qt veltrik_core Qt6::Widgets Qt6::Network Qt6::Svg)

add_executable(update ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(update PRIVATE veltrik_updater_ui)
if(TARGET veltrik_resources)
  target_link_libraries(update PRIVATE veltrik_resources)
endif()

add_executable(update-fetch ${CMAKE_CURRENT_LIST_DIR}/FetchMain.cpp)
target_link_libraries(update-fetch PRIVATE veltrik_updater_ui)
