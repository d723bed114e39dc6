# The house plan held by what was compiled: after a build, every file of the
# tree that the compiler read for an object (ninja's list of each object's
# headers, `ninja -t deps`) must lie in a room the object's target may read
# (cmake/IncludeRooms.cmake). However a file came to be read (an #include, a
# forced -include however the build files spelled it, a response file, a
# generator expression), it is in the compiler's list. Files of the build
# tree and outside the tree are not judged.
#
#   cmake -DBUILD=<build folder> -P cmake/IncludeCheck.cmake
#
# The build must be done (the suite runs on the build scripts/build made): an
# object not built since its sources changed has a stale list, which the
# check refuses, and a build with no lists at all is refused.

cmake_minimum_required(VERSION 3.25)

if(NOT BUILD OR NOT EXISTS "${BUILD}/include_rooms.cmake")
  message(FATAL_ERROR "Include check: no configured build at BUILD=${BUILD}")
endif()
include("${BUILD}/include_rooms.cmake")
file(REAL_PATH "${BUILD}" build_real)
find_program(NINJA NAMES ninja ninja-build REQUIRED)

execute_process(COMMAND "${NINJA}" -C "${BUILD}" -t deps OUTPUT_FILE "${BUILD}/include_check_deps.txt"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Include check: ninja could not list the headers of ${BUILD}")
endif()
# The objects' lines and their files of the tree (relative to the build, or
# absolute under the top); the system's headers are left out as read.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" top_re "${ORBALYX_TOP}")
file(STRINGS "${BUILD}/include_check_deps.txt" lines REGEX "^[^ ]|^    [^/]|^    ${top_re}/")

set(faults "")
set(objects 0)
set(files 0)
set(object "")
set(may "")
set(reads "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^    (.*)$")
    set(object "")
    if(NOT line MATCHES "^(.*): #deps [0-9]+, deps mtime [0-9]+ \\(([A-Z]+)\\)")
      continue()
    endif()
    set(o "${CMAKE_MATCH_1}")
    if(NOT CMAKE_MATCH_2 STREQUAL "VALID")
      list(APPEND faults "${o}: its list of headers is ${CMAKE_MATCH_2} (the object is not built since it changed)")
      continue()
    endif()
    if(NOT o MATCHES "^(.*/)?CMakeFiles/[^/]+\\.dir/")
      continue()
    endif()
    string(REGEX REPLACE "^((.*/)?CMakeFiles/[^/]+\\.dir)/.*$" "\\1" objdir "${o}")
    string(MAKE_C_IDENTIFIER "${objdir}" k)
    if(NOT DEFINED ORBALYX_TARGET_${k})
      continue()  # a target of no room (none of this tree's)
    endif()
    set(object "${o}")
    set(target "${ORBALYX_TARGET_${k}}")
    set(may "${ORBALYX_MAY_${k}}")
    set(reads "${ORBALYX_READS_${k}}")
    math(EXPR objects "${objects} + 1")
    continue()
  endif()
  if(object STREQUAL "")
    continue()
  endif()
  set(f "${CMAKE_MATCH_1}")
  if(NOT IS_ABSOLUTE "${f}")
    set(f "${BUILD}/${f}")
  endif()
  cmake_path(SET f NORMALIZE "${f}")
  # A link is judged as the file it leads to.
  string(MAKE_C_IDENTIFIER "${f}" fk)
  if(NOT DEFINED _real_${fk})
    if(EXISTS "${f}")
      file(REAL_PATH "${f}" real)
    else()
      set(real "${f}")
    endif()
    set(_real_${fk} "${real}")
  endif()
  set(real "${_real_${fk}}")
  string(FIND "${real}/" "${build_real}/" in_build)
  string(FIND "${real}" "${ORBALYX_TOP}/" in_top)
  if(in_build EQUAL 0 OR NOT in_top EQUAL 0)
    continue()
  endif()
  file(RELATIVE_PATH rel "${ORBALYX_TOP}" "${real}")
  get_filename_component(folder "${rel}" DIRECTORY)
  # The file's room: the nearest room at or above its folder.
  string(MAKE_C_IDENTIFIER "room_${folder}" rk)
  if(NOT DEFINED _${rk})
    set(best "")
    set(best_len -1)
    foreach(r IN LISTS ORBALYX_ROOMS)
      string(LENGTH "${r}/" n)
      string(SUBSTRING "${folder}/" 0 ${n} head)
      if(head STREQUAL "${r}/" AND n GREATER best_len)
        set(best "${r}")
        set(best_len ${n})
      endif()
    endforeach()
    set(_${rk} "${best}")
  endif()
  set(room "${_${rk}}")
  math(EXPR files "${files} + 1")
  if(room STREQUAL "")
    list(APPEND faults "${object} (${target}) read ${rel}, a file of no room")
  elseif(NOT room IN_LIST may AND NOT rel IN_LIST reads)
    list(APPEND faults "${object} (${target}) read ${rel} of ${room}, a room its target neither is nor links")
  endif()
endforeach()

if(objects EQUAL 0)
  message(FATAL_ERROR "Include check: no object of ${BUILD} has a list of headers; build it first")
endif()
if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Include check (what the compiler read):\n  ${text}\n"
                      "A target reads the headers of its own room and of the rooms it links, whatever "
                      "spelling brings them: link the room (where the plan allows), or move the code.")
endif()
message(STATUS "Include check: the ${files} files of the tree that ${objects} objects read lie in their targets' rooms")
