# windows.cmake: the Windows build, included by the top-level CMakeLists under the mingw-w64
# toolchain (cmake/mingw-w64.cmake; scripts/windows.sh configures it). The same game code
# on the same SDL 1.2 API: the compatibility layer (SDL.dll, over SDL2.dll) and its start-up
# layer (SDLmain), both built from Debian's sources into BD_WIN_SDL. The tools stay native:
# the data tree is a native build's (BD_WIN_DATA, its game/ folder) and the icon is made by
# its tools (BD_WIN_TOOLS). The C and C++ runtimes are linked in statically, so the program
# needs no DLL but SDL's.
set(BD_WIN_SDL "" CACHE PATH "The SDL libraries built for Windows (scripts/windows.sh's prefix)")
set(BD_WIN_DATA "" CACHE PATH "The data tree of a native build (its game/ folder)")
set(BD_WIN_TOOLS "" CACHE PATH "The tools of a native build (its tools/ folder)")
foreach(part img font level Tarnwick)
  if(NOT IS_DIRECTORY "${BD_WIN_DATA}/${part}")
    message(FATAL_ERROR "BD_WIN_DATA=\"${BD_WIN_DATA}\" holds no ${part}/: build a native tree first "
      "(ninja -C build game_data) and pass -DBD_WIN_DATA=build/game, as scripts/windows.sh does")
  endif()
endforeach()
foreach(file bin/SDL.dll bin/SDL2.dll lib/libSDL.dll.a lib/libSDLmain.a include/SDL/SDL.h)
  if(NOT EXISTS "${BD_WIN_SDL}/${file}")
    message(FATAL_ERROR "BD_WIN_SDL=\"${BD_WIN_SDL}\" holds no ${file}: scripts/windows.sh builds the SDL libraries")
  endif()
endforeach()
foreach(tool mkicon mkico)
  if(NOT EXISTS "${BD_WIN_TOOLS}/${tool}")
    message(FATAL_ERROR "BD_WIN_TOOLS=\"${BD_WIN_TOOLS}\" holds no ${tool}: build the native tools first")
  endif()
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${BD_WIN_TOOLS}/${tool})
endforeach()
enable_language(RC)
# windres hands its preprocessor a command line in which a quote of a path is not escaped,
# so the script goes in on the standard input, with no include folder (it needs none).
set(CMAKE_RC_COMPILE_OBJECT "<CMAKE_RC_COMPILER> <DEFINES> <FLAGS> -O coff -o <OBJECT> < <SOURCE>")

# The compatibility layer and its start-up layer, which provides WinMain, splits the command
# line, sends stdout and stderr to files beside the program and calls SDL_main.
add_library(bd_sdl SHARED IMPORTED)
set_target_properties(bd_sdl PROPERTIES
  IMPORTED_IMPLIB ${BD_WIN_SDL}/lib/libSDL.dll.a
  IMPORTED_LOCATION ${BD_WIN_SDL}/bin/SDL.dll
  INTERFACE_INCLUDE_DIRECTORIES ${BD_WIN_SDL}/include/SDL)
add_library(bd_sdlmain STATIC IMPORTED)
set_target_properties(bd_sdlmain PROPERTIES IMPORTED_LOCATION ${BD_WIN_SDL}/lib/libSDLmain.a)

add_library(bdcore STATIC ${BDCORE_SOURCES})
target_include_directories(bdcore PUBLIC src src/SDL_mxf)
target_link_libraries(bdcore PUBLIC bd_sdl shell32)
# Everything static but SDL: libgcc, libstdc++ and winpthread live inside each program.
add_link_options(-static)

set(WIN_DIR ${CMAKE_BINARY_DIR}/win)  # the folder the zip holds, as it is run
file(MAKE_DIRECTORY ${WIN_DIR})

# The program's icon, 16 to 256 pixels, by the native icon tool from the window icon.
set(win_icon_pngs)
foreach(size 16 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND mkicon ${BD_WIN_DATA}/img/col1.bmp ${size} ${png}
    DEPENDS ${BD_WIN_DATA}/img/col1.bmp
    VERBATIM)
  list(APPEND win_icon_pngs ${png})
