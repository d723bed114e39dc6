# The layers the build holds, read from doc/ARCHITECTURE.md and checked once
# every target exists. Configuring stops, naming the library and the link,
# when
#   - an engine library links Qt6::Widgets, directly or through anything it
#     links (engines run where no window can be shown: the path-loss server,
#     the tools, worker threads, tests without a display), or
#   - a library links a library of a folder that the plan's folder table lists
#     after its own (links run downward only).
# An engine library is every library of a folder in the table that is not
# built from a `windows` folder, not in a windows-only folder and not a window
# control; programs count as engines in the plan's folders of programs without
# windows (the tools). The plan's "Not yet split" list names folders that still
# hold windows beside their engine: they may link Widgets, and links through
# them are not followed, so the folders above them are judged on their own.
#
# The same holds for includes: a source of a library (or program) of the table
# that includes a header of a folder listed after its own, or an engine's
# source that includes a header of a windows folder, stops the configure with
# the file, the include and the two folders. The plan's "Includes not yet
# mended" list names the few such includes that stay until their move. What
# the build files make a source read beyond its text (a forced include however
# spelled, a response file, an include folder) is judged by what the compiler
# read, after the build (cmake/IncludeCheck.cmake). So
# does an include of a file in no row of the table (tests, benchmarks, a
# folder of no layer) and one whose path climbs above the tree. Every file of
# the tree an include reaches is read in its turn, whatever its extension; one
# no target lists is judged by the folder it lies in.
#
# The plan is this tree's doc/ARCHITECTURE.md (ORBALYX_LAYER_PLAN overrides it).

include("${CMAKE_CURRENT_LIST_DIR}/TargetWalks.cmake")

if(NOT ORBALYX_LAYER_PLAN)
  set(ORBALYX_LAYER_PLAN "${CMAKE_SOURCE_DIR}/doc/ARCHITECTURE.md")
endif()
if(NOT EXISTS "${ORBALYX_LAYER_PLAN}")
  message(FATAL_ERROR "Layer check: the plan ${ORBALYX_LAYER_PLAN} is missing")
endif()

# --- The plan ------------------------------------------------------------------

# Reads the folder order and the lists of the plan into _layer_folders (with
# _layer_row_<folder>), _layer_windows_only, _layer_controls,
# _layer_not_split, _layer_programs and _layer_include_allowed ("file|header").
function(_orbalyx_layer_read_plan)
  file(READ "${ORBALYX_LAYER_PLAN}" text)
  # One list entry per line: the characters CMake's lists treat specially go.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(section "")
  set(row 0)
  set(folders "")
  set(windows_only "")
  set(controls "")
  set(not_split "")
  set(programs "")
  set(allowed "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^##+ (.*)$")
      set(section "${CMAKE_MATCH_1}")
      continue()
    endif()
    if(section MATCHES "^Folders, lowest first" AND line MATCHES "^\\|([^|]*)\\|")
      string(REGEX MATCHALL "`[^`]+`" names "${CMAKE_MATCH_1}")
      if(NOT names)
        continue()
      endif()
      math(EXPR row "${row} + 1")
      foreach(n IN LISTS names)
        string(REGEX REPLACE "^`(.*)`$" "\\1" n "${n}")
        string(REGEX REPLACE "/\\*$" "" n "${n}")
        list(APPEND folders "${n}")
        set(_layer_row_${n} ${row} PARENT_SCOPE)
      endforeach()
    elseif(line MATCHES "^- `([^`]+)`")
      if(section STREQUAL "Windows-only folders")
        list(APPEND windows_only "${CMAKE_MATCH_1}")
      elseif(section STREQUAL "Window controls among the components")
        list(APPEND controls "${CMAKE_MATCH_1}")
      elseif(section STREQUAL "Not yet split")
        list(APPEND not_split "${CMAKE_MATCH_1}")
      elseif(section STREQUAL "Programs without windows")
        list(APPEND programs "${CMAKE_MATCH_1}")
      elseif(section STREQUAL "Includes not yet mended" AND line MATCHES "^- `([^`]+)` includes `([^`]+)`")
        list(APPEND allowed "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
      endif()
    endif()
  endforeach()
  if(NOT folders)
    message(FATAL_ERROR "Layer check: no folder table under \"Folders, lowest first\" in ${ORBALYX_LAYER_PLAN}")
  endif()
  set(_layer_folders "${folders}" PARENT_SCOPE)
  set(_layer_windows_only "${windows_only}" PARENT_SCOPE)
  set(_layer_controls "${controls}" PARENT_SCOPE)
  set(_layer_not_split "${not_split}" PARENT_SCOPE)
  set(_layer_programs "${programs}" PARENT_SCOPE)
  set(_layer_include_allowed "${allowed}" PARENT_SCOPE)
endfunction()

# True in out_var when folder `rel` is one of `list` or lies below one.
function(_orbalyx_layer_in rel out_var)
  foreach(f IN LISTS ARGN)
    string(LENGTH "${f}/" n)
    string(SUBSTRING "${rel}/" 0 ${n} head)
    if(head STREQUAL "${f}/")
      set(${out_var} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_var} FALSE PARENT_SCOPE)
