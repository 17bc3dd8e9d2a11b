# hostile.cmake: the hostile-data table (tests/e2e/hostile_data.sh), each row its own e2e
# test e2e_hostile_ROW, so the rows run side by side and a failure names its row; the
# rows flagged for it run once more on the classic SDL 1.2 (e2e_classic_hostile_ROW).
set(hostile_script ${CMAKE_CURRENT_SOURCE_DIR}/e2e/hostile_data.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${hostile_script})
set(hostile_env
  "GAME_DIR=${GAME_DIR};TOOLS_DIR=${CMAKE_BINARY_DIR}/tools;E2E_OUT=${CMAKE_CURRENT_BINARY_DIR}/e2e;SOURCE_DIR=${CMAKE_SOURCE_DIR};FIXTURES_DIR=${BUILT_FIXTURES}")

execute_process(COMMAND bash ${hostile_script} --rows OUTPUT_VARIABLE hostile_rows
  OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" hostile_rows "${hostile_rows}")
foreach(row ${hostile_rows})
  add_test(NAME e2e_hostile_${row} COMMAND bash ${hostile_script} ${row})
  set_tests_properties(e2e_hostile_${row} PROPERTIES TIMEOUT 120 LABELS e2e SKIP_RETURN_CODE 77 ENVIRONMENT "${hostile_env}")
endforeach()

if(DEFINED CLASSIC_SDL_LIBS)
  execute_process(COMMAND bash ${hostile_script} --rows classic OUTPUT_VARIABLE classic_rows
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" classic_rows "${classic_rows}")
  foreach(row ${classic_rows})
    add_test(NAME e2e_classic_hostile_${row} COMMAND bash ${hostile_script} ${row})
    set_tests_properties(e2e_classic_hostile_${row} PROPERTIES
      TIMEOUT 120 LABELS "e2e;classic" FIXTURES_REQUIRED classic_sdl SKIP_RETURN_CODE 77
      ENVIRONMENT "GAME_DIR=${GAME_DIR};TOOLS_DIR=${CMAKE_BINARY_DIR}/tools;E2E_OUT=${CMAKE_CURRENT_BINARY_DIR}/e2e-classic;SOURCE_DIR=${CMAKE_SOURCE_DIR};FIXTURES_DIR=${BUILT_FIXTURES};E2E_SDL_LIB=${CLASSIC_SDL_LIBS}/libSDL-1.2.so.0")
  endforeach()
endif()
