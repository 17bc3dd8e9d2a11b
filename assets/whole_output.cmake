# whole_output.cmake: runs a command that writes one file, the way the tools write theirs: the
# command writes a hidden temporary file beside OUT, and only a whole one is renamed over OUT;
# on any failure the temporary file is removed and OUT is left as it was, so a build rule
# stopped by a full disk never leaves a cut file that the next build would call up to date.
#
#   cmake -DOUT=FILE [-DSTDOUT=1] [-DPNG=1] -P whole_output.cmake COMMAND ARGS...
#
# The word @TMP@ in the command is the temporary file's path; with STDOUT=1 the command's
# standard output is the file instead. PNG=1 also wants the file to end in a PNG's IEND
# chunk: a picture tool that does not report a failed write must still not pass a cut one.
if(NOT DEFINED OUT)
  message(FATAL_ERROR "whole_output.cmake: OUT is not set")
endif()
set(cmd)
set(after_script 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(after_script EQUAL 2)
    list(APPEND cmd "${CMAKE_ARGV${i}}")
  elseif(after_script EQUAL 1)
    set(after_script 2)
  elseif("${CMAKE_ARGV${i}}" STREQUAL "-P")
    set(after_script 1)
  endif()
endforeach()
if(NOT cmd)
  message(FATAL_ERROR "whole_output.cmake: no command to run for ${OUT}")
endif()

get_filename_component(dir "${OUT}" DIRECTORY)
get_filename_component(stem "${OUT}" NAME_WLE)
get_filename_component(ext "${OUT}" LAST_EXT)
string(RANDOM LENGTH 6 tag)
# The name keeps its extension: picture tools choose the format by it.
set(tmp "${dir}/.${stem}.tmp-${tag}${ext}")
string(REPLACE "@TMP@" "${tmp}" cmd "${cmd}")
file(MAKE_DIRECTORY "${dir}")
if(STDOUT)
  execute_process(COMMAND ${cmd} OUTPUT_FILE "${tmp}" RESULT_VARIABLE status)
else()
  execute_process(COMMAND ${cmd} RESULT_VARIABLE status)
endif()

set(why "")
if(NOT status EQUAL 0)
  set(why "the command failed (${status})")
elseif(NOT EXISTS "${tmp}")
  set(why "the command wrote nothing")
elseif(PNG)
  file(SIZE "${tmp}" size)
  set(tail_hex "")
  if(size GREATER 12)
    math(EXPR at "${size} - 12")
    file(READ "${tmp}" tail_hex OFFSET ${at} LIMIT 12 HEX)
  endif()
  if(NOT tail_hex STREQUAL "0000000049454e44ae426082")
    set(why "the picture is cut short (no IEND chunk at its end)")
  endif()
endif()
if(why STREQUAL "")
  file(RENAME "${tmp}" "${OUT}" RESULT rename_status)
  if(rename_status EQUAL 0)
    return()
  endif()
  set(why "cannot rename the temporary file: ${rename_status}")
endif()
file(REMOVE "${tmp}")
message(FATAL_ERROR "cannot write ${OUT}: ${why}")
