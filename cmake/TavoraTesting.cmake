include_guard(GLOBAL)

# tavora_add_tests(NAME <exe> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable; every case becomes its own CTest test and runs
# on Qt's offscreen platform in a fixed time zone. LIBS tavora_feature_<name> links that
# feature alone (with the features it depends on and the layers) instead of the whole App
# (tavora_app); tests that need every feature registered link tavora_app.
function(tavora_add_tests)
  if(NOT TAVORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  list(TRANSFORM ARG_LIBS REPLACE "^tavora_feature_" "tavora_test_feature_")
  target_link_libraries(${ARG_NAME} PRIVATE tavora_test_main ${ARG_LIBS} tavora_warnings)
  # One precompiled header for every test program (tests/support compiles it).
  target_precompile_headers(${ARG_NAME} REUSE_FROM tavora_test_main)
  tavora_batch_sources(${ARG_NAME})
  # Test code declares no Qt objects of its own; moc would compile an empty file per program.
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC OFF)
  include(GoogleTest)
  # Listing the cases starts the program; a sanitized build on a busy machine needs longer
  # than the default five seconds for that.
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Berlin;LC_ALL=C.UTF-8"
               TIMEOUT 120)
endfunction()
