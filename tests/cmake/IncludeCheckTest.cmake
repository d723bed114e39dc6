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

# A fixture tree at `dir` whose room `low` has `plant` (build-file lines) in
# its CMakeLists.txt, built; out_var: the check's status and words.
function(check_fixture dir plant out_rc out_text)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/low" "${dir}/up")
  file(WRITE "${dir}/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\nproject(Fixture CXX)\n"
       "add_subdirectory(low)\nadd_subdirectory(up)\n"
       "include(\"${SOURCE}/cmake/IncludeRooms.cmake\")\norbalyx_write_include_rooms()\n")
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
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${dir}" -B "${dir}/build" -G Ninja
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  if(NOT rc EQUAL 0)
    set(${out_rc} "configure failed" PARENT_SCOPE)
    set(${out_text} "${out}${err}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${dir}/build"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  if(NOT rc EQUAL 0)
    set(${out_rc} "build failed" PARENT_SCOPE)
    set(${out_text} "${out}${err}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DBUILD=${dir}/build" -P "${SOURCE}/cmake/IncludeCheck.cmake"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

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
message(STATUS "the clean fixture passed and each planted spelling was refused")