endfunction()

# The table row of folder `rel` (its own or its nearest listed parent's; the
# longest match wins), or "" when the table does not list it.
function(_orbalyx_layer_row rel out_var)
  set(best "")
  set(best_len 0)
  foreach(f IN LISTS _layer_folders)
    _orbalyx_layer_in("${rel}" hit "${f}")
    string(LENGTH "${f}" n)
    if(hit AND n GREATER best_len)
      set(best "${_layer_row_${f}}")
      set(best_len ${n})
    endif()
  endforeach()
  set(${out_var} "${best}" PARENT_SCOPE)
endfunction()

# --- The targets ---------------------------------------------------------------

# The folder of one of this tree's targets, from the top of the tree ("" for
# an imported target).
function(_orbalyx_layer_folder t out_var)
  get_target_property(imported "${t}" IMPORTED)
  if(imported)
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  get_target_property(dir "${t}" SOURCE_DIR)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
  set(${out_var} "${rel}" PARENT_SCOPE)
endfunction()

# The chain by which `t` reaches Qt6::Widgets ("a -> b -> Qt6::Widgets"), not
# following links through folders not yet split; "" when it does not.
function(_orbalyx_layer_widgets_chain t out_var)
  # Each target's parent on the way, under a name CMake can read back.
  set(seen "${t}")
  set(todo "${t}")
  string(MAKE_C_IDENTIFIER "${t}" k)
  set(_parent_${k} "")
  while(todo)
    list(POP_FRONT todo cur)
    orbalyx_direct_links("${cur}" links)
    foreach(l IN LISTS links)
      if(l IN_LIST seen)
        continue()
      endif()
      list(APPEND seen "${l}")
      string(MAKE_C_IDENTIFIER "${l}" k)
      set(_parent_${k} "${cur}")
      if(l STREQUAL "Qt6::Widgets")
        set(chain "${l}")
        set(step "${cur}")
        while(step)
          set(chain "${step} -> ${chain}")
          string(MAKE_C_IDENTIFIER "${step}" k)
          set(step "${_parent_${k}}")
        endwhile()
        set(${out_var} "${chain}" PARENT_SCOPE)
        return()
      endif()
      _orbalyx_layer_folder("${l}" f)
      if(f)
        _orbalyx_layer_in("${f}" waiting ${_layer_not_split})
        if(waiting)
          continue()
        endif()
      endif()
      list(APPEND todo "${l}")
    endforeach()
  endwhile()
  set(${out_var} "" PARENT_SCOPE)
endfunction()

# --- Includes ------------------------------------------------------------------

# The plan's row of folder `rel`, kept once worked out (a macro: the memo lives
# in the caller's scope, the check's own).
macro(_orbalyx_include_row rel out_var)
  string(MAKE_C_IDENTIFIER "row_${rel}" _k)
  if(NOT DEFINED _memo_${_k})
    _orbalyx_layer_row("${rel}" _memo_${_k})
  endif()
  set(${out_var} "${_memo_${_k}}")
endmacro()

# True in out_var when folder `rel` holds windows: a `windows` folder, a
# windows-only folder or a window control.
function(_orbalyx_layer_is_windows rel out_var)
  _orbalyx_layer_in("${rel}" listed ${_layer_windows_only} ${_layer_controls})
  if(listed OR rel MATCHES "(^|/)windows(/|$)")
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The key under which a file of the tree (from the top) is remembered.
macro(_orbalyx_include_key srel out_var)
  string(MAKE_C_IDENTIFIER "${srel}" ${out_var})
