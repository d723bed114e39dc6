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
# include path; a link in the lower room to the upper header; a copy of it
# made into the build; an include folder outside the tree leading into it;
# a header listed among the sources), fails, naming the target, the header
# and what forced it; a build folder outside the tree is judged as one inside
# it. Each step gives up after a bound.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE OR NOT WORK)
  message(FATAL_ERROR "SOURCE and WORK must be given")
endif()
find_program(NINJA NAMES ninja ninja-build REQUIRED)
set(failures 0)

# Configures and builds the fixture tree at `dir`, then runs the check on it;
# out_rc: the check's status, or the step that failed; out_text: its words.
# An optional fifth argument is the build folder (by default `dir`/build).
function(run_fixture dir out_rc out_text)
  set(bdir "${dir}/build")
  if(ARGC GREATER 3)
    set(bdir "${ARGV3}")
  endif()
  set(configure "${CMAKE_COMMAND}" -S "${dir}" -B "${bdir}" -G Ninja)
  set(build "${CMAKE_COMMAND}" --build "${bdir}")
  set(check "${CMAKE_COMMAND}" "-DBUILD=${bdir}" -P "${SOURCE}/cmake/IncludeCheck.cmake")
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
# its CMakeLists.txt, built; out_var: the check's status and words. Low has two
# objects, so that what a plant makes both read is one refusal. An optional
# fifth argument is a line planted at the head of low.cpp.
function(check_fixture dir plant out_rc out_text)
  set(low_line "")
  if(ARGC GREATER 4)
    set(low_line "${ARGV4}\n")
  endif()
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/low" "${dir}/up")
  file(WRITE "${dir}/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\nproject(Fixture CXX)\n"
       "add_subdirectory(low)\nadd_subdirectory(up)\n"
       "include(\"${SOURCE}/cmake/TargetWalks.cmake\")\ninclude(\"${SOURCE}/cmake/IncludeRooms.cmake\")\norbalyx_write_include_rooms()\n")
  # The upper header is found only where a plant puts its folder on the path.
  file(WRITE "${dir}/low/low.cpp" "${low_line}#if __has_include(\"up.h\")\n#include \"up.h\"\n#endif\nint Low() { return 1; }\n")
  file(WRITE "${dir}/low/low2.cpp" "#if __has_include(\"up.h\")\n#include \"up.h\"\n#endif\nint LowToo() { return 3; }\n")
  # A link in low to the upper room's header (a fixture that includes it).
  file(CREATE_LINK "../up/up.h" "${dir}/low/up_link.h" SYMBOLIC)
  file(WRITE "${dir}/low/more.txt" "target_compile_options(low PRIVATE -include \"\${CMAKE_SOURCE_DIR}/up/up.h\")\n")
  file(WRITE "${dir}/low/CMakeLists.txt"
       "add_library(low STATIC low.cpp low2.cpp)\ntarget_include_directories(low PUBLIC \"\${CMAKE_SOURCE_DIR}\")\n${plant}\n")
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
# in low's CMakeLists.txt. Optional: a seventh argument, the build folder (by
# default `dir`/build); an eighth, a link made in low (low/<name> to <target>,
# as "name>target"); a ninth, the CMakeLists.txt of a test folder `tests`.
function(staged_fixture dir low_line up_line plant out_rc out_text)
  set(bdir "${dir}/build")
  if(ARGC GREATER 6 AND NOT ARGV6 STREQUAL "")
    set(bdir "${ARGV6}")
  endif()
  file(REMOVE_RECURSE "${dir}" "${bdir}")
  file(MAKE_DIRECTORY "${dir}/low/inner" "${dir}/up")
  if(ARGC GREATER 7 AND ARGV7 MATCHES "^(.+)>(.+)$")
    file(CREATE_LINK "${CMAKE_MATCH_2}" "${dir}/low/${CMAKE_MATCH_1}" SYMBOLIC)
  endif()
  set(tests "")
  if(ARGC GREATER 8)
    file(MAKE_DIRECTORY "${dir}/tests")
    file(WRITE "${dir}/tests/CMakeLists.txt" "${ARGV8}\n")
    file(WRITE "${dir}/tests/again.cpp" "#ifdef WANT_INNER\n#include \"low/inner/inner.h\"\n#endif\n"
                                         "int UpTwice();\nint main() { return UpTwice() == 6 ? 0 : 1; }\n")
    set(tests "add_subdirectory(tests)\n")
  endif()
  file(WRITE "${dir}/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\nproject(Fixture CXX)\n"
       "add_subdirectory(low)\nadd_subdirectory(low/inner)\nadd_subdirectory(up)\n${tests}"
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
  run_fixture("${dir}" rc text "${bdir}")
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# Laid out so, a room reads what it links and the compiler refuses the rest.
staged_fixture("${WORK}/staged" "" "" "" rc text)
if(NOT rc EQUAL 0 OR NOT text MATCHES "lie in their targets' rooms")
  message(SEND_ERROR "the staged fixture was refused (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()
# An object whose list is stale (its object written since the list was
# taken, as after a build of other targets) is refused by the whole check and
# passed over by the check of what was built (ONLY_BUILT, scripts/build after
# some targets); the rest are still judged there.
file(GLOB stale_objects "${WORK}/staged/build/up/CMakeFiles/up.dir/*.o")
file(TOUCH ${stale_objects})
foreach(row IN ITEMS "OFF|1|up/CMakeFiles/up\\.dir/[^ ]+: its list of headers is stale"
                     "ON|0|lie in their targets' rooms \\(1 objects not built now are passed over\\)")
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 only)
  list(GET parts 1 want_rc)
  list(GET parts 2 want)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DBUILD=${WORK}/staged/build" "-DONLY_BUILT=${only}"
                          -P "${SOURCE}/cmake/IncludeCheck.cmake"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  string(REGEX REPLACE "[ \n\t]+" " " flat "${out}${err}")
  if(NOT rc EQUAL want_rc OR NOT flat MATCHES "${want}")
    message(SEND_ERROR "a stale list with ONLY_BUILT=${only} was judged wrongly (${rc}):\n${out}${err}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
# An upward include, written in the source or forced by the build files, and
# a header of a nested room through its parent's link: the header is found
# on no path of the target, so its compile fails.
set(n 0)
# A header listed among a target's sources (as an IDE wants it) is compiled
# by nothing and so gives the target no room.
foreach(plant IN ITEMS "low|#include \"up/up.h\"|" "low||add_definitions(-include up/up.h)"
                       "up|#include \"low/inner/inner.h\"|"
                       "low|#include \"up/up.h\"|target_sources(low PRIVATE \${CMAKE_SOURCE_DIR}/up/up.h)")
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
if(rc EQUAL 0 OR NOT flat MATCHES "low read up/up\\.h of up, a room it neither is nor links \\(low/CMakeFiles/low\\.dir/low\\.cpp\\.o\\). link up where the plan allows")
  message(SEND_ERROR "`#include \"../up/up.h\"` in low passed the check, or was refused otherwise (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()
# The top of the tree put back on a target's path is refused at the configure.
staged_fixture("${WORK}/staged_top" "" "" "target_include_directories(low PUBLIC \"\${CMAKE_SOURCE_DIR}\")" rc text)
if(NOT rc STREQUAL "configure failed" OR NOT text MATCHES "low has the top of the tree on its include path")
  message(SEND_ERROR "the top of the tree on low's include path was not refused (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()

# Only a test program that says it builds other rooms' sources again reads
# their rooms (the moved-range programs): such a program passes; one that
# does not say so finds no header of the room; a library may not say so.
set(again_test "add_executable(again again.cpp \${CMAKE_SOURCE_DIR}/up/up.cpp)\ntarget_link_libraries(again PRIVATE low)")
set(again_said "set_property(TARGET again PROPERTY ORBALYX_BUILDS_ROOMS_AGAIN TRUE)")
foreach(row IN ITEMS "said|0|lie in their targets' rooms" "unsaid|build failed|up/up\\.h: "
                     "header|build failed|low/inner/inner\\.h: "
                     "library|configure failed|low \\(low\\) builds other rooms' sources again; only a test program may")
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 kind)
  list(GET parts 1 want_rc)
  list(GET parts 2 want)
  set(tests_cmake "${again_test}")
  set(low_cmake "")
  if(kind STREQUAL "said")
    string(APPEND tests_cmake "\n${again_said}")
  elseif(kind STREQUAL "header")
    # Said, and a header of a room it neither links nor compiles listed.
    string(APPEND tests_cmake "\n${again_said}\ntarget_sources(again PRIVATE \${CMAKE_SOURCE_DIR}/low/inner/inner.h)"
                              "\ntarget_compile_definitions(again PRIVATE WANT_INNER)")
  elseif(kind STREQUAL "library")
    string(APPEND tests_cmake "\n${again_said}")
    set(low_cmake "set_property(TARGET low PROPERTY ORBALYX_BUILDS_ROOMS_AGAIN TRUE)")
  endif()
  staged_fixture("${WORK}/again_${kind}" "" "" "${low_cmake}" rc text "" "" "${tests_cmake}")
  string(REGEX REPLACE "[ \n\t]+" " " flat "${text}")
  if(NOT rc STREQUAL want_rc OR NOT flat MATCHES "${want}")
    message(SEND_ERROR "a program building up's source again (${kind}) was judged wrongly (${rc}):\n${text}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
# A build folder outside the tree: the compiler reads each room's headers
# through the build's rooms/ folder by paths under neither the top nor the
# build inside it. The clean tree passes there; a link in low to up's header,
# included by its own name and compiled, is judged as up's header.
staged_fixture("${WORK}/outside/tree" "" "" "" rc text "${WORK}/outside/build")
if(NOT rc EQUAL 0 OR NOT text MATCHES "lie in their targets' rooms")
  message(SEND_ERROR "the staged fixture built outside its tree was refused (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()
staged_fixture("${WORK}/outside_link/tree" "#include \"low/up_link.h\"" "" "" rc text "${WORK}/outside_link/build"
               "up_link.h>../up/up.h")
string(REGEX REPLACE "[ \n\t]+" " " flat "${text}")
if(rc EQUAL 0 OR NOT flat MATCHES "low read up/up\\.h of up, a room it neither is nor links \\(low/CMakeFiles/low\\.dir/[^ ]+\\), through the link low/up_link\\.h; link up")
  message(SEND_ERROR "a link to up's header built outside the tree passed the check, or was refused otherwise (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()
# A copy of up's header made into the build, under its own name or another,
# is judged as the file it was copied from.
set(n 0)
foreach(row IN ITEMS
        "up.h|configure_file(\${CMAKE_SOURCE_DIR}/up/up.h \${CMAKE_CURRENT_BINARY_DIR}/up.h COPYONLY)"
        "gen/upper.h|file(MAKE_DIRECTORY \${CMAKE_CURRENT_BINARY_DIR}/gen)\nfile(COPY_FILE \${CMAKE_SOURCE_DIR}/up/up.h \${CMAKE_CURRENT_BINARY_DIR}/gen/upper.h)")
  math(EXPR n "${n} + 1")
  string(FIND "${row}" "|" cut)
  string(SUBSTRING "${row}" 0 ${cut} copy)
  math(EXPR cut "${cut} + 1")
  string(SUBSTRING "${row}" ${cut} -1 cmake)
  get_filename_component(folder "${copy}" DIRECTORY)
  get_filename_component(name "${copy}" NAME)
  staged_fixture("${WORK}/copy${n}" "#include \"${name}\"" ""
                 "${cmake}\ntarget_include_directories(low PRIVATE \${CMAKE_CURRENT_BINARY_DIR}/${folder})" rc text)
  string(REGEX REPLACE "[ \n\t]+" " " flat "${text}")
  string(REPLACE "." "\\." copy_re "${copy}")
  if(rc EQUAL 0 OR NOT flat MATCHES "low read up/up\\.h of up, a room it neither is nor links \\([^)]*\\), copied into the build as low/${copy_re} \\(low/CMakeLists\\.txt names up/up\\.h\\)")
    message(SEND_ERROR "a copy of up's header as ${copy} passed the check, or was refused otherwise (${rc}):\n${text}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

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

# A link in low to up's header, included by its own name: judged as the file
# it leads to, named so.
check_fixture("${WORK}/link" "" rc text "#include \"up_link.h\"")
string(REGEX REPLACE "[ \n\t]+" " " flat "${text}")
if(rc EQUAL 0 OR NOT flat MATCHES "low read up/up\\.h of up, a room it neither is nor links \\(low/CMakeFiles/low\\.dir/low\\.cpp\\.o\\), through the link low/up_link\\.h; link up where the plan allows")
  message(SEND_ERROR "an include of low/up_link.h, a link to up/up.h, passed the check, or was refused otherwise (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()

# An include folder outside the tree and the build that leads into the tree
# (a link to up's folder): its header is judged as up's.
file(REMOVE_RECURSE "${WORK}/elsewhere")
file(MAKE_DIRECTORY "${WORK}/elsewhere")
file(CREATE_LINK "${WORK}/beyond/up" "${WORK}/elsewhere/up" SYMBOLIC)
check_fixture("${WORK}/beyond" "target_include_directories(low PRIVATE \"${WORK}/elsewhere/up\")" rc text)
string(REGEX REPLACE "[ \n\t]+" " " flat "${text}")
if(rc EQUAL 0 OR NOT flat MATCHES "low read up/up\\.h of up, a room it neither is nor links \\([^)]*\\), through the link [^ ]*/elsewhere/up/up\\.h")
  message(SEND_ERROR "an include folder outside the tree leading to up passed the check, or was refused otherwise (${rc}):\n${text}")
  math(EXPR failures "${failures} + 1")
endif()

# Each spelling, and the words of its refusal: one line for the target and
# the header (both of low's objects read it), naming the option that forced it
# and the build file that names the header; only where no option forced it,
# the advice to link. (A row's words are one element of a list, so a
# semicolon in them is matched by ".".)
set(forced ": forced by the compile option `-include [^`]*/up/up\\.h`")
set(named " \\(low/CMakeLists\\.txt names up/up\\.h\\). take it out of the build files")
set(plants
    "add_definitions(-include \${CMAKE_SOURCE_DIR}/up/up.h)@@${forced}${named}"
    "target_compile_options(low PRIVATE \"@\${CMAKE_CURRENT_SOURCE_DIR}/flags.rsp\")@@${forced} in the response file [^ ]*/low/flags\\.rsp. take it out"
    "target_compile_options(low PRIVATE \"-inc$<1:lude>\" \"\${CMAKE_SOURCE_DIR}/up/up.h\")@@${forced}${named}"
    "target_compile_options(low PRIVATE -imacros \${CMAKE_SOURCE_DIR}/up/up.h)@@: forced by the compile option `-imacros [^`]*/up/up\\.h`${named}"
    "target_compile_options(low PRIVATE \"-Wp,-include,\${CMAKE_SOURCE_DIR}/up/up.h\")@@${forced}${named}"
    "string(APPEND CMAKE_CXX_FLAGS \" -include \${CMAKE_SOURCE_DIR}/up/up.h\")@@${forced}${named}"
    "set(forced -include \${CMAKE_SOURCE_DIR}/up/up.h)\ntarget_compile_options(low PRIVATE \${forced})\nunset(forced)@@${forced}${named}"
    "cmake_language(CALL target_compile_options low PRIVATE -include \${CMAKE_SOURCE_DIR}/up/up.h)@@${forced}${named}"
    "include(more.txt)@@${forced} \\(low/more\\.txt names up/up\\.h\\)"
    "target_precompile_headers(low PRIVATE \${CMAKE_SOURCE_DIR}/up/up.h)@@: forced by the compile option `-include [^`]*cmake_pch\\.hxx`, a precompiled header that includes it${named}"
    "target_include_directories(low PRIVATE \${CMAKE_SOURCE_DIR}/up)@@. link up where the plan allows, or move the code")
set(n 0)
foreach(row IN LISTS plants)
  math(EXPR n "${n} + 1")
  string(FIND "${row}" "@@" cut)
  string(SUBSTRING "${row}" 0 ${cut} plant)
  math(EXPR cut "${cut} + 2")
  string(SUBSTRING "${row}" ${cut} -1 words)
  check_fixture("${WORK}/plant${n}" "${plant}" rc text)
  string(REGEX REPLACE "[ \n\t]+" " " flat "${text}")
  string(REGEX MATCHALL "low read up/up\\.h" lines "${flat}")
  list(LENGTH lines count)
  # Both objects read it, but under a precompiled header only the header's
  # own object does (the others read what it made).
  set(objects "low/CMakeFiles/low\\.dir/[^ ]+ and 1 more")
  if(plant MATCHES "precompile")
    set(objects "low/CMakeFiles/low\\.dir/cmake_pch\\.hxx\\.gch")
  endif()
  if(rc EQUAL 0 OR NOT count EQUAL 1
     OR NOT flat MATCHES "low read up/up\\.h of up, a room it neither is nor links \\(${objects}\\)${words}"
     OR (NOT words MATCHES "link up" AND flat MATCHES "link up"))
    message(SEND_ERROR "`${plant}` passed the check, or was refused otherwise (${rc}):\n${text}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} fixture(s) judged wrongly")
endif()
message(STATUS "the clean fixtures passed and each planted spelling was refused")
