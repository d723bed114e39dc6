# The rooms each target may read, for the check of what was compiled
# (cmake/IncludeCheck.cmake). A room is a folder that makes a target; a file
# of the tree lies in the room of the nearest such folder above it. A target
# may read its own room and the rooms of every target of this tree it links,
# directly or through them: a room reads another's headers only by linking
# it. A test program that builds other rooms' sources again (and says so,
# ORBALYX_BUILDS_ROOMS_AGAIN) also reads the rooms of the sources it
# compiles. A test or benchmark also reads the suite's fixtures, in
# whichever test folder they lie. The plan's list "Reads
# not yet linked" names the few files a room reads without linking their room
# until they move. Written once every target exists, to
# <build>/include_rooms.cmake.

include("${CMAKE_CURRENT_LIST_DIR}/TargetWalks.cmake")

# The room (folder from the top of the tree) of folder `rel`: the nearest of
# `rooms` at or above it, "" when none is.
function(_orbalyx_room_of rel rooms out_var)
  set(best "")
  set(best_len -1)
  foreach(r IN LISTS rooms)
    string(LENGTH "${r}/" n)
    string(SUBSTRING "${rel}/" 0 ${n} head)
    if((head STREQUAL "${r}/" OR r STREQUAL "") AND n GREATER best_len)
      set(best "${r}")
      set(best_len ${n})
    endif()
  endforeach()
  set(${out_var} "${best}" PARENT_SCOPE)
endfunction()

