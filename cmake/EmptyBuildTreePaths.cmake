# Run by the install on each program it puts in the prefix: fills the
# program's ".orbalyx_build_tree" section (the build tree's paths, see
# platform/tools/BuildTreePaths.h) with zeros where it lies in the file, so an
# installed program holds no path of the machine that built it and takes
# itself for no build tree's program. The section keeps its size and place;
# nothing else in the file moves.
#   cmake -DPROGRAM=<installed file> -P EmptyBuildTreePaths.cmake
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no installed program ${PROGRAM}")
endif()
execute_process(COMMAND readelf -SW "${PROGRAM}" OUTPUT_VARIABLE sections RESULT_VARIABLE read
                ERROR_VARIABLE read_error)
if(NOT read EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}: ${read_error}")
endif()
# "  [27] .orbalyx_build_tree PROGBITS  <address> <offset> <size> ..."
string(REGEX MATCH "\\] \\.orbalyx_build_tree +[A-Z_]+ +[0-9a-f]+ +([0-9a-f]+) +([0-9a-f]+)" found "${sections}")
if(NOT found)
  return()   # a program that holds none of the paths
endif()
math(EXPR offset "0x${CMAKE_MATCH_1}")
math(EXPR size "0x${CMAKE_MATCH_2}")
if(size GREATER 0)
  execute_process(COMMAND dd if=/dev/zero "of=${PROGRAM}" bs=1 "seek=${offset}" "count=${size}" conv=notrunc
                          status=none
                  RESULT_VARIABLE written)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "the build tree's paths in ${PROGRAM} could not be emptied")
  endif()
endif()
