# web.cmake: the browser build, included by the top-level CMakeLists under emcmake. Only the
# game: its sources and the web layer (src/web/) as bdcore, the browser entry, the data tree
# that a native build's tools made (BD_WEB_DATA, its game/ folder) packed beside it, our own
# pages, and each output also gzipped for a server that sends it compressed. The game's
# site is the folder site/ alone (page, game, data, manifest, icons, service worker), to be
# published as it is; the test pages and their builds stay beside it.
set(BD_WEB_DATA "" CACHE PATH "The data tree of a native build (its game/ folder)")
set(BD_WEB_ICONS "" CACHE PATH "The icons a native build made (its packaging/icons/ folder)")
foreach(part img font level Tarnwick)
  if(NOT IS_DIRECTORY "${BD_WEB_DATA}/${part}")
    message(FATAL_ERROR "BD_WEB_DATA=\"${BD_WEB_DATA}\" holds no ${part}/: build a native tree first "
      "(ninja -C build game_data) and pass -DBD_WEB_DATA=build/game, as scripts/web.sh does")
  endif()
endforeach()

set(WEB_DIR ${CMAKE_BINARY_DIR})
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)

add_library(bdcore STATIC ${BDCORE_SOURCES} src/web/web_sdl.cpp src/web/web_touch.cpp src/web/web_stb.cpp)
# stb_image.h from emscripten's own copy (the pictures' decoder, see web_stb.cpp).
set_source_files_properties(src/web/web_sdl.cpp src/web/web_stb.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${EMSCRIPTEN_ROOT_PATH}/third_party)
# The library's own code is not held to our warnings.
set_source_files_properties(src/web/web_stb.cpp PROPERTIES COMPILE_OPTIONS -w)
# src/web/SDL.h stands before emscripten's own.
target_include_directories(bdcore BEFORE PUBLIC src/web)
target_include_directories(bdcore PUBLIC src src/SDL_mxf)

set(web_link_options -sINITIAL_MEMORY=64MB)
foreach(part img font level Tarnwick)
  # One word each, "=" joining the path: SHELL: would split a path at its blanks and quotes,
  # and two plain words would be taken for a repeated option and merged.
  list(APPEND web_link_options "--preload-file=${BD_WEB_DATA}/${part}@/${part}")
