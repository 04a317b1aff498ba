# One static library per subsystem folder, so a folder builds (and fails) on its own.
#   vt_module(NAME engine_core DEPS ... [PRIVATE_DEPS ...])
# Sources are the folder's .cpp files; a folder with none yet is an interface library.
set(VT_WARNINGS -Wall -Wextra -Wpedantic -Werror)
if(VT_FUZZ)
  set(VT_WARNINGS -Wall)  # another compiler's warnings must not stop a fuzzing build
endif()
# GCC 12 at -O3 reports out-of-bounds copies inside libstdc++'s own string code where there are
# none (GCC bugs 105329, 105651); those three checks are off for that compiler's Release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND CMAKE_BUILD_TYPE STREQUAL "Release")
  list(APPEND VT_WARNINGS -Wno-stringop-overflow -Wno-array-bounds -Wno-restrict)
endif()

function(vt_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target vt_${M_NAME})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_compile_options(${target} PRIVATE ${VT_WARNINGS})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    target_compile_definitions(${target} PUBLIC VT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
    target_compile_definitions(${target} INTERFACE VT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# One GoogleTest executable per test folder; every test is registered with CTest under LABEL.
#   vt_test(NAME engine_core LIBS vt_engine_core LABEL unit [SINGLE])
# SINGLE registers the whole executable as one CTest test instead of one per case, for
# suites that share an expensive fixture (a database cluster) across their cases.
function(vt_test)
  cmake_parse_arguments(T "SINGLE" "NAME;LABEL" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  set(target test_${T_NAME})
  add_executable(${target} ${srcs} ${PROJECT_SOURCE_DIR}/cmake/test_support/test_environment.cpp)
  target_compile_options(${target} PRIVATE ${VT_WARNINGS})
  target_compile_definitions(${target} PRIVATE VT_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VT_TEST_BUILD_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <string> <vector>)
  set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;VT_SOURCE_DIR=${PROJECT_SOURCE_DIR};VT_BUILD_DIR=${PROJECT_BINARY_DIR}")
  if(T_SINGLE)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${env}")
  else()
    # A list would not survive the generated discovery script; test_environment.cpp sets the
    # rest of the environment inside the executable.
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "SDL_VIDEODRIVER=offscreen"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
include(GoogleTest)
