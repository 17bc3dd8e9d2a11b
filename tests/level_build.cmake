# level_build.cmake: the data build's own level rule (assets/levels/CMakeLists.txt) run in a
# small project on two fixture levels: the finishable one reaches the game folder, the one
# that cannot be finished stops the build with "SOURCE: why" and never gets there.
if(CMAKE_GENERATOR STREQUAL "Ninja")
  add_test(NAME level_build_refuses_unfinishable
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/level_build.sh)
  set_tests_properties(level_build_refuses_unfinishable PROPERTIES
    LABELS levels TIMEOUT 120 SKIP_RETURN_CODE 77
    ENVIRONMENT "SOURCE_DIR=${CMAKE_SOURCE_DIR};TOOLS_DIR=${CMAKE_BINARY_DIR}/tools;WORK=${CMAKE_CURRENT_BINARY_DIR}/tmp/level_build;BUILD_DIR=${CMAKE_BINARY_DIR}")
endif()
