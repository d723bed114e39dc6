# Every header of the tree compiled by itself (target `headers_alone`, not
# part of the default build; .ci/run builds it). The precompiled header
# brings the common standard and Qt headers into every source, so a header
# that names std::atomic or QString without including it still compiles in
# the tree and fails in the first source that includes it on its own. Here
# each header is the only include of a source of its own, compiled without
# the precompiled header and outside any batch, with the include path,
# definitions and options of the library (or program) it belongs to: the
# target that lists it, else the one of its folder or the nearest folder above,
# else (a test helper's folder with no target of its own) the first target
# with a source that includes it.

function(orbalyx_headers_alone)
  # Every target of the tree.
  orbalyx_targets_below("${CMAKE_SOURCE_DIR}" all)
  # The libraries and programs of the tree, by folder (libraries first) and by
  # the headers they list.
  set(targets "")
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR t MATCHES "^orbalyx_pch_")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    string(MAKE_C_IDENTIFIER "${rel}" id)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND _exe_${id} ${t})
    elseif(t MATCHES "^orbalyx_testmain")
      # The suite's main, made in whichever test folder asked first: no
      # folder's own, and it links none of the rooms that folder's tests read.
    else()
      list(APPEND _lib_${id} ${t})
    endif()
    list(APPEND targets ${t})
    get_target_property(srcs ${t} SOURCES)
    foreach(s IN LISTS srcs)
      if(s MATCHES "\\.h$")
        if(NOT IS_ABSOLUTE "${s}")
          set(s "${dir}/${s}")
        endif()
        file(RELATIVE_PATH srel "${CMAKE_SOURCE_DIR}" "${s}")
        string(MAKE_C_IDENTIFIER "${srel}" sid)
        if(NOT DEFINED _home_${sid})
          set(_home_${sid} ${t})
        endif()
      endif()
    endforeach()
  endforeach()

  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}"
       "${CMAKE_SOURCE_DIR}/app/*.h" "${CMAKE_SOURCE_DIR}/components/*.h"
       "${CMAKE_SOURCE_DIR}/platform/*.h" "${CMAKE_SOURCE_DIR}/server/*.h"
       "${CMAKE_SOURCE_DIR}/tools/*.h" "${CMAKE_SOURCE_DIR}/tests/*.h")
  list(SORT headers)
  set(homes "")
  foreach(h IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${h}" sid)
    set(home "")
    if(DEFINED _home_${sid})
      set(home ${_home_${sid}})
    else()
      get_filename_component(d "${h}" DIRECTORY)
      while(d AND NOT home)
        string(MAKE_C_IDENTIFIER "${d}" id)
        if(_lib_${id})
          list(GET _lib_${id} 0 home)
        elseif(_exe_${id})
          list(GET _exe_${id} 0 home)
        else()
          get_filename_component(d "${d}" DIRECTORY)
        endif()
      endwhile()
    endif()
    if(NOT home)
      # A helper folder without a target: the first target that uses it.
      string(REPLACE "." "\\." hr "${h}")
      foreach(t IN LISTS targets)
        get_target_property(dir ${t} SOURCE_DIR)
        get_target_property(srcs ${t} SOURCES)
        foreach(s IN LISTS srcs)
          if(NOT IS_ABSOLUTE "${s}")
            set(s "${dir}/${s}")
          endif()
          if(s MATCHES "\\.(cpp|h)$" AND EXISTS "${s}")
            file(STRINGS "${s}" hit REGEX "#include [\"<]${hr}[\">]" LIMIT_COUNT 1)
            if(hit)
              set(home ${t})
              break()
            endif()
          endif()
        endforeach()
        if(home)
          break()
        endif()
      endforeach()
    endif()
    if(NOT home)
      message(WARNING "Headers alone: no target of the tree includes ${h}")
      continue()
    endif()
    # One source per header, beside the others of its target's check.
    set(src "${CMAKE_BINARY_DIR}/headers_alone/${h}.cpp")
    file(CONFIGURE OUTPUT "${src}" CONTENT "#include \"${h}\"\n" @ONLY)
    get_filename_component(n "${h}" NAME)
    file(STRINGS "${CMAKE_SOURCE_DIR}/${h}" tdir REGEX "ORBALYX_TEST_DIR" LIMIT_COUNT 1)
    if(n IN_LIST ORBALYX_PATH_HEADERS)
      set_property(SOURCE "${src}" APPEND PROPERTY COMPILE_DEFINITIONS "ORBALYX_DATA_DIR=\"${ORBALYX_DATA_DIR}\"")
    endif()
    if(tdir)
      get_filename_component(d "${CMAKE_SOURCE_DIR}/${h}" DIRECTORY)
      set_property(SOURCE "${src}" APPEND PROPERTY COMPILE_DEFINITIONS "ORBALYX_TEST_DIR=\"${d}\"")
    endif()
    if(NOT home IN_LIST homes)
      list(APPEND homes ${home})
      set(_srcs_${home} "")
    endif()
    list(APPEND _srcs_${home} "${src}")
  endforeach()

  add_custom_target(headers_alone)
  list(LENGTH headers count)
  foreach(t IN LISTS homes)
    set(check ${t}_headers_alone)
    add_library(${check} OBJECT EXCLUDE_FROM_ALL ${_srcs_${t}})
    set_target_properties(${check} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF)
    # The target's own settings and those of all it links, read through the
    # target (what it links may be known only in its own folder).
    target_include_directories(${check} PRIVATE "$<TARGET_PROPERTY:${t},INCLUDE_DIRECTORIES>")
    target_compile_definitions(${check} PRIVATE "$<TARGET_PROPERTY:${t},COMPILE_DEFINITIONS>")
    target_compile_options(${check} PRIVATE "$<TARGET_PROPERTY:${t},COMPILE_OPTIONS>")
    add_dependencies(headers_alone ${check})
  endforeach()
  message(STATUS "Headers alone: ${count} headers, each compiled by itself (target headers_alone)")
endfunction()

orbalyx_headers_alone()
