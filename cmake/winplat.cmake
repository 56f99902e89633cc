# Helpers shared by the folders' build files.

# winplat_test_folder(<name> <folder> [TESTS <subfolder>] LIBS <libs...>)
# Builds every <folder>/tests/*_test.cpp (or <folder>/<subfolder>/*_test.cpp) into
# one GoogleTest executable <name>_tests and registers its tests with CTest. Tests
# run on the headless backend.
function(winplat_test_folder name folder)
  cmake_parse_arguments(ARG "" "TESTS" "LIBS" ${ARGN})
  if(NOT ARG_TESTS)
    set(ARG_TESTS tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/${ARG_TESTS}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} winplat_testsupport GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "WINPLAT_BACKEND=headless;SDL_VIDEODRIVER=dummy"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# winplat_bench_folder(<name> <folder> LIBS <libs...>)
# Builds every <folder>/bench/*_bench.cpp into one Google Benchmark executable <name>_bench.
function(winplat_bench_folder name folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/bench/*_bench.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_bench ${sources})
  target_link_libraries(${name}_bench PRIVATE ${ARG_LIBS} winplat_testsupport benchmark::benchmark_main)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/winplat_resources.cmake)
