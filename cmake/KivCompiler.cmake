# Compiler launcher, warnings and sanitizers shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # BASEDIR + NOHASHDIR let a fresh clone in another folder hit the cache.
  set(_kiv_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_kiv_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_kiv_launcher})
  # A unity batch (below) includes its sources by absolute path, so that
  # __FILE__ in Qt's and GoogleTest's macros would name this clone's folder
  # and a clone in another folder would miss the cache. From the source root
  # on, the name is the same in every clone.
  add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
endif()

add_compile_options(-Wall -Wextra)

# Most of a source's compile time goes to Qt's, GoogleTest's and Boost's
# headers. CMake's unity build compiles each target's sources in batches, one
# translation unit per batch, which reads those headers once for the batch and
# halves a build from scratch. A change to one source recompiles its batch:
# for editing and rebuilding one file at a time, configure a build folder with
# -DKIV_UNITY_BUILD=OFF (every source on its own, as before), or with smaller
# batches (-DCMAKE_UNITY_BUILD_BATCH_SIZE=2). Sources of one batch share one
# translation unit, so file-local names (anonymous namespaces, static
# functions) must not repeat within a target: give them names of their own.
set(CMAKE_UNITY_BUILD ${KIV_UNITY_BUILD})
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
if(KIV_UNITY_BUILD)
  # GCC takes a source that a batch includes for a header, and a test
  # fixture (or any class) there that derives from a file-local type for a
  # header's class that uses the anonymous namespace. Sources on their own
  # (KIV_UNITY_BUILD=OFF) keep the warning. The option is GCC's and C++'s
  # alone: clang warns about it as unknown.
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endif()

if(KIV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KIV_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzz targets link the
  # fuzzer runtime itself (-fsanitize=fuzzer).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Gives library `name` an include folder of its own in the build tree that
# holds only `folders` (paths from the repository root, linked to the
# sources) and exports it. A library thus sees its own folders and, through
# its PUBLIC links, those of the libraries it may use; an include against the
# layering finds no file and fails to build.
function(kiv_include_tree name)
  set(_root ${PROJECT_BINARY_DIR}/include/${name})
  foreach(_folder IN LISTS ARGN)
    get_filename_component(_parent ${_root}/${_folder} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${_folder} ${_root}/${_folder} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PUBLIC ${_root})
endfunction()

# Adds a library made of every source below the current folder, or below
# `folder` (relative to the current folder) when given, with that folder as
# its include tree. Folders are globbed so that a new class pair needs no
# CMake edit.
function(kiv_add_area_library name)
  set(_dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARGV1})
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${_dir}/*.cpp ${_dir}/*.h)
  if(NOT _srcs MATCHES "\\.cpp")
    return() # an area without code yet has no target
  endif()
  add_library(${name} STATIC ${_srcs})
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${_dir})
  kiv_include_tree(${name} ${_folder})
endfunction()

# Adds one GoogleTest executable made of every test source below `dir`.
# GUI tests get a QApplication, the others a QCoreApplication.
function(kiv_add_area_tests name dir)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT _srcs MATCHES "\\.cpp")
    return()
  endif()
  foreach(_lib IN LISTS ARG_LIBS)
    if(_lib MATCHES "^kiv_" AND NOT TARGET ${_lib})
      return() # the area under test has no code yet
    endif()
  endforeach()
  add_executable(${name} ${_srcs})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE kiv_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE kiv_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kiv_test_support GTest::gtest GTest::gmock)
  kiv_register_test_files(${name} ${dir} "${_srcs}")
endfunction()

# One CTest entry per test source: the entry runs the suites that the file
# defines (TEST, TEST_F, TEST_P) in one process, which keeps a failure easy to
# find (`ctest -R <file>`, then --gtest_filter) without paying sanitizer and Qt
# start-up once per test. A last entry runs whatever no file entry selected, so
# a suite the scan misses still runs.
function(kiv_register_test_files name dir srcs)
  set(_all)
  foreach(_src IN LISTS srcs)
    if(NOT _src MATCHES "\\.cpp$")
      continue()
    endif()
    # A new suite in an existing file must reach the entry's filter.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_src})
    file(STRINGS ${_src} _lines REGEX "^[ \t]*TEST(_F|_P)?\\([ \t]*[A-Za-z0-9_]+")
    set(_filter)
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*TEST(_F|_P)?\\([ \t]*([A-Za-z0-9_]+).*" "\\2" _suite "${_line}")
      list(APPEND _filter "${_suite}.*" "*/${_suite}.*")
    endforeach()
    if(NOT _filter)
      continue()
    endif()
    list(REMOVE_DUPLICATES _filter)
    list(APPEND _all ${_filter})
    list(JOIN _filter ":" _joined)
    file(RELATIVE_PATH _rel ${dir} ${_src})
    string(REGEX REPLACE "\\.cpp$" "" _rel "${_rel}")
    # A source that reads pixels back from the screen runs on a display of
    # its own (its first lines say "kivtest: own display").
    file(STRINGS ${_src} _own LIMIT_COUNT 1 REGEX "kivtest: own display")
    # A long source is split into the entries its first lines ask for
    # ("kivtest: shards N"), each a share of its tests (GoogleTest's
    # sharding), so that it does not hold up a run on a small machine.
    file(STRINGS ${_src} _shards LIMIT_COUNT 1 REGEX "kivtest: shards [0-9]+")
    # A source whose tests wait on a simulated recorder's clock, using a few
    # per cent of a core ("kivtest: waits", or "kivtest: shards N, waits"), is
    # labelled "waits": scripts/test runs those beside the others.
    file(STRINGS ${_src} _waits LIMIT_COUNT 1 REGEX "^// kivtest: (shards [0-9]+, )?waits")
    set(_count 1)
    if(_shards)
      string(REGEX REPLACE ".*kivtest: shards ([0-9]+).*" "\\1" _count "${_shards}")
      if(_count LESS 1)
        message(FATAL_ERROR "${_src}: \"kivtest: shards ${_count}\" asks for no test entry; "
                            "give 1 or more shards")
      endif()
    endif()
    math(EXPR _last "${_count} - 1")
    foreach(_index RANGE ${_last})
      set(_entry ${name}/${_rel})
      if(_count GREATER 1)
        set(_entry ${name}/${_rel}/${_index})
      endif()
      if(_own)
        add_test(NAME ${_entry}
                 COMMAND ${PROJECT_SOURCE_DIR}/scripts/own-display $<TARGET_FILE:${name}> --gtest_filter=${_joined})
      else()
        add_test(NAME ${_entry} COMMAND ${name} --gtest_filter=${_joined})
      endif()
      set_tests_properties(${_entry} PROPERTIES TIMEOUT 600 LABELS ${name})
      if(_waits)
        set_tests_properties(${_entry} PROPERTIES LABELS "${name};waits")
      endif()
      # The long entries start first: on a clean clone CTest has no times of
      # its own yet and would start them last, in the order given, so that
      # they alone would run on at the end.
      if(_count GREATER 1 OR _own)
        set_tests_properties(${_entry} PROPERTIES COST 1000)
      endif()
      if(_count GREATER 1)
        set_tests_properties(${_entry} PROPERTIES
                             ENVIRONMENT "GTEST_TOTAL_SHARDS=${_count};GTEST_SHARD_INDEX=${_index}")
      endif()
    endforeach()
  endforeach()
  list(JOIN _all ":" _joined)
  add_test(NAME ${name}/unlisted COMMAND ${name} --gtest_filter=-${_joined})
  set_tests_properties(${name}/unlisted PROPERTIES TIMEOUT 600 LABELS ${name})
endfunction()
