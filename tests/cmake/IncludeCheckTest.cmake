# cmake -DSOURCE=<top of the tree> -DWORK=<folder> -P IncludeCheckTest.cmake
#
# Builds small fixture trees (a lower room `low` and a room `up` above it that
# links it, the top of the tree on the include path) and runs the check of
# what was compiled (cmake/IncludeCheck.cmake) on each: the clean tree passes;
# a lower room made to read the upper room's header, by any spelling of the
# build files (a forced include as an option, through add_definitions, the
# flags, a variable unset after use, a call by name, a file pulled in by
# include(), a response file, a generator expression, the preprocessor's own
# option; a precompiled header of its own; the upper room's folder on the
# include path), fails, naming the object and the header. Each step gives up
# after a bound.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE OR NOT WORK)
  message(FATAL_ERROR "SOURCE and WORK must be given")
endif()
find_program(NINJA NAMES ninja ninja-build REQUIRED)
set(failures 0)

# Configures and builds the fixture tree at `dir`, then runs the check on it;
# out_rc: the check's status, or the step that failed; out_text: its words.
function(run_fixture dir out_rc out_text)
  set(configure "${CMAKE_COMMAND}" -S "${dir}" -B "${dir}/build" -G Ninja)
  set(build "${CMAKE_COMMAND}" --build "${dir}/build")
  set(check "${CMAKE_COMMAND}" "-DBUILD=${dir}/build" -P "${SOURCE}/cmake/IncludeCheck.cmake")
  foreach(step IN ITEMS configure build check)
    execute_process(COMMAND ${${step}} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
    if(NOT rc EQUAL 0 AND NOT step STREQUAL "check")
      set(rc "${step} failed")
      break()
    endif()
  endforeach()
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

# A fixture tree at `dir` whose room `low` has `plant` (build-file lines) in
# its CMakeLists.txt, built; out_var: the check's status and words.
function(check_fixture dir plant out_rc out_text)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/low" "${dir}/up")
  file(WRITE "${dir}/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\nproject(Fixture CXX)\n"
       "add_subdirectory(low)\nadd_subdirectory(up)\n"
       "include(\"${SOURCE}/cmake/TargetWalks.cmake\")\ninclude(\"${SOURCE}/cmake/IncludeRooms.cmake\")\norbalyx_write_include_rooms()\n")
  # The upper header is found only where a plant puts its folder on the path.
  file(WRITE "${dir}/low/low.cpp" "#if __has_include(\"up.h\")\n#include \"up.h\"\n#endif\nint Low() { return 1; }\n")
  file(WRITE "${dir}/low/more.txt" "target_compile_options(low PRIVATE -include \"\${CMAKE_SOURCE_DIR}/up/up.h\")\n")
  file(WRITE "${dir}/low/CMakeLists.txt"
       "add_library(low STATIC low.cpp)\ntarget_include_directories(low PUBLIC \"\${CMAKE_SOURCE_DIR}\")\n${plant}\n")
  file(WRITE "${dir}/up/up.h" "#pragma once\ninline int Up() { return 2; }\n")
  file(WRITE "${dir}/up/up.cpp" "#include \"up/up.h\"\nint UpTwice() { return 2 * Up(); }\n")
  file(WRITE "${dir}/up/CMakeLists.txt" "add_library(up STATIC up.cpp)\ntarget_link_libraries(up PUBLIC low)\n")
  # The response file names the upper header from the top of the fixture.
  file(WRITE "${dir}/low/flags.rsp" "-include ${dir}/up/up.h\n")
  run_fixture("${dir}" rc text)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# A fixture tree at `dir` laid out as this tree is: each room's headers on the
# include path only of what may read them (orbalyx_stage_rooms), the top on
# none. `up` links `low`; `low/inner` is a room of its own that nothing links.
# `low_line` and `up_line` are planted in the sources of low and up, `plant`
# in low's CMakeLists.txt.
function(staged_fixture dir low_line up_line plant out_rc out_text)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/low/inner" "${dir}/up")
  file(WRITE "${dir}/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\nproject(Fixture CXX)\n"
       "add_subdirectory(low)\nadd_subdirectory(low/inner)\nadd_subdirectory(up)\n"
       "include(\"${SOURCE}/cmake/TargetWalks.cmake\")\ninclude(\"${SOURCE}/cmake/IncludeRooms.cmake\")\n"
       "orbalyx_stage_rooms()\norbalyx_write_include_rooms()\n")
  file(WRITE "${dir}/low/low.h" "#pragma once\ninline int Low() { return 1; }\n")
  file(WRITE "${dir}/low/low.cpp" "#include \"low/low.h\"\n${low_line}\nint LowTwice() { return 2 * Low(); }\n")
  file(WRITE "${dir}/low/CMakeLists.txt" "add_library(low STATIC low.cpp)\n${plant}\n")
  file(WRITE "${dir}/low/inner/inner.h" "#pragma once\ninline int Inner() { return 3; }\n")
  file(WRITE "${dir}/low/inner/inner.cpp" "#include \"low/inner/inner.h\"\nint InnerTwice() { return 2 * Inner(); }\n")
  file(WRITE "${dir}/low/inner/CMakeLists.txt" "add_library(inner STATIC inner.cpp)\n")
  file(WRITE "${dir}/up/up.h" "#pragma once\n#include \"low/low.h\"\ninline int Up() { return 2 + Low(); }\n")
  file(WRITE "${dir}/up/up.cpp" "#include \"up/up.h\"\n${up_line}\nint UpTwice() { return 2 * Up(); }\n")
  file(WRITE "${dir}/up/CMakeLists.txt" "add_library(up STATIC up.cpp)\ntarget_link_libraries(up PUBLIC low)\n")
  run_fixture("${dir}" rc text)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# Laid out so, a room reads what it links and the compiler refuses the rest.
staged_fixture("${WORK}/staged" "" "" "" rc text)
if(NOT rc EQUAL 0 OR NOT text MATCHES "lie in their targets' rooms")
  message(SEND_ERROR "the staged fixture was refused (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()
# An upward include, written in the source or forced by the build files, and
# a header of a nested room through its parent's link: the header is found
# on no path of the target, so its compile fails.
set(n 0)
foreach(plant IN ITEMS "low|#include \"up/up.h\"|" "low||add_definitions(-include up/up.h)"
                       "up|#include \"low/inner/inner.h\"|")
  math(EXPR n "${n} + 1")
  string(REPLACE "|" ";" parts "${plant}")
  list(GET parts 0 room)
  list(GET parts 1 line)
  list(GET parts 2 cmake)
  if(room STREQUAL "low")
    staged_fixture("${WORK}/staged${n}" "${line}" "" "${cmake}" rc text)
  else()
    staged_fixture("${WORK}/staged${n}" "" "${line}" "${cmake}" rc text)
  endif()
  # The compiler's verdict, not its language: the build failed and the
  # diagnostic names the header it could not find ("up/up.h: No such file or
  # directory" in English, "up/up.h: Datei oder Verzeichnis nicht gefunden"
  # under a German desktop).
  if(NOT rc STREQUAL "build failed" OR NOT text MATCHES "(up/up|low/inner/inner)\\.h: ")
    message(SEND_ERROR "`${line}${cmake}` in ${room} compiled, or failed otherwise (${rc}):\n${text}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
# A path from the source's own folder reaches the upper header without the
# include path; the compiler's list refuses it after the build.
staged_fixture("${WORK}/staged_beside" "#include \"../up/up.h\"" "" "" rc text)
string(REGEX REPLACE "[ \n\t]+" " " flat "${text}")
if(rc EQUAL 0 OR NOT flat MATCHES "low/CMakeFiles/low\\.dir/[^ ]+ \\(low\\) read up/up\\.h of up, a room its target neither is nor links")
  message(SEND_ERROR "`#include \"../up/up.h\"` in low passed the check, or was refused otherwise (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()
# The top of the tree put back on a target's path is refused at the configure.
staged_fixture("${WORK}/staged_top" "" "" "target_include_directories(low PUBLIC \"\${CMAKE_SOURCE_DIR}\")" rc text)
if(NOT rc STREQUAL "configure failed" OR NOT text MATCHES "low has the top of the tree on its include path")
  message(SEND_ERROR "the top of the tree on low's include path was not refused (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()

check_fixture("${WORK}/clean" "" rc text)
if(NOT rc EQUAL 0 OR NOT text MATCHES "lie in their targets' rooms")
  message(SEND_ERROR "the clean fixture was refused (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()

# Options that reach no room pass: an include folder outside the tree and the
# build tree, options that include nothing.
check_fixture("${WORK}/options" "target_include_directories(low PRIVATE \${CMAKE_BINARY_DIR} \"${WORK}\")\ntarget_compile_options(low PRIVATE -Wall \"-DNAME=\\\"low\\\"\")" rc text)
if(NOT rc EQUAL 0 OR NOT text MATCHES "lie in their targets' rooms")
  message(SEND_ERROR "options that reach no room were refused (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()

set(plants
    "add_definitions(-include \${CMAKE_SOURCE_DIR}/up/up.h)"
    "target_compile_options(low PRIVATE \"@\${CMAKE_CURRENT_SOURCE_DIR}/flags.rsp\")"
    "target_compile_options(low PRIVATE \"-inc$<1:lude>\" \"\${CMAKE_SOURCE_DIR}/up/up.h\")"
    "target_compile_options(low PRIVATE -imacros \${CMAKE_SOURCE_DIR}/up/up.h)"
    "target_compile_options(low PRIVATE \"-Wp,-include,\${CMAKE_SOURCE_DIR}/up/up.h\")"
    "string(APPEND CMAKE_CXX_FLAGS \" -include \${CMAKE_SOURCE_DIR}/up/up.h\")"
    "set(forced -include \${CMAKE_SOURCE_DIR}/up/up.h)\ntarget_compile_options(low PRIVATE \${forced})\nunset(forced)"
    "cmake_language(CALL target_compile_options low PRIVATE -include \${CMAKE_SOURCE_DIR}/up/up.h)"
    "include(more.txt)"
    "target_precompile_headers(low PRIVATE \${CMAKE_SOURCE_DIR}/up/up.h)"
    "target_include_directories(low PRIVATE \${CMAKE_SOURCE_DIR}/up)")
set(n 0)
foreach(plant IN LISTS plants)
  math(EXPR n "${n} + 1")
  check_fixture("${WORK}/plant${n}" "${plant}" rc text)
  string(REGEX REPLACE "[ \n\t]+" " " flat "${text}")
  if(rc EQUAL 0 OR NOT flat MATCHES "low/CMakeFiles/low\\.dir/[^ ]+ \\(low\\) read up/up\\.h of up, a room its target neither is nor links")
    message(SEND_ERROR "`${plant}` passed the check, or was refused otherwise (${rc}):\n${text}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} fixture(s) judged wrongly")
endif()
message(STATUS "the clean fixtures passed and each planted spelling was refused")