endforeach()
file(GLOB_RECURSE web_data CONFIGURE_DEPENDS ${BD_WEB_DATA}/*.bmp ${BD_WEB_DATA}/*.mxf ${BD_WEB_DATA}/*.grd)
# The game itself is a module the page starts (createBrambledash): the page fetches the
# WebAssembly and the data itself, to show their progress and their failures. It exports
# what the page calls, and nothing else.
set(page_exports _main _web_touch_controls _web_touch_name _web_touch_screen _web_touch_label
  _web_touch_control _web_set_paused _web_paused _web_quit _web_play_again
  _web_play_replay _web_stop _web_replay_level _web_run_data _web_run_size _web_run_too_long _web_last_score _web_last_lives)
# What only the tests and the benchmark read: the count of the alarm's firings.
set(probe_exports _web_timer_fires)
string(JOIN , page_list ${page_exports})
string(JOIN , probe_list ${page_exports} ${probe_exports})
set(game_link_options -sMODULARIZE=1 -sEXPORT_NAME=createBrambledash
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,ccall)

# The shipped game, in the site; and the probe: the same game with the tests' exports too,
# in probe/ beside a copy of the page, for the tests that count the alarm's firings.
set(PROBE_DIR ${WEB_DIR}/probe)
foreach(game brambledash brambledash_probe)
  add_executable(${game} src/web/web_main.cpp)
  target_link_libraries(${game} PRIVATE bdcore)
  set_property(TARGET ${game} APPEND PROPERTY LINK_DEPENDS ${web_data})
  set_target_properties(${game} PROPERTIES OUTPUT_NAME brambledash SUFFIX .js)
endforeach()
target_link_options(brambledash PRIVATE ${web_link_options} ${game_link_options} -sEXPORTED_FUNCTIONS=${page_list})
set_target_properties(brambledash PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
target_link_options(brambledash_probe PRIVATE ${web_link_options} ${game_link_options} -sEXPORTED_FUNCTIONS=${probe_list})
set_target_properties(brambledash_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROBE_DIR})

# The frame dump's scenes drawn by the web build, for the browser tests to hold against the
# desktop's (tools/framedump).
add_executable(framedump tools/framedump/scenes.cpp tests/web/frames_main.cpp)
target_include_directories(framedump PRIVATE tools/framedump)
target_link_libraries(framedump PRIVATE bdcore)
target_link_options(framedump PRIVATE ${web_link_options})
set_target_properties(framedump PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_DIR})
set_property(TARGET framedump APPEND PROPERTY LINK_DEPENDS ${web_data})

# The web layer's own checks, for the browser tests.
add_executable(layer_checks tests/web/layer_main.cpp)
target_link_libraries(layer_checks PRIVATE bdcore)
target_link_options(layer_checks PRIVATE -sINITIAL_MEMORY=16MB)
set_target_properties(layer_checks PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_DIR})

# The unit tests' picture table (tests/unit/picture_table.h) drawn by the browser build.
add_executable(picture_checks tests/web/pictures_main.cpp)
target_include_directories(picture_checks PRIVATE tests/unit)
target_link_libraries(picture_checks PRIVATE bdcore)
target_link_options(picture_checks PRIVATE -sINITIAL_MEMORY=16MB)
set_target_properties(picture_checks PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_DIR})

# Every file of the site is written whole or not at all (a cut file would be published).
set(whole_output ${CMAKE_SOURCE_DIR}/assets/whole_output.cmake)

# The pages, copied whenever they change.
set(web_pages)
foreach(page web/index.html web/manifest.webmanifest web/bench.html tests/web/frames.html tests/web/layer.html
    tests/web/pictures.html)
  get_filename_component(name ${page} NAME)
  set(to ${WEB_DIR}/${name})
  if(name STREQUAL "index.html" OR name STREQUAL "manifest.webmanifest")
    set(to ${SITE_DIR}/${name})
  endif()
  add_custom_command(OUTPUT ${to}
    COMMAND ${CMAKE_COMMAND} -DOUT=${to} -P ${whole_output} ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${page} @TMP@
    DEPENDS ${CMAKE_SOURCE_DIR}/${page} ${whole_output}
    VERBATIM)
  list(APPEND web_pages ${to})
endforeach()

# The icons the native build made: the favicon and the manifest's (its hicolor sizes, and
# the app's own in web/).
set(web_icons)
set(icon_names)
foreach(size 32 48 64 128 256)
  list(APPEND web_icon_from ${BD_WEB_ICONS}/${size}x${size}/brambledash.png)
  list(APPEND icon_names icon-${size}.png)
endforeach()
foreach(name icon-192 icon-512 icon-maskable-512)
  list(APPEND web_icon_from ${BD_WEB_ICONS}/web/${name}.png)
  list(APPEND icon_names ${name}.png)
endforeach()
foreach(icon name IN ZIP_LISTS web_icon_from icon_names)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "BD_WEB_ICONS=\"${BD_WEB_ICONS}\" holds no ${icon}: build the "
      "native icons first (ninja -C build install_files), as scripts/web.sh does")
  endif()
  add_custom_command(OUTPUT ${SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -DOUT=${SITE_DIR}/${name} -P ${whole_output}
      ${CMAKE_COMMAND} -E copy ${icon} @TMP@
    DEPENDS ${icon} ${whole_output}
    VERBATIM)
  list(APPEND web_icons ${SITE_DIR}/${name})
endforeach()

set(web_gz)
foreach(out brambledash.js brambledash.wasm brambledash.data)
  add_custom_command(OUTPUT ${SITE_DIR}/${out}.gz
    COMMAND ${CMAKE_COMMAND} -DOUT=${SITE_DIR}/${out}.gz -DSTDOUT=1 -P ${whole_output} gzip -9 -n -c ${SITE_DIR}/${out}
    DEPENDS brambledash ${whole_output}
    VERBATIM)
  list(APPEND web_gz ${SITE_DIR}/${out}.gz)
endforeach()
add_custom_command(OUTPUT ${SITE_DIR}/index.html.gz
  COMMAND ${CMAKE_COMMAND} -DOUT=${SITE_DIR}/index.html.gz -DSTDOUT=1 -P ${whole_output} gzip -9 -n -c ${SITE_DIR}/index.html
  DEPENDS ${SITE_DIR}/index.html ${whole_output}
  VERBATIM)
list(APPEND web_gz ${SITE_DIR}/index.html.gz)

# The service worker keeps this build for offline visits; its cache is named by a hash of
# everything it keeps, so a new build replaces the old one (web/stamp.cmake).
set(site_files index.html manifest.webmanifest brambledash.js brambledash.wasm brambledash.data ${icon_names})
add_custom_command(OUTPUT ${SITE_DIR}/sw.js ${SITE_DIR}/build.json
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE_DIR} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js
    "-DFILES=${site_files}" -P ${CMAKE_SOURCE_DIR}/web/stamp.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/stamp.cmake brambledash ${web_pages} ${web_icons}
  VERBATIM)
# The probe's page: the site's, with its build's number and sizes.
set(probe_files)
foreach(name index.html build.json)
  add_custom_command(OUTPUT ${PROBE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -DOUT=${PROBE_DIR}/${name} -P ${whole_output}
      ${CMAKE_COMMAND} -E copy ${SITE_DIR}/${name} @TMP@
    DEPENDS ${SITE_DIR}/${name} brambledash_probe ${whole_output}
    VERBATIM)
  list(APPEND probe_files ${PROBE_DIR}/${name})
endforeach()
add_custom_target(web_site ALL DEPENDS ${web_pages} ${web_icons} ${web_gz} ${SITE_DIR}/sw.js ${probe_files})
