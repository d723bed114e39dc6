# cmake -DLAYER_CHECK=<cmake/LayerCheck.cmake> -DWORK=<folder> [-DGENERATOR=...] -P LayerCheckTest.cmake
#
# Configures fixture trees, each a plan (doc/ARCHITECTURE.md) and a handful of
# libraries in its folders, and checks that the layer check accepts the good
# layout and refuses each bad one with a message naming the library and the
# link. Every configure gives up after a bound.

cmake_minimum_required(VERSION 3.25)

if(NOT LAYER_CHECK OR NOT WORK)
  message(FATAL_ERROR "LAYER_CHECK and WORK must be given")
endif()
if(NOT GENERATOR)
  set(GENERATOR "Ninja")
endif()

set(failures 0)

# The plan of the fixtures: the folder order, a windows-only folder and,
# when `not_split` is given, that folder as not yet split. `order` is the
# table's rows, one folder each, lowest first.
function(write_plan dir order not_split)
  set(text "# Fixture plan\n\n## Folders, lowest first (a folder links only the folders listed before it)\n")
  string(APPEND text "| folder | holds |\n| --- | --- |\n")
  foreach(f IN LISTS order)
    string(APPEND text "| `${f}` | something, with `${f}/x` named in passing; and more |\n")
  endforeach()
  string(APPEND text "\n## Layers the build holds\n\n### Windows-only folders\n- `app/shell` the main window\n")
  string(APPEND text "\n### Window controls among the components\n- `components/latlon` a control\n")
  string(APPEND text "\n### Programs without windows\n- `tools` the tools\n")
  string(APPEND text "\n### Not yet split\n")
  if(not_split)
    string(APPEND text "- `${not_split}` windows beside its engine\n")
  endif()
  file(WRITE "${dir}/doc/ARCHITECTURE.md" "${text}")
endfunction()

# One static library `name` in `folder` linking `links` (PUBLIC) and
# `private` (PRIVATE, seen by the check through $<LINK_ONLY:...>).
function(write_lib dir folder name links private)
  file(MAKE_DIRECTORY "${dir}/${folder}")
  file(WRITE "${dir}/${folder}/${name}.c" "int ${name}_here(void) { return 0; }\n")
  set(text "add_library(${name} STATIC ${name}.c)\n")
  if(links)
    string(APPEND text "target_link_libraries(${name} PUBLIC ${links})\n")
  endif()
  if(private)
    string(APPEND text "target_link_libraries(${name} PRIVATE ${private})\n")
  endif()
  file(WRITE "${dir}/${folder}/CMakeLists.txt" "${text}")
endfunction()

# A fixture tree: `libraries` is a list of "folder|name|public links|private links"
# (links separated by commas).
function(write_tree dir order not_split libraries)
  file(REMOVE_RECURSE "${dir}")
  write_plan("${dir}" "${order}" "${not_split}")
  set(top "cmake_minimum_required(VERSION 3.25)\nproject(LayerFixture C)\n")
  # Stand-ins for Qt: its print support brings its widgets in.
  string(APPEND top "add_library(Qt6::Widgets INTERFACE IMPORTED)\n")
  string(APPEND top "add_library(Qt6::PrintSupport INTERFACE IMPORTED)\n")
  string(APPEND top "set_target_properties(Qt6::PrintSupport PROPERTIES INTERFACE_LINK_LIBRARIES Qt6::Widgets)\n")
  foreach(entry IN LISTS libraries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 folder)
    list(GET parts 1 name)
    list(GET parts 2 pub)
    list(GET parts 3 priv)
    string(REPLACE "," ";" pub "${pub}")
    string(REPLACE "," ";" priv "${priv}")
    write_lib("${dir}" "${folder}" "${name}" "${pub}" "${priv}")
    string(APPEND top "add_subdirectory(${folder})\n")
  endforeach()
  # Programs: the windows' own (the shell's, judged as windows) and a tool
  # (judged as an engine), linking `tool_links` of the caller.
  file(WRITE "${dir}/app/shell/main.c" "int main(void) { return 0; }\n")
  file(APPEND "${dir}/app/shell/CMakeLists.txt"
       "add_executable(fx_program main.c)\ntarget_link_libraries(fx_program PRIVATE fx_shell Qt6::Widgets)\n")
  file(WRITE "${dir}/tools/builder/main.c" "int main(void) { return 0; }\n")
  file(APPEND "${dir}/tools/builder/CMakeLists.txt"
       "add_executable(fx_tool main.c)\ntarget_link_libraries(fx_tool PRIVATE ${tool_links})\n")
  string(APPEND top "include(\"${LAYER_CHECK}\")\n")
  file(WRITE "${dir}/CMakeLists.txt" "${top}")
endfunction()

