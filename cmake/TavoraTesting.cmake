include_guard(GLOBAL)

# tavora_add_tests(NAME <exe> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable; every case becomes its own CTest test and runs
# on Qt's offscreen platform in a fixed time zone.
function(tavora_add_tests)
  if(NOT TAVORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE tavora_test_main ${ARG_LIBS} tavora_warnings)
  # Qt's test module defines a per-folder macro, so each test program has its own header.
  target_precompile_headers(${ARG_NAME} PRIVATE ${TAVORA_WIDGET_PCH_HEADERS} <gtest/gtest.h>)
  include(GoogleTest)
  # Listing the cases starts the program; a sanitized build on a busy machine needs longer
  # than the default five seconds for that.
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Berlin;LC_ALL=C.UTF-8"
               TIMEOUT 120)
endfunction()
