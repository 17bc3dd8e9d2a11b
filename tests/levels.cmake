# levels.cmake: the level checker on every shipped level of both sets, with the game's own
# tick: each must be finishable from its start with every item in reach, and no fault.
set(level_sets "level" "Tarnwick/level")
foreach(set_dir ${level_sets})
  string(REPLACE "/" "_" set_name ${set_dir})
  foreach(n RANGE 1 8)
    add_test(NAME lvlcheck_${set_name}${n}
      COMMAND $<TARGET_FILE:lvlcheck> ${GAME_DIR}/${set_dir}/level${n}.grd)
    set_tests_properties(lvlcheck_${set_name}${n} PROPERTIES
      LABELS levels TIMEOUT 120 ENVIRONMENT "SDL_VIDEODRIVER=dummy"
      FAIL_REGULAR_EXPRESSION "out of reach: "
      REQUIRED_FILES ${GAME_DIR}/${set_dir}/level${n}.grd)
  endforeach()
endforeach()