# The rooms (of `rooms`) of the files of the tree that target `t` compiles
# from rooms other than its own, for a target that builds them again under
# other definitions (a test program with ORBALYX_BUILDS_ROOMS_AGAIN set, as
# the moved-range programs have it); none for any other target. Only a
# source the compiler is given counts: a header listed among the sources
# (for an IDE) is compiled by nothing and opens no room, nor does a file
# made by the build or one outside the tree.
function(_orbalyx_rooms_of_sources t rooms out_var)
  set(out "")
  get_target_property(again "${t}" ORBALYX_BUILDS_ROOMS_AGAIN)
  if(NOT again)
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  get_target_property(dir "${t}" SOURCE_DIR)
  file(RELATIVE_PATH own "${CMAKE_SOURCE_DIR}" "${dir}")
  if(NOT own MATCHES "^tests(/|$)")
    message(FATAL_ERROR "Include rooms: ${t} (${own}) builds other rooms' sources again; only a test "
                        "program may, and ${t} should link the rooms instead")
  endif()
  get_target_property(srcs "${t}" SOURCES)
  foreach(s IN LISTS srcs)
    if(s MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${s}")
      set(s "${dir}/${s}")
    endif()
    _orbalyx_compiled("${t}" "${s}" compiled)
    if(NOT compiled)
      continue()
    endif()
    file(RELATIVE_PATH srel "${CMAKE_SOURCE_DIR}" "${s}")
    file(RELATIVE_PATH brel "${CMAKE_BINARY_DIR}" "${s}")
    if(srel MATCHES "^\\.\\./" OR NOT brel MATCHES "^\\.\\./")
      continue()  # outside the tree, or made by the build
    endif()
    get_filename_component(sdir "${srel}" DIRECTORY)
    _orbalyx_room_of("${sdir}" "${rooms}" r)
    if(NOT r STREQUAL "" AND NOT r IN_LIST out)
      list(APPEND out "${r}")
    endif()
  endforeach()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Whether target `t` gives source `s` to the compiler: a file of a compiled
# language (by its LANGUAGE, or else its extension), not left out as a header
# unless a batch of this build compiles it (cmake/Orbalyx.cmake, orbalyx_unity).
function(_orbalyx_compiled t s out_var)
  get_property(lang SOURCE "${s}" TARGET_DIRECTORY "${t}" PROPERTY LANGUAGE)
  get_property(only SOURCE "${s}" TARGET_DIRECTORY "${t}" PROPERTY HEADER_FILE_ONLY)
  get_property(batch SOURCE "${s}" TARGET_DIRECTORY "${t}" PROPERTY ORBALYX_BATCH)
  set(yes FALSE)
  if(lang MATCHES "^(C|CXX)$")
    set(yes TRUE)
  elseif(NOT lang AND s MATCHES "\\.(c|cc|cpp|cxx|c\\+\\+|C)$")
    set(yes TRUE)
  endif()
  if(only AND NOT batch)
    set(yes FALSE)
  endif()
  set(${out_var} ${yes} PARENT_SCOPE)
endfunction()

# The targets whose objects are judged (`built`, each with its room in
# _room_<target>), every room (`rooms`) and the plan's reads not yet linked
# (_reads_<room>), set in the caller's scope.
macro(_orbalyx_rooms_gather)
  orbalyx_targets_below("${CMAKE_SOURCE_DIR}" targets)
  set(built "")
  set(rooms "tests/testmain")
  foreach(t IN LISTS targets)
    get_target_property(type "${t}" TYPE)
    get_target_property(imported "${t}" IMPORTED)
    if(imported OR NOT (type MATCHES "LIBRARY$" OR type STREQUAL "EXECUTABLE"))
      continue()
    endif()
    # A header compiled by itself (cmake/HeadersAlone.cmake) is compiled at
    # the top of the tree under the settings of a target that reads it; what
    # it reads is judged in the objects of the targets that include it.
    if(t MATCHES "_headers_alone$")
      continue()
    endif()
    get_target_property(dir "${t}" SOURCE_DIR)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    string(MAKE_C_IDENTIFIER "${t}" k)
    set(_room_${k} "${rel}")
    list(APPEND built "${t}")
    if(NOT rel IN_LIST rooms AND NOT rel STREQUAL "")
      list(APPEND rooms "${rel}")
    endif()
  endforeach()
  # The plan's reads not yet linked: "- `room` reads `file`: why".
  set(plan "${ORBALYX_LAYER_PLAN}")
  if(NOT plan)
    set(plan "${CMAKE_SOURCE_DIR}/doc/ARCHITECTURE.md")
  endif()
  if(EXISTS "${plan}")
    file(STRINGS "${plan}" reads REGEX "^- `[^`]+` reads `[^`]+`")
    foreach(line IN LISTS reads)
      string(REGEX MATCH "^- `([^`]+)` reads `([^`]+)`" _ "${line}")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" rk)
      list(APPEND _reads_${rk} "${CMAKE_MATCH_2}")
    endforeach()
  endif()
endmacro()

function(orbalyx_write_include_rooms)
  file(REAL_PATH "${CMAKE_SOURCE_DIR}" top)
  _orbalyx_rooms_gather()
  set(text "# The rooms each target may read (cmake/IncludeRooms.cmake); written by the configure.\n")
  # The top as the build spells it too: a compiler names a file by the path it
  # was given, which may pass through a link to the checkout.
  string(APPEND text "set(ORBALYX_TOP \"${top}\")\nset(ORBALYX_TOP_GIVEN \"${CMAKE_SOURCE_DIR}\")\n"
                     "set(ORBALYX_ROOMS \"${rooms}\")\n")
  foreach(t IN LISTS built)
    string(MAKE_C_IDENTIFIER "${t}" k)
    set(own "${_room_${k}}")
    set(may "${own}")
    orbalyx_linked_closure("${t}" closure)
    foreach(l IN LISTS closure)
      get_target_property(alias "${l}" ALIASED_TARGET)
      if(alias)
        set(l "${alias}")
      endif()
      string(MAKE_C_IDENTIFIER "${l}" lk)
      if(DEFINED _room_${lk} AND NOT _room_${lk} IN_LIST may)
        list(APPEND may "${_room_${lk}}")
      endif()
    endforeach()
    # The files it compiles, wherever they lie (a build of another room's
    # sources under other definitions).
    _orbalyx_rooms_of_sources("${t}" "${rooms}" compiled)
    foreach(r IN LISTS compiled)
      if(NOT r IN_LIST may)
        list(APPEND may "${r}")
      endif()
    endforeach()
    # The suite's fixtures are the suite's, whichever test folder holds them.
    if(own MATCHES "^(tests|bench)(/|$)")
      foreach(r IN LISTS rooms)
        if(r MATCHES "^tests(/|$)" AND NOT r IN_LIST may)
          list(APPEND may "${r}")
        endif()
      endforeach()
    endif()
    get_target_property(bin "${t}" BINARY_DIR)
    file(RELATIVE_PATH brel "${CMAKE_BINARY_DIR}" "${bin}")
    if(brel STREQUAL "")
      set(objdir "CMakeFiles/${t}.dir")
    else()
      set(objdir "${brel}/CMakeFiles/${t}.dir")
    endif()
    string(MAKE_C_IDENTIFIER "${objdir}" ok)
    # A file one of its rooms may read without the link, it reads as that room does.
    set(reads "")
    foreach(r IN LISTS may)
      string(MAKE_C_IDENTIFIER "${r}" rk)
      list(APPEND reads ${_reads_${rk}})
    endforeach()
    string(APPEND text "set(ORBALYX_TARGET_${ok} \"${t}\")\nset(ORBALYX_MAY_${ok} \"${may}\")\n"
                       "set(ORBALYX_READS_${ok} \"${reads}\")\n")
  endforeach()
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/include_rooms.cmake" CONTENT "${text}" @ONLY)
endfunction()

# The plan in the include paths: each room's headers, and only its own, are
# linked into a folder of the build of their own (<build>/rooms/<room>/, each
# under its path from the top of the tree, so an include keeps its spelling),
# and that folder is the only one of the tree on the include path: a library
# gives its room's folder to whatever links it, a program or test has its own,
# a test or benchmark also the suite's fixtures, a test program that builds
# other rooms' sources again those rooms'. The top of the tree is on no
# target's path. So an include by its path from the top of a room the target
# does not link finds nothing, in a source or forced by the build files; a
# header of a nested room lies in that room's folder, not in its parent's.
# (Other spellings, a link or a copy reach the file; the check after the
# build refuses them.) A room of the plan's reads not yet linked has the files
# it reads in its own folder.
function(orbalyx_stage_rooms)
  _orbalyx_rooms_gather()
  file(REAL_PATH "${CMAKE_SOURCE_DIR}" top)
  set(stage "${CMAKE_BINARY_DIR}/rooms")
  # The top folders that hold rooms; only their headers are staged.
  set(tops "")
  foreach(r IN LISTS rooms)
    string(REGEX REPLACE "/.*$" "" head "${r}")
    if(NOT head IN_LIST tops)
      list(APPEND tops "${head}")
    endif()
  endforeach()
  set(globs "")
  foreach(head IN LISTS tops)
    list(APPEND globs "${CMAKE_SOURCE_DIR}/${head}/*.h")
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}" ${globs})
  # Each header's link in its room's folder; the suite's in the suite's too.
  set(wanted "")
  foreach(h IN LISTS headers)
    get_filename_component(folder "${h}" DIRECTORY)
    _orbalyx_room_of("${folder}" "${rooms}" r)
    if(r STREQUAL "")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${r}" rk)
    list(APPEND wanted "${rk}/${h}")
    if(r MATCHES "^tests(/|$)")
      list(APPEND wanted "_suite/${h}")
    endif()
  endforeach()
  foreach(r IN LISTS rooms)
    string(MAKE_C_IDENTIFIER "${r}" rk)
    foreach(f IN LISTS _reads_${rk})
      if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${f}")
        message(FATAL_ERROR "Include rooms: the plan has ${r} read ${f}, which is not in the tree")
      endif()
      list(APPEND wanted "${rk}/${f}")
    endforeach()
  endforeach()
  # Links made once and kept while they lead where they should, so that a new
  # configure rebuilds nothing; a link whose header is gone goes.
  if(IS_DIRECTORY "${stage}")
    file(GLOB_RECURSE present RELATIVE "${stage}" "${stage}/*")
    foreach(p IN LISTS present)
      if(NOT p IN_LIST wanted)
        file(REMOVE "${stage}/${p}")
      endif()
    endforeach()
  endif()
  foreach(w IN LISTS wanted)
    string(FIND "${w}" "/" cut)
    math(EXPR cut "${cut} + 1")
    string(SUBSTRING "${w}" ${cut} -1 h)
    set(link "${stage}/${w}")
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" to)
      if(to STREQUAL "${top}/${h}")
        continue()
      endif()
      file(REMOVE "${link}")
    endif()
    get_filename_component(d "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${d}")
    file(CREATE_LINK "${top}/${h}" "${link}" SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY "${stage}/_suite")
  foreach(t IN LISTS built)
    if(t MATCHES "^orbalyx_pch_")
      continue()  # made of the build's own source, with no header of the tree
    endif()
    # No target has the top on its path, nor a folder of the tree above the build's.
    foreach(p IN ITEMS INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(dirs "${t}" ${p})
      foreach(d IN LISTS dirs)
        if(d STREQUAL CMAKE_SOURCE_DIR OR d STREQUAL top OR d STREQUAL "${CMAKE_SOURCE_DIR}/" OR d STREQUAL "${top}/")
          message(FATAL_ERROR "Include rooms: ${t} has the top of the tree on its include path; "
                              "a room reads another's headers only by linking it")
        endif()
      endforeach()
    endforeach()
    string(MAKE_C_IDENTIFIER "${t}" k)
    set(own "${_room_${k}}")
    string(MAKE_C_IDENTIFIER "${own}" ok)
    file(MAKE_DIRECTORY "${stage}/${ok}")
    get_target_property(type "${t}" TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${t} INTERFACE "${stage}/${ok}")
      continue()
    elseif(type STREQUAL "EXECUTABLE")
      target_include_directories(${t} PRIVATE "${stage}/${ok}")
    else()
      target_include_directories(${t} PUBLIC "${stage}/${ok}")
    endif()
    if(own MATCHES "^(tests|bench)(/|$)")
      target_include_directories(${t} PRIVATE "${stage}/_suite")
    endif()
    # The rooms of the sources it compiles from other rooms.
    _orbalyx_rooms_of_sources("${t}" "${rooms}" compiled)
    foreach(r IN LISTS compiled)
      if(NOT r STREQUAL own)
        string(MAKE_C_IDENTIFIER "${r}" rk)
        target_include_directories(${t} PRIVATE "${stage}/${rk}")
      endif()
    endforeach()
  endforeach()
endfunction()
