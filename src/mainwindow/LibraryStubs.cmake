# veltrik_library_stubs(NAME LIBRARY...): an object library NAME that stands
# in for the shared libraries LIBRARY... (full paths) in a program: each of
# their exported functions gets a stub of the same name, which at its first
# call loads the library (by its soname, with its symbols global, as the
# loader would have) and jumps on to the library's own function; later calls
# jump there at once. A program that links NAME and is linked with
# --as-needed (veltrik_use_library_stubs) no longer loads those libraries at
# start: the loader resolves every symbol of a library it loads, which for
# the database connector and the merge library, with their TLS, Kerberos and
# SSH libraries, costs about as much as a window with a label takes to paint,
# and the TLS library alone (called directly by the database thread) about a
# tenth of the main window's start.
#
# The stubs are x86-64 code; elsewhere NAME holds nothing and the libraries
# are loaded at start as before. Variables of the libraries are not stubbed:
# a program that used one would load its library at start again.
function(veltrik_library_stubs name)
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${name}Table.cpp)
  if(NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
          AND CMAKE_SIZEOF_VOID_P EQUAL 8))
    add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LibraryStubs.cpp)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    return()
  endif()
  if(NOT CMAKE_NM OR NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "veltrik_library_stubs needs nm and objdump")
  endif()

  set(sonames "")
  set(names "")
  set(owners "")
  set(code "")
  set(slots "")
  set(library 0)
  set(index 0)
  foreach(file ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed OR NOT dump MATCHES "\n[ \t]*SONAME[ \t]+([^ \t\r\n]+)")
      message(FATAL_ERROR "veltrik_library_stubs: no soname in ${file}")
    endif()
    string(APPEND sonames "    \"${CMAKE_MATCH_1}\",\n")
    execute_process(COMMAND ${CMAKE_NM} -D --defined-only ${file} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "veltrik_library_stubs: nm failed on ${file}")
    endif()
    # Functions (T) and indirect functions (i), each name once: a name may be
    # exported in several versions; the library's default one is called.
    string(REGEX MATCHALL "[ \t][Ti][ \t]+[A-Za-z_][A-Za-z0-9_]*" found "${symbols}")
    set(functions "")
    foreach(entry ${found})
      string(REGEX REPLACE "^[ \t][Ti][ \t]+" "" function "${entry}")
      list(APPEND functions ${function})
    endforeach()
    list(REMOVE_DUPLICATES functions)
    list(SORT functions)
    foreach(function ${functions})
      math(EXPR offset "${index} * 8")
      string(APPEND names "    \"${function}\",\n")
      string(APPEND owners "${library},")
      string(APPEND code
             "    .globl ${function}\n    .hidden ${function}\n    .type ${function}, @function\n"
             "${function}:\n    jmp *veltrik_stub_slots+${offset}(%rip)\n    .size ${function}, .-${function}\n"
             ".Lveltrik_stub_first_${index}:\n    pushq $${index}\n    jmp veltrik_stub_first_call\n")
      string(APPEND slots "    .quad .Lveltrik_stub_first_${index}\n")
      math(EXPR index "${index} + 1")
    endforeach()
    math(EXPR library "${library} + 1")
  endforeach()

  set(STUB_SONAMES "${sonames}")
  set(STUB_NAMES "${names}")
  set(STUB_OWNERS "${owners}")
  set(STUB_CODE "${code}")
  set(STUB_SLOTS "${slots}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LibraryStubsTable.cpp.in ${table} @ONLY)
  add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LibraryStubs.cpp ${table})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE VELTRIK_LIBRARY_STUBS)
  target_link_libraries(${name} PUBLIC ${CMAKE_DL_LIBS})
endfunction()

# veltrik_use_library_stubs(TARGET STUBS): links the program TARGET with the
# stubs STUBS and only with the shared libraries it still calls into, so the
# stubbed ones are not loaded at its start.
function(veltrik_use_library_stubs target stubs)
  target_link_libraries(${target} PRIVATE ${stubs})
  target_link_options(${target} PRIVATE "LINKER:--as-needed")
endfunction()
