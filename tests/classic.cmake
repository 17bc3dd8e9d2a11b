# classic.cmake: the end-to-end suite once more on Debian's classic SDL 1.2 runtime
# (libsdl1.2debian) instead of the compatibility layer: the same scripts, the game started
# with LD_LIBRARY_PATH at the unpacked library, which each run checks the game really maps.
# The library is fetched once, by the test classic_sdl_runtime that the others require.
# What differs there: the library ignores the SDL12COMPAT_* settings (no vsync, so the loop
# runs unpaced), reads pads whatever the window's focus, and its dummy video driver saves no
# frames (SDL_VIDEO_DUMMY_SAVE_FRAMES is the layer's); so the unit tests run on the layer only.
set(CLASSIC_SDL_DIR ${CMAKE_BINARY_DIR}/classic-sdl)
set(CLASSIC_SDL_LIBS ${CLASSIC_SDL_DIR}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
# The virtual pad is attached to SDL 2, which the classic library does not run on; the
# classic library ignores the vsync setting, so its loop is unpaced by design (the pace test
# shows why the package wants the compatibility layer).
set(CLASSIC_SKIP test_pad_drive test_installed_pace)

add_test(NAME classic_sdl_runtime
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-classic-sdl.sh ${CMAKE_BINARY_DIR} libsdl1.2debian)
# Without the network it skips (77), and so do the runs that need it.
set_tests_properties(classic_sdl_runtime PROPERTIES FIXTURES_SETUP classic_sdl LABELS "e2e;classic"
  SKIP_RETURN_CODE 77)

foreach(script ${e2e_scripts})
  get_filename_component(name ${script} NAME_WE)
  if(name IN_LIST CLASSIC_SKIP)
    continue()
  endif()
  get_test_property(e2e_${name} ENVIRONMENT env)
  add_test(NAME e2e_classic_${name} COMMAND bash ${script})
  set_tests_properties(e2e_classic_${name} PROPERTIES
    TIMEOUT 180 LABELS "e2e;classic" FIXTURES_REQUIRED classic_sdl SKIP_RETURN_CODE 77
    ENVIRONMENT "${env};E2E_OUT=${CMAKE_CURRENT_BINARY_DIR}/e2e-classic;E2E_SDL_LIB=${CLASSIC_SDL_LIBS}/libSDL-1.2.so.0")
endforeach()
