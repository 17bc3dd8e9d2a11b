# replays.cmake: recorded runs as tests. The golden replays (tests/replays/NAME.txt, on the
# level tests/replays/levels/NAME.txt) are compiled by rplc and grdc into BUILD/replays and
# played headless as time demos, each checked against its committed tick trace (NAME.trace)
# and its expected end, once on the SDL the game is built with and once on the classic SDL
# 1.2; and the level checker's proof of each shipped level is played to its exit, its
# predicted trace equal to the game's.
set(REPLAY_DIR ${CMAKE_BINARY_DIR}/replays)
set(REPLAY_SRC ${CMAKE_CURRENT_SOURCE_DIR}/replays)
file(MAKE_DIRECTORY ${REPLAY_DIR})
file(GLOB golden_sources CONFIGURE_DEPENDS ${REPLAY_SRC}/*.txt)
set(golden_outputs)
foreach(src ${golden_sources})
  get_filename_component(name ${src} NAME_WE)
  add_custom_command(OUTPUT ${REPLAY_DIR}/${name}.grd
    COMMAND grdc build ${REPLAY_SRC}/levels/${name}.txt ${REPLAY_DIR}/${name}.grd
    DEPENDS grdc ${REPLAY_SRC}/levels/${name}.txt
    VERBATIM)
  add_custom_command(OUTPUT ${REPLAY_DIR}/${name}.bdr
    COMMAND rplc build ${src} ${REPLAY_DIR}/${name}.bdr -L ${REPLAY_DIR}
    DEPENDS rplc ${src} ${REPLAY_DIR}/${name}.grd
    VERBATIM)
  list(APPEND golden_outputs ${REPLAY_DIR}/${name}.grd ${REPLAY_DIR}/${name}.bdr)
  set(args ${GAME_DIR} ${src} ${REPLAY_DIR}/${name}.bdr ${REPLAY_DIR}/${name}.grd ${REPLAY_SRC}/${name}.trace)
  add_test(NAME replay_${name} COMMAND bash ${REPLAY_SRC}/play_golden.sh ${args} ${REPLAY_DIR}/out)
  set_tests_properties(replay_${name} PROPERTIES LABELS replays TIMEOUT 120 SKIP_RETURN_CODE 77)
  add_test(NAME replay_classic_${name} COMMAND bash ${REPLAY_SRC}/play_golden.sh ${args}
    ${REPLAY_DIR}/out-classic ${CLASSIC_SDL_LIBS}/libSDL-1.2.so.0)
  set_tests_properties(replay_classic_${name} PROPERTIES LABELS "replays;classic" TIMEOUT 120
    SKIP_RETURN_CODE 77 FIXTURES_REQUIRED classic_sdl)
endforeach()
add_custom_target(golden_replays ALL DEPENDS ${golden_outputs})

foreach(set_dir "level" "Tarnwick/level")
  string(REPLACE "/" "_" set_name ${set_dir})
  foreach(n RANGE 1 8)
    add_test(NAME replay_proof_${set_name}${n}
      COMMAND bash ${REPLAY_SRC}/play_proof.sh $<TARGET_FILE:lvlcheck> ${GAME_DIR}
        ${GAME_DIR}/${set_dir}/level${n}.grd ${REPLAY_DIR}/proofs)
    set_tests_properties(replay_proof_${set_name}${n} PROPERTIES LABELS "replays;levels" TIMEOUT 120
      REQUIRED_FILES ${GAME_DIR}/${set_dir}/level${n}.grd)
  endforeach()
endforeach()
