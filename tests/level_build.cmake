# level_build.cmake: the data build's own rules (assets/CMakeLists.txt, the levels' and the
# kit's) run in a small project on fixture levels: the finishable one reaches the game folder,
# the ones that cannot be finished or won stop the build with "SOURCE: why" and never get
# there, and a removed source leaves nothing behind (tests/level_build.sh).
if(CMAKE_GENERATOR STREQUAL "Ninja")
  add_test(NAME level_build_refuses_unfinishable
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/level_build.sh)
  set_tests_properties(level_build_refuses_unfinishable PROPERTIES
    LABELS levels TIMEOUT 120 SKIP_RETURN_CODE 77
    ENVIRONMENT "SOURCE_DIR=${CMAKE_SOURCE_DIR};TOOLS_DIR=${CMAKE_BINARY_DIR}/tools;WORK=${CMAKE_CURRENT_BINARY_DIR}/tmp/level_build;BUILD_DIR=${CMAKE_BINARY_DIR}")
endif()
# Two sources of one level are named both, in one line, before CMake meets two rules.
if(CMAKE_GENERATOR STREQUAL "Ninja")
  add_test(NAME level_build_two_sources COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/level_two_sources.sh)
  set_tests_properties(level_build_two_sources PROPERTIES
    LABELS levels TIMEOUT 60
    ENVIRONMENT "SOURCE_DIR=${CMAKE_SOURCE_DIR};TOOLS_DIR=${CMAKE_BINARY_DIR}/tools;WORK=${CMAKE_CURRENT_BINARY_DIR}/tmp/level_two_sources")
endif()
