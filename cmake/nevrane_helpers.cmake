# Shared build settings for every target of the project.
add_library(nevrane_warnings INTERFACE)
if(MSVC)
  target_compile_options(nevrane_warnings INTERFACE /W4)
else()
  target_compile_options(nevrane_warnings INTERFACE -Wall -Wextra)
  # GCC 12 reports -Wrestrict inside the standard library for "literal" + std::string once
  # inlined (a known false positive, fixed in GCC 13); it says nothing about our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(nevrane_warnings INTERFACE -Wno-restrict)
  endif()
endif()

if(NEVRANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(NEVRANE_FUZZ)
  # Coverage instrumentation for every library the fuzzers link.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# nevrane_library(<name> [STATIC] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [INCLUDE_DIR <dir>])
# A subsystem library, static or shared as BUILD_SHARED_LIBS says (STATIC: always static). Its
# public headers live under <dir>/nevrane/<subsystem>/ (default: the "include" folder beside its
# CMakeLists.txt, when there is one) and are what users include, here and once installed;
# private headers stay beside the sources and are included as "<subsystem>/<file>.h" from the
# repository root, which only the project's own targets see.
function(nevrane_library name)
  cmake_parse_arguments(ARG "STATIC" "INCLUDE_DIR" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
  else()
    add_library(${name} ${ARG_SOURCES})
  endif()
  if(NOT ARG_INCLUDE_DIR AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    set(ARG_INCLUDE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(ARG_INCLUDE_DIR)
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${ARG_INCLUDE_DIR}>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # The public headers are C++20; users of the targets get the same standard.
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS}
                        PRIVATE $<BUILD_INTERFACE:nevrane_warnings> ${ARG_PRIVATE_DEPS})
endfunction()

# nevrane_unit_test(<name> SOURCES ... DEPS ... [LABELS ...])
# A GoogleTest executable registered with CTest; label "unit" runs without a display.
function(nevrane_unit_test name)
  if(NOT NEVRANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock nevrane_warnings)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Listing the tests would start the emulator at build time: register the whole executable.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# nevrane_benchmark(<name> SOURCES ... DEPS ...)
# Benchmarks are their own targets and are not run by CTest.
function(nevrane_benchmark name)
  if(NOT NEVRANE_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark nevrane_warnings)
endfunction()

# nevrane_fuzzer(<name> SOURCES ... DEPS ... CORPUS <dir> [SECONDS <n>])
# libFuzzer targets, built only with NEVRANE_FUZZ=ON under clang. Each registers a CTest test
# (label "fuzz") that runs it for a bounded time on a copy of its seed corpus.
function(nevrane_fuzzer name)
  if(NOT NEVRANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} nevrane_warnings)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}_bounded_run
    COMMAND bash -c "rm -rf '${work}' && cp -r '${ARG_CORPUS}' '${work}' && '$<TARGET_FILE:${name}>' -max_total_time=${ARG_SECONDS} -print_final_stats=1 '${work}'")
  set_tests_properties(${name}_bounded_run PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