# Configures the fixture; `expect` is ACCEPT or REFUSE, and each of the texts
# that follow must appear in what the configure printed.
function(expect_configure case dir expect)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${dir}" -B "${dir}/build" -G "${GENERATOR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  set(all "${out}${err}")
  string(REGEX REPLACE "[ \n]+" " " flat "${all}")
  set(ok TRUE)
  if(expect STREQUAL "ACCEPT" AND NOT rc EQUAL 0)
    set(ok FALSE)
  elseif(expect STREQUAL "REFUSE" AND (rc EQUAL 0 OR NOT flat MATCHES "Layer check"))
    set(ok FALSE)
  endif()
  foreach(want IN LISTS ARGN)
    string(FIND "${flat}" "${want}" at)
    if(at EQUAL -1)
      message(STATUS "${case}: missing \"${want}\"")
      set(ok FALSE)
    endif()
  endforeach()
  if(ok)
    message(STATUS "${case}: as expected")
  else()
    message(STATUS "${case}: NOT as expected (exit ${rc}):\n${all}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endfunction()

set(order platform app/core components app/jobs app/map app/shell tools)
set(tool_links fx_builder)
# A good house: engines over platform and core, each windows library beside
# its engine, the shell (windows only) and a control using widgets, the tool
# on engines only, and app/jobs still holding windows while it is not yet split.
set(good
    "platform/base|fx_base||"
    "app/core|fx_core|fx_base|"
    "app/core/windows|fx_core_windows|fx_core,Qt6::Widgets|"
    "components/curves|fx_curves|fx_core|"
    "components/latlon|fx_latlon|Qt6::Widgets|"
    "app/jobs|fx_jobs|fx_core,Qt6::Widgets|"
    "app/map|fx_map|fx_jobs,fx_curves|fx_core"
    "app/map/windows|fx_map_windows|fx_map,fx_core_windows,fx_latlon|"
    "app/shell|fx_shell|fx_map_windows,Qt6::PrintSupport|"
    "tools/builder|fx_builder|fx_map|")

write_tree("${WORK}/good" "${order}" "app/jobs" "${good}")
expect_configure("good layout" "${WORK}/good" ACCEPT "Layer check: 6 engine targets link no widgets")

# The same house once the not-yet-split allowance is gone: the jobs library,
# and the map above it, now count.
write_tree("${WORK}/no-allowance" "${order}" "" "${good}")
expect_configure("allowance removed" "${WORK}/no-allowance" REFUSE
                 "engine library fx_jobs (app/jobs) links Qt6::Widgets: fx_jobs -> Qt6::Widgets"
                 "engine library fx_map (app/map) links Qt6::Widgets: fx_map -> fx_jobs -> Qt6::Widgets")

# An engine that links widgets only through Qt's print support, privately.
set(bad ${good})
list(TRANSFORM bad REPLACE "^app/core\\|fx_core\\|fx_base\\|$" "app/core|fx_core|fx_base|Qt6::PrintSupport")
write_tree("${WORK}/engine-widgets" "${order}" "app/jobs" "${bad}")
expect_configure("engine links widgets" "${WORK}/engine-widgets" REFUSE
                 "engine library fx_core (app/core) links Qt6::Widgets: fx_core -> Qt6::PrintSupport -> Qt6::Widgets"
                 "engine library fx_curves (components/curves) links Qt6::Widgets: fx_curves -> fx_core -> Qt6::PrintSupport")

# An engine that links a windows library, and a tool that links a control.
set(bad ${good})
list(TRANSFORM bad REPLACE "^app/map\\|fx_map\\|fx_jobs,fx_curves\\|fx_core$" "app/map|fx_map|fx_jobs,fx_curves|fx_core_windows")
list(TRANSFORM bad REPLACE "^tools/builder\\|fx_builder\\|fx_map\\|$" "tools/builder|fx_builder|fx_map,fx_latlon|")
write_tree("${WORK}/engine-windows" "${order}" "app/jobs" "${bad}")
expect_configure("engine links a windows library" "${WORK}/engine-windows" REFUSE
                 "engine library fx_map (app/map) links Qt6::Widgets: fx_map -> fx_core_windows -> Qt6::Widgets"
                 "engine library fx_builder (tools/builder) links Qt6::Widgets: fx_builder -> fx_latlon -> Qt6::Widgets")

# A tool program that links widgets itself.
set(tool_links "fx_builder Qt6::PrintSupport")
write_tree("${WORK}/tool-widgets" "${order}" "app/jobs" "${good}")
expect_configure("tool program links widgets" "${WORK}/tool-widgets" REFUSE
                 "engine library fx_tool (tools/builder) links Qt6::Widgets: fx_tool -> Qt6::PrintSupport -> Qt6::Widgets")
set(tool_links fx_builder)

# A link that points up the table: core linking the map.
set(bad ${good})
list(TRANSFORM bad REPLACE "^app/core\\|fx_core\\|fx_base\\|$" "app/core|fx_core|fx_base|fx_curves")
write_tree("${WORK}/upward" "${order}" "app/jobs" "${bad}")
expect_configure("upward link" "${WORK}/upward" REFUSE
                 "fx_core (app/core) links fx_curves (components/curves), a folder the plan lists after its own")

# The order is the plan's: with the map listed below core, the good house's
# map-to-core link points up.
set(swapped platform app/map app/core components app/jobs app/shell tools)
write_tree("${WORK}/order-from-plan" "${swapped}" "app/jobs" "${good}")
expect_configure("order read from the plan" "${WORK}/order-from-plan" REFUSE
                 "fx_map (app/map) links fx_core (app/core), a folder the plan lists after its own"
                 "fx_map (app/map) links fx_jobs (app/jobs), a folder the plan lists after its own")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layer check case(s) not as expected")
endif()
