include_guard(GLOBAL)

# The App library's layers are object libraries, compiled into libtavora_app.so and linked
# only downward: core <- data <- shell <- features, core <- kit <- shell. CMake gives each
# layer only the Qt modules and layers below it; scripts/check_layers.py checks the includes.

set(TAVORA_APP_DIR ${PROJECT_SOURCE_DIR}/app)

# Precompiled headers: the Qt classes nearly every file uses. The module umbrella headers
# would make a 400 MB header that costs more to load than it saves. Core has no widgets.
# Each header is compiled once, by the first layer that uses it, and reused by the others
# (tavora_core's by the layers without widgets, tavora_kit's by the rest): every compiled
# header costs about 15 s and 190 MB.
set(TAVORA_CORE_PCH_HEADERS
  <QByteArray> <QHash> <QList> <QObject> <QPointer> <QString> <QStringList> <QVariant>
  <functional> <memory> <optional> <vector> <qcoro/qcorotask.h> <nlohmann/json.hpp>)
set(TAVORA_WIDGET_PCH_HEADERS ${TAVORA_CORE_PCH_HEADERS} <QWidget>)

# tavora_use_pch(<target> CORE|WIDGETS): the target compiles with the shared precompiled
# header; position-independent code, as the header was compiled so. GCC uses a precompiled
# header only where every macro it was compiled with is defined alike, so a target reusing one
# must link at least the Qt modules of its donor.
function(tavora_use_pch NAME KIND)
  set_target_properties(${NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(KIND STREQUAL "CORE")
    set(donor tavora_core)
    set(headers ${TAVORA_CORE_PCH_HEADERS})
  else()
    set(donor tavora_kit)
    set(headers ${TAVORA_WIDGET_PCH_HEADERS})
  endif()
  if(NAME STREQUAL donor)
    target_precompile_headers(${NAME} PRIVATE ${headers})
  else()
    target_precompile_headers(${NAME} REUSE_FROM ${donor})
  endif()
endfunction()

# tavora_add_layer(<target> [NO_WIDGETS] [LINKS <targets>...])
function(tavora_add_layer NAME)
  cmake_parse_arguments(ARG "NO_WIDGETS" "" "SOURCES;LINKS" ${ARGN})
  add_library(${NAME} OBJECT ${ARG_SOURCES})
  target_include_directories(${NAME} PUBLIC ${TAVORA_APP_DIR})
  target_link_libraries(${NAME} PUBLIC ${ARG_LINKS} PRIVATE tavora_warnings)
  if(ARG_NO_WIDGETS)
    tavora_use_pch(${NAME} CORE)
  else()
    tavora_use_pch(${NAME} WIDGETS)
  endif()
  tavora_batch_sources(${NAME})
  set_property(GLOBAL APPEND PROPERTY TAVORA_APP_LAYERS ${NAME})
endfunction()

# tavora_add_feature(<name> [PUBLIC <headers>...] SOURCES <files>... [DEPENDS <feature>...])
# One feature folder: its own target over the shell, plus the features it names. Other
# features may include its <name>_feature.h, with tavora::<name>::registerFeature
# (FeatureRegistry&), and the headers listed under PUBLIC, nothing else
# (scripts/check_layers.py). A header may be listed under both. The folder is the target's
# private include root: its files include their siblings by bare name.
function(tavora_add_feature NAME)
  cmake_parse_arguments(ARG "" "" "PUBLIC;SOURCES;DEPENDS" ${ARGN})
  list(APPEND ARG_SOURCES ${ARG_PUBLIC})
  list(REMOVE_DUPLICATES ARG_SOURCES)
  set(links tavora_shell)
  foreach(dependency IN LISTS ARG_DEPENDS)
    list(APPEND links tavora_feature_${dependency})
  endforeach()
  tavora_add_layer(tavora_feature_${NAME} SOURCES ${ARG_SOURCES} LINKS ${links})
  target_include_directories(tavora_feature_${NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(TAVORA_BUILD_TESTS)
    # The feature on its own for its tests (tavora_add_tests links this for LIBS
    # tavora_feature_<name>): its objects over those of the features it names and the layers,
    # each linked once more into a test library of its own, so that a test program links only
    # what its feature uses and the objects are not linked again per program.
    add_library(tavora_test_feature_${NAME} SHARED)
    target_link_libraries(tavora_test_feature_${NAME}
      PUBLIC tavora_feature_${NAME} tavora_test_layers
      PRIVATE tavora_warnings)
    foreach(dependency IN LISTS ARG_DEPENDS)
      target_link_libraries(tavora_test_feature_${NAME} PUBLIC tavora_test_feature_${dependency})
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY TAVORA_FEATURES ${NAME})
endfunction()