endforeach()
set(BD_WIN_ICON ${CMAKE_BINARY_DIR}/icons/brambledash.ico)
add_custom_command(OUTPUT ${BD_WIN_ICON}
  COMMAND mkico ${BD_WIN_ICON} ${win_icon_pngs}
  DEPENDS ${win_icon_pngs}
  VERBATIM)
add_custom_target(win_icon DEPENDS ${BD_WIN_ICON})
configure_file(packaging/windows/brambledash.rc.in ${CMAKE_BINARY_DIR}/brambledash.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/brambledash.rc PROPERTIES OBJECT_DEPENDS ${BD_WIN_ICON})

# The game: a window program (no console), mingw's entry calling SDLmain's WinMain.
add_executable(brambledash WIN32 ${CMAKE_BINARY_DIR}/brambledash.rc)
target_link_libraries(brambledash PRIVATE mingw32 bd_sdlmain bdcore)
add_dependencies(brambledash win_icon)
set_target_properties(brambledash PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WIN_DIR})

# Beside the program: the SDL DLLs and the data tree, so the folder runs as it is.
file(GLOB_RECURSE win_data RELATIVE ${BD_WIN_DATA} CONFIGURE_DEPENDS
  ${BD_WIN_DATA}/*.bmp ${BD_WIN_DATA}/*.mxf ${BD_WIN_DATA}/*.grd)
set(win_copies)
foreach(f ${win_data})
  add_custom_command(OUTPUT ${WIN_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${BD_WIN_DATA}/${f} ${WIN_DIR}/${f}
    DEPENDS ${BD_WIN_DATA}/${f} VERBATIM)
  list(APPEND win_copies ${WIN_DIR}/${f})
endforeach()
# The test programs (tests/) run under Wine beside their own copy.
foreach(dir ${WIN_DIR} ${CMAKE_BINARY_DIR}/tests)
  foreach(dll SDL.dll SDL2.dll)
    add_custom_command(OUTPUT ${dir}/${dll}
      COMMAND ${CMAKE_COMMAND} -E copy ${BD_WIN_SDL}/bin/${dll} ${dir}/${dll}
      DEPENDS ${BD_WIN_SDL}/bin/${dll} VERBATIM)
    list(APPEND win_copies ${dir}/${dll})
  endforeach()
endforeach()
add_custom_target(win_tree ALL DEPENDS ${win_copies})

# The frame dump's scenes drawn by the Windows build, for the test that holds them against
# the Linux dump.
add_executable(framedump EXCLUDE_FROM_ALL tools/framedump/scenes.cpp tests/windows/frames_main.cpp tests/windows/glibc_rand.cpp)
target_include_directories(framedump PRIVATE tools/framedump)
target_link_libraries(framedump PRIVATE bdcore)
set_target_properties(framedump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The unit tests that need no display and no POSIX tools, against Debian's GoogleTest
# sources built here for Windows. It and the frame dump are built for the tests alone
# (scripts/windows.sh --test).
if(BD_TESTS AND EXISTS /usr/src/googletest/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(win_units blit level pixel play font)
  set(win_unit_sources tests/unit/test_util.cpp)
  foreach(u ${win_units})
    list(APPEND win_unit_sources tests/unit/test_${u}.cpp)
  endforeach()
  add_executable(unit_tests EXCLUDE_FROM_ALL ${win_unit_sources})
  target_include_directories(unit_tests PRIVATE tests/unit)
  target_link_libraries(unit_tests PRIVATE bdcore gtest gtest_main)
  target_compile_definitions(unit_tests PRIVATE
    BD_GAME_DIR="${BD_WIN_DATA}" BD_TMP="${CMAKE_BINARY_DIR}/tests/tmp")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tests/tmp)
  set_target_properties(unit_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

include(packaging/windows/cpack.cmake)
