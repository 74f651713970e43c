# Build conventions of the suite and one helper per kind of deliverable.
#
#   norvalent_library(Name SOURCES ... [EXPORTS sym ...] [ORDINALS n:sym ...]
#                     [LINKS ...] [CONFIG file ...] [INCLUDES dir ...] [STATIC]
#                     [NO_UNITY])
#   norvalent_program(Name SOURCES ... [LINKS ...] [CONFIG file ...] [GUI] [NO_UNITY])
#   norvalent_core(Name SOURCES ... [INCLUDES dir ...] [LINKS ...] [NO_UNITY])
#   norvalent_test(name SOURCES ... [LINKS ...] [INTERNALS core ...] [LABELS ...] [TIMEOUT s] [NO_UNITY])
#   norvalent_benchmark(name SOURCES ... [LINKS ...] [INTERNALS core ...] [NO_UNITY])
#   norvalent_fuzz(name SOURCES ... [LINKS ...] [INTERNALS core ...] [SEEDS dir] [RUNS n] [NO_UNITY])
#   norvalent_no_unity(target ...)
#
# Libraries land in <build>/bin as <Name>.so (no "lib" prefix), programs as
# <build>/bin/<Name>, shipped configuration files beside them; the paths of
# all programs are listed in <build>/programs.txt, one a line.  Tests go to
# <build>/tests, benchmarks to <build>/bench, fuzz targets to <build>/fuzz.
#
# Unity build (NORVALENT_UNITY, on unless turned off): the sources of each
# target are compiled NORVALENT_UNITY_BATCH at a time as one translation unit,
# so names local to a file (static, anonymous namespace) must be unique
# within the target, and no .cpp may hold a file-scope `using namespace`.
# A target that is not ready stays out with NO_UNITY, norvalent_no_unity(),
# or -DNORVALENT_NO_UNITY="TargetA;TargetB" at configure time; one source
# stays out with the source property SKIP_UNITY_BUILD_INCLUSION.
#
# ctest runs each GoogleTest suite of a test program in one process
# ("<program>.<Suite>"), with one suite root for the process; TIMEOUT is for
# one test.
#
# Test and fuzz programs are compiled with -O0 -g0: their cost is compiling,
# not running.  Libraries, programs and benchmarks keep the build type's flags.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
# Line tables only: enough for backtraces and profiles, and a fifth cheaper
# to compile than full debug information.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")