endmacro()

# The include faults of one file `srel` (from the top of the tree), judged as
# code of folder `rel` at row `row` (an engine's when `engine`); `who` names it
# in the messages. Faults are appended to the list named `faults_var`; each
# include the plan's allow-list names is counted in `_include_allowed_seen`
# instead. A file of the tree it reaches that no target lists (a `.inc`, a
# header in a folder with no CMakeLists.txt) is read in its turn, as the
# compiler reads it: it is queued in `_include_queue` and judged by the folder
# it lies in. `engine_who` names it where an engine's include is at fault.
macro(_orbalyx_check_file srel who engine_who rel row engine faults_var)
  set(_s "${CMAKE_SOURCE_DIR}/${srel}")
  get_filename_component(_sdir "${_s}" DIRECTORY)
  # Every line that may be an include is read: the compiler takes a comment
  # for a space before it reads a directive, so "/**/#/**/include" is one too.
  file(STRINGS "${_s}" _lines REGEX "include")
  foreach(_l IN LISTS _lines)
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " _bare "${_l}")
    if(NOT _bare MATCHES "^[ \t]*(#|%:)[ \t]*include")
      continue()
    endif()
    # Both forms: the top of the tree is on the include path, so <app/x/y.h>
    # reaches a header of this tree as surely as "app/x/y.h" does. Any other
    # shape (a macro, `#include P`; a comment inside the line; a digraph; a
    # line continued) names a file the check cannot know, and is refused.
    if(_l MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"[ \t]*(//.*)?$")
      set(_inc "${CMAKE_MATCH_1}")
      set(_written "\"${_inc}\"")
      set(_beside TRUE)
    elseif(_l MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>[ \t]*(//.*)?$")
      set(_inc "${CMAKE_MATCH_1}")
      set(_written "<${_inc}>")
      set(_beside FALSE)
    else()
      string(STRIP "${_l}" _written)
      list(APPEND ${faults_var} "${srel} (${who}, ${rel}) has the line `${_written}`, an include the check cannot read: write it #include \"path\" or #include <path>, with no macro and no comment before the path")
      continue()
    endif()
    # Found as the compiler finds it: a quoted include beside the source, else
    # (and an include in angle brackets always) from the top of the tree.
    if(_beside AND EXISTS "${_sdir}/${_inc}" AND NOT IS_DIRECTORY "${_sdir}/${_inc}")
      set(_ipath "${_sdir}/${_inc}")
    elseif(EXISTS "${CMAKE_SOURCE_DIR}/${_inc}" AND NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${_inc}")
      set(_ipath "${CMAKE_SOURCE_DIR}/${_inc}")
    else()
      continue()  # a header of the system or of a library outside the tree
    endif()
    # The file the compiler opens is the one its links lead to: a header
    # linked into a lower folder (app/terrain/Peek.h -> ../coverage/x.h), or
    # reached through a linked folder, is the header it points to.
    file(RELATIVE_PATH _inamed "${CMAKE_SOURCE_DIR}" "${_ipath}")
    cmake_path(SET _inamed NORMALIZE "${_inamed}")
    file(REAL_PATH "${_ipath}" _ireal)
    file(RELATIVE_PATH _irel "${_layer_real_top}" "${_ireal}")
    if(NOT _irel STREQUAL _inamed)
      string(APPEND _written " (a link to ${_irel})")
    endif()
    # The folder the header lands in, not the one its path names first:
    # <app/terrain/../coverage/x.h> is a header of app/coverage.
    get_filename_component(_ifolder "${_irel}" DIRECTORY)
    set(_why "")
    set(_irow "")
    if(_irel MATCHES "^\\.\\.(/|$)")
      # A path that climbs above the tree and back in (<../main/app/...>)
      # reaches some other checkout's file, judged by no plan.
      set(_why "${srel} (${who}, ${rel}) includes ${_written}, which climbs out of the tree")
    else()
      _orbalyx_include_row("${_ifolder}" _irow)
      if(_irow STREQUAL "")
        if(_ifolder STREQUAL "")
          set(_ifolder ".")
        endif()
        set(_why "${srel} (${who}, ${rel}) includes ${_written} of ${_ifolder}, a folder in no row of the plan")
      elseif(_irow GREATER ${row})
        set(_why "${srel} (${who}, ${rel}) includes ${_written} of ${_ifolder}, a folder the plan lists after its own")
      elseif(${engine})
        _orbalyx_layer_is_windows("${_ifolder}" _iwin)
        if(_iwin)
          set(_why "${srel} (${engine_who}, ${rel}) includes ${_written} of ${_ifolder}, a folder of windows")
        endif()
      endif()
    endif()
    if(_why)
      if("${srel}|${_irel}" IN_LIST _layer_include_allowed)
        list(APPEND _include_allowed_seen "${srel}|${_irel}")
      else()
        list(APPEND ${faults_var} "${_why}")
      endif()
    endif()
    # A file of the plan's folders that no target lists is read in its turn.
    if(NOT _irow STREQUAL "")
      _orbalyx_include_key("${_irel}" _ik)
      if(NOT DEFINED _include_listed_${_ik} AND NOT _irel IN_LIST _include_seen_files)
        list(APPEND _include_seen_files "${_irel}")
        list(APPEND _include_queue "${_irel}|${srel}")
      endif()
    endif()
  endforeach()
endmacro()

# The include faults of target `t` (folder `rel`, row `row`, an engine when
# `engine`), and of the unlisted files its sources reach.
macro(_orbalyx_check_includes t rel row engine faults_var)
  get_target_property(_srcs "${t}" SOURCES)
  get_target_property(_dir "${t}" SOURCE_DIR)
  foreach(_src IN LISTS _srcs)
    _orbalyx_source_rel("${_src}" "${_dir}" _srel)
    if(NOT _srel OR _srel IN_LIST _include_seen_files)
      continue()
    endif()
    list(APPEND _include_seen_files "${_srel}")
    _orbalyx_check_file("${_srel}" "${t}" "engine ${t}" "${rel}" "${row}" "${engine}" ${faults_var})
  endforeach()
  while(_include_queue)
    list(POP_FRONT _include_queue _q)
    string(REPLACE "|" ";" _q "${_q}")
    list(GET _q 0 _qrel)
    list(GET _q 1 _qfrom)
    get_filename_component(_qfolder "${_qrel}" DIRECTORY)
    _orbalyx_include_row("${_qfolder}" _qrow)
    _orbalyx_layer_in("${_qfolder}" _qwaiting ${_layer_not_split})
    _orbalyx_layer_is_windows("${_qfolder}" _qwin)
    if(_qwaiting OR _qwin)
      set(_qengine FALSE)
    else()
      set(_qengine TRUE)
    endif()
    _orbalyx_check_file("${_qrel}" "listed by no target, reached from ${_qfrom}"
                        "engine code listed by no target, reached from ${_qfrom}" "${_qfolder}" "${_qrow}" "${_qengine}" ${faults_var})
  endwhile()
endmacro()

# The path from the top of the tree of a target's source `src` (as listed,
# beside `dir` when relative) in out_var; "" for a generated file (batches,
# moc output: the build tree), a generator expression, a file that does not
# exist, or a resource that holds no code.
function(_orbalyx_source_rel src dir out_var)
  set(${out_var} "" PARENT_SCOPE)
  if(src MATCHES "^\\$<" OR src MATCHES "\\.(qrc|ui|ts|qml|rc|txt|md|json|xml|png|svg|ico)$")
    return()
  endif()
  if(NOT IS_ABSOLUTE "${src}")
    set(src "${dir}/${src}")
  endif()
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
  if(rel MATCHES "^\\.\\./" OR NOT EXISTS "${src}" OR IS_DIRECTORY "${src}")
    return()
  endif()
  # The build tree may lie inside the source tree (build/): what is made there
  # is the build's own, judged through the sources it is made of.
  _orbalyx_layer_in("${src}" generated "${CMAKE_BINARY_DIR}")
  if(generated)
    return()
  endif()
  set(${out_var} "${rel}" PARENT_SCOPE)
endfunction()

# --- The check -----------------------------------------------------------------

function(orbalyx_check_layers)
  _orbalyx_layer_read_plan()
  # Files are judged as the real files they are, under the tree as it really lies.
  file(REAL_PATH "${CMAKE_SOURCE_DIR}" _layer_real_top)
  orbalyx_targets_below("${CMAKE_SOURCE_DIR}" targets)
  set(faults "")
  set(_include_seen_files "")
  set(_include_allowed_seen "")
  set(_include_queue "")
  set(engines 0)
  set(waiting_widgets "")
  # The files the targets list, each read with its target; any other file an
  # include reaches is read by the folder it lies in.
  foreach(t IN LISTS targets)
    get_target_property(type "${t}" TYPE)
    if(NOT type MATCHES "LIBRARY$" AND NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(srcs "${t}" SOURCES)
    get_target_property(dir "${t}" SOURCE_DIR)
    foreach(src IN LISTS srcs)
      _orbalyx_source_rel("${src}" "${dir}" srel)
      if(srel)
        _orbalyx_include_key("${srel}" k)
        set(_include_listed_${k} TRUE)
      endif()
    endforeach()
  endforeach()
  foreach(t IN LISTS targets)
    get_target_property(type "${t}" TYPE)
    if(NOT type MATCHES "LIBRARY$" AND NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    _orbalyx_layer_folder("${t}" rel)
    _orbalyx_layer_row("${rel}" row)
    if(row STREQUAL "")
      continue()  # tests, benchmarks, the build's own helpers
    endif()

    # Includes run down the table too, and an engine includes no windows.
    _orbalyx_layer_in("${rel}" waiting ${_layer_not_split})
    _orbalyx_layer_is_windows("${rel}" windows)
    set(engine TRUE)
    if(windows OR waiting)
      set(engine FALSE)
    elseif(type STREQUAL "EXECUTABLE")
      _orbalyx_layer_in("${rel}" engine ${_layer_programs})
    endif()
    _orbalyx_check_includes("${t}" "${rel}" "${row}" ${engine} faults)

    # Links run downward only.
    orbalyx_direct_links("${t}" links)
    foreach(l IN LISTS links)
      _orbalyx_layer_folder("${l}" lrel)
      if(NOT lrel)
        continue()
      endif()
      _orbalyx_layer_row("${lrel}" lrow)
      if(NOT lrow STREQUAL "" AND lrow GREATER row)
        list(APPEND faults "${t} (${rel}) links ${l} (${lrel}), a folder the plan lists after its own")
      endif()
    endforeach()

    # Engines link no widgets. A program is an engine only in the folders of
    # programs without windows; elsewhere it is the program of its windows.
    if(type STREQUAL "EXECUTABLE")
      _orbalyx_layer_in("${rel}" tool ${_layer_programs})
      if(NOT tool)
        continue()
      endif()
    endif()
    _orbalyx_layer_in("${rel}" waiting ${_layer_not_split})
    _orbalyx_layer_in("${rel}" windows_only ${_layer_windows_only} ${_layer_controls})
    if(rel MATCHES "(^|/)windows(/|$)" OR windows_only)
      continue()
    endif()
    _orbalyx_layer_widgets_chain("${t}" chain)
    if(waiting)
      if(chain)
        list(APPEND waiting_widgets "${t}")
      endif()
      continue()
    endif()
    math(EXPR engines "${engines} + 1")
    if(chain)
      list(APPEND faults "engine library ${t} (${rel}) links Qt6::Widgets: ${chain}")
    endif()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Layer check (${ORBALYX_LAYER_PLAN}):\n  ${text}\n"
                        "An engine reports to its caller and asks the user only through the message-box "
                        "service; its windows go to <folder>/windows. Links and includes run down the plan's "
                        "folder table; where a lower folder needs a higher one, it offers a hook the higher fills.")
  endif()
  # An allowance whose include is gone is said, so that it leaves the plan.
  foreach(a IN LISTS _layer_include_allowed)
    if(NOT a IN_LIST _include_allowed_seen)
      string(REPLACE "|" " includes " a "${a}")
      message(STATUS "Layer check: the plan still allows ${a}, which is no longer there or no longer upward")
    endif()
  endforeach()
  list(LENGTH _include_seen_files sources)
  list(LENGTH _include_allowed_seen allowed)
  message(STATUS "Layer check: the includes of ${sources} sources run down the plan (${allowed} allowed for now)")
  list(JOIN waiting_widgets ", " waiting_text)
  message(STATUS "Layer check: ${engines} engine targets link no widgets and no link runs up the plan")
  if(waiting_widgets)
    message(STATUS "Layer check: not yet split, still linking widgets: ${waiting_text}")
  endif()
endfunction()

orbalyx_check_layers()
