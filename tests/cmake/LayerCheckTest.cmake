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
  # The includes the caller allows for now (`allowed_includes`: "file|header" each).
  string(APPEND text "\n### Includes not yet mended\n")
  foreach(a IN LISTS allowed_includes)
    string(REPLACE "|" ";" a "${a}")
    list(GET a 0 file)
    list(GET a 1 header)
    string(APPEND text "- `${file}` includes `${header}`: until its move\n")
  endforeach()
  file(WRITE "${dir}/doc/ARCHITECTURE.md" "${text}")
endfunction()

# Appends an include line to a fixture's source (`file`, from the top of the
# fixture) and makes the header it names there (`header`, from the top too,
# or "" when the line names a header beside the source that exists already).
function(add_include dir file line header)
  file(APPEND "${dir}/${file}" "${line}\n")
  if(header)
    file(WRITE "${dir}/${header}" "/* a header */\n")
  endif()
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

# Includes. Downward ones, from the top of the tree and beside the source,
# pass, and the check says how many sources it read.
write_tree("${WORK}/includes-down" "${order}" "app/jobs" "${good}")
add_include("${WORK}/includes-down" "app/map/fx_map.c" "#include \"app/core/core.h\"" "app/core/core.h")
add_include("${WORK}/includes-down" "app/map/fx_map.c" "#include \"map.h\"" "app/map/map.h")
add_include("${WORK}/includes-down" "app/map/windows/fx_map_windows.c" "#include \"../map.h\"" "")
# In angle brackets too, beside a header of the system (not of this tree).
add_include("${WORK}/includes-down" "app/map/fx_map.c" "#include <app/core/core.h>" "")
add_include("${WORK}/includes-down" "app/map/fx_map.c" "#include <stdio.h>" "")
expect_configure("downward includes" "${WORK}/includes-down" ACCEPT
                 "Layer check: the includes of" "sources run down the plan (0 allowed for now)")

# The core including a header of the map (from the top of the tree), and the
# map's engine including its windows' header (beside it).
write_tree("${WORK}/includes-up" "${order}" "app/jobs" "${good}")
add_include("${WORK}/includes-up" "app/core/fx_core.c" "#include \"app/map/map.h\"" "app/map/map.h")
add_include("${WORK}/includes-up" "app/map/fx_map.c" "  #  include \"windows/view.h\" // the view" "app/map/windows/view.h")
# An upward include in angle brackets reaches the header from the top of the
# tree just the same.
add_include("${WORK}/includes-up" "app/core/fx_core.c" "#include <app/shell/shell.h>" "app/shell/shell.h")
expect_configure("upward and windows includes" "${WORK}/includes-up" REFUSE
                 "app/core/fx_core.c (fx_core, app/core) includes \"app/map/map.h\" of app/map, a folder the plan lists after its own"
                 "app/core/fx_core.c (fx_core, app/core) includes <app/shell/shell.h> of app/shell, a folder the plan lists after its own"
                 "app/map/fx_map.c (engine fx_map, app/map) includes \"windows/view.h\" of app/map/windows, a folder of windows")

# A path that climbs back out with `..` is judged by the folder it lands in,
# not by the folder it names first: an engine reaching the shell or a windows
# folder through a lower folder's name, in both forms.
write_tree("${WORK}/includes-dotdot" "${order}" "app/jobs" "${good}")
add_include("${WORK}/includes-dotdot" "app/core/fx_core.c" "#include <app/core/../map/map.h>" "app/map/map.h")
add_include("${WORK}/includes-dotdot" "app/map/fx_map.c" "#include \"../core/windows/panel.h\"" "app/core/windows/panel.h")
add_include("${WORK}/includes-dotdot" "components/curves/fx_curves.c" "#include \"app/core/../../app/shell/shell.h\"" "app/shell/shell.h")
expect_configure("includes through .." "${WORK}/includes-dotdot" REFUSE
                 "app/core/fx_core.c (fx_core, app/core) includes <app/core/../map/map.h> of app/map, a folder the plan lists after its own"
                 "app/map/fx_map.c (engine fx_map, app/map) includes \"../core/windows/panel.h\" of app/core/windows, a folder of windows"
                 "components/curves/fx_curves.c (fx_curves, components/curves) includes \"app/core/../../app/shell/shell.h\" of app/shell, a folder the plan lists after its own")