# The compiler cache, unless the configure step names another launcher
# (scripts/build-cost puts its meter in front of it).
find_program(NORVALENT_CCACHE ccache)
if(NORVALENT_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${NORVALENT_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${NORVALENT_CCACHE})
endif()

# The gold linker (binutils has it): it links the tree's four hundred
# libraries and programs at about a quarter of the default linker's CPU.
find_program(NORVALENT_GOLD ld.gold)
if(NORVALENT_GOLD)
  add_link_options(-fuse-ld=gold)
endif()

# Paths in debug information and __FILE__ relative to the project top, so that
# objects do not depend on the folder of the checkout (the compiler cache then
# serves every clone: see scripts/build).
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(NORVALENT_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${NORVALENT_UNITY_BATCH})
  # A base class in an anonymous namespace (a test fixture) is sound in its
  # own .cpp; GCC only warns about it once that file is included in a batch.
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endif()

# Keeps the targets out of the unity build.
function(norvalent_no_unity)
  foreach(target IN LISTS ARGN)
    set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
  endforeach()
endfunction()

# The helpers' NO_UNITY argument.
function(_norvalent_unity target no_unity)
  if(no_unity)
    norvalent_no_unity(${target})
  endif()
endfunction()

# Light flags for programs whose cost is compiling them: tests, fuzz targets.
function(_norvalent_light target)
  target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O0;-g0>")
endfunction()

set(NORVALENT_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(NORVALENT_TEST_DIR ${CMAKE_BINARY_DIR}/tests)
set(NORVALENT_BENCH_DIR ${CMAKE_BINARY_DIR}/bench)
set(NORVALENT_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
file(MAKE_DIRECTORY ${NORVALENT_BIN_DIR})

# Image kernels are bit-exact: no contraction of a*b+c into fused operations
# and no fast-math anywhere.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
if(NORVALENT_WERROR)
  add_compile_options(-Werror)
endif()
# The fuzz build: clang, with libFuzzer's coverage instrumentation in every
# object (libraries, cores and the test kit as much as the targets), so that
# the fuzzer sees which paths of the code under test an input takes.  It is
# always a sanitizer build: the sanitizers find the faults, and their
# run-time in every program supplies the coverage callbacks where libFuzzer
# itself is not linked.
if(NORVALENT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NORVALENT_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(NORVALENT_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
# The thread sanitizer build (scripts/tsan): every object of ours is
# instrumented; Qt and the system libraries are not, so its reports inside
# them are suppressed by the test kit's tsan.supp, never ours.
if(NORVALENT_TSAN)
  if(NORVALENT_SANITIZE)
    message(FATAL_ERROR "NORVALENT_TSAN and NORVALENT_SANITIZE exclude each other: use two build folders")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # GCC warns that it cannot instrument std::atomic_thread_fence, and the
  # instrumentation makes its flow warnings report false alarms (as in the
  # address sanitizer build below).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan -Wno-error=maybe-uninitialized -Wno-error=restrict -Wno-error=array-bounds
                        -Wno-error=stringop-truncation -Wno-error=stringop-overflow)
  endif()
endif()
if(NORVALENT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers' instrumentation makes GCC's flow warnings report false
  # alarms inside the standard library; keep them as warnings there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-error=maybe-uninitialized -Wno-error=restrict -Wno-error=array-bounds)
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/lookup_order.cmake)

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# Marks a target as part of the program folder.
function(_norvalent_into_bin target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${NORVALENT_BIN_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${NORVALENT_BIN_DIR}
    BUILD_RPATH "$ORIGIN")
  # A program or library of a tests folder or of the test kit serves the
  # tests alone: it joins the build's helpers, which the installer leaves
  # out of an installed suite.  The folder is taken relative to the source
  # tree: a checkout inside a folder named tests is no test folder.
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if("/${rel}/" MATCHES "^/testkit/" OR "/${rel}/" MATCHES "/tests/")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      set_property(GLOBAL APPEND PROPERTY NORVALENT_TEST_HELPERS ${target}.so)
    else()
      set_property(GLOBAL APPEND PROPERTY NORVALENT_TEST_HELPERS ${target})
    endif()
  endif()
endfunction()

# Copies shipped configuration files beside the binaries, again whenever a
# file changes (not only when its target links).  A file shipped by several
# targets has one copy rule that each of them depends on.
function(_norvalent_config target)
  foreach(cfg IN LISTS ARGN)
    get_filename_component(abs ${cfg} ABSOLUTE)
    get_filename_component(name ${cfg} NAME)
    string(MAKE_C_IDENTIFIER "shipped_${name}" copy)
    if(NOT TARGET ${copy})
      add_custom_command(OUTPUT ${NORVALENT_BIN_DIR}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${abs} ${NORVALENT_BIN_DIR}/${name}
        DEPENDS ${abs}
        VERBATIM)
      add_custom_target(${copy} DEPENDS ${NORVALENT_BIN_DIR}/${name})
    endif()
    add_dependencies(${target} ${copy})
  endforeach()
endfunction()

function(norvalent_library name)
  cmake_parse_arguments(A "STATIC;NO_UNITY" "" "SOURCES;EXPORTS;ORDINALS;LINKS;CONFIG;INCLUDES" ${ARGN})
  if(A_STATIC)
    add_library(${name} STATIC ${A_SOURCES})
  else()
    add_library(${name} SHARED ${A_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
    _norvalent_into_bin(${name})
    if(NOT NORVALENT_SANITIZE AND NOT NORVALENT_TSAN)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
  if(A_INCLUDES)
    target_include_directories(${name} PUBLIC ${A_INCLUDES})
  endif()
  _norvalent_unity(${name} ${A_NO_UNITY})
  if(A_LINKS)
    target_link_libraries(${name} PUBLIC ${A_LINKS})
  endif()
  # An ordinal table lets callers bind entries by number (see plat/library.h).
  if(A_ORDINALS)
    set(rows "")
    foreach(entry IN LISTS A_ORDINALS)
      string(REPLACE ":" ";" parts ${entry})
      list(GET parts 0 ord)
      list(GET parts 1 sym)
      string(APPEND rows "    {${ord}, \"${sym}\"},\n")
    endforeach()
    set(gen ${CMAKE_CURRENT_BINARY_DIR}/${name}_ordinals.cpp)
    file(WRITE ${gen}.in
      "// Generated by norvalent_library: the ordinal table of ${name}.\n"
      "#include <plat/library.h>\n"
      "PLAT_ORDINAL_TABLE = {\n"
      "${rows}    {0, nullptr},\n};\n")
    configure_file(${gen}.in ${gen} COPYONLY)
    target_sources(${name} PRIVATE ${gen})
    # The table is data: the platform's header, not its library.
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:PlatCore,INTERFACE_INCLUDE_DIRECTORIES>)
    list(APPEND A_EXPORTS NvOrdinalTable)
  endif()
  # A library with a list of exports exports exactly those symbols.
  if(A_EXPORTS AND NOT A_STATIC)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
    list(JOIN A_EXPORTS ";\n    " syms)
    file(WRITE ${script}.in "{\n  global:\n    ${syms};\n  local: *;\n};\n")
    configure_file(${script}.in ${script} COPYONLY)
    target_link_options(${name} PRIVATE -Wl,--version-script=${script})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
    add_test(NAME ${name}.exports
             COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${name}> -DSCRIPT=${script}
                     -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake)
    set_tests_properties(${name}.exports PROPERTIES LABELS exports)
  endif()
  _norvalent_config(${name} ${A_CONFIG})
endfunction()

function(norvalent_program name)
  cmake_parse_arguments(A "GUI;NO_UNITY" "" "SOURCES;LINKS;CONFIG" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_property(GLOBAL APPEND PROPERTY NORVALENT_PROGRAMS ${name})
  _norvalent_into_bin(${name})
  _norvalent_unity(${name} ${A_NO_UNITY})
  if(A_LINKS)
    target_link_libraries(${name} PRIVATE ${A_LINKS})
  endif()
  _norvalent_config(${name} ${A_CONFIG})
endfunction()

# Tests run with a fresh suite root per process (testkit's main) and find the
# program folder through NORVALENT_PROGRAM_DIR.
# The insides of library <Name> for its own tests, benchmarks and fuzz
# targets: the object library <Name>Core of its sources, compiled once for
# the shared library and for them.  INCLUDES are public; the src/ folder
# beside the CMakeLists.txt stays private to the core, and reaches a test,
# benchmark or fuzz target that names the core under INTERNALS.
#   norvalent_core(Name SOURCES ... [INCLUDES dir ...] [LINKS ...])
function(norvalent_core name)
  cmake_parse_arguments(A "NO_UNITY" "" "SOURCES;INCLUDES;LINKS" ${ARGN})
  add_library(${name}Core OBJECT ${A_SOURCES})
  _norvalent_unity(${name}Core ${A_NO_UNITY})
  target_include_directories(${name}Core PUBLIC ${A_INCLUDES} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(A_LINKS)
    target_link_libraries(${name}Core PUBLIC ${A_LINKS})
  endif()
  set_target_properties(${name}Core PROPERTIES NORVALENT_INTERNALS ${CMAKE_CURRENT_SOURCE_DIR}/src)
endfunction()

# Links the named cores into a target and gives it their src/ folders.
function(_norvalent_internals target)
  foreach(core IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE ${core})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${core},NORVALENT_INTERNALS>)
  endforeach()
endfunction()

function(norvalent_test name)
  cmake_parse_arguments(A "NO_UNITY" "TIMEOUT" "SOURCES;LINKS;LABELS;INTERNALS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NORVALENT_TEST_DIR})
  _norvalent_light(${name})
  _norvalent_unity(${name} ${A_NO_UNITY})
  target_link_libraries(${name} PRIVATE ${A_LINKS} testkit_main GTest::gtest GTest::gmock)
  _norvalent_internals(${name} ${A_INTERNALS})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Folders the tests read at run time (never compiled into the objects).
  # What an installer writes into the user's data folder (desktop entries,
  # icons) stays in the build: each test program has a data folder of its
  # own, unless the test names one.
  set(data_home ${CMAKE_BINARY_DIR}/test_data_home/${name})
  set(A_EXTRA_ENV ";XDG_DATA_HOME=${data_home}")
  foreach(e IN LISTS A_ENVIRONMENT)
    string(APPEND A_EXTRA_ENV ";${e}")
  endforeach()
  # The same variables beside the program, which its main sets when the shell
  # has not: the program runs alone as it runs under ctest.
  set(env_lines "NORVALENT_PROGRAM_DIR=${NORVALENT_BIN_DIR}\nXDG_DATA_HOME=${data_home}\n")
  foreach(e IN LISTS A_ENVIRONMENT)
    string(APPEND env_lines "${e}\n")
  endforeach()
  file(GENERATE OUTPUT ${NORVALENT_TEST_DIR}/${name}.env CONTENT "${env_lines}")
  # ctest lists the program's suites when it starts (see NorvalentSuites.cmake).
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(TEST_PROGRAM \"$<TARGET_FILE:${name}>\")
set(TEST_NAME \"${name}\")
set(TEST_LIST_FILE \"${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake\")
set(TEST_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(TEST_ENVIRONMENT \"NORVALENT_PROGRAM_DIR=${NORVALENT_BIN_DIR};QT_QPA_PLATFORM=offscreen${A_EXTRA_ENV}\")
set(TEST_LABELS \"${A_LABELS}\")
set(TEST_RESOURCE_LOCK \"${A_RESOURCE_LOCK}\")
set(TEST_TIMEOUT ${A_TIMEOUT})
if(EXISTS \"\${TEST_PROGRAM}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/NorvalentSuites.cmake\")
else()
  add_test(\"${name}.missing\" \"\${TEST_PROGRAM}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

function(norvalent_benchmark name)
  cmake_parse_arguments(A "NO_UNITY" "" "SOURCES;LINKS;INTERNALS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NORVALENT_BENCH_DIR})
  _norvalent_unity(${name} ${A_NO_UNITY})
  target_link_libraries(${name} PRIVATE ${A_LINKS} testkit testkit_bench_home benchmark::benchmark benchmark::benchmark_main)
  _norvalent_internals(${name} ${A_INTERNALS})
  if(NORVALENT_BENCH_SMOKE)
    # One short pass of every case, so that benchmarks keep building and running.
    # Their temporary files (Qt's own runtime folder among them, for the
    # benchmarks that run without a suite root) stay in the build.
    set(bench_tmp ${CMAKE_BINARY_DIR}/bench_tmp/${name})
    file(MAKE_DIRECTORY ${bench_tmp})
    add_test(NAME ${name}.smoke
      COMMAND ${name} --benchmark_min_time=0.000001 --benchmark_repetitions=1)
    set_tests_properties(${name}.smoke PROPERTIES
      LABELS bench TIMEOUT 600
      ENVIRONMENT "NORVALENT_PROGRAM_DIR=${NORVALENT_BIN_DIR};QT_QPA_PLATFORM=offscreen;NORVALENT_BENCH_SMOKE=1;TMPDIR=${bench_tmp}")
  endif()
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput.  With NORVALENT_FUZZ it links
# libFuzzer (and the code it calls carries coverage, see above); otherwise it
# links testkit's replay-and-mutate driver, and a test runs it for a fixed
# number of reproducible inputs.
function(norvalent_fuzz name)
  cmake_parse_arguments(A "NO_UNITY" "SEEDS;RUNS" "SOURCES;LINKS;INTERNALS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NORVALENT_FUZZ_DIR})
  _norvalent_light(${name})
  _norvalent_unity(${name} ${A_NO_UNITY})
  target_link_libraries(${name} PRIVATE ${A_LINKS} testkit)
  _norvalent_internals(${name} ${A_INTERNALS})
  if(NORVALENT_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE testkit_fuzz_main)
  endif()
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  set(seed_args "")
  if(A_SEEDS)
    get_filename_component(seeds ${A_SEEDS} ABSOLUTE)
    set(seed_args ${seeds})
  endif()
  if(NORVALENT_FUZZ)
    # A session of NORVALENT_FUZZ_SECONDS from the seeds and the corpus the
    # earlier sessions grew; a finding is kept under fuzz-findings/ and fails
    # the test.  Each target gets a suite root of its own.
    set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    set(root ${CMAKE_BINARY_DIR}/fuzz-root/${name})
    file(MAKE_DIRECTORY ${corpus} ${root} ${CMAKE_BINARY_DIR}/fuzz-findings)
    add_test(NAME ${name}.fuzz
      COMMAND ${name} -max_total_time=${NORVALENT_FUZZ_SECONDS} -print_final_stats=1
              -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-findings/${name}- ${corpus} ${seed_args})
    math(EXPR limit "${NORVALENT_FUZZ_SECONDS} + 120")
    set_tests_properties(${name}.fuzz PROPERTIES LABELS fuzz TIMEOUT ${limit}
      ENVIRONMENT "NORVALENT_PROGRAM_DIR=${NORVALENT_BIN_DIR};NORVALENT_ROOT=${root};QT_QPA_PLATFORM=offscreen")
  else()
    add_test(NAME ${name}.fuzz COMMAND ${name} -runs=${A_RUNS} -seed=1 ${seed_args})
    set_tests_properties(${name}.fuzz PROPERTIES LABELS fuzz TIMEOUT 600
      ENVIRONMENT "NORVALENT_PROGRAM_DIR=${NORVALENT_BIN_DIR}")
  endif()
endfunction()

# Adds <dir> when it holds a CMakeLists.txt, otherwise walks its subfolders.
function(norvalent_add_tree dir)
  if(NOT IS_DIRECTORY ${dir})
    return()
  endif()
  if(EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true ${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(leaf ${child} NAME)
    if(IS_DIRECTORY ${child} AND NOT leaf STREQUAL "tests")
      norvalent_add_tree(${child})
    endif()
  endforeach()
endfunction()

