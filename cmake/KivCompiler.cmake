# Compiler launcher, warnings and sanitizers shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # BASEDIR + NOHASHDIR let a fresh clone in another folder hit the cache.
  set(_kiv_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_kiv_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_kiv_launcher})
endif()

add_compile_options(-Wall -Wextra)

if(KIV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds a library made of every source below the current folder.
# Folders are globbed so that a new class pair needs no CMake edit.
function(kiv_add_area_library name)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _srcs MATCHES "\\.cpp")
    return() # an area without code yet has no target
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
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
  # The test environment (time zone, locale, no session bus) is set by
  # scripts/test: a list-valued ENVIRONMENT property does not survive discovery.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES TIMEOUT 300)
endfunction()