# Every file an include reaches is read, as the compiler reads it, and judged
# by the folder it lies in: a `.inc` file and a header in a folder with no
# CMakeLists.txt (listed by no target), one reaching the next; a path that
# climbs above the tree and back in; and a header of a folder in no row of the
# plan (a library of no layer, the tests).
write_tree("${WORK}/includes-reach" "${order}" "app/jobs" "${good}")
add_include("${WORK}/includes-reach" "app/core/fx_core.c" "#include \"tables.inc\"" "app/core/tables.inc")
add_include("${WORK}/includes-reach" "app/core/tables.inc" "#include \"app/map/map.h\"" "app/map/map.h")
add_include("${WORK}/includes-reach" "components/curves/fx_curves.c" "#include \"detail/steps.h\"" "components/curves/detail/steps.h")
add_include("${WORK}/includes-reach" "components/curves/detail/steps.h" "#include \"step.ipp\"" "components/curves/detail/step.ipp")
add_include("${WORK}/includes-reach" "components/curves/detail/step.ipp" "#include <app/core/windows/panel.h>" "app/core/windows/panel.h")
add_include("${WORK}/includes-reach" "app/map/fx_map.c" "#include <../includes-reach-beside/app/shell/shell.h>" "")
file(WRITE "${WORK}/includes-reach-beside/app/shell/shell.h" "/* a header of another checkout */\n")
add_include("${WORK}/includes-reach" "app/map/fx_map.c" "#include \"lib/extra.h\"" "lib/extra.h")
add_include("${WORK}/includes-reach" "app/jobs/fx_jobs.c" "#include <tests/fixture.h>" "tests/fixture.h")
expect_configure("includes reaching unlisted files, out of the tree or out of the plan" "${WORK}/includes-reach" REFUSE
                 "app/core/tables.inc (listed by no target, reached from app/core/fx_core.c, app/core) includes \"app/map/map.h\" of app/map, a folder the plan lists after its own"
                 "components/curves/detail/step.ipp (engine code listed by no target, reached from components/curves/detail/steps.h, components/curves/detail) includes <app/core/windows/panel.h> of app/core/windows, a folder of windows"
                 "app/map/fx_map.c (fx_map, app/map) includes <../includes-reach-beside/app/shell/shell.h>, which climbs out of the tree"
                 "app/map/fx_map.c (fx_map, app/map) includes \"lib/extra.h\" of lib, a folder in no row of the plan"
                 "app/jobs/fx_jobs.c (fx_jobs, app/jobs) includes <tests/fixture.h> of tests, a folder in no row of the plan")
# Unlisted files that keep to the plan pass: a windows folder's `.inc`
# reaching its engine, an engine's helper folder reaching the core.
write_tree("${WORK}/includes-reach-down" "${order}" "app/jobs" "${good}")
add_include("${WORK}/includes-reach-down" "app/map/windows/fx_map_windows.c" "#include \"rows.inc\"" "app/map/windows/rows.inc")
add_include("${WORK}/includes-reach-down" "app/map/windows/rows.inc" "#include \"app/map/map.h\"" "app/map/map.h")
add_include("${WORK}/includes-reach-down" "app/map/fx_map.c" "#include \"detail/grid.h\"" "app/map/detail/grid.h")
add_include("${WORK}/includes-reach-down" "app/map/detail/grid.h" "#include \"../map.h\"" "")
add_include("${WORK}/includes-reach-down" "app/map/detail/grid.h" "#include <app/core/core.h>" "app/core/core.h")
# A source the build makes in its own tree (a unity batch, moc output), with
# the build tree inside the source tree, is the build's, not judged itself.
file(APPEND "${WORK}/includes-reach-down/app/map/CMakeLists.txt"
     "file(WRITE \"\${CMAKE_BINARY_DIR}/fx_gen.c\" \"#include \\\"fx_gen_autogen/part.c\\\"\\n\")\n"
     "file(WRITE \"\${CMAKE_BINARY_DIR}/fx_gen_autogen/part.c\" \"\")\n"
     "target_sources(fx_map PRIVATE \"\${CMAKE_BINARY_DIR}/fx_gen.c\")\n")
expect_configure("unlisted files that keep to the plan" "${WORK}/includes-reach-down" ACCEPT "(0 allowed for now)")

