# Shared build helpers: one static library per source folder, one GoogleTest
# executable per test folder.

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network SerialPort)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(pugixml REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

set(CMAKE_AUTOMOC ON)
include("${CMAKE_CURRENT_LIST_DIR}/TargetWalks.cmake")

# Where the program finds the files it ships when it runs from the build tree.
set(ORBALYX_DATA_DIR "${CMAKE_SOURCE_DIR}/data")
# Where the build writes the data files it generates (never into the source tree).
set(ORBALYX_BUILT_DATA_DIR "${CMAKE_BINARY_DIR}/data")

# The data folders are absolute paths of this checkout. They are compiled only
# into the sources that name them (and the sources that include a header that
# does): on every command line they would make each checkout's objects differ,
# and the compiler cache could then serve no second checkout of the tree.
set(_orbalyx_path_regex "^[^/]*ORBALYX_(BUILT_)?DATA_DIR")
file(GLOB_RECURSE _orbalyx_headers "${CMAKE_SOURCE_DIR}/app/*.h" "${CMAKE_SOURCE_DIR}/components/*.h"
     "${CMAKE_SOURCE_DIR}/platform/*.h" "${CMAKE_SOURCE_DIR}/server/*.h" "${CMAKE_SOURCE_DIR}/tools/*.h"
     "${CMAKE_SOURCE_DIR}/tests/*.h" "${CMAKE_SOURCE_DIR}/bench/*.h")
set(ORBALYX_PATH_HEADERS "")
set(_orbalyx_includers "")
foreach(h IN LISTS _orbalyx_headers)
  get_filename_component(n "${h}" NAME)
  file(STRINGS "${h}" hit REGEX "${_orbalyx_path_regex}" LIMIT_COUNT 1)
  if(hit)
    list(APPEND ORBALYX_PATH_HEADERS "${n}")
  else()
    file(STRINGS "${h}" incs REGEX "^#include \"")
    if(incs)
      list(APPEND _orbalyx_includers "${h}")
      set(_orbalyx_incs_${n} "${incs}")
    endif()
  endif()
endforeach()
# A header that includes such a header uses them too.
set(_orbalyx_more TRUE)
while(_orbalyx_more)
  set(_orbalyx_more FALSE)
  foreach(h IN LISTS _orbalyx_includers)
    get_filename_component(n "${h}" NAME)
    if(n IN_LIST ORBALYX_PATH_HEADERS)
      continue()
    endif()
    foreach(p IN LISTS ORBALYX_PATH_HEADERS)
      string(REPLACE "." "\\." pr "${p}")
      if("${_orbalyx_incs_${n}}" MATCHES "[\"/]${pr}\"")
        list(APPEND ORBALYX_PATH_HEADERS "${n}")
        set(_orbalyx_more TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

# Gives the sources among SRCS that use the data folders their definitions.
function(orbalyx_path_definitions)
  foreach(f IN LISTS ARGN)
    if(NOT f MATCHES "\\.cpp$")
      continue()
    endif()
    file(STRINGS "${f}" hit REGEX "${_orbalyx_path_regex}" LIMIT_COUNT 1)
    if(NOT hit)
      foreach(h IN LISTS ORBALYX_PATH_HEADERS)
        string(REPLACE "." "\\." hr "${h}")
        file(STRINGS "${f}" hit REGEX "#include .*[\"/]${hr}\"" LIMIT_COUNT 1)
        if(hit)
          break()
        endif()
      endforeach()
    endif()
    if(hit)
      set_property(SOURCE "${f}" APPEND PROPERTY COMPILE_DEFINITIONS
                   "ORBALYX_DATA_DIR=\"${ORBALYX_DATA_DIR}\"")
    endif()
    # A test's own folder (its fixtures and corpora), likewise only where named.
    file(STRINGS "${f}" hit REGEX "^[^/]*ORBALYX_TEST_DIR" LIMIT_COUNT 1)
    if(hit)
      set_property(SOURCE "${f}" APPEND PROPERTY COMPILE_DEFINITIONS
                   "ORBALYX_TEST_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}\"")
    endif()
  endforeach()
endfunction()

# Precompiled headers: the standard library and the Qt headers nearly every
# source includes are parsed once per build, not once per source. One header
# is built per kind of target and reused by all of them (a header built by the
# compiler is only accepted with the flags it was built with, so every target
# is built position-independent, as the Qt targets already are). Configure
# with -DORBALYX_PCH=OFF to parse every header in every source.
option(ORBALYX_PCH "Precompile the common standard library and Qt headers" ON)
set(ORBALYX_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <exception> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex>
    <numbers> <optional> <set> <span> <sstream> <stdexcept> <string> <thread> <utility> <vector>)
# Qt Core and Gui, which engines use; the Widgets headers only the windows'
# header carries, so an engine source that uses a widget class without
# including it (and an engine has no Widgets to include) fails to compile.
set(ORBALYX_PCH_QT <QByteArray> <QCloseEvent> <QCoreApplication> <QDateTime> <QDir> <QFile>
    <QFileInfo> <QImage> <QKeyEvent> <QLocale> <QMouseEvent> <QPainter> <QPointer>
    <QRegularExpression> <QSaveFile> <QString> <QStringList> <QTemporaryDir> <QTimer> <QVariant>)
set(ORBALYX_PCH_QT_WIDGETS <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout>
    <QGroupBox> <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QListWidget> <QMenu>
    <QPushButton> <QRadioButton> <QSlider> <QTabBar> <QTableWidget> <QTabWidget> <QVBoxLayout>
    <QWidget>)
if(ORBALYX_PCH)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/orbalyx_pch.cpp" CONTENT "// The precompiled headers' own source.\n")
  # The engines' header. A source may only use it when every macro defined
  # while it was built is defined alike there: it is built with the Qt Core
  # target's definitions alone, which every user of Qt has, and sees the Gui
  # headers through their folders; no Widgets.
  add_library(orbalyx_pch_lib OBJECT "${CMAKE_BINARY_DIR}/orbalyx_pch.cpp")
  target_link_libraries(orbalyx_pch_lib PRIVATE Qt6::Core)
  target_include_directories(orbalyx_pch_lib SYSTEM PRIVATE
                             $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(orbalyx_pch_lib PRIVATE ${ORBALYX_PCH_STD} ${ORBALYX_PCH_QT})
  # The header of the libraries and programs that link Widgets: the same and
  # the common widgets.
  add_library(orbalyx_pch_windows OBJECT "${CMAKE_BINARY_DIR}/orbalyx_pch.cpp")
  target_link_libraries(orbalyx_pch_windows PRIVATE Qt6::Core)
  target_include_directories(orbalyx_pch_windows SYSTEM PRIVATE
                             $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(orbalyx_pch_windows PRIVATE ${ORBALYX_PCH_STD} ${ORBALYX_PCH_QT}
                            ${ORBALYX_PCH_QT_WIDGETS})
  # The tests' header: the windows' and GoogleTest.
  add_library(orbalyx_pch_test OBJECT "${CMAKE_BINARY_DIR}/orbalyx_pch.cpp")
  target_link_libraries(orbalyx_pch_test PRIVATE Qt6::Core GTest::gtest GTest::gmock)
  target_include_directories(orbalyx_pch_test SYSTEM PRIVATE
                             $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(orbalyx_pch_test PRIVATE ${ORBALYX_PCH_STD} ${ORBALYX_PCH_QT}
                            ${ORBALYX_PCH_QT_WIDGETS} <gtest/gtest.h> <gmock/gmock.h>)
  set_target_properties(orbalyx_pch_lib orbalyx_pch_windows orbalyx_pch_test PROPERTIES AUTOMOC OFF)
  # Each header's checksum beside it (<header>.gch.sum), made anew whenever the
  # header is. The compiler cache otherwise reads the whole header (about 200
  # MB) into memory for every compile that uses it, a CPU-second each time on
  # a cold cache and on a hit alike; scripts/build has it hash the checksum
  # instead (CCACHE_PCH_EXTSUM). The users of a header wait for its checksum
  # (orbalyx_use_pch). GCC's headers only: clang's are named otherwise.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(kind lib windows test)
      set(gch "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/orbalyx_pch_${kind}.dir/cmake_pch.hxx.gch")
      add_custom_command(OUTPUT "${gch}.sum"
                         COMMAND "${CMAKE_COMMAND}" "-DIN=${gch}" "-DOUT=${gch}.sum"
                                 -P "${CMAKE_CURRENT_LIST_DIR}/PchSum.cmake"
                         DEPENDS "${gch}" "${CMAKE_CURRENT_LIST_DIR}/PchSum.cmake" VERBATIM)
      add_custom_target(orbalyx_pch_${kind}_sum DEPENDS "${gch}.sum")
      add_dependencies(orbalyx_pch_${kind}_sum orbalyx_pch_${kind})
    endforeach()
  endif()
endif()

# Gives target NAME the shared precompiled header of KIND (lib or test). A
# library or program whose own sources use no Qt is built without one: the
# header would bring Qt's macros into code that never asked for them, and such
# a target has neither Qt's headers nor its flags. Of the libraries and
# programs, those that link Qt Widgets (directly or through what they link:
# the windows) get the windows' header, the others (the engines) one without
# Widgets.
function(orbalyx_use_pch name kind)
  if(NOT ORBALYX_PCH)
    return()
  endif()
  if(kind STREQUAL "lib")
    orbalyx_target_uses_qt(qt ${name})
    if(NOT qt)
      return()
    endif()
    orbalyx_linked_closure(${name} closure)
    if("Qt6::Widgets" IN_LIST closure)
      set(kind windows)
    endif()
  endif()
  target_precompile_headers(${name} REUSE_FROM orbalyx_pch_${kind})
  if(TARGET orbalyx_pch_${kind}_sum)
    add_dependencies(${name} orbalyx_pch_${kind}_sum)
  endif()
  # Loading the header costs a few CPU-seconds (it is large); the moc output of
  # most folders is empty or one small class and compiles faster without it.
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Unity builds: the sources of a library that uses Qt, and of each test
# program, are compiled together as one source, so the Qt and test headers are
# read, and their templates and inline functions compiled, once per target
# rather than once per source: each compile of those headers costs a few
# CPU-seconds however little the source adds, and a build is mostly that cost
# when sources are compiled alone. The targets themselves still build in
# parallel. Names local to a source (anonymous namespaces, statics) must
# therefore differ between the sources of one target; configure with
# -DORBALYX_UNITY=OFF to compile every source alone, or with a smaller
# ORBALYX_UNITY_BATCH for quicker rebuilds of one changed source.
option(ORBALYX_UNITY "Compile the sources of each Qt library and test program in batches" ON)
set(ORBALYX_UNITY_BATCH 32 CACHE STRING "Sources per unity batch")
include("${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake")
# The side batch of each source named in ORBALYX_UNITY_SIDE.
set(_orbalyx_side 0)
foreach(group IN LISTS ORBALYX_UNITY_SIDE)
  math(EXPR _orbalyx_side "${_orbalyx_side} + 1")
  string(REPLACE " " ";" group "${group}")
  foreach(rel IN LISTS group)
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(_orbalyx_side_of_${id} ${_orbalyx_side})
  endforeach()
endforeach()

# The sources named in ORBALYX_NO_PCH, among the given ones, compiled without
# the precompiled header and outside any unity batch.
function(orbalyx_skip_pch)
  foreach(f IN LISTS ARGN)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${f}")
    if(rel IN_LIST ORBALYX_NO_PCH)
      set_property(SOURCE "${f}" PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      set_property(SOURCE "${f}" PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# orbalyx_unity(TARGET source...): the target's sources compiled in batches.
# Sources with the same definitions share a batch, which takes them on its
# command line (a source naming a folder of this checkout thus costs a second
# checkout's cache only its own batch); a source with options of its own, or
# one listed in ORBALYX_UNITY_ALONE, is compiled alone; those of a side group
# in ORBALYX_UNITY_SIDE form a batch of their own. The moc output of the
# target joins its first batch. The batch files are written here rather than
# by CMake's own unity build, which names each source by its absolute path: a
# batch then differs from one checkout to the next, and the compiler cache
# would serve a second clone in another folder nothing. These name each source
# by its path from the batch's folder (the top of the tree is on no include
# path), the same in every checkout with its build in the same place, and are
# written only when their text changes, so a new configure rebuilds nothing.
function(orbalyx_unity name)
  if(NOT ORBALYX_UNITY)
    return()
  endif()
  # Each kind of batch is a key: the side group and the definitions.
  set(keys)
  foreach(f IN LISTS ARGN)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${f}")
    get_source_file_property(skip "${f}" SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(opts "${f}" COMPILE_OPTIONS)
    if(rel IN_LIST ORBALYX_UNITY_ALONE OR skip OR opts)
      continue()
    endif()
    get_source_file_property(defs "${f}" COMPILE_DEFINITIONS)
    if(NOT defs)
      set(defs "")
    endif()
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(side 0)
    if(DEFINED _orbalyx_side_of_${id})
      set(side ${_orbalyx_side_of_${id}})
    endif()
    string(MD5 key "${side}|${defs}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(defs_${key} "${defs}")
      set(members_${key})
    endif()
    list(APPEND members_${key} "${f}")
  endforeach()
  set(moc "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp")
  get_target_property(automoc ${name} AUTOMOC)
  set(batch 0)
  foreach(key IN LISTS keys)
    set(members ${members_${key}})
    while(members)
      list(LENGTH members n)
      if(n GREATER ORBALYX_UNITY_BATCH)
        set(n ${ORBALYX_UNITY_BATCH})
        list(SUBLIST members 0 ${n} chunk)
        list(SUBLIST members ${n} -1 members)
      else()
        set(chunk ${members})
        set(members)
      endif()
      if(n EQUAL 1 AND NOT (batch EQUAL 0 AND automoc))
        continue()
      endif()
      set(text "/* Sources of ${name} compiled together (cmake/Orbalyx.cmake). */\n")
      foreach(m IN LISTS chunk)
        file(RELATIVE_PATH rel "${CMAKE_CURRENT_BINARY_DIR}" "${m}")
        string(APPEND text "#include \"${rel}\"\n")
      endforeach()
      if(batch EQUAL 0 AND automoc)
        # Found beside this file; compiled alone it would read the Qt headers
        # once more.
        string(APPEND text "#include \"${name}_autogen/mocs_compilation.cpp\"\n")
        set_source_files_properties("${moc}" PROPERTIES HEADER_FILE_ONLY ON)
      endif()
      set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_${batch}.cpp")
      file(CONFIGURE OUTPUT "${out}" CONTENT "${text}" @ONLY)
      target_sources(${name} PRIVATE "${out}")
      set_source_files_properties(${chunk} PROPERTIES HEADER_FILE_ONLY ON ORBALYX_BATCH "${out}")
      if(defs_${key})
        set_source_files_properties("${out}" PROPERTIES COMPILE_DEFINITIONS "${defs_${key}}")
      endif()
      math(EXPR batch "${batch} + 1")
    endwhile()
  endforeach()
endfunction()

# True in VAR when one of TARGET's own sources or headers includes Qt.
function(orbalyx_target_uses_qt var target)
  get_target_property(own ${target} SOURCES)
  foreach(f IN LISTS own)
    if(NOT f MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    file(STRINGS "${f}" hit REGEX "^#include <Q" LIMIT_COUNT 1)
    if(hit)
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} FALSE PARENT_SCOPE)
endfunction()

# orbalyx_source_definition(TARGET NAME VALUE): NAME as the string VALUE (a
# path of this build, a generator expression allowed) in the sources of TARGET
# that name it, and in no other: like the data folders above, a path on every
# command line would keep the compiler cache from serving a second checkout.
function(orbalyx_source_definition target name value)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(f IN LISTS srcs)
    if(NOT IS_ABSOLUTE "${f}")
      set(f "${dir}/${f}")
    endif()
    if(f MATCHES "\\.cpp$" AND EXISTS "${f}")
      file(STRINGS "${f}" hit REGEX "${name}" LIMIT_COUNT 1)
      if(hit)
        # A source compiled in a batch takes it through its batch.
        get_source_file_property(batch "${f}" ORBALYX_BATCH)
        if(batch)
          set(f "${batch}")
        endif()
        set_property(SOURCE "${f}" APPEND PROPERTY COMPILE_DEFINITIONS "${name}=\"${value}\"")
      endif()
    endif()
  endforeach()
endfunction()

# Adds every folder below ROOT that has a CMakeLists.txt, shallowest first.
function(orbalyx_add_folders root)
  file(GLOB_RECURSE lists RELATIVE "${CMAKE_SOURCE_DIR}"
       "${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt"
       "${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt")
  list(SORT lists)
  foreach(f IN LISTS lists)
    get_filename_component(d "${f}" DIRECTORY)
    add_subdirectory("${CMAKE_SOURCE_DIR}/${d}" "${CMAKE_BINARY_DIR}/${d}")
  endforeach()
endfunction()

# orbalyx_library(NAME [DEPS dep...]): a static library of the *.cpp files of the
# current folder (main.cpp excluded). Its room's headers reach the include path
# of what links it once every target exists (orbalyx_stage_rooms).
function(orbalyx_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
                                   "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    # A folder with headers only (or not yet started) still gives its dependents
    # its headers and its own dependencies.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  orbalyx_path_definitions(${srcs})
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  if(cpps)
    orbalyx_use_pch(${name} lib)
    orbalyx_skip_pch(${cpps})
    orbalyx_target_uses_qt(qt ${name})
    if(qt)
      orbalyx_unity(${name} ${cpps})
    endif()
  endif()
endfunction()

# orbalyx_optimise_fully(TARGET): the target compiled at the Release build's -O3 in the
# README's build (RelWithDebInfo) too, for the libraries whose loops run for every point of a
# path-loss grid. At -O2 the compiler leaves short fixed loops rolled (a path point's
# polynomials, the horizon search's steps) and a grid of bench/compare-splat.sh took some 7 %
# more CPU time than the same code at -O3; the cells are the same. The rest of the tree keeps
# -O2, which compiles faster. Such a target takes no shared precompiled header: compiled over
# the one made at -O2, with -O3 on their command line, the engine's loops stayed as -O2 leaves
# them (GCC took the header's optimisation).
function(orbalyx_optimise_fully name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O3>)
  set_target_properties(${name} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
endfunction()

# orbalyx_test(NAME [LOCK resource] DEPS dep...): one GoogleTest executable of
# the *.cpp files of the current folder; every case runs headless. Cases of a
# test with a LOCK never run beside each other (nor beside another test holding
# the same lock): for cases that share one thing of the user's, such as the
# path-loss server the program finds by the user's name.
function(orbalyx_test name)
  cmake_parse_arguments(ARG "" "LOCK" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  orbalyx_path_definitions(${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT TARGET orbalyx_testmain)
    # The engines' tests run without widgets; the windows' tests with them and
    # with the Qt message box and dialogs as the default services, as the
    # program has them.
    add_library(orbalyx_testmain STATIC "${CMAKE_SOURCE_DIR}/tests/testmain/testmain.cpp")
    target_link_libraries(orbalyx_testmain PUBLIC GTest::gtest Qt6::Gui orbalyx_platform_tools)
    add_library(orbalyx_testmain_widgets STATIC "${CMAKE_SOURCE_DIR}/tests/testmain/testmain.cpp")
    target_compile_definitions(orbalyx_testmain_widgets PRIVATE ORBALYX_TESTMAIN_WIDGETS)
    target_link_libraries(orbalyx_testmain_widgets PUBLIC GTest::gtest Qt6::Widgets orbalyx_platform_tools
                          orbalyx_platform_ui_windows)
  endif()
  orbalyx_linked_closure(${name} closure)
  if("Qt6::Widgets" IN_LIST closure)
    target_link_libraries(${name} PRIVATE orbalyx_testmain_widgets)
  else()
    target_link_libraries(${name} PRIVATE orbalyx_testmain)
  endif()
  orbalyx_use_pch(${name} test)
  orbalyx_skip_pch(${srcs})
  orbalyx_unity(${name} ${srcs})
  # Inside a batch every source but the first is an included file, so a test
  # fixture kept local to its source is reported as a header's type with a
  # file-local base; a batch is one translation unit, so the report is moot.
  if(ORBALYX_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  set(lock)
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK "${ARG_LOCK}")
  endif()
  gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${lock})
endfunction()

# orbalyx_bench(NAME DEPS dep...): a Google Benchmark program (not run by CI).
function(orbalyx_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  orbalyx_path_definitions(${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  orbalyx_use_pch(${name} lib)
  orbalyx_skip_pch(${ARG_UNPARSED_ARGUMENTS})
endfunction()
