# The layer rule the build keeps: an engine (every library under components/
# and platform/itm) links no Qt Widgets, directly or through anything it links.
# Engines run where no window can be shown (the path-loss server, the tools,
# worker threads); their errors go to the caller and the log, and only the
# program's windows ask the user. Configuring stops when an engine breaks it.
#
# The component folders whose deliverable is a window or a control of its own
# (forms, the lat/lon entry control, the pattern display) are not engines and
# are named here, each with what it shows.
set(ORBALYX_WINDOW_COMPONENTS
    orbalyx_propmanager            # the propagation manager window
    orbalyx_am_station             # the AM station creator's windows
    orbalyx_am_skywave_windows     # the skywave test and RMS report windows
    orbalyx_mapdata_placedb        # the city selection window
    orbalyx_tools_latlon           # the latitude/longitude entry control
    orbalyx_tools_rngbear          # the range and bearing window
    orbalyx_antdisp)               # the antenna pattern display control

# The library targets made in `dir` and every folder below it.
function(orbalyx_folder_targets dir out_var)
  get_property(here DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(s IN LISTS subs)
    orbalyx_folder_targets("${s}" below)
    list(APPEND here ${below})
  endforeach()
  set(${out_var} "${here}" PARENT_SCOPE)
endfunction()

# Checks the rule over the engine libraries of `dirs`; FATAL_ERROR names each
# engine that links Qt6::Widgets and the chain's first step.
function(orbalyx_check_engines_link_no_widgets)
  set(engines "")
  foreach(d IN LISTS ARGN)
    orbalyx_folder_targets("${d}" found)
    list(APPEND engines ${found})
  endforeach()
  set(faults "")
  foreach(t IN LISTS engines)
    get_target_property(type "${t}" TYPE)
    if(NOT type MATCHES "LIBRARY$" OR t IN_LIST ORBALYX_WINDOW_COMPONENTS)
      continue()
    endif()
    orbalyx_linked_closure("${t}" closure)
    if("Qt6::Widgets" IN_LIST closure)
      list(APPEND faults "${t}")
    endif()
  endforeach()
  if(faults)
    list(JOIN faults ", " names)
    message(FATAL_ERROR "Engine libraries link Qt6::Widgets (directly or through a library they link): ${names}. "
                        "An engine reports its errors to its caller and the component log; only the program's "
                        "windows ask the user.")
  endif()
endfunction()

# The engines: components/ (one folder per deliverable) and the ITM model.
set(_orbalyx_engine_dirs "${CMAKE_BINARY_DIR}/platform/itm")
file(GLOB_RECURSE _orbalyx_component_lists "${CMAKE_SOURCE_DIR}/components/*/CMakeLists.txt")
foreach(f IN LISTS _orbalyx_component_lists)
  get_filename_component(d "${f}" DIRECTORY)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${d}")
  list(APPEND _orbalyx_engine_dirs "${CMAKE_BINARY_DIR}/${rel}")
endforeach()
orbalyx_check_engines_link_no_widgets(${_orbalyx_engine_dirs})