# An include line the check cannot read is refused, whatever it would reach:
# a computed include (`#include P`), a comment between the word and the path,
# a comment before the word, a digraph and a line continued. A header linked
# into a lower folder, or reached through a linked folder, is judged as the
# file it resolves to; so is one that links out of the tree.
write_tree("${WORK}/includes-unread" "${order}" "app/jobs" "${good}")
add_include("${WORK}/includes-unread" "app/core/fx_core.c" "#define P <app/map/map.h>" "app/map/map.h")
add_include("${WORK}/includes-unread" "app/core/fx_core.c" "#include P" "")
add_include("${WORK}/includes-unread" "components/curves/fx_curves.c" "#include/**/<app/map/map.h>" "")
add_include("${WORK}/includes-unread" "components/curves/fx_curves.c" "/* first */ #/**/include \"app/map/map.h\"" "")
add_include("${WORK}/includes-unread" "app/jobs/fx_jobs.c" "%:include <app/map/map.h>" "")
add_include("${WORK}/includes-unread" "app/jobs/fx_jobs.c" "#include \\" "")
file(CREATE_LINK "../map/map.h" "${WORK}/includes-unread/app/core/Peek.h" SYMBOLIC)
add_include("${WORK}/includes-unread" "app/core/fx_core.c" "#include \"Peek.h\"" "")
file(CREATE_LINK "../../app/shell" "${WORK}/includes-unread/components/curves/up" SYMBOLIC)
add_include("${WORK}/includes-unread" "components/curves/fx_curves.c" "#include <components/curves/up/shell.h>" "app/shell/shell.h")
file(WRITE "${WORK}/includes-unread-beside/outside.h" "/* a header of another checkout */\n")
file(CREATE_LINK "${WORK}/includes-unread-beside/outside.h" "${WORK}/includes-unread/app/map/Outside.h" SYMBOLIC)
add_include("${WORK}/includes-unread" "app/map/fx_map.c" "#include \"Outside.h\"" "")
expect_configure("includes the check cannot read, and links" "${WORK}/includes-unread" REFUSE
                 "app/core/fx_core.c (fx_core, app/core) has the line `#include P`, an include the check cannot read"
                 "components/curves/fx_curves.c (fx_curves, components/curves) has the line `#include/**/<app/map/map.h>`, an include the check cannot read"
                 "components/curves/fx_curves.c (fx_curves, components/curves) has the line `/* first */ #/**/include \"app/map/map.h\"`, an include the check cannot read"
                 "app/jobs/fx_jobs.c (fx_jobs, app/jobs) has the line `%:include <app/map/map.h>`, an include the check cannot read"
                 "app/jobs/fx_jobs.c (fx_jobs, app/jobs) has the line `#include \\`, an include the check cannot read"
                 "app/core/fx_core.c (fx_core, app/core) includes \"Peek.h\" (a link to app/map/map.h) of app/map, a folder the plan lists after its own"
                 "components/curves/fx_curves.c (fx_curves, components/curves) includes <components/curves/up/shell.h> (a link to app/shell/shell.h) of app/shell, a folder the plan lists after its own"
                 "app/map/fx_map.c (fx_map, app/map) includes \"Outside.h\" (a link to ../includes-unread-beside/outside.h), which climbs out of the tree")
# Read as they are written, with a comment after the path, and a link that
# keeps to the plan, they pass.
write_tree("${WORK}/includes-read" "${order}" "app/jobs" "${good}")
add_include("${WORK}/includes-read" "app/map/fx_map.c" "#include <app/core/core.h> // the core" "app/core/core.h")
file(CREATE_LINK "../core/core.h" "${WORK}/includes-read/app/map/core_here.h" SYMBOLIC)
add_include("${WORK}/includes-read" "app/map/fx_map.c" "#include \"core_here.h\"" "")
add_include("${WORK}/includes-read" "app/map/fx_map.c" "// #include P, a comment that names an include" "")
expect_configure("readable includes and a link downward" "${WORK}/includes-read" ACCEPT "(0 allowed for now)")

# Options that reach no room of the tree (an include folder outside it, the top
# and the build tree, options that include nothing) configure; what a build
# file makes a source read beyond its text is judged after the build, by what
# the compiler read (IncludeCheckTest.cmake).
write_tree("${WORK}/build-file-options" "${order}" "app/jobs" "${good}")
file(MAKE_DIRECTORY "${WORK}/build-file-options-beside/include")
file(APPEND "${WORK}/build-file-options/app/map/CMakeLists.txt"
     "target_include_directories(fx_map PRIVATE \"\${CMAKE_SOURCE_DIR}\" \"${WORK}/build-file-options-beside/include\")\n"
     "target_include_directories(fx_map PRIVATE \${CMAKE_BINARY_DIR})\n"
     "target_compile_options(fx_map PRIVATE -Wall \"-DNAME=\\\"map\\\"\")\n")
expect_configure("include options that reach no room" "${WORK}/build-file-options" ACCEPT "(0 allowed for now)")

# The same upward include, allowed by the plan for now.
set(allowed_includes "app/core/fx_core.c|app/map/map.h")
write_tree("${WORK}/includes-allowed" "${order}" "app/jobs" "${good}")
add_include("${WORK}/includes-allowed" "app/core/fx_core.c" "#include \"app/map/map.h\"" "app/map/map.h")
expect_configure("an allowed upward include" "${WORK}/includes-allowed" ACCEPT "(1 allowed for now)")
set(allowed_includes "")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layer check case(s) not as expected")
endif()
