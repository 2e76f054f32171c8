# The tests of "veltrik-cli read" (ReadCommandTest.cpp). They run the built
# veltrik-cli; when the folder's own suite does not already take the file in,
# it gets a suite of its own.
set(VELTRIK_READ_TEST ${CMAKE_CURRENT_LIST_DIR}/ReadCommandTest.cpp)
set(VELTRIK_READ_TEST_INCLUDED FALSE)
if(TARGET cli_tests)
  get_target_property(VELTRIK_CLI_TEST_SOURCES_NOW cli_tests SOURCES)
  if(VELTRIK_READ_TEST IN_LIST VELTRIK_CLI_TEST_SOURCES_NOW)
    set(VELTRIK_READ_TEST_INCLUDED TRUE)
  endif()
endif()
if(NOT VELTRIK_READ_TEST_INCLUDED)
  veltrik_add_gtest(cli_read_test ${VELTRIK_READ_TEST})
  target_link_libraries(cli_read_test PRIVATE veltrik_cli_json)
  target_compile_definitions(cli_read_test PRIVATE VELTRIK_CLI_PATH="$<TARGET_FILE:veltrik-cli>")
  add_dependencies(cli_read_test veltrik-cli)
endif()
