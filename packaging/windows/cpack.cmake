# cpack.cmake (Windows): what a Windows player gets, from "cpack" in the Windows build: the
# folder brambledash-VERSION-win64 as a zip, and an installer made with Debian's makensis
# from our own script (NSIS.template.in). Both hold the same files: the program, the SDL
# DLLs, the data tree, the licences and a short text for players, with Windows line ends.
install(TARGETS brambledash RUNTIME DESTINATION .)
install(FILES ${BD_WIN_SDL}/bin/SDL.dll ${BD_WIN_SDL}/bin/SDL2.dll DESTINATION .)
install(DIRECTORY ${BD_WIN_DATA}/ DESTINATION .
  FILES_MATCHING PATTERN "*.bmp" PATTERN "*.mxf" PATTERN "*.grd")
configure_file(LICENSE ${CMAKE_BINARY_DIR}/pack/LICENSE.txt NEWLINE_STYLE CRLF)
configure_file(packaging/windows/README-Windows.txt ${CMAKE_BINARY_DIR}/pack/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/pack/LICENSE.txt ${CMAKE_BINARY_DIR}/pack/README.txt DESTINATION .)
foreach(lib SDL2 sdl12-compat)
  configure_file(${BD_WIN_SDL}/licenses/${lib}.txt ${CMAKE_BINARY_DIR}/pack/licenses/${lib}.txt NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/pack/licenses/${lib}.txt DESTINATION licenses)
endforeach()

# The installed size for the list of installed programs, in KiB: the data tree, the DLLs
# and the program (about 2 MB), counted at configure time.
file(GLOB_RECURSE bd_win_sized ${BD_WIN_DATA}/*.bmp ${BD_WIN_DATA}/*.mxf ${BD_WIN_DATA}/*.grd
  ${BD_WIN_SDL}/bin/*.dll)
set(bd_win_bytes 2000000)
foreach(f ${bd_win_sized})
  file(SIZE ${f} s)
  math(EXPR bd_win_bytes "${bd_win_bytes} + ${s}")
endforeach()
math(EXPR BD_WIN_INSTALLED_KB "${bd_win_bytes} / 1024")

set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGE_NAME brambledash)
set(CPACK_PACKAGE_VENDOR "The Brambledash developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME brambledash-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Brambledash)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/pack/LICENSE.txt)
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
# The installer's own name, and the values our script takes from the build.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_windows.cmake)
file(WRITE ${CMAKE_BINARY_DIR}/cpack_windows.cmake "\
if(CPACK_GENERATOR STREQUAL \"NSIS\")
  set(CPACK_PACKAGE_FILE_NAME brambledash-${PROJECT_VERSION}-win64-setup)
endif()
set(BD_WIN_ICON \"${BD_WIN_ICON}\")
set(BD_WIN_INSTALLED_KB ${BD_WIN_INSTALLED_KB})
")
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
include(CPack)
