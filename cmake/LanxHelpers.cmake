# Small helpers so that every library, program and test is declared the same way.

set(LANX_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# CI turns warnings into errors (scripts/test.sh, when CI is set) so that none lands; a
# developer's build stays warnings-only, as a newer compiler may bring new ones.
option(LANX_WERROR "Treat compiler warnings as errors" OFF)
if(LANX_WERROR)
  list(APPEND LANX_WARNINGS -Werror)
endif()

# lanx_add_library(NAME SOURCES ... LINKS ...)
function(lanx_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # One include root: every header is named from src/ ("core/db/sql.h", "ui/app/frame.h").
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_options(${name} PRIVATE ${LANX_WARNINGS})
endfunction()

# lanx_add_program(NAME SOURCES ... LINKS ...)
function(lanx_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_compile_options(${name} PRIVATE ${LANX_WARNINGS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# Fails the configure step when `target` reaches a library whose name matches `pattern`,
# directly or through what its libraries link in turn (Qt's own modules included: PrintSupport
# brings in Widgets).
function(lanx_forbid_links target pattern)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(lib IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib MATCHES "${pattern}")
        message(FATAL_ERROR "${target} must not link ${lib} (through ${current})")
      endif()
      list(APPEND queue ${lib})
    endforeach()
  endwhile()
endfunction()

# The core must stay free of any GUI module: screens, printing and the command line build on
# it, never the other way round. Fails the configure step when a GUI module sneaks in.
function(lanx_forbid_gui_links target)
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS links)
    if(lib MATCHES "Widgets|Gui|PrintSupport")
      message(FATAL_ERROR "${target} must not link ${lib}: it is the UI-free core")
    endif()
  endforeach()
endfunction()

# Seconds a test program may run before CTest stops it, unless it gives its own TIMEOUT. A
# program gives about five times its slowest normal run on a busy two-core machine, so that a
# hang fails in minutes while a slow machine still passes; the programs that finish in seconds
# keep this default.
set(LANX_TEST_TIMEOUT 60)

# lanx_add_db_test(NAME [GUI] [TIMEOUT SECONDS] SOURCES ... LINKS ...)
# A GoogleTest program over the database that CTest runs twice: on SQLite and on PostgreSQL.
# The PostgreSQL run needs LANX_TEST_PG (host:port of a throwaway server); the runs on that one
# server take turns. TIMEOUT holds for both runs, so it follows the slower one (PostgreSQL).
# With GUI, the program runs with a QApplication for screen tests (offscreen).
function(lanx_add_db_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${LANX_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} lanx_test_ui_main)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} lanx_test_main)
  endif()
  target_compile_options(${name} PRIVATE ${LANX_WARNINGS})
  foreach(provider sqlite postgresql)
    add_test(NAME ${name}_${provider} COMMAND ${name})
    set_tests_properties(${name}_${provider} PROPERTIES
      ENVIRONMENT "LANX_TEST_PROVIDER=${provider};QT_QPA_PLATFORM=offscreen"
      SKIP_RETURN_CODE 77
      TIMEOUT ${ARG_TIMEOUT})
  endforeach()
  set_tests_properties(${name}_postgresql PROPERTIES RESOURCE_LOCK postgres)
endfunction()

# lanx_add_test(NAME [TIMEOUT SECONDS] SOURCES ... LINKS ...): a GoogleTest program that needs
# no database.
function(lanx_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${LANX_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} lanx_test_main)
  target_compile_options(${name} PRIVATE ${LANX_WARNINGS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
