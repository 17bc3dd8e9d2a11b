# compile_tree.cmake: the rule that turns a folder of text sources into files of the data
# tree; the tests include it on their own to build a few levels the same way.
#
# bd_compile_tree(OUT_VAR TOOL SRC_EXT OUT_EXT SOURCES... [DEPENDS files...] [CHECK cmd...]):
# every source under this folder becomes, by "TOOL build SRC OUT", the file at the same place
# under the game folder with OUT_EXT for SRC_EXT, a regular expression ("(txt|tmx)" takes
# either; img/grass.art -> img/grass.bmp). OUT_VAR gets the outputs. The file is first built
# beside, in the build folder's copy of the source tree, and only then moved into the game
# folder, so the game folder never holds a half-made file or a tool's temporary one. With
# CHECK, "cmd... SRC FILE" must pass before the move, so a file the check refuses never
# reaches the game; its first word is a tool target (or a program). The outputs are also
# listed as the data tree's files (bd_data_files).
function(bd_compile_tree out_var tool src_ext out_ext)
  cmake_parse_arguments(ARG "" "" "DEPENDS;CHECK" ${ARGN})
  set(outputs)
  foreach(src ${ARG_UNPARSED_ARGUMENTS})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
    string(REGEX REPLACE "\\.${src_ext}$" ".${out_ext}" rel ${rel})
    set(out ${GAME_DIR}/${rel})
    get_filename_component(out_dir ${out} DIRECTORY)
    set(staged ${CMAKE_CURRENT_BINARY_DIR}/${rel})
    get_filename_component(staged_dir ${staged} DIRECTORY)
    if(ARG_CHECK)
      list(GET ARG_CHECK 0 check_tool)
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir} ${staged_dir}
        COMMAND ${tool} build ${src} ${staged}
        COMMAND ${ARG_CHECK} ${src} ${staged}
        COMMAND ${CMAKE_COMMAND} -E rename ${staged} ${out}
        DEPENDS ${tool} ${check_tool} ${src} ${ARG_DEPENDS}
        COMMENT "${tool} ${rel}, checked"
        VERBATIM)
    else()
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir} ${staged_dir}
        COMMAND ${tool} build ${src} ${staged}
        COMMAND ${CMAKE_COMMAND} -E rename ${staged} ${out}
        DEPENDS ${tool} ${src} ${ARG_DEPENDS}
        COMMENT "${tool} ${rel}"
        VERBATIM)
    endif()
    list(APPEND outputs ${out})
  endforeach()
  bd_data_files(${outputs})
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()

# bd_data_files(FILES...): files some rule makes in the game folder. The list is the data
# tree: the install copies these and no others, and bd_prune keeps only these.
function(bd_data_files)
  set_property(GLOBAL APPEND PROPERTY BD_DATA_FILES ${ARGN})
endfunction()

# bd_prune(DIR KEEP...): removes every file under DIR that is not in KEEP, and the folders
# that leaves empty: what the rule of a source since removed made. It runs when cmake does,
# which the sources' globs make ninja do whenever a source goes.
function(bd_prune dir)
  if(NOT IS_DIRECTORY "${dir}")
    return()
  endif()
  file(GLOB_RECURSE present LIST_DIRECTORIES false "${dir}/*")
  foreach(f ${present})
    list(FIND ARGN "${f}" at)
    if(at EQUAL -1)
      file(REMOVE "${f}")
      file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${f}")
      message(STATUS "Removed ${rel}: no source makes it any more")
    endif()
  endforeach()
  file(GLOB_RECURSE folders LIST_DIRECTORIES true "${dir}/*")
  list(REVERSE folders)
  foreach(d ${folders})
    if(IS_DIRECTORY "${d}" AND NOT IS_SYMLINK "${d}")
      file(GLOB inside "${d}/*")
      if(NOT inside)
        file(REMOVE_RECURSE "${d}")
      endif()
    endif()
  endforeach()
endfunction()
