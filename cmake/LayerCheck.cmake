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
# What a source may include is held by the compiler itself: each room's
# headers are on the include path only of the targets that link it
# (orbalyx_stage_rooms, cmake/IncludeRooms.cmake), and after the build the
# compiler's own list of what each object read is held to the same rooms
# (cmake/IncludeCheck.cmake). So the links checked here are the plan's for
# includes too: a room reads only what it links, and links only downward.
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
# _layer_not_split and _layer_programs.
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

# --- The check -----------------------------------------------------------------

function(orbalyx_check_layers)
  _orbalyx_layer_read_plan()
  orbalyx_targets_below("${CMAKE_SOURCE_DIR}" targets)
  set(faults "")
  set(engines 0)
  set(waiting_widgets "")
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
    _orbalyx_layer_is_windows("${rel}" windows)
    if(windows)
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
                        "service; its windows go to <folder>/windows. Links run down the plan's folder table "
                        "(and a room includes only what it links); where a lower folder needs a higher one, it offers a hook the higher fills.")
  endif()
  list(JOIN waiting_widgets ", " waiting_text)
  message(STATUS "Layer check: ${engines} engine targets link no widgets and no link runs up the plan")
  if(waiting_widgets)
    message(STATUS "Layer check: not yet split, still linking widgets: ${waiting_text}")
  endif()
endfunction()

orbalyx_check_layers()
