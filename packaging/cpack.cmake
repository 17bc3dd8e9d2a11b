# cpack.cmake: the Debian package, "cpack -G DEB" in a build configured for /usr
# (scripts/package.sh does both, with Debian's build flags).
set(BD_MAINTAINER "The Brambledash developers <brambledash@example.org>" CACHE STRING
  "The package's maintainer, as Name <address>")

# Debian wants the changelog of a package in its documentation, gzipped the way it gzips.
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -DOUT=${changelog_gz} -DSTDOUT=1 -P ${BD_WHOLE_OUTPUT}
    gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog ${BD_WHOLE_OUTPUT}
  COMMENT "gzip changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brambledash)
set(CPACK_PACKAGE_VENDOR "The Brambledash developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${BD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling platform game through bramble country")
set(CPACK_PACKAGE_DESCRIPTION "\
Walk, jump and shoot your way through tile-map levels, pick up gems and fruit
for points, keep clear of the grandmas, and reach the exit that opens the next
level. Two level sets of eight levels each, played with the keyboard or a game
pad, in a window or on the full screen; levels of your own can be played from
a file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BD_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The game wants the compatibility layer (SDL 1.2 on SDL 2): on the classic SDL 1.2 it runs
# unpaced and unscaled, since that library knows none of the SDL12COMPAT_* settings the game
# sets. dpkg-shlibdeps names the library's old package, libsdl1.2debian, which on Debian 12
# is the classic library, and apt would install it, not the layer that only provides its
# name. So the dependencies are dpkg-shlibdeps' own, run when cpack packs (the project
# config file below) on every installed program (the game, and grdc, lvlcheck and
# displaycheck beside it), with the layer put first: "libsdl1.2-compat-shim | libsdl1.2debian".
# A machine that has the classic library installed keeps it, and the game installs beside it.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/cpack_depends.cmake CONTENT "\
# Made by packaging/cpack.cmake: the package's dependencies, read by cpack.
if(CPACK_GENERATOR STREQUAL \"DEB\")
  set(dir \"${CMAKE_CURRENT_BINARY_DIR}/shlibdeps\")
  file(REMOVE_RECURSE \"\${dir}\")
  file(MAKE_DIRECTORY \"\${dir}/debian\")
  file(WRITE \"\${dir}/debian/control\" \"Source: brambledash\\n\\nPackage: brambledash\\nArchitecture: any\\n\")
  execute_process(COMMAND dpkg-shlibdeps -O \"$<TARGET_FILE:brambledash>\" \"$<TARGET_FILE:grdc>\"
      \"$<TARGET_FILE:lvlcheck>\" \"$<TARGET_FILE:displaycheck>\"
    WORKING_DIRECTORY \"\${dir}\" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES \"^shlibs:Depends=\")
    message(FATAL_ERROR \"dpkg-shlibdeps on the installed programs failed: \${err}\")
  endif()
  string(REGEX REPLACE \"^shlibs:Depends=\" \"\" deps \"\${out}\")
  string(STRIP \"\${deps}\" deps)
  string(REGEX REPLACE \"libsdl1\\\\.2debian( \\\\([^)]*\\\\))?\"
    \"libsdl1.2-compat-shim | libsdl1.2debian\\\\1\" deps \"\${deps}\")
  if(NOT deps MATCHES \"libsdl1.2-compat-shim [|] libsdl1.2debian\")
    message(FATAL_ERROR \"no SDL 1.2 among the game's libraries: \${deps}\")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS \"\${deps}\")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_depends.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
